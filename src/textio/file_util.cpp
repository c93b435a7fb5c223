#include "file_util.h"

#include "cls_text_read.h"
#include "text_codec.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QVarLengthArray>

#include <algorithm>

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

std::optional<int> heldWholeNumberOf(QByteArrayView text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    qsizetype i = 0;
    qsizetype end = text.size();
    while (i < end && blank(text[i]))
        ++i;
    while (end > i && blank(text[end - 1]))
        --end;
    const bool negative = i < end && text[i] == '-';
    if (i < end && (text[i] == '-' || text[i] == '+'))
        ++i;
    // The whole part, held no larger than it takes to be out of range.
    int value = 0;
    int digits = 0;
    for (; i < end && digit(text[i]); ++i, ++digits)
        value = std::min(value * 10 + (text[i] - '0'), 100000);
    // The fraction only decides the rounding: its first digit, and whether any after it is not 0.
    int firstFraction = 0;
    bool moreFraction = false;
    if (i < end && text[i] == '.') {
        for (const qsizetype first = ++i; i < end && digit(text[i]); ++i, ++digits) {
            if (i == first)
                firstFraction = text[i] - '0';
            else
                moreFraction = moreFraction || text[i] != '0';
        }
    }
    if (digits == 0 || i != end)
        return std::nullopt;
    if (firstFraction > 5 || (firstFraction == 5 && (moreFraction || value % 2 == 1)))
        ++value;
    return negative ? -value : value;
}

std::optional<int> heldWholeNumberOf(QStringView text)
{
    // No character beyond ASCII is part of a number, so the text is read as the bytes it would be.
    QVarLengthArray<char, 32> bytes(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].unicode() >= 128)
            return std::nullopt;
        bytes[i] = char(text[i].unicode());
    }
    return heldWholeNumberOf(QByteArrayView(bytes.data(), bytes.size()));
}

namespace {
std::optional<qint16> inRange(std::optional<int> value)
{
    if (!value || *value < -32768 || *value > 32767)
        return std::nullopt;
    return qint16(*value);
}
} // namespace

std::optional<qint16> wholeNumberOf(QByteArrayView text)
{
    return inRange(heldWholeNumberOf(text));
}

std::optional<qint16> wholeNumberOf(QStringView text)
{
    return inRange(heldWholeNumberOf(text));
}

bool IsWholeNumber(const QString &text)
{
    return wholeNumberOf(QStringView(text)).has_value();
}

qint16 toWholeNumber(const QString &text)
{
    return wholeNumberOf(QStringView(text)).value_or(0);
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

FolderStamps::FolderStamps(const QString &folder)
    : m_folder(folder)
    , m_fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{}

FolderStamps::~FolderStamps()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::optional<FileStamp> FolderStamps::of(const QByteArray &name) const
{
    struct stat st;
    if (m_fd < 0 || name.isEmpty() || name.contains('/') ||
        ::fstatat(m_fd, name.constData(), &st, 0) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return stampOf(st);
}

std::optional<QByteArray> readFileBytes(const QString &path, FileStamp *stamp)
{
    if (path.isEmpty())
        return std::nullopt;
    const FileDescriptor file(path);
    struct stat st;
    if (file.get() < 0 || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    // One byte of room beyond the size: a regular file read short has been read to its end, so
    // the common case takes a single read. A file that grew since the status call is read on to
    // its new end.
    QByteArray bytes(qsizetype(st.st_size) + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size())
            bytes.resize(bytes.size() * 2);
        const qsizetype wanted = bytes.size() - filled;
        const ssize_t got = ::read(file.get(), bytes.data() + filled, size_t(wanted));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        filled += got;
        if (got < wanted)
            break;
    }
    bytes.truncate(filled);
    if (stamp)
        *stamp = stampOf(st);
    return bytes;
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

FolderStamps::FolderStamps(const QString &folder)
    : m_folder(folder)
{}

FolderStamps::~FolderStamps() = default;

std::optional<FileStamp> FolderStamps::of(const QByteArray &name) const
{
    if (name.isEmpty() || name.contains('/'))
        return std::nullopt;
    return fileStamp(m_folder + u'/' + QFile::decodeName(name));
}

std::optional<QByteArray> readFileBytes(const QString &path, FileStamp *stamp)
{
    if (path.isEmpty())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const auto before = fileStamp(path);
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError || !before)
        return std::nullopt;
    if (stamp)
        *stamp = *before;
    return bytes;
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

bool ReplaceFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Flushed here and checked: committing does not look at a failed flush (a full disk), and
    // would put a cut copy in the old file's place.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool WriteTextFile(const QString &text, const QString &path)
{
    return ReplaceFile(path, toWin1252(text) + "\r\n");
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
