#include "chat/duel_log.h"
#include "chat/log_colors.h"
#include "support/test_support.h"

#include <QSignalSpy>
#include <QTextBlock>
#include <QTextCursor>

#include <gtest/gtest.h>

using namespace tavlora;
using tavlora::test::TestProgram;

namespace {

class DuelLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        program.copyFixture(QStringLiteral("small"));
        ctx().user.UserName = QStringLiteral("Ann");
        ctx().duel.setOpponentName(QStringLiteral("Bob"));
    }
    AppContext &ctx() { return *program.ctx; }
    DuelLog &log() { return ctx().log; }

    // The text of the newest line.
    QString lastLine()
    {
        const QTextBlock block = log().document()->lastBlock().previous();
        return block.text();
    }
    int lastLineStart() { return log().document()->lastBlock().previous().position(); }
    QTextCharFormat formatAt(int position)
    {
        QTextCursor c(log().document());
        c.setPosition(position);
        c.setPosition(position + 1, QTextCursor::KeepAnchor);
        return c.charFormat();
    }
    QColor colourIn(const QString &needle, int skip = 0)
    {
        const int at = int(lastLine().indexOf(needle)) + skip;
        return formatAt(lastLineStart() + at).foreground().color();
    }
    TestProgram program;
};

} // namespace

TEST(LifePointColor, RunsFromRedThroughMagentaToBlue)
{
    struct Case {
        int lp, red, blue;
    };
    for (const Case c :
         {Case{8000, 0, 255}, Case{9000, 0, 255}, Case{4001, 250, 255}, Case{4000, 255, 255},
          Case{2000, 255, 125}, Case{0, 255, 0}, Case{-50, 255, 0}, Case{-32768, 255, 0},
          Case{32767, 0, 255}, Case{8, 255, 0}, Case{24, 255, 2}}) {
        const QColor colour = LifePointColor(c.lp);
        EXPECT_EQ(colour.red(), c.red) << c.lp;
        EXPECT_EQ(colour.green(), 0) << c.lp;
        EXPECT_EQ(colour.blue(), c.blue) << c.lp;
    }
}

TEST_F(DuelLogTest, LinesCarryTheSpeakerAndLoseAngleBrackets)
{
    log().AddToLog(QStringLiteral("a <b> c"), QStringLiteral("Game"), false);
    EXPECT_EQ(lastLine(), QStringLiteral("<Game> a b c"));
    log().AddToLog(QStringLiteral("hi"), QStringLiteral("Wat<c>her"), false);
    EXPECT_EQ(lastLine(), QStringLiteral("<Wat<c>her> hi"));
    EXPECT_EQ(log().plainText(), QStringLiteral("<Game> a b c\r\n<Wat<c>her> hi\r\n"));
}

TEST_F(DuelLogTest, SpeakersAreColouredByWhoTheyAre)
{
    struct Case {
        const char *speaker;
        QColor colour;
    };
    for (const Case &c : {Case{"Game", LogColors::game()}, Case{"gAME", LogColors::game()},
                          Case{"ann", LogColors::localUser()}, Case{"Bob", LogColors::opponent()},
                          Case{"Watcher", QColor()}}) {
        log().AddToLog(QStringLiteral("hello"), QString::fromLatin1(c.speaker), false);
        const QTextCharFormat f = formatAt(lastLineStart() + 1);
        if (c.colour.isValid())
            EXPECT_EQ(f.foreground().color(), c.colour) << c.speaker;
        else
            EXPECT_FALSE(f.hasProperty(QTextFormat::ForegroundBrush)) << c.speaker;
        EXPECT_FALSE(formatAt(lastLineStart()).hasProperty(QTextFormat::ForegroundBrush));
    }
}

TEST_F(DuelLogTest, CardMarkupBecomesLinksNewestFirst)
{
    log().AddToLog(QStringLiteral("Ann drew a {card='Storm Wolf' set='tst'} and "
                                  "{card='Red Storm Wolf' set='DEF'}!"),
                   QStringLiteral("Game"), false);
    EXPECT_EQ(lastLine(), QStringLiteral("<Game> Ann drew a Storm Wolf and Red Storm Wolf!"));
    EXPECT_EQ(log().CardLinks(), QStringList({QStringLiteral("Red Storm Wolf|DEF"),
                                              QStringLiteral("Storm Wolf|tst")}));
    EXPECT_EQ(colourIn(QStringLiteral("Red Storm")), LogColors::cardLink());
    EXPECT_TRUE(formatAt(lastLineStart() + int(lastLine().indexOf(u"Red Storm"))).fontUnderline());
    // "Storm Wolf" last occurs inside "Red Storm Wolf": the colour goes there, as the rule says.
    EXPECT_NE(colourIn(QStringLiteral("a Storm"), 2), LogColors::cardLink());
}

TEST_F(DuelLogTest, BrokenCardMarkupStaysAsTyped)
{
    const char *lines[] = {
        "{card='Storm Wolf' set='tstx'}", // set code not three characters
        "{card='Nobody' set='tst'}",      // no such card
        "{card='Storm Wolf' set='../'}",  // never a path
        "{card='Storm Wolf' set='tst'",   // no closing brace
        "} {card='Storm Wolf'",           // braces the wrong way
        "{nothing here}",
        "{card='{card='Storm Wolf' set='tst'}' set='tst'}", // nested
        "{card='Kaelith's Mirror' set='tst'}",
    };
    for (const char *line : lines) {
        log().AddToLog(QString::fromLatin1(line), QStringLiteral("Bob"), false);
        EXPECT_EQ(lastLine(), QStringLiteral("<Bob> ") + QString::fromLatin1(line)) << line;
    }
    EXPECT_TRUE(log().CardLinks().isEmpty());
}

TEST_F(DuelLogTest, MarkupBrokenAcrossLinesIsNotJoined)
{
    log().AddToLog(QStringLiteral("{card='Storm Wolf'"), QStringLiteral("Bob"), false);
    log().AddToLog(QStringLiteral("set='tst'}"), QStringLiteral("Bob"), false);
    log().AddToLog(QStringLiteral("see [link=http://a.example"), QStringLiteral("Bob"), false);
    log().AddToLog(QStringLiteral("]"), QStringLiteral("Bob"), false);
    EXPECT_EQ(log().plainText(), QStringLiteral("<Bob> {card='Storm Wolf'\r\n<Bob> set='tst'}\r\n"
                                                "<Bob> see [link=http://a.example\r\n<Bob> ]\r\n"));
    EXPECT_TRUE(log().CardLinks().isEmpty());
}

TEST_F(DuelLogTest, LifePointNumbersAreColoured)
{
    for (int lp : {8000, 4000, 0, -50}) {
        log().AddToLog(QStringLiteral("Ann loses 500 LP (%1 LP)").arg(lp), QStringLiteral("Game"),
                       true);
        EXPECT_EQ(colourIn(QStringLiteral("(") + QString::number(lp), 1), LifePointColor(lp)) << lp;
    }
    log().AddToLog(QStringLiteral("Ann has (lots LP)"), QStringLiteral("Game"), true);
    EXPECT_FALSE(formatAt(lastLineStart() + int(lastLine().indexOf(u"lots")))
                     .hasProperty(QTextFormat::ForegroundBrush));
}

TEST_F(DuelLogTest, WebLinksAreRenderedAndOnlyTheyOpenPages)
{
    log().AddToLog(QStringLiteral("Visit [link=www.a.example] or [link=https://b.example/x]"),
                   QStringLiteral("Game"), false);
    EXPECT_EQ(lastLine(), QStringLiteral("<Game> Visit www.a.example or https://b.example/x"));
    const int start = lastLineStart();
    log().clickAt(start + int(lastLine().indexOf(u"a.example")));
    log().clickAt(start + int(lastLine().indexOf(u"b.example")));
    ASSERT_EQ(program.urls.opened.size(), 2);
    EXPECT_EQ(program.urls.opened[0].toString(), QStringLiteral("http://www.a.example"));
    EXPECT_EQ(program.urls.opened[1].toString(), QStringLiteral("https://b.example/x"));

    // The local user's name is blue too, but it is no link.
    log().AddToLog(QStringLiteral("hello"), QStringLiteral("Ann"), false);
    log().clickAt(lastLineStart() + 2);
    // Nor is plain text, or a position outside the log.
    log().clickAt(lastLineStart() + 7);
    log().clickAt(-1);
    log().clickAt(1 << 20);
    EXPECT_EQ(program.urls.opened.size(), 2);
}

TEST_F(DuelLogTest, OnlyHttpAddressesAreEverOpened)
{
    const std::pair<const char *, const char *> cases[] = {
        {"  www.x.example/a,b  ", "http://www.x.example/ab"},
        {"HTTP://x.example", "http://x.example"},
        {"https://x.example", "https://x.example"},
        {"file:///etc/passwd",
         "http://file///etc/passwd"}, // never a file: it becomes a web address
        {"javascript:alert(1)", nullptr},
        {"", nullptr},
        {"   ", nullptr},
    };
    for (const auto &[address, expected] : cases) {
        program.urls.opened.clear();
        ctx().OpenUrl(QString::fromLatin1(address));
        for (const QUrl &url : program.urls.opened)
            EXPECT_TRUE(url.scheme() == u"http" || url.scheme() == u"https") << address;
        if (expected) {
            ASSERT_EQ(program.urls.opened.size(), 1) << address;
            EXPECT_EQ(program.urls.opened[0].toString(), QString::fromLatin1(expected)) << address;
        } else {
            EXPECT_TRUE(program.urls.opened.isEmpty()) << address;
        }
    }
}

TEST_F(DuelLogTest, ClickingACardNameShowsEveryMatchingLinkInTurn)
{
    log().AddToLog(QStringLiteral("{card='Storm Wolf' set='tst'}"), QStringLiteral("Game"), false);
    log().AddToLog(QStringLiteral("{card='Red Storm Wolf' set='def'}"), QStringLiteral("Game"),
                   false);
    log().AddToLog(QStringLiteral("again {card='Storm Wolf' set='tst'}, then"),
                   QStringLiteral("Game"), false);
    QSignalSpy shown(&log(), &DuelLog::showCard);
    log().clickAt(lastLineStart() + int(lastLine().indexOf(u"Wolf")));
    ASSERT_EQ(shown.count(), 3);
    EXPECT_EQ(shown.at(0).at(0).value<CardRecord>().name, QStringLiteral("Storm Wolf"));
    EXPECT_EQ(shown.at(1).at(0).value<CardRecord>().name, QStringLiteral("Red Storm Wolf"));
    EXPECT_EQ(shown.at(2).at(0).value<CardRecord>().set, QStringLiteral("tst"));
}

TEST_F(DuelLogTest, ChatLinesAreEscapedForTheWire)
{
    EXPECT_EQ(DuelLog::escapeChat(QStringLiteral("a~b:c")), QStringLiteral("a%tilde%b%clolon%c"));
    EXPECT_EQ(DuelLog::unescapeChat(QStringLiteral("a%tilde%b%clolon%c")), QStringLiteral("a~b:c"));
}
