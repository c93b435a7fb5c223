#pragma once

#include <QByteArrayView>
#include <QString>

#include <functional>

namespace tavlora {

// Which files of one folder changed since it was last asked, learnt from the kernel as the
// changes happen: a reader that keeps what it read from many files of a folder asks about the
// few files named instead of asking about every file. Every change is queued by the time the call
// that made it returns, so a file written just before asking is named. Where the changes cannot
// be told (watching not possible on this system or for this folder, changes lost, the folder
// moved, removed or replaced), the answer is that any file may have changed.
class FolderWatch {
public:
    explicit FolderWatch(QString folder);
    ~FolderWatch();
    FolderWatch(const FolderWatch &) = delete;
    FolderWatch &operator=(const FolderWatch &) = delete;

    // Most events taken in one call: more are not worth telling apart, and count as unknown
    // changes.
    static constexpr int MaxEvents = 1024;

    // Calls changed(name) for each file named by a change (written, made, removed, renamed from
    // or to, its attributes set) since the last call, a name possibly more than once, and returns
    // true. Returns false when the changes cannot be told (names may have been given on the way):
    // then any file may have changed. The first call returns false, since nothing was watched
    // before it.
    bool takeChanges(const std::function<void(QByteArrayView name)> &changed);

private:
    void stop();
    // Watches the folder again; false when it cannot be watched.
    bool start();

    QString m_folder;
    int m_fd = -1;
    quint64 m_device = 0; // the watched folder's, so that a folder put in its place is noticed
    quint64 m_inode = 0;
};

} // namespace tavlora
