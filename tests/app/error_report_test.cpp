/*
 * Checks the error report: the rule that picks a panel's first line, the error.txt record each
 * report rewrites, the message shown with it, and the date text. WatchingPrompt stands in as the
 * prompt and, on each message, notes whether error.txt already existed, so the tests can tell
 * whether the message came before the file was written.
 */
#include "base/error_report.h"
#include "support/test_support.h"
#include "textio/file_util.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace tavlora;
using tavlora::test::readFile;
using tavlora::test::TestProgram;

namespace {

// Notes whether error.txt existed when each message was shown.
class WatchingPrompt : public tavlora::test::ScriptedPrompt {
public:
    QString errorFile;
    std::vector<bool> fileExisted;
    void showMessage(const QString &text, const QString &caption) override
    {
        // Checked before delegating, so the entry reflects the file as it stood when the message
        // appeared, not after.
        fileExisted.push_back(FileExists(errorFile));
        ScriptedPrompt::showMessage(text, caption);
    }
};

// Builds the whole record a report should write: an [Error] header and one KEY=value line per
// field, each ended by CR LF; the date comes from the same test clock the report reads, so both
// sides format the same instant.
QByteArray expectedFile(const AppContext &ctx, const char *lastCard, const char *selectedCard,
                        const char *funct, const char *errName, const char *errDesc)
{
    return "[Error]\r\nUSERNAME=" + ctx.user.UserName.toLatin1() +
           "\r\nVERSION=V0.6.3\r\nDATE=" + errorDateText(ctx.services.clock->now()).toLatin1() +
           "\r\nLASTCARD=" + lastCard + "\r\nSELECTEDCARD=" + selectedCard + "\r\nFUNCT=" + funct +
           "\r\nERRNAME=" + errName + "\r\nERRDESC=" + errDesc + "\r\n";
}

} // namespace

TEST(ErrorReport, PanelFirstLineRule)
{
    // A first line counts only if its CR LF starts at index 2 or later; otherwise the result is
    // empty, and a lone LF does not end a line.
    const std::pair<const char *, const char *> cases[] = {
        {"", ""},
        {"Storm Wolf", ""}, // no CR LF at all
        {"A\r\nBeast", ""}, // CR LF at position 2
        {"\r\nBeast", ""},
        {"AB\r\nBeast", "AB"},
        {"Storm Wolf\r\nBeast\r\nATK 1600\r\n", "Storm Wolf"},
        {"Storm Wolf\nBeast\r\n", "Storm Wolf\nBeast"},
    };
    for (const auto &[text, first] : cases)
        EXPECT_EQ(panelFirstLine(QString::fromLatin1(text)), QString::fromLatin1(first)) << text;
}

TEST(ErrorReport, WritesTheMessageThenTheLatestReport)
{
    TestProgram program;
    WatchingPrompt prompt;
    prompt.errorFile = program.path(QStringLiteral("error.txt"));
    AppContext ctx(program.dir.path(), {&prompt, &program.clock, &program.random, &program.urls});
    ctx.user.UserName = QStringLiteral("Ann");
    ctx.lastCardPlayed.setPlainText(QStringLiteral("Storm Wolf\r\nBeast\r\n"));
    ctx.selectedCard.setPlainText(QStringLiteral("X\r\nY"));

    // By that rule LASTCARD becomes "Storm Wolf", while "X\r\nY" has its CR LF at index 1, so
    // SELECTEDCARD is empty.
    ctx.errors.ReportError(QStringLiteral("CardStencilMouseDown"), QStringLiteral("9"),
                           QStringLiteral("Subscript out of range on line4"));
    EXPECT_EQ(readFile(prompt.errorFile),
              expectedFile(ctx, "Storm Wolf", "", "CardStencilMouseDown", "9",
                           "Subscript out of range on line4"));

    // The second report replaces every value, empty ones included.
    ctx.user.UserName = QStringLiteral("Bob");
    ctx.lastCardPlayed.clear();
    ctx.selectedCard.setPlainText(QStringLiteral("Ember Drake\r\nDragon"));
    ctx.errors.ReportError(QStringLiteral("ComputerDeckAmount"), RuntimeErrors::TypeMismatch);
    EXPECT_EQ(readFile(prompt.errorFile),
              expectedFile(ctx, "", "Ember Drake", "ComputerDeckAmount", "13", "Type mismatch"));

    const QString message = QStringLiteral(
        "There has been an error!\r\nI wrote to a file called error.txt, If we help you later on "
        "we may look at that file, so please keep it.\r\nIm going to try to continue running the "
        "program");
    ASSERT_EQ(prompt.messages(), QStringList({message, message}));
    EXPECT_EQ(prompt.shown.front().caption, QStringLiteral("TavloraV0.6.3"));
    // The first message saw no file and the second saw the first report's, so each message is
    // shown before its own report is written.
    EXPECT_EQ(prompt.fileExisted, std::vector<bool>({false, true}));
}

TEST(ErrorReport, TheMessageIsShownWhenTheFileCannotBeWritten)
{
    TestProgram program;
    QDir().mkpath(program.path(QStringLiteral("error.txt"))); // a folder in the file's place
    // The write fails here, yet the report still shows its one message.
    program.ctx->errors.ReportError(QStringLiteral("view_PutIntoPlay_Click"),
                                    RuntimeErrors::Overflow);
    EXPECT_EQ(program.prompt.messages().size(), 1);
}

TEST(ErrorReport, DateIsTheLocalDateAndClockTime)
{
    const QString text = errorDateText(QDateTime(QDate(2003, 1, 14), QTime(9, 5, 30)));
    EXPECT_TRUE(text.startsWith(
        QLocale::system().toString(QDate(2003, 1, 14), QLocale::ShortFormat) + u'-'))
        << text.toStdString();
    // Only minutes and seconds are checked, leaving the hour's form open, and no UTC marker may
    // appear.
    EXPECT_TRUE(text.contains(QStringLiteral("05:30"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("UTC"))) << text.toStdString();
}
