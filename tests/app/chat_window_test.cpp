/*
 * Drives the main window's chat line and log through real widgets, looked up by object name, both
 * docked in the main window and moved out into the separate chat window. Each case builds a fresh
 * ChatFixture, which writes a settings file and starts the main window, so every test begins
 * docked with Ann as the user and Bob as the opponent. Frames sent to the opponent are captured by
 * the RecordingSender, and prompts the program shows are collected by the test program, so a test
 * can check what went out and what the user was told.
 */
#include "app/chat_window.h"
#include "app/main_window.h"
#include "net/recording_sender.h"
#include "support/test_support.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

using namespace tavlora;
using tavlora::test::TestProgram;

namespace {

// The main window after start-up, for a user who has been here before, every message recorded.
struct ChatFixture {
    // Declared before program because program is built with its address; members initialise in
    // declaration order, so moving this below program would hand it a pointer to an unbuilt
    // object.
    RecordingSender sent;
    TestProgram program{&sent};
    // Bound once program is built, and used by window below, so these three members must stay in
    // this order.
    AppContext &ctx = *program.ctx;
    std::unique_ptr<MainWindow> window;

    ChatFixture()
    {
        program.copyBundledData();
        // username=Ann gives the "<Ann>" prefix the chat checks look for, and chattrans=120 is the
        // opacity the opacity test expects to find before it changes anything.
        program.writeFile(QStringLiteral("settings.ini"),
                          "[settings]\r\nusername=Ann\r\nfirsttime=no\r\nupdateday=33\r\n"
                          "chattrans=120\r\n");
        // Built only after the files are written, so startUp reads this settings file rather than
        // a missing one.
        window = std::make_unique<MainWindow>(ctx, program.browser);
        window->startUp();
        ctx.duel.setOpponentName(QStringLiteral("Bob"));
    }
    QWidget &mainWindow() { return *window; }
    ChatWindow &chatWindow() { return *window->chatWindow(); }
    template <typename T> T *in(QWidget &w, const char *name)
    {
        return w.findChild<T *>(QString::fromLatin1(name));
    }
    LogView *mainLog() { return in<LogView>(mainWindow(), "chat"); }
    LogView *undockedLog() { return chatWindow().logView(); }
    void doubleClick(LogView *view)
    {
        // Clicks near the top-left corner of the log's viewport, then processes events so the move
        // between windows has finished before the caller checks anything.
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QCoreApplication::processEvents();
    }
};

bool scrolledToEnd(LogView *view)
{
    QCoreApplication::processEvents();
    const QScrollBar *bar = view->verticalScrollBar();
    // A maximum of 0 means the log does not scroll at all, and that is not counted as being at the
    // end; this is why the tests first fill the log with enough lines to overflow it.
    return bar->maximum() > 0 && bar->value() == bar->maximum();
}

} // namespace

TEST(ChatWindow, EnterAndSendInEitherWindowSendTheLineOfThatWindow)
{
    struct Case {
        bool undocked;
        bool byButton;
    };
    // Covers all four ways to submit: Return or the Send button, in the docked main window or in
    // the undocked chat window.
    for (const Case c :
         {Case{false, false}, Case{false, true}, Case{true, false}, Case{true, true}}) {
        ChatFixture f;
        if (c.undocked)
            f.window->DockChat();
        QWidget &where = c.undocked ? static_cast<QWidget &>(f.chatWindow()) : f.mainWindow();
        auto *input = f.in<QLineEdit>(where, "chattext");
        auto *send = f.in<QPushButton>(where, "chatsend");
        ASSERT_TRUE(input && send);
        ASSERT_TRUE(input->isVisible() && send->isVisible());
        const auto submit = [&] {
            if (c.byButton)
                QTest::mouseClick(send, Qt::LeftButton);
            else
                QTest::keyClick(input, Qt::Key_Return);
        };

        // 81 letters is over the limit, so the line is refused with one prompt, stays in the box
        // for editing, and no chat frame leaves.
        input->setText(QString(81, u'a'));
        submit();
        EXPECT_EQ(
            f.program.prompt.messages(),
            QStringList{QStringLiteral("That message is too long, under 70 letters please.")});
        EXPECT_EQ(input->text(), QString(81, u'a'));
        // Only chat frames carrying Ann's prefix are checked, so any other traffic to the opponent
        // does not affect the test.
        EXPECT_TRUE(f.sent.toOpponent().filter(QStringLiteral("ch~<Ann>")).isEmpty());

        input->setText(QStringLiteral("good luck"));
        submit();
        EXPECT_EQ(f.sent.toOpponent().filter(QStringLiteral("ch~<Ann>")),
                  QStringList{QStringLiteral("ch~<Ann> good luck")});
        EXPECT_TRUE(input->text().isEmpty());
        // The log ends with a line break, which leaves an empty last block, so the line just
        // written is the block before it.
        EXPECT_EQ(f.ctx.log.document()->lastBlock().previous().text(),
                  QStringLiteral("<Ann> good luck"));
    }
}

TEST(ChatWindow, DoubleClickOnEitherLogMovesTheLogWithItsColoursAndShowsItsEnd)
{
    ChatFixture f;
    // Eighty lines make the log taller than its view, so scrolledToEnd can tell the end of the log
    // from a log that does not scroll.
    for (int i = 0; i < 80; ++i)
        f.ctx.log.AddToLog(QStringLiteral("line %1").arg(i), QStringLiteral("Game"), false);
    // Points one character into the last Game line, where colourAt reads a single character's
    // colour; the same position is checked again after the log has moved twice.
    const int gameAt = f.ctx.log.document()->lastBlock().previous().position() + 1;
    const auto colourAt = [&](LogView *view, int position) {
        QTextCursor c(view->document());
        c.setPosition(position);
        c.setPosition(position + 1, QTextCursor::KeepAnchor);
        return c.charFormat().foreground().color();
    };
    const QString text = f.ctx.log.plainText();
    ASSERT_TRUE(f.window->chatDocked());

    f.doubleClick(f.mainLog());
    EXPECT_FALSE(f.window->chatDocked());
    EXPECT_TRUE(f.chatWindow().isVisible());
    for (const char *name : {"chat", "chattext", "chatsend"})
        EXPECT_FALSE(f.in<QWidget>(f.mainWindow(), name)->isVisible()) << name;
    EXPECT_TRUE(f.undockedLog()->showsLog());
    EXPECT_FALSE(f.mainLog()->showsLog());
    // Only the lengths are compared; the full text is compared once the log is docked again.
    EXPECT_EQ(f.undockedLog()->toPlainText().size(), f.ctx.log.document()->toPlainText().size());
    EXPECT_EQ(colourAt(f.undockedLog(), gameAt), QColor(85, 0, 204));
    EXPECT_TRUE(scrolledToEnd(f.undockedLog()));

    // Lines written while undocked land in the chat window and keep it at the end.
    f.ctx.log.AddToLog(QStringLiteral("undocked"), QStringLiteral("Bob"), false);
    EXPECT_TRUE(scrolledToEnd(f.undockedLog()));

    f.doubleClick(f.undockedLog());
    EXPECT_TRUE(f.window->chatDocked());
    EXPECT_FALSE(f.chatWindow().isVisible());
    for (const char *name : {"chat", "chattext", "chatsend"})
        EXPECT_TRUE(f.in<QWidget>(f.mainWindow(), name)->isVisible()) << name;
    EXPECT_TRUE(f.mainLog()->showsLog());
    // The log keeps every line, including the one written while undocked, and stores each line
    // with a CR LF ending.
    EXPECT_EQ(f.ctx.log.plainText(), text + QStringLiteral("<Bob> undocked\r\n"));
    EXPECT_EQ(colourAt(f.mainLog(), gameAt), QColor(85, 0, 204));
    const int bobAt = f.ctx.log.document()->lastBlock().previous().position() + 1;
    // Bob's line keeps its own colour, red, apart from the Game lines' colour.
    EXPECT_EQ(colourAt(f.mainLog(), bobAt), QColor(255, 0, 0));
    EXPECT_TRUE(scrolledToEnd(f.mainLog()));

    // Closing the chat window by hand brings the log back too.
    f.window->DockChat();
    f.chatWindow().close();
    EXPECT_TRUE(f.window->chatDocked());
    EXPECT_TRUE(f.mainLog()->showsLog());
    EXPECT_TRUE(f.in<QWidget>(f.mainWindow(), "chattext")->isVisible());
}

TEST(ChatWindow, OpensWithItsOpacityAndLanguageAndTakesANewOpacityAtOnce)
{
    ChatFixture f;
    f.program.writeFile(QStringLiteral("languages/mine.txt"),
                        "[chatwindow]\r\ntitle=Plaudern\r\nchatsend=Senden\r\n");
    f.ctx.preferences.LanguageName = f.program.path(QStringLiteral("languages/mine.txt"));
    ASSERT_EQ(f.ctx.preferences.ChatAlpha, 120);
    // Set while the chat window is closed; the value is stored and then used when the window
    // opens.
    f.window->setChatAlpha(90); // before it opens: used when it opens
    f.window->DockChat();
    // Opacity is a fraction; scaling by 255 and rounding gets back the 0 to 255 value that was
    // set, e.g. 90/255 ≈ 0.353, and 0.353 × 255 rounds to 90.
    EXPECT_EQ(qRound(f.chatWindow().windowOpacity() * 255), 90);
    EXPECT_EQ(f.chatWindow().windowTitle(), QStringLiteral("Plaudern"));
    EXPECT_EQ(f.in<QPushButton>(f.chatWindow(), "chatsend")->text(), QStringLiteral("Senden"));

    f.window->setChatAlpha(200);
    EXPECT_EQ(qRound(f.chatWindow().windowOpacity() * 255), 200);
    EXPECT_EQ(f.ctx.preferences.ChatAlpha, 200);

    // A language chosen later shows the next time the window opens.
    f.program.writeFile(QStringLiteral("languages/other.txt"),
                        "[chatwindow]\r\ntitle=Babil\r\nchatsend=Dire\r\n");
    f.ctx.preferences.LanguageName = f.program.path(QStringLiteral("languages/other.txt"));
    // Two calls close the open chat window and open it again, which is when it reads the newly
    // chosen language file.
    f.window->DockChat();
    f.window->DockChat();
    EXPECT_EQ(f.chatWindow().windowTitle(), QStringLiteral("Babil"));
    EXPECT_EQ(qRound(f.chatWindow().windowOpacity() * 255), 200);
}

TEST(ChatWindow, ControlsFollowTheWindowSize)
{
    ChatFixture f;
    f.window->DockChat();
    ChatWindow &w = f.chatWindow();
    struct Case {
        QSize size;
        QRect log, input, send; // pixels
    };
    // The small case checks that the controls are still placed from the window size when they no
    // longer fit: positions may go negative, and a width or height that would drop below zero
    // comes out as 0.
    const Case cases[] = {
        {QSize(600, 300), QRect(0, 0, 593, 240), QRect(0, 240, 545, 19), QRect(544, 245, 49, 19)},
        {QSize(40, 40), QRect(0, 0, 33, 0), QRect(0, -19, 0, 19), QRect(-15, -14, 49, 19)},
    };
    for (const Case &c : cases) {
        w.resize(c.size);
        QCoreApplication::processEvents();
        if (w.size() != c.size)
            continue; // the platform keeps a minimum size
        EXPECT_EQ(w.logView()->geometry(), c.log) << c.size.width();
        EXPECT_EQ(f.in<QWidget>(w, "chattext")->geometry(), c.input) << c.size.width();
        EXPECT_EQ(f.in<QWidget>(w, "chatsend")->geometry(), c.send) << c.size.width();
    }
}

TEST(ChatWindow, AClickOnAWebLinkInEitherLogOpensIt)
{
    // A link must open from the docked log and from the undocked one alike.
    for (const bool undocked : {false, true}) {
        ChatFixture f;
        if (undocked)
            f.window->DockChat();
        LogView *view = undocked ? f.undockedLog() : f.mainLog();
        f.ctx.log.AddToLog(QStringLiteral("see [link=http://news.example/a]"),
                           QStringLiteral("Game"), false);
        QCoreApplication::processEvents();
        const QTextBlock line = f.ctx.log.document()->lastBlock().previous();
        QTextCursor at(f.ctx.log.document());
        // Puts the cursor just after the first letter of "news", inside the link text, then clicks
        // two pixels to the right of that cursor position so the click lands on a link character.
        at.setPosition(line.position() + int(line.text().indexOf(u"news")) + 1);
        const QPoint point = view->cursorRect(at).center() + QPoint(2, 0);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, point);
        // The test program records opened addresses instead of launching a browser, so exactly one
        // entry means the click opened the link once.
        ASSERT_EQ(f.program.urls.opened.size(), 1) << undocked;
        EXPECT_EQ(f.program.urls.opened[0], QUrl(QStringLiteral("http://news.example/a")));
    }
}

TEST(ChatWindow, TheMacroKeysWorkInTheUndockedWindow)
{
    ChatFixture f;
    f.window->DockChat();
    f.chatWindow().activateWindow();
    // Window shortcuts in Qt act only while their window is active, so the test waits until the
    // chat window really is active before it presses the macro keys.
    QApplication::setActiveWindow(&f.chatWindow());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &f.chatWindow(); }));
    QTest::keyClick(f.chatWindow().chatText(), Qt::Key_F2);
    EXPECT_EQ(f.sent.toOpponent().filter(QStringLiteral("ch~<Ann>")),
              QStringList{QStringLiteral("ch~<Ann> Heads!")});
    // F11 opens the macro editor, which the test looks up among the main window's children, not
    // the chat window's.
    QTest::keyClick(f.chatWindow().chatText(), Qt::Key_F11);
    auto *editor = f.window->findChild<QWidget *>(QStringLiteral("MacroWindow"));
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
}
