#pragma once

#include <QDateTime>
#include <QString>

namespace tavlora {

class AppContext;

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

// Tells the user that an operation failed, then records the circumstances in section "Error" of
// error.txt in the program folder (keys USERNAME, VERSION, DATE, LASTCARD, SELECTEDCARD, FUNCT,
// ERRNAME, ERRDESC, in this order), replacing the previous report. The message is shown before
// anything is written; a failed write is not reported again. extra is not written.
void ReportError(AppContext &ctx, const QString &funct, const QString &errName,
                 const QString &errDesc, const QString &extra = QStringLiteral("Nothing"));
// The same for one of the run-time errors above.
void ReportError(AppContext &ctx, const QString &funct, const RuntimeError &error);

} // namespace tavlora
