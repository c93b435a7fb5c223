/*
 * Tests for the duel log view: the speaker prefix and its colour, card and web link markup, the
 * colouring of life points, the cutting of overlong lines, and what a click opens or shows. The
 * fixture copies the "small" card data, names the user Ann and the opponent Bob, and reads formats
 * straight from the log's QTextDocument. A click is simulated with clickAt at a document position,
 * and its effects are read from program.urls or from a QSignalSpy on showCard.
 */
#include "chat/duel_log.h"
#include "chat/log_colors.h"
#include "support/test_support.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <tuple>

using namespace tavlora;
using tavlora::test::TestProgram;

namespace {

class DuelLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The "small" fixture supplies the sets tst and def, whose cards the card markup below
        // must find.
        program.copyFixture(QStringLiteral("small"));
        ctx().user.UserName = QStringLiteral("Ann");
        ctx().duel.setOpponentName(QStringLiteral("Bob"));
    }
    AppContext &ctx() { return *program.ctx; }
    DuelLog &log() { return ctx().log; }

    // The text of the newest line.
    QString lastLine()
    {
        // The last block is the empty one after the final line end, so the newest line is the
        // block before it.
        const QTextBlock block = log().document()->lastBlock().previous();
        return block.text();
    }
    int lastLineStart() { return log().document()->lastBlock().previous().position(); }
    QTextCharFormat formatAt(int position)
    {
        QTextCursor c(log().document());
        c.setPosition(position);
        // charFormat reports the character before the cursor, so selecting from position to
        // position+1 reads the character at position itself.
        c.setPosition(position + 1, QTextCursor::KeepAnchor);
        return c.charFormat();
    }
    QColor colourIn(const QString &needle, int skip = 0)
    {
        // skip moves the probe past the start of the needle; 1 lands on the digits after "(", and
        // 2 lands past "a ".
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
    // Green is always 0. At 8000 and above the colour is pure blue, at 4000 it is magenta, and at
    // 0 and below it is pure red. Red rises in the upper half, and blue falls in the lower half.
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
    // Angle brackets are dropped from the text but kept inside the speaker's name.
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
    // "Game" and the local user are matched in any case. An unknown speaker gets no foreground at
    // all, which is why an invalid QColor marks it.
    for (const Case &c : {Case{"Game", LogColors::game()}, Case{"gAME", LogColors::game()},
                          Case{"ann", LogColors::localUser()}, Case{"Bob", LogColors::opponent()},
                          Case{"Watcher", QColor()}}) {
        log().AddToLog(QStringLiteral("hello"), QString::fromLatin1(c.speaker), false);
        const QTextCharFormat f = formatAt(lastLineStart() + 1);
        if (c.colour.isValid())
            EXPECT_EQ(f.foreground().color(), c.colour) << c.speaker;
        else
            EXPECT_FALSE(f.hasProperty(QTextFormat::ForegroundBrush)) << c.speaker;
        // The opening "<" before the speaker is never coloured.
        EXPECT_FALSE(formatAt(lastLineStart()).hasProperty(QTextFormat::ForegroundBrush));
    }
}

TEST_F(DuelLogTest, CardMarkupBecomesLinksNewestFirst)
{
    log().AddToLog(QStringLiteral("Ann drew a {card='Storm Wolf' set='tst'} and "
                                  "{card='Red Storm Wolf' set='DEF'}!"),
                   QStringLiteral("Game"), false);
    EXPECT_EQ(lastLine(), QStringLiteral("<Game> Ann drew a Storm Wolf and Red Storm Wolf!"));
    // CardLinks holds "NAME|SET" with the set code as typed, the newest link first.
    EXPECT_EQ(log().CardLinks(), QStringList({QStringLiteral("Red Storm Wolf|DEF"),
                                              QStringLiteral("Storm Wolf|tst")}));
    EXPECT_EQ(colourIn(QStringLiteral("Red Storm")), LogColors::cardLink());
    EXPECT_TRUE(formatAt(lastLineStart() + int(lastLine().indexOf(u"Red Storm"))).fontUnderline());
    // "Storm Wolf" last occurs inside "Red Storm Wolf": the colour goes there, as the rule says.
    EXPECT_NE(colourIn(QStringLiteral("a Storm"), 2), LogColors::cardLink());
}

TEST_F(DuelLogTest, BrokenCardMarkupStaysAsTyped)
{
    // Each of these lines keeps its braces and quotes as typed. "Kaelith's Mirror" is not in set
    // tst, so it stays as typed as well.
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
    // Each line is parsed alone, so markup opened on one line and closed on the next stays as
    // typed.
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
        // Only the number after "(" takes LifePointColor of its own value.
        EXPECT_EQ(colourIn(QStringLiteral("(") + QString::number(lp), 1), LifePointColor(lp)) << lp;
    }
    log().AddToLog(QStringLiteral("Ann has (lots LP)"), QStringLiteral("Game"), true);
    // A word where a number should be gets no colour.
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
    // Position 2 falls inside "Ann", which is coloured but carries no link.
    log().clickAt(lastLineStart() + 2);
    // Nor is plain text, or a position outside the log.
    log().clickAt(lastLineStart() + 7);
    // Positions before the start and far past the end of the document are ignored.
    log().clickAt(-1);
    log().clickAt(1 << 20);
    EXPECT_EQ(program.urls.opened.size(), 2);
}

TEST_F(DuelLogTest, NestedAndUnbalancedWebLinkMarkup)
{
    // "^" marks the characters rendered as a web link.
    const std::tuple<const char *, const char *, const char *> cases[] = {
        {"[link=a]b]", "a]b", "^^^"},                 // the newest "]" closes the link
        {"[link=[link=x]]", "x", "^"},                // nested: both markups go
        {"[link=a[link=b]c]", "abc", "^^^"},          // crossed: every part is inside a link
        {"[link=a] [link=b", "[link=a] [link=b", ""}, // the newest "[link=" has no "]": none render
        {"x]y[link=z", "x]y[link=z", ""},
    };
    for (const auto &[typed, shown, marks] : cases) {
        log().AddToLog(QString::fromLatin1(typed), QStringLiteral("W"), false);
        EXPECT_EQ(lastLine(), QStringLiteral("<W> ") + QString::fromLatin1(shown)) << typed;
        QString linked;
        // Checking starts at index 4, just past "<W> ".
        for (int i = 4; i < lastLine().size(); ++i)
            linked +=
                formatAt(lastLineStart() + i).hasProperty(DuelLog::WebLinkProperty) ? u'^' : u' ';
        // Trimming the blanks lets the marks be compared from the first linked character on.
        EXPECT_EQ(linked.trimmed(), QString::fromLatin1(marks)) << typed;
    }
}

TEST_F(DuelLogTest, AnOverlongLineIsCutAndRenderedQuickly)
{
    // A peer's chat line is not limited on receipt: one full of links must cost neither unbounded
    // nor quadratic time, and only its first MaxLineLength characters are kept.
    QElapsedTimer timer;
    timer.start();
    // 20000 copies of the 8-character markup make 160000 characters; cutting to MaxLineLength
    // before parsing leaves MaxLineLength / 8 links of one "a" each.
    log().AddToLog(QStringLiteral("[link=a]").repeated(20000), QStringLiteral("Bob"), false);
    EXPECT_LT(timer.elapsed(), 1000);
    // The 6 is "<Bob> ".
    ASSERT_EQ(lastLine().size(), 6 + DuelLog::MaxLineLength / 8);
    EXPECT_EQ(lastLine(), QStringLiteral("<Bob> ") + QString(DuelLog::MaxLineLength / 8, u'a'));
    EXPECT_EQ(colourIn(QStringLiteral("a")), LogColors::webLink());
    EXPECT_EQ(formatAt(lastLineStart() + int(lastLine().size()) - 1).foreground().color(),
              LogColors::webLink());

    // The speaker's name is cut to MaxLineLength characters too.
    log().AddToLog(QStringLiteral("hi"), QString(DuelLog::MaxLineLength + 1, u'x'), false);
    EXPECT_EQ(lastLine(), u'<' + QString(DuelLog::MaxLineLength, u'x') + QStringLiteral("> hi"));
}

TEST_F(DuelLogTest, OnlyHttpAddressesAreEverOpened)
{
    // Addresses are trimmed, commas dropped and the scheme lowercased. "file:" loses its colon and
    // becomes part of a web address, while "javascript:" and blank addresses open nothing.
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
        // The signal is emitted directly so that only the handler's checks decide what is opened.
        emit log().openUrlRequested(QString::fromLatin1(address));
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
    // The bundled set lob holds names with a comma and with an apostrophe.
    ASSERT_TRUE(QFile::copy(QStringLiteral(TAVLORA_BUNDLED_DATA "/sets/lob.ptcg"),
                            program.path(QStringLiteral("sets/lob.ptcg"))));
    // A set that lists a name without its apostrophe is still found through the markup.
    program.writeFile(QStringLiteral("sets/apo.ptcg"),
                      "[Quills Lamp]\r\ngroup=Magic\r\ntype=Magic\r\nfusion=-1\r\n");
    log().AddToLog(QStringLiteral("{card='Storm Wolf' set='tst'}"), QStringLiteral("Game"), false);
    log().AddToLog(QStringLiteral("{card='Red Storm Wolf' set='def'}"), QStringLiteral("Game"),
                   false);
    // The line links a name with a comma, one with an apostrophe found in lob, and "Quill's Lamp",
    // which apo lists only as "Quills Lamp". Its shown text drops the apostrophes.
    log().AddToLog(QStringLiteral("again {card='Storm Wolf' set='tst'}, then {card='Ash, the "
                                  "Ember Drake' set='lob'} and {card='Kaelith's Mirror' "
                                  "set='lob'} or {card='Quill's Lamp' set='apo'}"),
                   QStringLiteral("Game"), false);
    ASSERT_EQ(lastLine(), QStringLiteral("<Game> again Storm Wolf, then Ash, the Ember Drake and "
                                         "Kaeliths Mirror or Quills Lamp"));

    struct Case {
        const char *clicked;
        QStringList shown; // "NAME|SET" of every card shown, in order
    };
    const Case cases[] = {
        // Every link whose name holds the clicked name: the last one stays on display.
        {"Wolf", {"Storm Wolf|tst", "Red Storm Wolf|def", "Storm Wolf|tst"}},
        // The clicked run ends at the comma, and the part after it still finds the card...
        {"the Ember", {"Ash, the Ember Drake|lob"}},
        // ...while "ash|" is in no link.
        {"Ash", {}},
        // Shown without its apostrophe, looked up with it.
        {"Mirror", {"Kaelith's Mirror|lob"}},
        {"Lamp", {"Quills Lamp|apo"}},
        {"then", {}},
    };
    for (const Case &c : cases) {
        QSignalSpy shown(&log(), &DuelLog::showCard);
        // The +1 puts the click inside the word rather than on its first character.
        log().clickAt(lastLineStart() + int(lastLine().indexOf(QLatin1String(c.clicked))) + 1);
        QStringList names;
        // Each showCard emission carries a CardRecord, recorded here in the order the cards were
        // shown.
        for (const QList<QVariant> &signal : shown) {
            const CardRecord card = signal.at(0).value<CardRecord>();
            names.append(card.name + u'|' + card.set);
        }
        EXPECT_EQ(names, c.shown) << c.clicked;
    }
}

TEST_F(DuelLogTest, ChatLinesAreEscapedForTheWire)
{
    // "~" becomes %tilde% and ":" becomes %clolon%, and unescapeChat reverses it.
    EXPECT_EQ(DuelLog::escapeChat(QStringLiteral("a~b:c")), QStringLiteral("a%tilde%b%clolon%c"));
    EXPECT_EQ(DuelLog::unescapeChat(QStringLiteral("a%tilde%b%clolon%c")), QStringLiteral("a~b:c"));
}
