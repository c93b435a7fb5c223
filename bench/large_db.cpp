/*
 * Returns the folder of the large benchmark database, running a Python script to write it only
 * when a stamp file shows no earlier run completed, so later runs reuse it.
 */
#include "large_db.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>
#include <cstdlib>

namespace tavlora::bench {

QString largeDatabaseFolder()
{
    const QString folder = QDir::tempPath() + QStringLiteral("/tavlora-large-db-1");
    // The stamp is written only after the script succeeds, so an interrupted run leaves none and
    // the folder is rebuilt.
    const QString stamp = folder + QStringLiteral("/complete");
    if (QFileInfo::exists(stamp))
        return folder;
    // Index files of an interrupted run may not match; start from scratch.
    QDir(folder).removeRecursively();
    const QString script = QStringLiteral(TAVLORA_BUNDLED_DATA "/../tools/make_large_db.py");
    // A nonzero exit, or python3 failing to start or crashing (negative results), ends the whole
    // benchmark process.
    if (QProcess::execute(QStringLiteral("python3"), {script, folder}) != 0) {
        std::fprintf(stderr, "could not write the large card database with %s\n",
                     qPrintable(script));
        std::exit(1);
    }
    QFile done(stamp);
    // If the stamp cannot be written, this run still uses the folder but the next run regenerates
    // it.
    if (done.open(QIODevice::WriteOnly))
        done.write("300 set files, 12000 cards\n");
    return folder;
}

} // namespace tavlora::bench
