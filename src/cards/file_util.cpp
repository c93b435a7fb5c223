#include "file_util.h"

#include "cls_text_read.h"
#include "text_codec.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cmath>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tavlora {

bool FileExists(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

namespace {

// A plain decimal number: optional sign, digits, optional fraction. Exponents, hex and thousands
// separators are not whole numbers for us.
bool parseDecimal(const QString &trimmed, double &value)
{
    int i = 0;
    const int n = int(trimmed.size());
    if (i < n && (trimmed[i] == u'-' || trimmed[i] == u'+'))
        ++i;
    int digits = 0;
    while (i < n && trimmed[i].isDigit() && trimmed[i].unicode() < 128) {
        ++i;
        ++digits;
    }
    if (i < n && trimmed[i] == u'.') {
        ++i;
        while (i < n && trimmed[i].isDigit() && trimmed[i].unicode() < 128) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0 || i != n)
        return false;
    bool ok = false;
    value = trimmed.toDouble(&ok);
    return ok;
}

} // namespace

bool IsWholeNumber(const QString &text)
{
    const QString trimmed = trimBlanks(text);
    if (trimmed.isEmpty())
        return false;
    double value = 0;
    if (!parseDecimal(trimmed, value))
        return false;
    const double rounded = std::nearbyint(value); // banker's rounding in the default mode
    return rounded >= -32768.0 && rounded <= 32767.0;
}

qint16 toWholeNumber(const QString &text)
{
    if (!IsWholeNumber(text))
        return 0;
    double value = 0;
    parseDecimal(trimBlanks(text), value);
    return qint16(std::nearbyint(value));
}

#ifdef Q_OS_UNIX
namespace {

FileStamp stampOf(const struct stat &st)
{
    return {qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, qint64(st.st_size)};
}

// The card pool is hundreds of files read whole: one open, one status call and as few reads as
// the size allows, with no buffering in between.
class FileDescriptor {
public:
    explicit FileDescriptor(const QString &path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC))
    {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

namespace {

std::optional<FileStamp> stampIf(const QString &path, bool folder)
{
    struct stat st;
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0 ||
        !(folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode)))
        return std::nullopt;
    return stampOf(st);
}

} // namespace

bool readFileInto(const QString &path, QByteArray &bytes, FileStamp *stamp)
{
    if (path.isEmpty())
        return false;
    const FileDescriptor file(path);
    struct stat st;
    if (file.get() < 0 || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // One byte of room beyond the size: a regular file read short has been read to its end, so
    // the common case takes a single read. A file that grew since the status call is read on to
    // its new end.
    bytes.resize(qsizetype(st.st_size) + 1);
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size())
            bytes.resize(bytes.size() * 2);
        const qsizetype wanted = bytes.size() - filled;
        const ssize_t got = ::read(file.get(), bytes.data() + filled, size_t(wanted));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        filled += got;
        if (got < wanted)
            break;
    }
    bytes.truncate(filled);
    if (stamp)
        *stamp = stampOf(st);
    return true;
}
#else
namespace {

std::optional<FileStamp> stampIf(const QString &path, bool folder)
{
    if (path.isEmpty())
        return std::nullopt;
    const QFileInfo info(path);
    if (!info.exists() || (folder ? !info.isDir() : !info.isFile()))
        return std::nullopt;
    return FileStamp{info.lastModified().toMSecsSinceEpoch() * 1000000, info.size()};
}

} // namespace

bool readFileInto(const QString &path, QByteArray &bytes, FileStamp *stamp)
{
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const auto before = fileStamp(path);
    bytes = file.readAll();
    if (file.error() != QFileDevice::NoError || !before)
        return false;
    if (stamp)
        *stamp = *before;
    return true;
}
#endif

std::optional<FileStamp> fileStamp(const QString &path)
{
    return stampIf(path, false);
}

std::optional<FileStamp> folderStamp(const QString &path)
{
    return stampIf(path, true);
}

std::optional<QByteArray> readFileBytes(const QString &path, FileStamp *stamp)
{
    QByteArray bytes;
    if (!readFileInto(path, bytes, stamp))
        return std::nullopt;
    return bytes;
}

QString ReadTextFile(const QString &path)
{
    // Opening tells whether the file is there; the file system is asked again only on failure.
    if (auto bytes = readFileBytes(path))
        return decodeFileText(*bytes);
    if (!FileExists(path))
        return {};
    QString text;
    clsTextRead reader;
    reader.setFileName(path);
    if (reader.OpenFile()) {
        while (!reader.FileAtEOF())
            text += reader.ReadBuffer();
        reader.CloseFile();
    }
    return text;
}

bool WriteTextFile(const QString &text, const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(toWin1252(text));
    file.write("\r\n");
    return file.commit();
}

bool IsPlainText(const QString &text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool letter = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
        const bool digit = u >= u'0' && u <= u'9';
        const bool allowedMark =
            u == u'#' || u == u'.' || u == u'-' || u == u' ' || u == u'\'' || u == u',';
        if (!letter && !digit && !allowedMark)
            return false;
    }
    return true;
}

QString trimBlanks(const QString &text)
{
    const QStringView trimmed = trimBlanksView(text);
    if (trimmed.size() == text.size())
        return text;
    return trimmed.toString();
}

} // namespace tavlora
