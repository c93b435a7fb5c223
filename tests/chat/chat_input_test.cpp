/*
 * Tests for sending chat lines and macros from the input box into the duel log and to the
 * opponent, for saving macros, and for the chat window's layout. Each fixture test uses a
 * TableFixture whose user is Ann and clears its records before each case, so what reached the
 * opponent, what the log holds and which prompts were shown belong to that case alone. A sent line
 * is checked three ways: the wire form with its "ch~" prefix in f.sent, the log's plain text, and
 * the prompt messages recorded by the program.
 */
#include "chat/chat_input.h"
#include "chat/duel_log.h"
#include "support/test_support.h"

#include <QTextBlock>

#include <tuple>

#include <gtest/gtest.h>

using namespace tavlora;
using tavlora::test::TableFixture;

namespace {

class ChatInputTest : public ::testing::Test {
protected:
    // The user name gives every sent line its "<Ann> " speaker prefix, six characters that several
    // checks below count on.
    void SetUp() override { f.ctx.user.UserName = QStringLiteral("Ann"); }

    // Fills the log with lines of the program's own until its plain text holds exactly this many
    // characters (at least 9 per line: "<Game> " and the line end).
    void fillLog(int characters)
    {
        // Lines of 1000 characters are added until the remainder is too small to leave a usable
        // last line. For example, 4097 gives four lines of 1000 and one of 97, while 1005 gives a
        // single line of 1005, because a remainder of 5 could not hold the 9 fixed characters.
        while (characters > 0) {
            const int line = characters - 1000 >= 9 ? 1000 : characters;
            // The 9 subtracted are the 7 characters of "<Game> " and the 2 of the line end, so
            // each added line holds exactly `line` characters of plain text.
            f.ctx.log.AddToLog(QString(line - 9, u'x'), QStringLiteral("Game"), false);
            characters -= line;
        }
    }
    // The log's last block is the empty one after the final line end, so the newest line is the
    // block before it.
    QString lastLine() const { return f.ctx.log.document()->lastBlock().previous().text(); }

    TableFixture f;
};

} // namespace

TEST_F(ChatInputTest, ChatLinesAreSentUpToEightyCharactersAndRefusedBeyond)
{
    struct Case {
        QString typed;
        bool sent;
    };
    // The cases bracket the limit: 80 characters are sent, while 81 and 200 are refused. The empty
    // line is refused as well, but without any prompt.
    const Case cases[] = {
        {QString(), false},
        {QString(80, u'a'), true},
        {QString(81, u'a'), false},
        {QString(200, u'a'), false},
    };
    for (const Case &c : cases) {
        f.clearRecords();
        EXPECT_EQ(SendChat(f.ctx.log, f.ctx.notifier, f.ctx.user, c.typed), c.sent)
            << c.typed.size();
        if (c.sent) {
            // The opponent receives the line behind "ch~", and the log shows the same "<Ann> "
            // line followed by a CR LF line end.
            EXPECT_EQ(f.sent.toOpponent(), QStringList{QStringLiteral("ch~<Ann> ") + c.typed});
            EXPECT_EQ(f.ctx.log.plainText(),
                      QStringLiteral("<Ann> ") + c.typed + QStringLiteral("\r\n"));
            EXPECT_TRUE(f.program.prompt.messages().isEmpty());
        } else {
            EXPECT_TRUE(f.sent.toOpponent().isEmpty()) << c.typed.size();
            EXPECT_TRUE(f.ctx.log.plainText().isEmpty()) << c.typed.size();
            // Only a refused line that held text raises the notice; an empty one is dropped with
            // no prompt at all.
            const QStringList expected =
                c.typed.isEmpty() ? QStringList{}
                                  : QStringList{QStringLiteral(
                                        "That message is too long, under 70 letters please.")};
            EXPECT_EQ(f.program.prompt.messages(), expected) << c.typed.size();
        }
    }
}

TEST_F(ChatInputTest, ALongLogLosesItsStartAndItsColoursBeforeAChatLine)
{
    struct Case {
        int logSize;
        bool trimmed;
    };
    // 4096 characters is the largest log left whole before a chat line, and one character more is
    // enough to make it trimmed.
    for (const Case c : {Case{4096, false}, Case{4097, true}, Case{5000, true}}) {
        f.clearRecords();
        fillLog(c.logSize);
        const QString before = f.ctx.log.plainText();
        ASSERT_EQ(before.size(), c.logSize);
        ASSERT_TRUE(SendChat(f.ctx.log, f.ctx.notifier, f.ctx.user, QStringLiteral("hello")));
        // A trimmed log keeps its text from character 3071 on; for a 5000-character log that
        // leaves 5000 - 3071 = 1929 characters, as the check below expects.
        const QString kept = c.trimmed ? before.mid(3071) : before;
        EXPECT_EQ(f.ctx.log.plainText(), kept + QStringLiteral("<Ann> hello\r\n")) << c.logSize;
        if (c.logSize == 5000) {
            EXPECT_EQ(kept.size(), 1929);
        }
        // The speakers "Game" kept are coloured only where nothing was trimmed.
        int coloured = 0;
        // Every character before the new chat line is checked; a fragment with a foreground brush
        // is counted by its length.
        const QTextBlock added = f.ctx.log.document()->lastBlock().previous();
        for (QTextBlock b = f.ctx.log.document()->firstBlock(); b != added; b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().hasProperty(QTextFormat::ForegroundBrush))
                    coloured += it.fragment().length();
        // Trimming keeps the text but drops every colour, so a trimmed log has no coloured
        // characters at all.
        EXPECT_EQ(coloured > 0, !c.trimmed) << c.logSize;
    }
}

TEST_F(ChatInputTest, MacrosAreSentWholeEscapedAndWithoutTrimming)
{
    struct Case {
        QString macro;
        QString wire;  // after "ch~<Ann> "
        QString shown; // after "<Ann> "
    };
    const QString long200 = QString(200, u'm');
    // A 200-character macro is sent whole, past the 80-character limit of typed lines. "~" and ":"
    // are escaped on the wire only, angle brackets are dropped from both forms, and an empty macro
    // still sends the bare prefix.
    const Case cases[] = {
        {long200, long200, long200},
        {QStringLiteral("a~b:c ~~ ::"),
         QStringLiteral("a%tilde%b%clolon%c %tilde%%tilde% %clolon%%clolon%"),
         QStringLiteral("a~b:c ~~ ::")},
        {QStringLiteral("<b>bold</b> &amp;"), QStringLiteral("bbold/b &amp;"),
         QStringLiteral("bbold/b &amp;")},
        {QString(), QString(), QString()},
    };
    for (const Case &c : cases) {
        f.clearRecords();
        // A 5000-character log would be trimmed by a typed line, so filling it shows that a macro
        // leaves the log's start in place.
        fillLog(5000);
        QStringList macros(9);
        macros[4] = c.macro;
        SendMacro(f.ctx.log, f.ctx.user, macros, 4);
        EXPECT_EQ(f.sent.toOpponent(), QStringList{QStringLiteral("ch~<Ann> ") + c.wire});
        EXPECT_EQ(lastLine(), QStringLiteral("<Ann> ") + c.shown);
        // The log grows by the 8 characters of "<Ann> " and the line end, plus the text shown.
        EXPECT_EQ(f.ctx.log.plainText().size(), 5000 + 8 + c.shown.size()) << c.macro.toStdString();
        EXPECT_TRUE(f.program.prompt.messages().isEmpty());
    }
    f.clearRecords();
    // Slot 9 lies past the end of a nine-slot list, and the test expects nothing at all to be
    // sent.
    SendMacro(f.ctx.log, f.ctx.user, QStringList(9), 9);
    EXPECT_TRUE(f.sent.toOpponent().isEmpty());
}

TEST_F(ChatInputTest, MarkupInALineIsShownAsTypedAndOnlyLinkMarkupRenders)
{
    struct Case {
        QString typed;
        QString shown; // after "<Ann> "
    };
    // Entities stay literal and HTML tags only lose their angle brackets. RTF control words stay
    // as text, and the escaped wire words, when typed by the user, are shown unchanged.
    const Case cases[] = {
        {QStringLiteral("&lt;b&gt;x&lt;/b&gt; &#65; &amp;"),
         QStringLiteral("&lt;b&gt;x&lt;/b&gt; &#65; &amp;")},
        {QStringLiteral("<a href=\"http://x.example\">y</a>"),
         QStringLiteral("a href=\"http://x.example\"y/a")},
        {QStringLiteral("{\\rtf1 \\b bold\\b0} <img src=\"a.png\">"),
         QStringLiteral("{\\rtf1 \\b bold\\b0} img src=\"a.png\"")},
        {QStringLiteral("%tilde%%clolon%"), QStringLiteral("%tilde%%clolon%")},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(SendChat(f.ctx.log, f.ctx.notifier, f.ctx.user, c.typed));
        EXPECT_EQ(lastLine(), QStringLiteral("<Ann> ") + c.shown);
        // Past the speaker every character keeps the log's plain look: no weight, no anchor, no
        // picture, no link.
        const QTextBlock line = f.ctx.log.document()->lastBlock().previous();
        for (auto it = line.begin(); !it.atEnd(); ++it) {
            const QTextFragment part = it.fragment();
            // The first 6 characters are the speaker "<Ann> ", which may carry its own colour, so
            // only the typed part is checked.
            if (part.position() < line.position() + 6)
                continue;
            const QTextCharFormat format = part.charFormat();
            EXPECT_FALSE(format.isImageFormat()) << c.typed.toStdString();
            EXPECT_FALSE(format.isAnchor()) << c.typed.toStdString();
            EXPECT_NE(format.fontWeight(), QFont::Bold) << c.typed.toStdString();
            EXPECT_FALSE(format.hasProperty(DuelLog::WebLinkProperty)) << c.typed.toStdString();
            EXPECT_FALSE(format.hasProperty(DuelLog::CardLinkProperty)) << c.typed.toStdString();
        }
    }
    // The link markup does render.
    ASSERT_TRUE(SendChat(f.ctx.log, f.ctx.notifier, f.ctx.user,
                         QStringLiteral("see [link=http://a.example]")));
    // The link markup is replaced by its address in the shown line.
    EXPECT_EQ(lastLine(), QStringLiteral("<Ann> see http://a.example"));
}

TEST_F(ChatInputTest, SavedMacrosAreKeptInTheSettingsAndShownAsCaptions)
{
    QStringList texts;
    for (int i = 0; i < 9; ++i)
        texts.append(QStringLiteral("macro %1").arg(i + 1));
    texts[0] = QStringLiteral("a~b:c=d;e [x]");
    texts[1] = QString(200, u'z');
    texts[2] = QStringLiteral("Tom & Jerry");
    QStringList macros(9);
    // saveMacros fills the nine-slot list from the texts and stores each text under settings keys
    // slot1 to slot9 and as the caption of commands Macro1 to Macro9. The texts include "~", ":",
    // "=", ";", "[", "]" and "&", and one of 200 characters, to show that none of them is altered
    // on the way.
    saveMacros(f.ctx.settings, f.ctx.commands, macros, texts);
    EXPECT_EQ(macros, texts);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(f.ctx.settings.ReadSetting(QStringLiteral("slot%1").arg(i + 1)), texts[i]) << i;
        EXPECT_EQ(f.ctx.commands.state(QStringLiteral("Macro%1").arg(i + 1)).caption, texts[i])
            << i;
    }
}

TEST(ChatWindowLayout, PlacesTheControlsFromTheInnerSize)
{
    struct Case {
        QSize inner;
        ChatWindowLayout expected;
    };
    // Every value follows from the inner size: log width w-100, log height h-890, send-button left
    // w-835, send-button top h-820, text width w-825, text top h-890. For 835x890 that gives 735,
    // 0, 0, 70, 10, 0. For 50x60 the widths and heights stop at 0, while the positions go negative
    // (-785, -760, -830).
    const Case cases[] = {
        {QSize(9000, 4500), {8900, 3610, 8165, 3680, 8175, 3610}},
        {QSize(835, 890), {735, 0, 0, 70, 10, 0}},
        {QSize(50, 60), {0, 0, -785, -760, 0, -830}},
    };
    for (const Case &c : cases) {
        const ChatWindowLayout l = chatWindowLayout(c.inner);
        EXPECT_EQ(std::tuple(l.logWidth, l.logHeight, l.chatsendLeft, l.chatsendTop,
                             l.chattextWidth, l.chattextTop),
                  std::tuple(c.expected.logWidth, c.expected.logHeight, c.expected.chatsendLeft,
                             c.expected.chatsendTop, c.expected.chattextWidth,
                             c.expected.chattextTop))
            << c.inner.width() << 'x' << c.inner.height();
    }
}
