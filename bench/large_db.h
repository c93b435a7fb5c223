#pragma once

#include <QString>

namespace tavlora::bench {

// Writes the large benchmark database (300 set files, 12,000 cards) into folder/sets, byte for
// byte as tools/make_large_db.py writes it. Returns false when a file could not be written.
bool writeLargeDatabase(const QString &folder);

// A program folder holding the large database, generated on first use into the temporary
// folder and reused by later runs.
QString largeDatabaseFolder();

} // namespace tavlora::bench
