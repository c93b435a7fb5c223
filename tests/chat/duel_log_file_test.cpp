/*
 * Tests for the duel log file: how each line is scrambled into bytes, how the file name is formed
 * from the time and the opponent's name, how lines are buffered until a flush or a full buffer,
 * and how a failed write turns logging off. Each test builds a TestProgram, whose path() places
 * files in its own folder and whose prompt records the notices shown. readFile returns the bytes
 * written, which are compared with scrambleLine of each expected line plus CR LF.
 */
#include "chat/duel_log_file.h"
#include "support/test_support.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace tavlora;
using tavlora::test::readFile;
using tavlora::test::TestProgram;

TEST(DuelLogFile, ScramblesOddPositionsDownAndEvenPositionsUp)
{
    // The cases cover plain letters, bytes at both ends of the byte range, and the empty line,
    // which stays empty.
    EXPECT_EQ(scrambleLine("ab"), QByteArray("\x60\x63"));
    EXPECT_EQ(scrambleLine(QByteArray("\x01\xff", 2)), QByteArray("\xff\x01", 2));
    EXPECT_EQ(scrambleLine(QByteArray("\x01\x01\xff\xff", 4)), QByteArray("\xff\x02\xfe\x01", 4));
    EXPECT_EQ(scrambleLine(QByteArray()), QByteArray());
}

TEST(DuelLogFile, FormsItsNameWithoutLeadingZeros)
{
    // At start-up the name holds the year; once the opponent is known, the opponent's name.
    EXPECT_EQ(DuelLogFile::nameFor(1, 14, 2003, 9, 5), QStringLiteral("1-14-2003_9-5.tvla"));
    EXPECT_EQ(DuelLogFile::nameFor(1, 14, 2003, 9, 5, QStringLiteral("Bob")),
              QStringLiteral("1-14_9_5_Bob.tvla"));
    EXPECT_EQ(DuelLogFile::nameFor(12, 1, 2026, 0, 0, QStringLiteral("Bob")),
              QStringLiteral("12-1_0_0_Bob.tvla"));
}

TEST(DuelLogFile, TheOpponentsNameCannotChangeWhereTheFileGoes)
{
    // Path separators, dots, control characters and characters reserved in file names are dropped,
    // and surrounding blanks are trimmed. Hyphens, underscores, digits and non-ASCII letters are
    // kept.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("../../etc/cron.d/x"), QStringLiteral("1-14_9_5_etccrondx.tvla")},
        {QStringLiteral("..\\..\\win.ini"), QStringLiteral("1-14_9_5_winini.tvla")},
        {QStringLiteral("/abs"), QStringLiteral("1-14_9_5_abs.tvla")},
        {QStringLiteral("Bo\nb\t\x01"), QStringLiteral("1-14_9_5_Bob.tvla")},
        {QStringLiteral("C:evil*?\"<>|"), QStringLiteral("1-14_9_5_Cevil.tvla")},
        {QStringLiteral(" Ann-Marie_2 "), QStringLiteral("1-14_9_5_Ann-Marie_2.tvla")},
        {QStringLiteral("Zoë"), QStringLiteral("1-14_9_5_Zoë.tvla")},
        {QString(300, u'x'), QStringLiteral("1-14_9_5_") + QString(64, u'x') + ".tvla"},
        // Nothing usable left: the start-up form.
        {QStringLiteral(".."), QStringLiteral("1-14-2003_9-5.tvla")},
        {QStringLiteral("/"), QStringLiteral("1-14-2003_9-5.tvla")},
        {QStringLiteral(" \r\n"), QStringLiteral("1-14-2003_9-5.tvla")},
    };
    for (const auto &[opponent, expected] : cases)
        EXPECT_EQ(DuelLogFile::nameFor(1, 14, 2003, 9, 5, opponent), expected)
            << opponent.toStdString();
}

TEST(DuelLogFile, BuffersUntilTheBufferIsFullOrTheDuelEnds)
{
    TestProgram p;
    DuelLogFile &log = p.ctx->logFile;
    log.DuelLogName = QStringLiteral("duel.tvla");
    const QString path = p.path(log.DuelLogName);

    // While DuelLogging is false, a written line is not even buffered.
    log.WriteDuelLog(QStringLiteral("not logging yet"));
    EXPECT_TRUE(log.buffer().isEmpty());

    log.DuelLogging = true;
    log.buffer() = QStringLiteral("(Storm Wolf)\r\n"); // the draw history shares the buffer
    log.WriteDuelLog(QStringLiteral("<Game> Ann drew"));
    log.WriteDuelLog(QStringLiteral("<Bob> hi"));
    // Lines below the flush threshold stay in the buffer, and no file is created.
    EXPECT_FALSE(QFile::exists(path));

    // A true second argument writes the buffer out at once and empties it.
    log.WriteDuelLog(QStringLiteral("Disconnected!"), true);
    EXPECT_TRUE(log.buffer().isEmpty());
    // ")" CR LF "<" joins a draw with the next line, and doubled line ends collapse.
    QByteArray expected;
    // The empty last entry adds nothing, which shows that the doubled line end leaves no empty
    // line in the file.
    for (const char *line : {"(Storm Wolf)<Game> Ann drew", "<Bob> hi", "Disconnected!", ""}) {
        if (*line)
            expected += scrambleLine(line) + "\r\n";
    }
    EXPECT_EQ(readFile(path), expected);

    // A full buffer is written on the next call.
    log.buffer() = QString(1024, u'x');
    log.WriteDuelLog(QStringLiteral("y"));
    EXPECT_TRUE(log.buffer().isEmpty());
    EXPECT_TRUE(readFile(path).endsWith(scrambleLine("y") + "\r\n"));
}

TEST(DuelLogFile, AFailedWriteStopsLoggingWithANotice)
{
    TestProgram p;
    DuelLogFile &log = p.ctx->logFile;
    log.DuelLogging = true;
    // The folders in this name don't exist under the program's path, so the append fails.
    log.DuelLogName = QStringLiteral("no/such/folder/duel.tvla");
    log.WriteDuelLog(QStringLiteral("line"), true);
    EXPECT_FALSE(log.DuelLogging);
    EXPECT_EQ(p.prompt.messages(),
              QStringList{QStringLiteral(
                  "There has been an error adding to the Logfile, Logging will now stop")});
    // An append of no bytes reports failure as well.
    EXPECT_FALSE(AppendToFile(p.path(QStringLiteral("x.tvla")), QByteArray()));
}

TEST(DuelLogFile, LogLinesReachTheFileEscaped)
{
    TestProgram p;
    AppContext &ctx = *p.ctx;
    ctx.logFile.DuelLogName = QStringLiteral("duel.tvla");
    ctx.logFile.DuelLogging = true;
    ctx.log.AddToLog(QStringLiteral("a~b:c"), QStringLiteral("Game"), false); // log line
    // The true flag marks a line the user sent; its copy in the file is the wire form behind
    // "Local-", while a plain log line is escaped the way chat is escaped.
    ctx.log.AddToLog(QStringLiteral("hi"), QStringLiteral("Ann"), true); // sent: the Local- copy
    ctx.logFile.WriteDuelLog(QStringLiteral("end"), true);
    QByteArray expected;
    for (const char *line : {"<Game> a%tilde%b%clolon%c", "Local-ch~<Ann> hi", "end"})
        expected += scrambleLine(line) + "\r\n";
    EXPECT_EQ(readFile(p.path(QStringLiteral("duel.tvla"))), expected);
}
