#pragma once

#include <QString>

#include <functional>

namespace tavlora {

// Appends the bytes (the text's characters, one byte each) at the end of the file, creating it when
// missing, and flushes. False for an empty text or a failed write.
bool AppendToFile(const QString &path, const QByteArray &bytes);

// Shifts every character of a line by one code: odd positions down (below 1 wraps to 255), even
// positions up (256 and more wraps to 1).
QByteArray scrambleLine(const QByteArray &line);

// The optional record of a duel, written in scrambled form through a 1024-character buffer.
class DuelLogFile {
public:
    static constexpr int FlushSize = 1024;

    bool DuelLogging = false;
    QString DuelLogName; // a file name; formed at start-up and again when a duel begins
    QString folder;      // where the file is written: the program folder
    // Called when a write fails (the notice to the user).
    std::function<void(const QString &)> showMessage;

    void WriteDuelLog(const QString &line, bool closing = false);
    // Writes out what the buffer holds, adding no line: every way out of the program calls it.
    void flush();
    // The draw history shares the buffer.
    QString &buffer() { return m_buffer; }
    const QString &buffer() const { return m_buffer; }

    // Most characters of the opponent's name a duel log file name holds.
    static constexpr int MaxOpponentLength = 64;

    // The duel log file name, numbers without leading zeros: month-day-year_hour-minute.tvla at
    // start-up, month-day_hour_minute_opponent.tvla once the opponent is known. Of the opponent's
    // name only letters, digits, blanks, "-" and "_" are kept (at most MaxOpponentLength of
    // them); when none are left the start-up form is used.
    static QString nameFor(int month, int day, int year, int hour, int minute,
                           const QString &opponent = {});

private:
    void writeOut(QString text);

    QString m_buffer;
};

} // namespace tavlora
