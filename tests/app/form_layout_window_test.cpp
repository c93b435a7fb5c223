#include "app/form_layout.h"
#include "app/main_window.h"
#include "support/test_support.h"
#include "table/table_view.h"

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

using namespace tavlora;

namespace {
// A program folder with the bundled data and a user who has been here before.
void prepare(test::TestProgram &program)
{
    program.copyBundledData();
    program.writeFile(QStringLiteral("settings.ini"),
                      "[settings]\r\nusername=Ann\r\nfirsttime=no\r\nupdateday=14\r\n");
}
} // namespace

TEST(FormLayout, TheSurfaceGrowsWithTheWindowAboveTheLogAndTheInputLine)
{
    using namespace FormDesign;
    int lastHeight = 0;
    // From below the minimum up; the last two are wider than the table's proportions.
    for (const QSize window :
         {QSize(6000, 5000), QSize(9400, 7500), QSize(14400, 10800), QSize(21000, 15000),
          QSize(21000, 30000), QSize(28800, 15450), QSize(40000, 16000)}) {
        SCOPED_TRACE(testing::Message() << window.width() << "x" << window.height());
        const FormLayout l = FormAResize(window, true);
        const int w = l.window.width();
        const int h = l.window.height();
        // The side panel grows with a window wider than a large screen's, up to twice its width.
        EXPECT_EQ(l.panelWidth, std::clamp(w * 1920 / 21600, 1920, 3840));
        EXPECT_EQ(l.surfaceShownWidth, w - l.panelWidth - 140);
        // Never taller than the table's proportions, so the playfield is not drawn out.
        EXPECT_LE(l.surfaceShownHeight,
                  l.surfaceShownWidth * TableGeometry::FieldHeight / TableGeometry::FieldWidth);
        EXPECT_GE(l.surfaceShownHeight, lastHeight);
        lastHeight = l.surfaceShownHeight;
        // Below the surface: the log, at least a few lines of it, then the input line inside the
        // window.
        EXPECT_EQ(l.logTop, SurfaceTop + l.surfaceShownHeight + Gap);
        EXPECT_GE(l.logHeight, LogMinHeight);
        EXPECT_EQ(l.logTop + l.logHeight + Gap, l.chattextTop);
        EXPECT_LE(l.chattextTop + 285, h);
    }
    // A window in proportion leaves the log only what the table does not use.
    const FormLayout fits = FormAResize(QSize(21000, 15000), true);
    EXPECT_EQ(fits.surfaceShownHeight, 18940 * 6380 / 10060);
    // A short wide one gives the surface all but the log's few lines.
    const FormLayout wide = FormAResize(QSize(40000, 16000), true);
    EXPECT_EQ(wide.logHeight, LogMinHeight);

    // Undocked, the surface reaches down to where the input line would be.
    const FormLayout undocked = FormAResize(QSize(21000, 15000), false);
    EXPECT_EQ(undocked.surfaceShownHeight, 15000 - 1100);
}

TEST(FormLayout, TheWindowPlacesTheSurfaceAsLaidOut)
{
    test::TestProgram program;
    prepare(program);
    MainWindow window(*program.ctx, program.browser);
    window.startUp();
    auto *chat = window.findChild<QTextEdit *>(QStringLiteral("chat"));
    ASSERT_NE(chat, nullptr);
    int lastHeight = 0;
    for (const QSize size : {QSize(627, 500), QSize(960, 720), QSize(1400, 1000)}) {
        window.resize(size);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const TableView *table = window.tableView();
        const QRect surface = table->geometry();
        EXPECT_GT(surface.height(), lastHeight) << size.width();
        lastHeight = surface.height();
        // The whole surface and the log below it lie inside the window's central area.
        const QRect central = table->parentWidget()->rect();
        EXPECT_TRUE(central.contains(surface)) << size.width();
        EXPECT_TRUE(chat->isVisible());
        EXPECT_GE(chat->geometry().top(), surface.bottom()) << size.width();
        EXPECT_TRUE(central.contains(chat->geometry())) << size.width();
        EXPECT_EQ(
            table->toPixels(QRect(0, 0, TableGeometry::FieldWidth, TableGeometry::FieldHeight)),
            table->rect());
    }
}

TEST(FormLayout, TheWindowOpensInsideTheScreensRoomWithItsChatLineOnIt)
{
    // Where there is room, the design size; a small screen, or a large scale, cuts both the size
    // and the smallest size to the room.
    EXPECT_EQ(fittedWindow(QSize(1904, 992)).size, QSize(960, 720));
    EXPECT_EQ(fittedWindow(QSize(1904, 992)).minimum, QSize(626, 500));
    EXPECT_EQ(fittedWindow(QSize(1008, 652)).size, QSize(960, 652));
    EXPECT_EQ(fittedWindow(QSize(496, 302)).minimum, QSize(496, 302));

    test::TestProgram program;
    prepare(program);
    MainWindow window(*program.ctx, program.browser);
    const QRect room = window.screen()->availableGeometry();
    EXPECT_LE(window.width(), room.width());
    EXPECT_LE(window.height(), room.height());
    window.startUp();
    // A screen of 1024 x 700 pixels, at 100% and at 200%: the input line and its button stay in
    // the window.
    for (const QSize roomLeft : {QSize(1008, 652), QSize(496, 302)}) {
        SCOPED_TRACE(testing::Message() << roomLeft.width() << "x" << roomLeft.height());
        const FittedWindow fitted = fittedWindow(roomLeft);
        window.setMinimumSize(fitted.minimum);
        window.resize(fitted.size);
        QCoreApplication::processEvents();
        const QWidget *central = window.centralWidget();
        for (const char *name : {"chattext", "chatsend"}) {
            const auto *line = window.findChild<QWidget *>(QString::fromLatin1(name));
            ASSERT_NE(line, nullptr);
            EXPECT_TRUE(central->rect().contains(line->geometry())) << name;
        }
    }
}

TEST(FormLayout, AWideSidePanelShowsWholeNamesAndIsKept)
{
    EXPECT_EQ(FormAResize(QSize(14400, 10800), true).panelWidth, 1920);
    const FormLayout wide = FormAResize(QSize(14400, 10800), true, QSize(9400, 7500), true);
    EXPECT_EQ(wide.panelWidth, 3840);
    EXPECT_EQ(wide.surfaceShownWidth, 14400 - 3840 - 140);

    test::TestProgram program;
    prepare(program);
    MainWindow window(*program.ctx, program.browser);
    window.startUp();
    window.resize(960, 720);
    QCoreApplication::processEvents();
    auto *hand = window.findChild<QWidget *>(QStringLiteral("hand"));
    ASSERT_NE(hand, nullptr);
    const int narrow = hand->width();
    QAction *item = window.action(QStringLiteral("WidePanel"));
    item->trigger();
    EXPECT_TRUE(item->isChecked());
    EXPECT_GE(hand->width(), 2 * narrow - 2);
    EXPECT_EQ(window.tableView()->x(), 3840 / 15);
    EXPECT_EQ(program.ctx->settings.ReadSetting(QStringLiteral("widepanel")), u"1");
    // A new window keeps it.
    MainWindow again(*program.ctx, program.browser);
    EXPECT_TRUE(again.action(QStringLiteral("WidePanel"))->isChecked());
}
