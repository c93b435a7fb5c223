/*
 * Reports a failed operation in two steps: it shows the user a fixed three-line message through
 * the notifier, then records the circumstances as key/value pairs in section Error of the error
 * file. Each pair is a separate write, and the loop stops at the first write that fails. The date
 * comes from the injected clock and is formatted in the system locale. Each card panel's text is
 * cut to its first line.
 */
#include "error_report.h"

#include "base/version.h"
#include "textio/ini_file.h"

#include <QLocale>
#include <QRegularExpression>

namespace tavlora {

QString errorReportMessage()
{
    return QStringLiteral("There has been an error!\r\n"
                          "I wrote to a file called error.txt, If we help you later on we may "
                          "look at that file, so please keep it.\r\n"
                          "Im going to try to continue running the program");
}

QString panelFirstLine(const QString &plainText)
{
    const qsizetype end = plainText.indexOf(QStringLiteral("\r\n"));
    // An end below 2 gives empty text, whether there is no CR LF or it sits at index 0 or 1. For
    // example, "ab\r\nc" gives "ab", while "a\r\nb" gives empty text.
    return end >= 2 ? plainText.left(end) : QString();
}

QString errorDateText(const QDateTime &when)
{
    const QLocale locale = QLocale::system();
    // The long time format of Qt names the time zone; the record keeps the clock time only.
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    // Drops each run of t letters together with the whitespace before it, so "h:mm:ss t" becomes
    // "h:mm:ss".
    timeFormat.remove(QRegularExpression(QStringLiteral("\\s*t+")));
    return locale.toString(when.date(), QLocale::ShortFormat) + u'-' +
           locale.toString(when.time(), timeFormat.trimmed());
}

void ErrorReporter::ReportError(const QString &funct, const QString &errName,
                                const QString &errDesc, const QString &extra) const
{
    Q_UNUSED(extra);
    m_notifier.ShowMessage(errorReportMessage());
    // Without a circumstances callback, the user name and both card values are recorded empty.
    const ErrorCircumstances now = m_circumstances ? m_circumstances() : ErrorCircumstances{};
    const std::pair<const char *, QString> values[] = {
        {"Username", now.userName},
        {"Version", appVersion()},
        {"Date", errorDateText(m_clock.now())},
        {"LastCard", panelFirstLine(now.lastCardText)},
        {"SelectedCard", panelFirstLine(now.selectedCardText)},
        {"Funct", funct},
        {"ErrName", errName},
        {"ErrDesc", errDesc},
    };
    // A write that fails partway leaves the keys before it written and the keys after it
    // unwritten.
    for (const auto &[key, value] : values) {
        if (!WriteIniValue(QStringLiteral("Error"), QString::fromLatin1(key), value, m_errorFile))
            return; // nothing more to be done; the user has been told already
    }
}

void ErrorReporter::ReportError(const QString &funct, const RuntimeError &error) const
{
    // The error number becomes the ErrName text: Overflow records ErrName 6 and ErrDesc Overflow.
    ReportError(funct, QString::number(error.number), QString::fromLatin1(error.description));
}

} // namespace tavlora
