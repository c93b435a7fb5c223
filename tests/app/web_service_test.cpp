/*
 * Checks the program's web side: building service addresses, reading page titles, PageFetch's size
 * and time limits, the Verification flow, moving the verify password into a SecretStore, and
 * PresenceReport. Most checks run against TestWebServer on the local machine. WebFixture wires a
 * Verification to a TestProgram's context and a MemorySecretStore and points ctx.web at the test
 * server. A test calls verify, waits with settle() until waiting ends, and then compares the shown
 * prompts, the user fields and the store. Answers arrive later through the event loop, so each
 * wait is a QTest::qWaitFor with a fixed limit.
 */
#include "app/presence_report.h"
#include "app/settings_rules.h"
#include "app/web_service.h"
#include "support/test_support.h"
#include "support/test_web_server.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace tavlora;
using tavlora::test::MemorySecretStore;
using tavlora::test::TestProgram;
using tavlora::test::TestWebServer;

namespace {

// A program whose web service is the local test server.
struct WebFixture {
    TestWebServer server;
    TestProgram program;
    // Members are built in declaration order. ctx binds to program's context, so program must come
    // first, and verification, built from parts of ctx and from store, must come after both.
    AppContext &ctx = *program.ctx;
    MemorySecretStore store;
    Verification verification{ctx.user, ctx.settings, ctx.notifier, ctx.web, store};

    WebFixture()
    {
        // Points the context's web addresses at the local server and sets Verification's tick
        // interval to 20 ms.
        ctx.web = server.config();
        verification.setTickInterval(std::chrono::milliseconds(20));
    }
    // Waits until the verification is idle again.
    bool settle()
    {
        // Returns true once verification stops waiting, or false if it is still waiting after five
        // seconds.
        return QTest::qWaitFor([this] { return !verification.waiting(); }, 5000);
    }
};

} // namespace

TEST(WebAddresses, LoginCheckKeysInOrderEncodedAndNewsPageByVersion)
{
    // The default WebConfig uses an https service base.
    const WebConfig web;
    EXPECT_TRUE(web.serviceBase.startsWith(QStringLiteral("https://")));
    struct Case {
        const char *name, *password, *query;
    };
    // Stars are dropped from the name, so "**ace*" is checked as "ace". Space, &, = and + are
    // percent-encoded in the query, and in every case user comes before pass.
    for (const Case &c :
         {Case{"ace", "pw", "user=ace&pass=pw"}, Case{"**ace*", "pw", "user=ace&pass=pw"},
          Case{"a b", "s&cret=1+", "user=a%20b&pass=s%26cret%3D1%2B"}}) {
        const QUrl url =
            loginCheckUrl(web, QString::fromUtf8(c.name), QString::fromUtf8(c.password));
        EXPECT_EQ(url.toString(QUrl::RemoveQuery), web.serviceBase + "game/logincheck.php");
        EXPECT_EQ(url.query(QUrl::FullyEncoded), QString::fromUtf8(c.query)) << c.name;
    }
    // The news page name is built from the version with its dots removed: "0.6.3" gives
    // tavloranews063.html.
    EXPECT_EQ(newsPageUrl(web, QStringLiteral("0.6.3")).toString(),
              web.newsSite + QStringLiteral("tavloranews063.html"));
}

TEST(WebAddresses, PageTitle)
{
    struct Case {
        const char *html;
        std::optional<QString> title;
    };
    // Tags match in any letter case and may carry attributes or spaces; the title is trimmed and
    // entities are decoded. An empty title gives an empty string, while a page with no title, or
    // an unclosed one, gives nullopt.
    for (const Case &c : {
             Case{"<html><head><title>yes</title></head></html>", QStringLiteral("yes")},
             Case{"<TITLE lang=en>\r\n  no \n</Title >", QStringLiteral("no")},
             Case{"<title>R&amp;D</title>", QStringLiteral("R&D")},
             Case{"<title></title>", QString()},
             Case{"<html><body>yes</body></html>", std::nullopt},
             Case{"<title>yes", std::nullopt},
         })
        EXPECT_EQ(pageTitle(c.html), c.title) << c.html;
}

TEST(PageFetchTest, LoadsAndGivesUpOnBadPagesWithinBounds)
{
    TestWebServer server;
    server.pages.insert(QStringLiteral("/silent"), TestWebServer::Page::Silent);
    server.pages.insert(QStringLiteral("/huge"), TestWebServer::Page::Huge);
    struct Case {
        const char *path;
        QString failure; // empty when the page loads
    };
    // A real page loads. A missing page fails with the server's "Not Found", a silent one on the
    // 500 ms time-out, and a huge one on the 64 KiB size cap.
    for (const Case &c :
         {Case{"news/tavloranews063.html", QString()}, Case{"missing", QStringLiteral("Not Found")},
          Case{"silent", QStringLiteral("no answer in time")},
          Case{"huge", QStringLiteral("page too large")}}) {
        PageFetch fetch;
        QSignalSpy loaded(&fetch, &PageFetch::loaded);
        QSignalSpy failed(&fetch, &PageFetch::failed);
        fetch.get(QUrl(server.base() + c.path), {64 * 1024, std::chrono::milliseconds(500)});
        // Waits for the first signal; qWait(50) then gives a second one time to arrive, so exactly
        // one of loaded or failed must have fired.
        ASSERT_TRUE(QTest::qWaitFor([&] { return loaded.size() + failed.size() > 0; }, 5000))
            << c.path;
        QTest::qWait(50); // nothing more arrives
        EXPECT_EQ(loaded.size(), c.failure.isEmpty() ? 1 : 0) << c.path;
        ASSERT_EQ(failed.size(), c.failure.isEmpty() ? 0 : 1) << c.path;
        if (!failed.isEmpty()) {
            const QString reason = failed[0][0].toString();
            EXPECT_TRUE(reason.contains(c.failure)) << reason.toStdString();
        }
    }
}

TEST(VerificationTest, AnswersOfTheService)
{
    struct Case {
        const char *name, *password, *body; // body: the login page in place of the service's
        QString message;
        bool verified;
        const char *inUse = nullptr; // the name in use before, when not the name checked
    };
    for (const Case &c : {
             Case{"ace*", "s&cret=1", nullptr, WebText::Verified, true},
             Case{"ace", "wrong", nullptr, WebText::NotVerified, false},
             Case{"bob", "s&cret=1", nullptr, WebText::NotVerified, false},
             Case{"ace", "s&cret=1", "<html><body>yes</body></html>", WebText::NoAnswer, false},
             Case{"ace", "s&cret=1", "<title>maybe</title>", WebText::NoAnswer, false},
             // The stars go onto the name that was checked, not onto another name in use.
             Case{"ace", "s&cret=1", nullptr, WebText::Verified, true, "mallory"},
         }) {
        // A fresh fixture for each case, so no server, prompt or user state carries over between
        // cases.
        WebFixture f;
        // Where a body is given, it replaces the service's answer. Here a page without a title, or
        // titled "maybe", leads to NoAnswer.
        if (c.body)
            f.server.bodies.insert(QStringLiteral("/game/logincheck.php"), c.body);
        // The name in use before the check is the name checked, unless inUse gives another one.
        f.ctx.user.UserName = QString::fromUtf8(c.inUse ? c.inUse : c.name);
        QSignalSpy waiting(&f.verification, &Verification::waitingChanged);
        f.verification.verify(QString::fromUtf8(c.name), QString::fromUtf8(c.password), false);
        // waiting is already true when verify returns, before any answer has come.
        EXPECT_TRUE(f.verification.waiting());
        ASSERT_TRUE(f.settle()) << c.name;
        EXPECT_EQ(f.program.prompt.messages(), QStringList{c.message}) << c.name << c.password;
        EXPECT_EQ(f.ctx.user.UserVerified, c.verified);
        // On success the name in use becomes "**ace" even when another name was in use; on failure
        // it stays as it was.
        EXPECT_EQ(f.ctx.user.UserName, c.verified ? QStringLiteral("**ace")
                                                  : QString::fromUtf8(c.inUse ? c.inUse : c.name));
        // The presence report pauses while waiting and goes on after.
        ASSERT_EQ(waiting.size(), 2);
        // waitingChanged fires exactly twice, first true, then false.
        EXPECT_TRUE(waiting[0][0].toBool());
        EXPECT_FALSE(waiting[1][0].toBool());
        EXPECT_TRUE(f.store.values.isEmpty()); // not kept unless asked
    }
}

TEST(VerificationTest, TimesOutOnAServiceThatNeverAnswersAndALateYesStillCounts)
{
    WebFixture f;
    // The login check page never answers, so verify must end on its own with NoAnswer.
    f.server.pages.insert(QStringLiteral("/game/logincheck.php"), TestWebServer::Page::Silent);
    f.ctx.user.UserName = QStringLiteral("ace");
    f.verification.verify(QStringLiteral("ace"), QStringLiteral("s&cret=1"), false);
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(f.program.prompt.messages(), QStringList{WebText::NoAnswer});
    EXPECT_FALSE(f.ctx.user.UserVerified);

    // onTitle is called directly, as an answer arriving after the time-out; a "yes" still sets
    // UserVerified and adds the stars.
    f.verification.onTitle(QStringLiteral("yes"));
    EXPECT_TRUE(f.ctx.user.UserVerified);
    EXPECT_EQ(f.ctx.user.UserName, QStringLiteral("**ace"));
}

TEST(VerificationTest, RefusalsTwiceVerifiedAndKeeping)
{
    WebFixture f;
    // An empty name, an empty password, or a name that is not allowed is refused before any
    // request is sent. Each gets its own prompt, and waiting stays false.
    f.verification.verify(QString(), QStringLiteral("pw"), true);
    f.verification.verify(QStringLiteral("ace"), QString(), true);
    // A name no player may go by is not checked: it would become the name in use.
    f.verification.verify(QStringLiteral("ace~x:y"), QStringLiteral("pw"), true);
    f.verification.verify(QStringLiteral("game"), QStringLiteral("pw"), true);
    EXPECT_FALSE(f.verification.waiting());
    EXPECT_TRUE(f.server.requests.isEmpty());

    f.ctx.user.UserName = QStringLiteral("ace");
    for (int round = 0; round < 2; ++round) {
        // Two rounds of two presses give two requests, one per round, and one Verified prompt per
        // round.
        f.verification.verify(QStringLiteral("ace"), QStringLiteral("s&cret=1"), true);
        // A second press while waiting sends nothing more.
        f.verification.verify(QStringLiteral("ace"), QStringLiteral("s&cret=1"), true);
        ASSERT_TRUE(f.settle());
    }
    EXPECT_EQ(f.server.requests,
              QStringList(2, QStringLiteral("/game/logincheck.php?user=ace&pass=s%26cret%3D1")));
    EXPECT_EQ(f.program.prompt.messages(),
              QStringList({WebText::ForgotName, WebText::ForgotPassword, SettingsText::InvalidName,
                           SettingsText::InvalidName, WebText::Verified, WebText::Verified}));
    EXPECT_EQ(f.ctx.user.UserName, QStringLiteral("**ace"));
    // The stored username keeps the plain name while the name in use carries the stars. With keep
    // set to true, the password goes into the store under verifypw.
    EXPECT_EQ(f.ctx.settings.ReadSetting(QStringLiteral("username")), QStringLiteral("ace"));
    EXPECT_EQ(f.store.values.value(QStringLiteral("verifypw")), QStringLiteral("s&cret=1"));
    // The password never reaches the settings file.
    EXPECT_FALSE(tavlora::test::readFile(f.ctx.settings.path()).contains("cret"));
}

TEST(VerifyPassword, MovedOutOfTheSettingsFileWithOrWithoutAStore)
{
    for (const SecretStore::Answer answer :
         {SecretStore::Answer::Ok, SecretStore::Answer::Unavailable}) {
        TestProgram p;
        MemorySecretStore store;
        store.answer = answer;
        p.writeFile(QStringLiteral("settings.ini"), "[settings]\r\nverifypw=old pw\r\n");
        QString password;
        // answers starts at the opposite of the expected value, so the test fails unless the
        // callback sets it.
        bool answers = answer != SecretStore::Answer::Ok; // the opposite of what must come
        // A verifypw left in settings.ini is handed to the callback and removed from the file
        // whether or not the store answers. It lands in the store only when the store answers Ok.
        loadVerifyPassword(p.ctx->settings, store, [&](const QString &value, bool storeAnswers) {
            password = value;
            answers = storeAnswers;
        });
        EXPECT_EQ(password, QStringLiteral("old pw"));
        EXPECT_EQ(answers, answer == SecretStore::Answer::Ok);
        EXPECT_FALSE(
            tavlora::test::readFile(p.path(QStringLiteral("settings.ini"))).contains("old pw"));
        EXPECT_EQ(store.values.value(QStringLiteral("verifypw")),
                  answer == SecretStore::Answer::Ok ? QStringLiteral("old pw") : QString());

        // The next start finds it in the store, or finds no store.
        loadVerifyPassword(p.ctx->settings, store, [&](const QString &value, bool storeAnswers) {
            password = value;
            answers = storeAnswers;
        });
        // On the next load the password comes from the store if the store answered; otherwise it
        // is empty, because the file no longer holds it.
        EXPECT_EQ(password,
                  answer == SecretStore::Answer::Ok ? QStringLiteral("old pw") : QString());
        EXPECT_EQ(answers, answer == SecretStore::Answer::Ok);
    }
}

TEST(VerifyPassword, DesktopStoreWithoutASessionBusStoresNothing)
{
    // As on a machine without a desktop session: no store answers, and the store says so.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tavlora-test-bus");
    // The session bus address names a path that does not exist, so the keychain store reaches no
    // service. Both write and read must call back with Unavailable within 20 s.
    KeychainSecretStore store;
    std::optional<SecretStore::Answer> wrote;
    store.write(QStringLiteral("verifypw-test"), QStringLiteral("pw"),
                [&](SecretStore::Answer answer) { wrote = answer; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return wrote.has_value(); }, 20000));
    EXPECT_EQ(*wrote, SecretStore::Answer::Unavailable);
    std::optional<SecretStore::Answer> read;
    store.read(QStringLiteral("verifypw-test"),
               [&](SecretStore::Answer answer, const QString &) { read = answer; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return read.has_value(); }, 20000));
    EXPECT_EQ(*read, SecretStore::Answer::Unavailable);
}

TEST(Presence, ReachesTheServiceWhileConnected)
{
    TestWebServer server;
    TestProgram p;
    AppContext &ctx = *p.ctx;
    ctx.web = server.config();
    ctx.user.UserName = QStringLiteral("A&b c");
    // NetworkPageLoader sends real requests, so anything the report loads shows up in the server's
    // request log.
    NetworkPageLoader browser;
    PresenceReport report(ctx, browser);
    p.clock.time.setTime(QTime(10, 3));
    report.tick();
    // 100 ms gives an unconnected tick time to send something; nothing may arrive.
    QTest::qWait(100);
    EXPECT_TRUE(server.requests.isEmpty());

    const auto opponent = tavlora::test::connectOpponent(ctx);
    ASSERT_TRUE(opponent);
    // At the same minute 3, once connected, the report reaches whosonline.php with the encoded
    // name.
    report.tick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.requests.isEmpty(); }, 5000));
    EXPECT_EQ(server.requests, QStringList{QStringLiteral("/whosonline.php?username=A%26b%20c")});
}

TEST(Presence, BackgroundLoadsGiveUpOnAServiceThatNeverEndsOrNeverAnswers)
{
    TestWebServer server;
    server.pages.insert(QStringLiteral("/in.php"), TestWebServer::Page::Huge);
    server.pages.insert(QStringLiteral("/whosonline.php"), TestWebServer::Page::Silent);
    TestProgram p;
    AppContext &ctx = *p.ctx;
    ctx.web = server.config();
    // The ranking counter is pointed at the local server, so the huge page is what it loads.
    ctx.web.rankingCounter = server.base() + QStringLiteral("in.php?site=tavlora");
    ctx.user.UserName = QStringLiteral("ace");
    NetworkPageLoader browser;
    PresenceReport report(ctx, browser);
    const auto opponent = tavlora::test::connectOpponent(ctx);
    ASSERT_TRUE(opponent);

    // Minute 4 counts the player on the ranking site, whose page never ends: let go at the cap,
    // long before the time-out.
    browser.limits = {64 * 1024, std::chrono::seconds(30)};
    p.clock.time.setTime(QTime(10, 4));
    report.tick();
    // First the request is seen, then every connection is closed. hugeWritten below a quarter of
    // HugeSize shows the load stopped near the 64 KiB cap instead of reading on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests.size() == 1; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.openConnections() == 0; }, 5000));
    EXPECT_LT(server.hugeWritten, TestWebServer::HugeSize / 4);

    // Minute 5 reports to a page that never answers: let go at the time-out.
    browser.limits = {64 * 1024, std::chrono::milliseconds(300)};
    p.clock.time.setTime(QTime(10, 5));
    report.tick();
    // The 300 ms time-out closes the silent connection, and the log then holds both requests in
    // order.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests.size() == 2; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.openConnections() == 0; }, 5000));
    EXPECT_EQ(server.requests, QStringList({QStringLiteral("/in.php?site=tavlora"),
                                            QStringLiteral("/whosonline.php?username=ace")}));
}
