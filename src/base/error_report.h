#pragma once

#include "base/notifier.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace tavlora {

// Run-time errors that operations with an error trap report, by number and description.
struct RuntimeError {
    int number;
    const char *description;
};
namespace RuntimeErrors {
inline constexpr RuntimeError InvalidCall{5, "Invalid procedure call or argument"};
inline constexpr RuntimeError Overflow{6, "Overflow"};
inline constexpr RuntimeError TypeMismatch{13, "Type mismatch"};
inline constexpr RuntimeError FileAccess{75, "Path/File access error"};
} // namespace RuntimeErrors

// The three lines the user is shown.
QString errorReportMessage();

// The value error.txt records for a card panel: the text before the first CR LF when that CR LF
// starts at character 3 or later (1-based); otherwise empty.
QString panelFirstLine(const QString &plainText);

// The Date value: the local short date, "-", the local long time.
QString errorDateText(const QDateTime &when);

// What an error report records of the program's state at the time.
struct ErrorCircumstances {
    QString userName;
    QString lastCardText;     // the "Last Card Played" panel's plain text
    QString selectedCardText; // the "Selected Card" panel's plain text
};

// Reports failed operations: tells the user, then records the circumstances in error.txt.
class ErrorReporter {
public:
    ErrorReporter(const Notifier &notifier, const Clock &clock, QString errorFile,
                  std::function<ErrorCircumstances()> circumstances)
        : m_notifier(notifier)
        , m_clock(clock)
        , m_errorFile(std::move(errorFile))
        , m_circumstances(std::move(circumstances))
    {}

    // Tells the user that an operation failed, then records the circumstances in section "Error"
    // of error.txt (keys USERNAME, VERSION, DATE, LASTCARD, SELECTEDCARD, FUNCT, ERRNAME, ERRDESC,
    // in this order), replacing the previous report. The message is shown before anything is
    // written; a failed write is not reported again. extra is not written.
    void ReportError(const QString &funct, const QString &errName, const QString &errDesc,
                     const QString &extra = QStringLiteral("Nothing")) const;
    // The same for one of the run-time errors above.
    void ReportError(const QString &funct, const RuntimeError &error) const;

private:
    const Notifier &m_notifier;
    const Clock &m_clock;
    QString m_errorFile;
    std::function<ErrorCircumstances()> m_circumstances;
};

} // namespace tavlora
