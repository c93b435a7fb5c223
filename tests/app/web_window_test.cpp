/*
 * Drives the update, verify and about windows against a local test web server and a throwaway
 * program folder, checking what each window shows, which requests reach the server, and what ends
 * up in settings, the secret store and the list of opened URLs. UpdateFixture and VerifyFixture
 * each point the program's web configuration at their own server before the window is shown, so
 * every request shows up in server.requests. News and verification arrive through the event loop,
 * so the tests wait with qWaitFor and qWait instead of checking straight after an action.
 */
#include "app/about_window.h"
#include "app/update_window.h"
#include "app/verify_window.h"
#include "support/test_support.h"
#include "support/test_web_server.h"

#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace tavlora;
using tavlora::test::MemorySecretStore;
using tavlora::test::TestProgram;
using tavlora::test::TestWebServer;

namespace {

// The only path the update window is expected to request; tests register their page or body under
// it and check that it was the sole request.
const QString NewsPath = QStringLiteral("/news/tavloranews063.html");

// Members are built in declaration order, so server and program exist before window takes the
// program's context; the constructor body then points that context's web settings at the server
// before any test calls show().
struct UpdateFixture {
    TestWebServer server;
    TestProgram program;
    UpdateWindow window{*program.ctx};

    UpdateFixture()
    {
        program.ctx->web = server.config();
        // Sets the news limits to 64 * 1024 and 500 ms; the first test waits 700 ms so that a page
        // which never answers is past this 500 ms limit.
        window.newsLimits = {64 * 1024, std::chrono::milliseconds(500)};
    }
    // Plain text of the browser, so tests compare content without HTML markup.
    QString shown() const { return window.browser()->toPlainText(); }
};

} // namespace

// Each case expects the local update.html, or nothing, while the news request is out, then checks
// what remains once the time-out has passed. Only a normally served page replaces the local notes;
// a not-found, silent or huge page leaves them, and with no local page the fallback message
// appears.
TEST(UpdateWindowTest, LocalPageThenTheVersionsNewsPage)
{
    struct Case {
        TestWebServer::Page news;
        bool localPage;
        QString finallyShown;
    };
    for (const Case &c : {
             Case{TestWebServer::Page::Normal, true,
                  QStringLiteral("Tavlora news for ") + NewsPath},
             Case{TestWebServer::Page::NotFound, true, QStringLiteral("Local notes")},
             Case{TestWebServer::Page::Silent, true, QStringLiteral("Local notes")},
             Case{TestWebServer::Page::Huge, true, QStringLiteral("Local notes")},
             Case{TestWebServer::Page::NotFound, false, QStringLiteral("No news could be loaded.")},
         }) {
        // A fresh fixture per case, so requests, files and window state do not carry over.
        UpdateFixture f;
        f.server.pages.insert(NewsPath, c.news);
        // update.html is written only in cases that expect the local notes to appear before the
        // news.
        if (c.localPage)
            f.program.writeFile(QStringLiteral("update.html"),
                                "<html><body><b>Local notes</b></body></html>");
        f.window.show();
        EXPECT_EQ(f.window.windowTitle(),
                  QStringLiteral("Checking for Updates.... Tavlora v0.6.3"));
        // Checked right after show(), before any news can arrive.
        EXPECT_EQ(f.shown(), c.localPage ? QStringLiteral("Local notes") : QString());
        // Waits up to 5 s for the first request, then requires it to be the news path and nothing
        // else.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !f.server.requests.isEmpty(); }, 5000));
        EXPECT_EQ(f.server.requests, QStringList{NewsPath});
        // Past the news page's time-out: what stays shown.
        QTest::qWait(700);
        // 700 ms against the 500 ms limit leaves 200 ms of margin, so Silent and Huge have been
        // given up on by now.
        EXPECT_EQ(f.shown(), c.finallyShown);
        f.window.close();
    }
}

// Serves news whose style sheet link and pictures point at a real local file, a file URL, a
// relative name and the test server. Only the qrc-bundled picture may load, the style sheet's rule
// must not apply, and nothing beyond the news page may reach the server.
TEST(UpdateWindowTest, ThePageLoadsOnlyBundledPicturesAndNothingItNames)
{
    UpdateFixture f;
    // A real picture and style sheet behind every address the page may name.
    QImage picture(4, 4, QImage::Format_RGB32);
    // A 4×4 picture; a non-bundled source that did load would come back at this size, which the
    // not-loaded cases check against.
    picture.fill(Qt::red);
    picture.save(f.program.path(QStringLiteral("real.png")));
    f.program.writeFile(QStringLiteral("real.css"), "p { color: red }");
    const QString real = f.program.path(QStringLiteral("real.png"));
    // The bundled picture is the reference for the cases expected to load, so its absence stops
    // the test.
    const QImage bundled(QStringLiteral(":/bundled/images/back.gif"));
    ASSERT_FALSE(bundled.isNull());
    struct Case {
        QString src;
        bool loaded;
    };
    // Both the qrc: form and the bare ':' resource form are expected to load; the absolute path,
    // file URL, relative name and server address are each expected to stay unloaded.
    const Case pictures[] = {
        {QStringLiteral("qrc:/bundled/images/back.gif"), true},
        {QStringLiteral(":/bundled/images/back.gif"), true},
        {QUrl::fromLocalFile(real).toString(), false},
        {real, false},
        {QStringLiteral("real.png"), false},
        {f.server.base() + QStringLiteral("real.png"), false},
    };
    const QString styleSheet = f.program.path(QStringLiteral("real.css"));
    // The link uses the absolute path of a real file holding a colour rule, which is checked later
    // to show it was never read.
    QByteArray page = "<html><head><link rel=\"stylesheet\" href=\"" + styleSheet.toUtf8() +
                      "\"></head><body><p>News</p>";
    for (const Case &c : pictures)
        page += "<img src=\"" + c.src.toUtf8() + "\">";
    f.server.bodies.insert(NewsPath,
                           page + "<a href=\"https://example.org/\">more</a></body></html>");
    // A relative name would be looked up in the working folder.
    const QString before = QDir::currentPath();
    // With the working folder set to the program folder, real.png would resolve if relative names
    // were followed.
    QDir::setCurrent(f.program.dir.path());
    f.window.show();
    // The fetched body begins with the paragraph text, so this waits for the news to replace
    // whatever was shown before.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.shown().startsWith(u"News"); }, 5000));
    f.window.grab(); // lays the page out, which asks for its pictures

    // The document's resource cache holds what the page actually got for each URL.
    QTextDocument *document = f.window.browser()->document();
    for (const Case &c : pictures) {
        // The document asks for ":/" addresses as "qrc:/".
        const QUrl url(c.src.startsWith(u':') ? QStringLiteral("qrc") + c.src : c.src);
        // A source that never loaded gives a null image, whose size differs from 4×4; that is all
        // the not-loaded branch relies on.
        const QImage shown =
            document->resource(QTextDocument::ImageResource, url).value<QPixmap>().toImage();
        // The loaded image is converted to the reference's format so that the comparison is about
        // pixels, not storage.
        if (c.loaded)
            EXPECT_EQ(shown.convertToFormat(bundled.format()), bundled) << c.src.toStdString();
        else
            EXPECT_NE(shown.size(), picture.size()) << c.src.toStdString();
    }
    // No "color" in the style sheet resource shows the linked file's text was not taken in.
    EXPECT_FALSE(document->resource(QTextDocument::StyleSheetResource, QUrl(styleSheet))
                     .toString()
                     .contains(u"color"));
    QDir::setCurrent(before);
    // One request in all, so the server-hosted picture was never fetched.
    EXPECT_EQ(f.server.requests, QStringList{NewsPath});

    // Links still leave for the user's browser.
    emit f.window.browser()->anchorClicked(QUrl(QStringLiteral("https://example.org/")));
    EXPECT_EQ(f.program.urls.opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/"))});
}

// For both checkbox states, closing emits deckEditorRequested once; a ticked Check1 is expected to
// turn the stored updateday from 14 into 33, while an unticked one keeps 14.
TEST(UpdateWindowTest, ClosingOpensTheDeckEditorAndMayStopTheDailyCheck)
{
    for (const bool tick : {false, true}) {
        UpdateFixture f;
        // Seeds a known updateday, so the test can tell whether closing rewrote it.
        f.program.writeFile(QStringLiteral("settings.ini"), "[settings]\r\nupdateday=14\r\n");
        QSignalSpy deckEditor(&f.window, &UpdateWindow::deckEditorRequested);
        f.window.show();
        f.window.findChild<QCheckBox *>(QStringLiteral("Check1"))->setChecked(tick);
        f.window.close();
        EXPECT_EQ(deckEditor.size(), 1);
        EXPECT_EQ(f.program.ctx->settings.ReadSetting(QStringLiteral("updateday")),
                  tick ? QStringLiteral("33") : QStringLiteral("14"));
    }
}

namespace {

// Builds a verify window over a program whose settings file holds the given text and whose secret
// store is the in-memory one; both are ready before the window is constructed with them.
struct VerifyFixture {
    TestWebServer server;
    TestProgram program;
    // Bound to the program's context; declared after program, so it refers to an object that
    // already exists.
    AppContext &ctx = *program.ctx;
    MemorySecretStore store;
    // Held by pointer so that it can be created only after the settings file is written.
    std::unique_ptr<VerifyWindow> window;

    explicit VerifyFixture(const QByteArray &settings)
    {
        ctx.web = server.config();
        program.writeFile(QStringLiteral("settings.ini"), settings);
        window = std::make_unique<VerifyWindow>(ctx, store);
        // A 20 ms tick keeps each verification round well inside the 5 s waits.
        window->verification().setTickInterval(std::chrono::milliseconds(20));
    }
    template <typename T> T *child(const char *name) const
    {
        return window->findChild<T *>(QString::fromLatin1(name));
    }
};

} // namespace

// On show, the window fills the name, password and checkbox and moves the password out of the
// settings file into the store. Clicking verify disables the button until the window closes,
// leaving the user verified and one Verified message.
TEST(VerifyWindowTest, FillsFromSettingsVerifiesAndCloses)
{
    // The '&' and '=' in the password show the value is kept whole after the first '=' and
    // survives the move to the store.
    VerifyFixture f("[settings]\r\nverifypw=s&cret=1\r\nautoverify=1\r\n");
    f.ctx.user.UserName = QStringLiteral("ace*");
    f.window->show();
    // The trailing '*' of "ace*" is expected not to appear in the name field.
    EXPECT_EQ(f.child<QLineEdit>("Text1")->text(), QStringLiteral("ace"));
    EXPECT_EQ(f.child<QLineEdit>("Text2")->text(), QStringLiteral("s&cret=1"));
    EXPECT_TRUE(f.child<QCheckBox>("Check1")->isChecked());
    // The old password moved into the store.
    EXPECT_EQ(f.store.values.value(QStringLiteral("verifypw")), QStringLiteral("s&cret=1"));
    // Once moved, the settings copy is emptied, so the password is kept in one place only.
    EXPECT_TRUE(f.ctx.settings.ReadSetting(QStringLiteral("verifypw")).isEmpty());
    EXPECT_FALSE(f.child<QLabel>("storeNote")->isVisibleTo(f.window.get()));

    f.child<QPushButton>("Command1")->click();
    // Disabled while the check is out, and enabled again once the window has closed.
    EXPECT_FALSE(f.child<QPushButton>("Command1")->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.window->isVisible(); }, 5000));
    EXPECT_TRUE(f.child<QPushButton>("Command1")->isEnabled());
    EXPECT_TRUE(f.ctx.user.UserVerified);
    // Starting from "ace*", the verified name is expected as "**ace".
    EXPECT_EQ(f.ctx.user.UserName, QStringLiteral("**ace"));
    EXPECT_EQ(f.program.prompt.messages(), QStringList{WebText::Verified});

    // Unticking after verification writes autoverify=0 at once, with the window already closed.
    f.child<QCheckBox>("Check1")->setChecked(false);
    EXPECT_EQ(f.ctx.settings.ReadSetting(QStringLiteral("autoverify")), QStringLiteral("0"));
}

TEST(VerifyWindowTest, WithoutAStoreSaysSoOnceAndKeepsNothing)
{
    VerifyFixture f("[settings]\r\nverifypw=s&cret=1\r\n");
    f.store.answer = SecretStore::Answer::Unavailable;
    f.ctx.user.UserName = QStringLiteral("ace");
    f.window->show();
    EXPECT_TRUE(f.child<QLabel>("storeNote")->isVisible());
    EXPECT_EQ(f.child<QLabel>("storeNote")->text(), WebText::NoSecretStore);
    // Reads the raw file, so no part of the password may remain under any key.
    EXPECT_FALSE(tavlora::test::readFile(f.ctx.settings.path()).contains("cret"));

    f.child<QCheckBox>("Check1")->setChecked(true);
    f.child<QPushButton>("Command1")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.ctx.user.UserVerified; }, 5000));
    EXPECT_TRUE(f.store.values.isEmpty());
    EXPECT_FALSE(tavlora::test::readFile(f.ctx.settings.path()).contains("cret"));
    // Said in the window, never as a message box.
    EXPECT_EQ(f.program.prompt.messages(), QStringList{WebText::Verified});
}

// startAutoVerify sends the stored password without the window being shown first; the server
// rejects it, giving one NotVerified message and a visible window. The two label links open the
// first-time and register pages on the server base.
TEST(VerifyWindowTest, AutoVerifyAtStartUpSendsTheSavedPasswordAndLinksOpen)
{
    VerifyFixture f("[settings]\r\nautoverify=1\r\n");
    f.store.values.insert(QStringLiteral("verifypw"), QStringLiteral("wrong"));
    f.ctx.user.UserName = QStringLiteral("ace");
    f.window->startAutoVerify();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.program.prompt.messages().isEmpty(); }, 5000));
    // User and password travel as query parameters on the login check path.
    EXPECT_EQ(f.server.requests,
              QStringList{QStringLiteral("/game/logincheck.php?user=ace&pass=wrong")});
    EXPECT_EQ(f.program.prompt.messages(), QStringList{WebText::NotVerified});
    EXPECT_TRUE(f.window->isVisible());

    // The "#" argument is ignored: the opened URLs are built from the server base, not from the
    // link text.
    emit f.child<QLabel>("Label3")->linkActivated(QStringLiteral("#"));
    emit f.child<QLabel>("Label4")->linkActivated(QStringLiteral("#"));
    EXPECT_EQ(f.program.urls.opened, QList<QUrl>({QUrl(f.server.base() + "ladder/firsttime.html"),
                                                  QUrl(f.server.base() + "game/register.php")}));
}

// The about text must name the program, its version, the running Qt version from qVersion() and
// the licences.
TEST(AboutWindowTest, NamesProgramVersionQtAndLicences)
{
    const QString text = AboutWindow::text();
    for (const QString &part :
         {QStringLiteral("Tavlora"), QStringLiteral("0.6.3"), QString::fromLatin1(qVersion()),
          QStringLiteral("Lesser General"), QStringLiteral("Qt Keychain")})
        EXPECT_TRUE(text.contains(part)) << part.toStdString();
}
