#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

namespace tavlora {

// False for an empty path; otherwise true exactly when path names an existing file.
bool FileExists(const QString &path);

// The signed 16-bit whole number text stands for: trimmed of blanks, a plain decimal (a sign,
// digits, a fraction) that rounds half to even into -32768..32767. Nothing for anything else:
// exponents, hex, separators and every character beyond ASCII. The bytes are ASCII text as it
// stands in a file, so a set file's numbers are read without decoding them.
std::optional<qint16> wholeNumberOf(QByteArrayView text);
std::optional<qint16> wholeNumberOf(QStringView text);

// The same reading without the 16-bit range: the rounded value, held within -100000..100000
// (beyond that only its sign matters), so a caller can tell a number too large from no number.
std::optional<int> heldWholeNumberOf(QByteArrayView text);
std::optional<int> heldWholeNumberOf(QStringView text);

// True when text is a whole number as wholeNumberOf reads it.
bool IsWholeNumber(const QString &text);

// The value IsWholeNumber accepted; 0 when it is not a whole number.
qint16 toWholeNumber(const QString &text);

// What tells one version of a file from another: its modification time and size.
struct FileStamp {
    qint64 modifiedNs = 0;
    qint64 size = -1;
    friend bool operator==(const FileStamp &, const FileStamp &) = default;
};

// The stamp of a regular file; nothing when path names no file (or is empty).
std::optional<FileStamp> fileStamp(const QString &path);
// The same for a folder: its time changes whenever a file in it is made, removed or renamed.
std::optional<FileStamp> folderStamp(const QString &path);

// Stamps of files in one folder, asked for by name: a reader checking many files of a folder
// walks the folder's path once, when this is made, instead of at every file.
class FolderStamps {
public:
    explicit FolderStamps(const QString &folder);
    ~FolderStamps();
    FolderStamps(const FolderStamps &) = delete;
    FolderStamps &operator=(const FolderStamps &) = delete;

    // The stamp of the regular file of that name (as QFile::encodeName gives it, no separator)
    // in the folder; nothing when there is none.
    std::optional<FileStamp> of(const QByteArray &name) const;

private:
    QString m_folder;
    int m_fd = -1;
};

// The bytes of a regular file, or nothing when it cannot be opened or read (a missing file among
// them). stamp, when given, gets the stamp of the file as it was read.
std::optional<QByteArray> readFileBytes(const QString &path, FileStamp *stamp = nullptr);

// The whole content of a text file, empty when the file does not exist. Falls back to a
// block-wise read when the one-piece read fails.
QString ReadTextFile(const QString &path);

// Creates or replaces the file with these bytes, whole or not at all: they go to a new file that
// takes the old one's place only once every byte is written, so the old file survives a failed
// write (a read-only folder, a full disk). False when nothing was replaced.
bool ReplaceFile(const QString &path, const QByteArray &bytes);

// Creates or replaces the file with text followed by CR LF, as ReplaceFile does.
bool WriteTextFile(const QString &text, const QString &path);

// Empty text, or nothing but A-Z, a-z and 0-9 once every "#", ".", "-", blank, "'" and "," is
// removed.
bool IsPlainText(const QString &text);

// Strips blanks (spaces and tabs) at both ends, as the private-profile functions do.
QString trimBlanks(const QString &text);
// Inline: card lookups trim every name they are given.
inline QStringView trimBlanksView(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

// Calls lineFn with every line of text, trimmed of blanks. Lines end in CR LF or a bare LF.
template <typename LineFn> void forEachTrimmedLine(const QString &text, LineFn lineFn)
{
    qsizetype pos = 0;
    const qsizetype size = text.size();
    while (pos < size) {
        qsizetype end = text.indexOf(u'\n', pos);
        if (end < 0)
            end = size;
        qsizetype lineEnd = end;
        if (lineEnd > pos && text[lineEnd - 1] == u'\r')
            --lineEnd;
        lineFn(trimBlanks(text.mid(pos, lineEnd - pos)));
        pos = end + 1;
    }
}

} // namespace tavlora
