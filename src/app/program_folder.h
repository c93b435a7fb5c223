#pragma once

#include <QLockFile>
#include <QString>

namespace tavlora {

// Where the program folder is: --dir, else $TAVLORA_DIR, else the executable's folder when it
// holds sets/, else the per-user data folder.
struct ProgramFolderChoice {
    QString path;
    bool isUserFolder = false; // filled from the bundled data when it lacks something
};

ProgramFolderChoice chooseProgramFolder(const QString &dirOption, const QString &envValue,
                                        const QString &executableDir, const QString &userDataDir);

// Copies every bundled file that the folder does not have yet (sets, images, playfields, decks,
// languages, update.html). Files already there are never overwritten. Returns false when a file
// could not be copied.
bool fillFromBundledData(const QString &bundledDir, const QString &programDir);

// How taking the program folder's lock went.
enum class FolderLock {
    Held,       // this program holds the folder
    Taken,      // another program holds it: this one must not start
    Unwritable, // the lock file cannot be made: the program runs on, saving nothing
};
FolderLock lockProgramFolder(QLockFile &lock);

// The notice shown once when the program folder cannot be written: the program runs on, but
// settings, decks and logs are not saved.
QString readOnlyFolderMessage(const QString &programDir);

} // namespace tavlora
