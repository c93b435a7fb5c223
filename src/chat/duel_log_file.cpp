/*
 * Writes the duel record to a file. Lines collect in a buffer until it is full, a line is marked
 * closing, or flush is called. The text is then converted to Windows-1252, shifted byte by byte
 * line by line, and appended to the file in the program folder. A failed append turns logging off.
 * nameFor builds the file name and keeps only harmless characters of the opponent's name.
 */
#include "duel_log_file.h"

#include "textio/text_codec.h"

#include <QFile>

namespace tavlora {

bool AppendToFile(const QString &path, const QByteArray &bytes)
{
    if (bytes.isEmpty() || path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    // A short write or a failed flush counts as a failure, and the file's error is checked again
    // after close.
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    return written && file.error() == QFileDevice::NoError;
}

QByteArray scrambleLine(const QByteArray &bytes)
{
    QByteArray out(bytes.size(), '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        int k = quint8(bytes[i]);
        // Even indexes go down and odd ones up, and no byte comes out as 0. At index 0, byte 0x41
        // becomes 0x40, and bytes 0 and 1 become 255. At index 1, byte 255 becomes 1.
        if (i % 2 == 0) {
            k -= 1;
            if (k < 1)
                k = 255;
        } else {
            k += 1;
            if (k >= 256)
                k = 1;
        }
        out[i] = char(k);
    }
    return out;
}

void DuelLogFile::WriteDuelLog(const QString &line, bool closing)
{
    if (DuelLogName.isEmpty() || !DuelLogging)
        return;
    // The size is checked before the line is added, so a single write can hold more than FlushSize
    // characters.
    if (m_buffer.size() < FlushSize && !closing) {
        m_buffer += line + QStringLiteral("\r\n");
        return;
    }
    QString text = m_buffer + line + QStringLiteral("\r\n");
    m_buffer.clear();
    writeOut(std::move(text));
}

void DuelLogFile::flush()
{
    if (DuelLogName.isEmpty() || !DuelLogging || m_buffer.isEmpty())
        return;
    QString text = std::move(m_buffer);
    m_buffer.clear();
    writeOut(std::move(text));
}

void DuelLogFile::writeOut(QString text)
{
    const QString crlf = QStringLiteral("\r\n");
    text.replace(QStringLiteral(")\r\n<"), QStringLiteral(")<"));
    text.replace(crlf + crlf, crlf);
    // Each line is shifted on its own, so the CR LF between lines stays a plain line end.
    const QStringList lines = text.split(crlf);
    QByteArray bytes;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            bytes += "\r\n";
        bytes += scrambleLine(toWin1252(lines[i]));
    }
    bytes.replace("\r\n\r\n", "\r\n");
    const QString path = folder.isEmpty() ? DuelLogName : folder + u'/' + DuelLogName;
    if (!AppendToFile(path, bytes)) {
        if (showMessage)
            showMessage(QStringLiteral(
                "There has been an error adding to the Logfile, Logging will now stop"));
        // After this, WriteDuelLog and flush return early, so later lines are dropped.
        DuelLogging = false;
    }
}

QString DuelLogFile::nameFor(int month, int day, int year, int hour, int minute,
                             const QString &opponent)
{
    // The opponent's name comes from the peer: only letters, digits, blanks, "-" and "_" of it
    // reach the file name, so it can name no other folder nor a hidden or unwritable file.
    QString safe;
    for (const QChar c : opponent) {
        if (c.isLetterOrNumber() || c == u' ' || c == u'-' || c == u'_')
            safe += c;
    }
    safe = safe.trimmed().left(MaxOpponentLength);
    if (safe.isEmpty())
        return QStringLiteral("%1-%2-%3_%4-%5.tvla")
            .arg(month)
            .arg(day)
            .arg(year)
            .arg(hour)
            .arg(minute);
    return QStringLiteral("%1-%2_%3_%4_%5.tvla")
        .arg(month)
        .arg(day)
        .arg(hour)
        .arg(minute)
        .arg(safe);
}

} // namespace tavlora
