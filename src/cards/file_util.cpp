#include "file_util.h"

#include "cls_text_read.h"
#include "text_codec.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cmath>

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

std::optional<QByteArray> readFileBytes(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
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
    qsizetype begin = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace tavlora
