/*
 * Finds, fills and locks the folder the program keeps its data in. The folder is chosen from the
 * options in priority order, missing bundled files are copied in, and a lock file decides whether
 * this instance may use the folder.
 */
#include "program_folder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace tavlora {

ProgramFolderChoice chooseProgramFolder(const QString &dirOption, const QString &envValue,
                                        const QString &executableDir, const QString &userDataDir)
{
    if (!dirOption.isEmpty())
        return {QDir(dirOption).absolutePath(), false};
    if (!envValue.isEmpty())
        return {QDir(envValue).absolutePath(), false};
    // The executable's folder counts only when it already has a sets folder, so a bare install
    // falls through to the user folder.
    if (!executableDir.isEmpty() && QFileInfo(executableDir + QStringLiteral("/sets")).isDir())
        return {executableDir, false};
    return {userDataDir, true};
}

bool fillFromBundledData(const QString &bundledDir, const QString &programDir)
{
    // If the folder cannot be made, the loop still runs, but the result is already false.
    bool ok = QDir().mkpath(programDir);
    QDirIterator it(bundledDir, QDir::Files, QDirIterator::Subdirectories);
    const QDir source(bundledDir);
    while (it.hasNext()) {
        const QString from = it.next();
        const QString relative = source.relativeFilePath(from);
        const QString to = programDir + u'/' + relative;
        if (QFileInfo::exists(to))
            continue;
        QDir().mkpath(QFileInfo(to).absolutePath());
        if (!QFile::copy(from, to)) {
            ok = false;
            continue;
        }
        // Files copied out of the program's resources are read-only; the user owns these.
        QFile::setPermissions(to, QFile::permissions(to) | QFileDevice::WriteOwner);
    }
    return ok;
}

FolderLock lockProgramFolder(QLockFile &lock)
{
    lock.setStaleLockTime(0);
    if (lock.tryLock(0))
        return FolderLock::Held;
    // Any error other than another holder, such as no permission to create the file, is taken as
    // an unwritable folder.
    return lock.error() == QLockFile::LockFailedError ? FolderLock::Taken : FolderLock::Unwritable;
}

QString readOnlyFolderMessage(const QString &programDir)
{
    return QStringLiteral("The program folder %1 cannot be written to. Tavlora runs on, but your "
                          "settings, decks and duel logs will not be saved.")
        .arg(QDir::toNativeSeparators(programDir));
}

} // namespace tavlora
