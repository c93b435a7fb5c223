#include "folder_watch.h"

#include <QFile>

#include <utility>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tavlora {

FolderWatch::FolderWatch(QString folder)
    : m_folder(std::move(folder))
{}

FolderWatch::~FolderWatch()
{
    stop();
}

#ifdef Q_OS_LINUX

namespace {

// What may change a file's content, its stamp, or which file a name stands for; and the folder
// itself going away.
constexpr uint32_t WatchedEvents = IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_CREATE | IN_DELETE |
                                   IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF |
                                   IN_ONLYDIR;
// Events after which the watch no longer tells what changed.
constexpr uint32_t LostEvents = IN_Q_OVERFLOW | IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF;

bool identityOf(const QByteArray &path, quint64 &device, quint64 &inode)
{
    struct stat st;
    if (::stat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    device = quint64(st.st_dev);
    inode = quint64(st.st_ino);
    return true;
}

} // namespace

void FolderWatch::stop()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool FolderWatch::start()
{
    stop();
    const QByteArray path = QFile::encodeName(m_folder);
    quint64 device = 0;
    quint64 inode = 0;
    if (!identityOf(path, device, inode))
        return false;
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0)
        return false;
    // The folder asked about after the watch is set must be the one asked about before it, or the
    // watch may be on a folder that was replaced in between.
    if (::inotify_add_watch(m_fd, path.constData(), WatchedEvents) < 0 ||
        !identityOf(path, m_device, m_inode) || m_device != device || m_inode != inode) {
        stop();
        return false;
    }
    return true;
}

bool FolderWatch::takeChanges(const std::function<void(QByteArrayView name)> &changed)
{
    // The watch follows the folder it was set on, wherever it goes: a folder that now stands at
    // the path is another one, unless it is the same.
    quint64 device = 0;
    quint64 inode = 0;
    if (m_fd < 0 || !identityOf(QFile::encodeName(m_folder), device, inode) || device != m_device ||
        inode != m_inode) {
        start();
        return false;
    }
    // Room for many events a read; the kernel hands out whole events only.
    alignas(struct inotify_event) char buffer[16384];
    int events = 0;
    bool known = true;
    for (;;) {
        const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            if (got == 0 || errno == EAGAIN || errno == EWOULDBLOCK)
                return known; // all taken
            break;
        }
        for (ssize_t at = 0; at < got;) {
            const auto *event = reinterpret_cast<const struct inotify_event *>(buffer + at);
            at += ssize_t(sizeof(struct inotify_event) + event->len);
            ++events;
            if (event->mask & LostEvents)
                known = false;
            else if (event->len > 0) // the name is padded with zeros
                changed(QByteArrayView(static_cast<const char *>(event->name)));
            else
                known = false; // a change of the folder itself
        }
        if (!known || events >= MaxEvents)
            break;
    }
    // Changes were lost, the watch is gone, or more changes wait than are worth reading one by
    // one: what is queued tells nothing the caller will not ask anyway, so the watch starts afresh,
    // before the caller asks about every file.
    start();
    return false;
}

#else

void FolderWatch::stop() {}

bool FolderWatch::start()
{
    return false;
}

bool FolderWatch::takeChanges(const std::function<void(QByteArrayView name)> &)
{
    return false;
}

#endif

} // namespace tavlora
