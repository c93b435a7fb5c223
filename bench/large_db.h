#pragma once

#include <QString>

namespace tavlora::bench {

// A program folder holding the large benchmark database (300 set files, 12,000 cards), written by
// tools/make_large_db.py on first use into the temporary folder and reused by later runs.
QString largeDatabaseFolder();

} // namespace tavlora::bench
