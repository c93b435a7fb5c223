#include "app/main_window.h"
#include "decks/deck_maker_window.h"
#include "support/test_support.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include <gtest/gtest.h>

using namespace tavlora;
using tavlora::test::TestProgram;

namespace {
// A program folder with the bundled data and a user who has been here before.
void prepare(TestProgram &p)
{
    p.copyBundledData();
    p.writeFile(QStringLiteral("settings.ini"),
                "[settings]\r\nusername=Ann\r\nfirsttime=no\r\nupdateday=33\r\n");
}
} // namespace

TEST(MainWindow, ClickingACardLinkShowsTheCardInTheSelectedCardPanel)
{
    TestProgram p;
    prepare(p);
    MainWindow window(*p.ctx, p.browser);
    window.startUp();
    DuelLog &log = p.ctx->log;
    log.AddToLog(QStringLiteral("Ann drew a {card='Nightglass Assassin' set='lob'}"),
                 QStringLiteral("Game"), false);
    const QTextBlock line = log.document()->lastBlock().previous();
    log.clickAt(line.position() + int(line.text().indexOf(u"Nightglass")) + 3);

    auto *panel = window.findChild<QTextEdit *>(QStringLiteral("selectedcard"));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->toPlainText().startsWith(QStringLiteral("Nightglass Assassin\n")));
    EXPECT_TRUE(panel->toPlainText().contains(QStringLiteral("Errata:")));
    EXPECT_EQ(panel->palette().color(QPalette::Base), QColor(0xFF, 0x80, 0x00)); // effect monster
}

namespace {
// Makes a window the active one; the offscreen platform does not always follow activateWindow.
bool activate(QWidget &window)
{
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    return QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; });
}
} // namespace

TEST(MainWindow, ItemsFollowTheCoreCommandsAndShortcutsActOnlyWhereTheirMenuWould)
{
    TestProgram p;
    prepare(p);
    MainWindow window(*p.ctx, p.browser);
    window.startUp();
    Commands &commands = p.ctx->commands;
    QAction *draw = window.action(QStringLiteral("drawcard"));
    QAction *shuffle = window.action(QStringLiteral("shuffle")); // in a sub-menu of gameplay
    QAction *subtract = window.action(QStringLiteral("Sub1000"));

    // No deck yet: the table menus are closed, and so is everything in them.
    EXPECT_FALSE(draw->isEnabled());
    EXPECT_FALSE(shuffle->isEnabled());
    EXPECT_FALSE(subtract->isEnabled());
    EXPECT_FALSE(window.menu(QStringLiteral("HP"))->menuAction()->isVisible());
    EXPECT_EQ(window.action(QStringLiteral("Macro1"))->text(), QStringLiteral("Heads or Tails?"));

    commands.setEnabled(QStringLiteral("gameplay"), true);
    EXPECT_TRUE(draw->isEnabled());
    EXPECT_TRUE(shuffle->isEnabled());
    commands.setEnabled(QStringLiteral("DeckGamePlay"), false);
    EXPECT_FALSE(shuffle->isEnabled());
    EXPECT_TRUE(draw->isEnabled());
    commands.setEnabled(QStringLiteral("DeckGamePlay"), true);
    commands.setEnabled(QStringLiteral("shuffle"), false); // an item of its own
    commands.setEnabled(QStringLiteral("gameplay"), false);
    commands.setEnabled(QStringLiteral("gameplay"), true);
    EXPECT_FALSE(shuffle->isEnabled());
    commands.setCaption(QStringLiteral("Macro1"), QStringLiteral("Good game!"));
    EXPECT_EQ(window.action(QStringLiteral("Macro1"))->text(), QStringLiteral("Good game!"));

    // Ctrl+D draws while the main window is active, not while the deck editor is.
    QSignalSpy drawn(draw, &QAction::triggered);
    ASSERT_TRUE(activate(window));
    QTest::keyClick(&window, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(drawn.count(), 1);
    QWidget &editor = window.deckMaker();
    editor.show();
    ASSERT_TRUE(activate(editor));
    QTest::keyClick(&editor, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(drawn.count(), 1);
    // A disabled menu's shortcut does nothing either.
    ASSERT_TRUE(activate(window));
    commands.setEnabled(QStringLiteral("gameplay"), false);
    QTest::keyClick(&window, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(drawn.count(), 1);
}
