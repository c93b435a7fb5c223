#include "app/hand_list_view.h"
#include "app/main_window.h"
#include "app/menu_table.h"
#include "app/quick_start.h"
#include "base/command_names.h"
#include "decks/deck_editor.h"
#include "decks/deck_maker_window.h"
#include "net/frame.h"
#include "support/test_support.h"
#include "table/card_preview_view.h"
#include "table/duel_actions.h"
#include "table/field_actions.h"
#include "table/hand_actions.h"
#include "table/play_actions.h"
#include "table/table_apply.h"
#include "table/table_view.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include <gtest/gtest.h>

using namespace tavlora;
using tavlora::test::TableFixture;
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

namespace {
// The main window on a one-sided duel: a pile of four bundled cards taken into play, two of them
// drawn, the second played face up (table number 2, the active card), the first still in the
// hand and selected.
struct DuelWindow {
    TableFixture f;
    MainWindow window{f.ctx, f.program.browser};
    HandListView &hand = *window.handList();

    DuelWindow()
    {
        f.loadPile({QStringLiteral("Pale Moth"), QStringLiteral("Mirrorfin Carp"),
                    QStringLiteral("Lumenmote Sprite"), QStringLiteral("Gale Sparrow")});
        // as taking a deck into play does
        f.ctx.commands.setEnabled(QStringLiteral("gameplay"), true);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        DrawCard(f.play, false);
        DrawCard(f.play, false);
        playFromHand(f.play, 1, PlayMode::FaceUp);
        hand.selectRow(0);
        f.clearRecords();
    }
    QRect rowRect(int row) const { return hand.visualItemRect(hand.item(row)); }
    // A double-click on the hand's row, delivered as such (the platform's own pairing of clicks
    // depends on the time between test events).
    void doubleClickRow(int row)
    {
        const QPointF at = rowRect(row).center();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                  QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
            const Qt::MouseButtons held =
                type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
            QMouseEvent event(type, at, hand.viewport()->mapToGlobal(at), Qt::LeftButton, held, {});
            QApplication::sendEvent(hand.viewport(), &event);
        }
    }
    bool logHas(const QString &text) const { return f.logLines().filter(text).size() == 1; }
};
} // namespace

// The core keys command states by name and the window binds its controls by name: a name the
// core sets that no control carries would change nothing on screen.
TEST(DuelCommands, EveryNameTheCoreSetsIsOneControlOfTheWindow)
{
    DuelWindow duel;
    prepareCardInPlayMenu(duel.f.play, 2);
    QSet<QString> names;
    for (const MenuRow &row : menuRows()) {
        EXPECT_FALSE(names.contains(row.name)) << row.name.toStdString();
        names.insert(row.name);
    }
    const QList<QString> set = duel.f.ctx.commands.names();
    ASSERT_GT(set.size(), 10);
    for (const QString &name : set) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(names.contains(name));
        EXPECT_TRUE(duel.window.action(name) || duel.window.menu(name));
    }
}

// Every duel command of the menu bar and the two card menus: its caption and shortcut, and that
// it reaches its action (by the shortcut where it has one).
TEST(DuelCommands, EachItemShowsItsCaptionAndShortcutAndRunsItsAction)
{
    struct Row {
        const char *item;
        const char *caption;
        const char *shortcut;
        const char *logged; // a line the action writes
    };
    const Row rows[] = {
        {"drawcard", "Draw Card", "Ctrl+D", "Ann drew a card ("},
        {"DrawAndShow", "Draw and Show Card", "Ctrl+W", "Ann drew a Lumenmote Sprite"},
        {"shuffle", "Shuffle Deck", "Ctrl+S", "Ann shuffled the deck"},
        {"searchdeck", "Search Deck", "", "Ann is looking at their deck"},
        {"ViewXCards", "View Top of the Deck", "", "Ann is viewing 1 cards off the top"},
        {"SearchFusionDeck", "Search Fusion Deck", "Ctrl+U", "Ann is looking at their fusion deck"},
        {"SearchTrash", "Search Your Graveyard", "Ctrl+G", "Ann is looking at their graveyard"},
        {"SearchOppGraveyard", "Search Opp. Graveyard", "", "Ann is requesting to look at Opp"},
        {"DiscardRandom", "Discard Card at Random from Hand", "",
         "Ann discards Pale Moth at random"},
        {"ShowHand2", "Show Hand", "", "Ann has the following cards in their hand:"},
        // the hand's menu, on the selected row
        {"ShowHand", "Show Hand ", "", "Ann has the following cards in their hand:"},
        {"putintrash2", "Put in Graveyard", "", "Ann put Pale Moth from their hand into the grave"},
        {"putintoplay", "Put into Play", "", "Ann has put down a Pale Moth"},
        {"putintoplayfacedown", "Put into Play (Face Down)", "",
         "Ann placed a card from their hand face down (0 in hand)"},
        {"putintoplayfacedownhoriz", "Put into Play (Face Down/Horiz)", "",
         "face down and horizontal (0 in hand)"},
        {"putontopofdeck", "Put on top of Deck", "",
         "Ann put Pale Moth from their hand to the top"},
        {"RemoveFromGameFromHand", "Remove from Game", "",
         "Ann has removed Pale Moth from the game"},
        // the table card's menu, on the active card
        {"putintrash", "Put in Graveyard", "", "Ann put Mirrorfin Carp into the graveyard"},
        {"ReturnToHand2", "Return to Hand", "", "Ann returned Mirrorfin Carp to their hand."},
        {"RemoveFromGameFromPlay", "Remove from Game", "",
         "Ann has removed Mirrorfin Carp from the game"},
        {"AddCounter", "Add Counter", "", "Ann has added a counter to Mirrorfin Carp"},
        {"RemoveCounter", "Remove Counter", "", "Ann has removed a counter from Mirrorfin Carp"},
        {"FlipCardOver", "Flip Card Over", "", "Ann has flipped Mirrorfin Carp over"},
        {"TurnCardHorizontal", "Turn Card Horiz/Vert", "", "Ann turned Mirrorfin Carp horizontal"},
        {"ChangeOwnership", "Change Ownership", "", "Ann gives control of Mirrorfin Carp to opp"},
        {"AttackLP", "AttackLP", "", "Ann`s Mirrorfin Carp is attacking Bob`s LP"},
        {"Slot1(0)", "Slot1", "", "Ann`s Mirrorfin Carp is attacking Bob`s Gale Sparrow"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.item);
        DuelWindow duel;
        QAction *item = duel.window.action(QString::fromLatin1(row.item));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->shortcut(), QKeySequence(QString::fromLatin1(row.shortcut)));
        // The opponent's monster in its first column, for the attack menu.
        duel.f.ctx.table.EnsureTableSlot(70);
        duel.f.ctx.table.TableCards().set(70, duel.f.card(QStringLiteral("Gale Sparrow"), 70));
        duel.f.ctx.table.setZoneGrid(1, 1, 70);
        // A counter on the active card, so that every item of its menu can act.
        duel.f.ctx.table.TableCards().modify(2, [](CardRecord &c) { c.counters = 1; });
        prepareCardInPlayMenu(duel.f.play, 2);
        if (QByteArray(row.item) != "Slot1(0)" && QByteArray(row.item) != "AttackLP") {
            EXPECT_EQ(item->text(), QString::fromLatin1(row.caption));
        }
        duel.f.program.prompt.textAnswers.push_back(QStringLiteral("1"));
        if (*row.shortcut) {
            ASSERT_TRUE(activate(duel.window));
            QTest::keySequence(&duel.window, item->shortcut());
        } else {
            item->trigger();
        }
        EXPECT_TRUE(duel.logHas(QString::fromLatin1(row.logged)))
            << duel.f.logLines().join(u'\n').toStdString();
    }
}

TEST(DuelCommands, SearchOppGraveyardAsksTheOpponentAndChangePlayfieldOpensTheSettings)
{
    DuelWindow duel;
    duel.window.action(QStringLiteral("SearchOppGraveyard"))->trigger();
    EXPECT_EQ(duel.f.tableMessages(), QStringList{QStringLiteral("sg~x")});

    QSignalSpy settings(&duel.window, &MainWindow::settingsWindowRequested);
    duel.window.action(QStringLiteral("ChangePlayField"))->trigger();
    EXPECT_EQ(settings.count(), 1);
}

TEST(DuelCommands, HandListMouse)
{
    DuelWindow duel;
    DrawCard(duel.f.play, false);
    DrawCard(duel.f.play, false); // the hand: Pale Moth, Lumenmote Sprite, Gale Sparrow
    QWidget *rows = duel.hand.viewport();
    QMenu *handMenu = duel.window.menu(QStringLiteral("cardinhand"));

    // A double-click plays the row face up.
    duel.doubleClickRow(0);
    EXPECT_EQ(duel.f.ctx.table.TableCards()[1].name, QStringLiteral("Pale Moth"));
    EXPECT_FALSE(duel.f.ctx.table.TableCards()[1].faceDown);
    EXPECT_EQ(duel.f.ctx.table.handRows(),
              QStringList({QStringLiteral("Lumenmote Sprite"), QStringLiteral("Gale Sparrow")}));

    // A click shows the card.
    QTest::mouseClick(rows, Qt::LeftButton, {}, duel.rowRect(1).center());
    auto *panel = duel.window.findChild<QTextEdit *>(QStringLiteral("selectedcard"));
    EXPECT_TRUE(panel->toPlainText().startsWith(QStringLiteral("Gale Sparrow\n")));

    // A drag carries the row's name.
    std::unique_ptr<QMimeData> drag(duel.hand.mimeData({duel.hand.item(1)}));
    EXPECT_EQ(drag->text(), QStringLiteral("hand Gale Sparrow"));

    // The right button selects the row and opens the hand's menu; below the rows it does not.
    QTest::mouseClick(rows, Qt::RightButton, {}, duel.rowRect(0).center());
    EXPECT_TRUE(handMenu->isVisible());
    EXPECT_EQ(duel.hand.selectedRow(), 0);
    handMenu->hide();
    const QPoint belowRows(5, rows->height() - 2);
    ASSERT_GT(belowRows.y(), duel.rowRect(1).bottom());
    QTest::mouseClick(rows, Qt::RightButton, {}, belowRows);
    EXPECT_FALSE(handMenu->isVisible());

    // Where the hand's menu is closed (a watcher's), the mouse plays nothing either.
    duel.f.ctx.commands.setEnabled(QStringLiteral("cardinhand"), false);
    duel.doubleClickRow(0);
    QTest::mouseClick(rows, Qt::RightButton, {}, duel.rowRect(0).center());
    EXPECT_EQ(duel.f.ctx.table.handRows().size(), 2);
    EXPECT_FALSE(handMenu->isVisible());
}

// The selection stays on the card the player chose while it is in the hand, whatever the other
// rows do, and goes with it; hand commands without a selection do nothing.
TEST(DuelCommands, HandSelectionFollowsTheSelectedCard)
{
    DuelWindow duel;
    DrawCard(duel.f.play, false);
    DrawCard(duel.f.play, false); // Pale Moth, Lumenmote Sprite, Gale Sparrow
    auto selected = [&] {
        const int row = duel.hand.selectedRow();
        return row < 0 ? QString() : duel.hand.item(row)->text();
    };
    duel.hand.selectRow(1);
    duel.f.ctx.table.HandCards().append(duel.f.card(QStringLiteral("Pale Moth"), 9));
    EXPECT_EQ(selected(), QStringLiteral("Lumenmote Sprite"));
    playFromHand(duel.f.play, 0, PlayMode::FaceDown); // a row above it leaves
    EXPECT_EQ(duel.hand.selectedRow(), 0);
    EXPECT_EQ(selected(), QStringLiteral("Lumenmote Sprite"));
    emit duel.f.ctx.tableRequests.handRowSelectionRequested(2);
    EXPECT_EQ(selected(), QStringLiteral("Pale Moth"));
    duel.f.ctx.table.HandCards().removeAt(3); // the selected card leaves
    EXPECT_EQ(duel.hand.selectedRow(), -1);

    duel.f.clearRecords();
    for (const char *item :
         {"putintrash2", "putintoplay", "putontopofdeck", "RemoveFromGameFromHand"})
        duel.window.action(QString::fromLatin1(item))->trigger();
    EXPECT_EQ(duel.f.ctx.table.handRows(),
              QStringList({QStringLiteral("Lumenmote Sprite"), QStringLiteral("Gale Sparrow")}));
    EXPECT_TRUE(duel.f.logLines().isEmpty());
}

namespace {
// A drag entering the widget with this text and dropped there.
void dropText(QWidget *target, const QString &text, Qt::KeyboardModifiers modifiers = {})
{
    QMimeData data;
    data.setText(text);
    const QPoint at(5, 5);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, modifiers);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, modifiers);
    QApplication::sendEvent(target, &drop);
}
} // namespace

TEST(DuelCommands, PlaySurfaceMenusAndDrops)
{
    DuelWindow duel;
    TableView &table = *duel.window.tableView();

    // The right button on a card opens its menu, on the bare surface the playfield's.
    QMenu *cardMenu = duel.window.menu(QStringLiteral("CardInPlay"));
    const QPoint onCard = table.toPixels(duel.f.ctx.table.slot(2).rect).center();
    QTest::mouseClick(&table, Qt::RightButton, {}, onCard);
    EXPECT_TRUE(cardMenu->isVisible());
    cardMenu->hide();
    QMenu *fieldMenu = duel.window.menu(QStringLiteral("PlayField"));
    const QPoint bare(5, 5);
    ASSERT_LT(duel.f.ctx.table.cardAt(table.toTwips(bare)), 0);
    QTest::mouseClick(&table, Qt::RightButton, {}, bare);
    EXPECT_TRUE(fieldMenu->isVisible());
    fieldMenu->hide();
    for (const char *name : {"PhaseS", "LP"})
        EXPECT_TRUE(duel.window.menu(QString::fromLatin1(name))->isEnabled());
    EXPECT_TRUE(duel.window.action(QStringLiteral("EndYourTurn"))->isEnabled());
    EXPECT_TRUE(duel.window.action(QStringLiteral("ChangePlayField"))->isEnabled());

    // A hand card dropped on the table is played when it is the selected row.
    struct Drop {
        const char *name;
        bool shift;
        bool played;
    };
    for (const Drop &drop : {Drop{"Mirrorfin Carp", false, false}, Drop{"Pale Moth", false, true},
                             Drop{"Pale Moth", true, true}}) {
        SCOPED_TRACE(drop.name + std::string(drop.shift ? " with Shift" : ""));
        DuelWindow fresh;
        dropText(fresh.window.tableView(), QStringLiteral("hand ") + QString::fromLatin1(drop.name),
                 drop.shift ? Qt::ShiftModifier : Qt::NoModifier);
        const CardRecord &onTable = fresh.f.ctx.table.TableCards()[1];
        EXPECT_EQ(onTable.name, drop.played ? QStringLiteral("Pale Moth") : QString());
        EXPECT_EQ(onTable.faceDown, drop.played && drop.shift);
    }

    // Cards from the viewer: a drop puts the viewer's selected card there; the hand list takes
    // nothing else.
    {
        DuelWindow fresh;
        lookAtZone(fresh.f.play, ZoneToView::Deck);
        fresh.f.ctx.viewer.selectRow(0);
        dropText(fresh.window.tableView(), QStringLiteral("view lob Lumenmote Sprite"),
                 Qt::ShiftModifier);
        const CardRecord &played = fresh.f.ctx.table.TableCards()[3];
        EXPECT_EQ(played.name, QStringLiteral("Lumenmote Sprite"));
        EXPECT_TRUE(played.faceDown);
    }
    DuelWindow fresh;
    lookAtZone(fresh.f.play, ZoneToView::Deck);
    fresh.f.ctx.viewer.selectRow(0);
    dropText(fresh.hand.viewport(), QStringLiteral("hand Pale Moth"));
    EXPECT_EQ(fresh.f.ctx.table.handRows(), QStringList{QStringLiteral("Pale Moth")});
    dropText(fresh.hand.viewport(), QStringLiteral("view lob Lumenmote Sprite"));
    EXPECT_EQ(fresh.f.ctx.table.handRows(),
              (QStringList{QStringLiteral("Pale Moth"), QStringLiteral("Lumenmote Sprite")}));
}

TEST(MainWindow, EveryToolWindowOpensFromItsMenuItemOnce)
{
    TestProgram p;
    prepare(p);
    MainWindow window(*p.ctx, p.browser);
    window.show();
    const struct {
        const char *item;
        const char *window;
    } cases[] = {
        {"Settings2", "settings"},
        {"ChangePlayField", "settings"},
        {"VerifyUsername", "verifywindow"},
        {"CheckForUpdates", "Update"},
        {"about2", "about"},
        {"ShowCalc", "calc"},
        {"ShowCalc2", "calc"},
        {"connect2", "connect3"},
        {"Listenwindow2", "listenwindow"},
    };
    // The duel windows need a deck; the others need nothing.
    p.ctx->duel.setDeckLoaded(true);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.item);
        QAction *item = window.action(QString::fromLatin1(c.item));
        ASSERT_TRUE(item);
        item->trigger();
        const QList<QWidget *> shown =
            window.findChildren<QWidget *>(QString::fromLatin1(c.window));
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown.first()->isVisible());
        // Asked for again, the same window comes to the front.
        item->trigger();
        EXPECT_EQ(window.findChildren<QWidget *>(QString::fromLatin1(c.window)).size(), 1);
        shown.first()->hide();
    }
    // Closing the main window closes them all.
    emit window.closeOtherWindows();
}

// A duel begun from the command line never showed the deck editor; its soft reset must offer the
// deck all the same, locked, so that a second game can be played without disconnecting.
TEST(MainWindow, ASoftResetInADuelBegunFromTheCommandLineOffersTheDeck)
{
    TestProgram p;
    prepare(p);
    MainWindow window(*p.ctx, p.browser);
    QuickStart options;
    ASSERT_TRUE(
        applyQuickStart(*p.ctx, options, p.path(QStringLiteral("decks/starter.dek"))).isEmpty());
    ASSERT_TRUE(p.ctx->duel.DeckLoaded());
    const std::unique_ptr<QTcpSocket> peer = tavlora::test::connectOpponent(*p.ctx);
    ASSERT_TRUE(peer);

    p.prompt.yesNoAnswers = {true};
    window.action(QStringLiteral("SoftReset"))->trigger();
    auto *editor = window.findChild<DeckMakerWindow *>(QStringLiteral("DeckMaker"));
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->windowTitle(), DeckEditor::LockedTitle);
    EXPECT_FALSE(editor->editor().deckList().entries().isEmpty());
    p.ctx->table.CompactDeck();
    EXPECT_EQ(p.ctx->table.cardsLeft(), 0);

    // "Use this deck." fills the pile again, and the next game can begin.
    QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("Command5")), Qt::LeftButton);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_GT(p.ctx->table.cardsLeft(), 0);
    EXPECT_TRUE(p.ctx->session.opponentConnected());
}

TEST(MainWindow, TheWatcherIsNamedAndCanBeSentAway)
{
    TestProgram p;
    prepare(p);
    MainWindow window(*p.ctx, p.browser);
    window.startUp();
    AppContext &ctx = *p.ctx;
    QAction *away = window.action(QStringLiteral("SendWatcherAway"));
    ASSERT_NE(away, nullptr);
    EXPECT_EQ(away->text(), u"Send the watcher away");
    EXPECT_TRUE(window.menu(QStringLiteral("game"))->actions().contains(away));
    auto *watching = window.findChild<QLabel *>(QStringLiteral("watching"));
    ASSERT_NE(watching, nullptr);
    EXPECT_FALSE(away->isEnabled());

    const auto opponent = tavlora::test::connectOpponent(ctx);
    ASSERT_TRUE(opponent);
    EXPECT_FALSE(away->isEnabled());
    QTcpSocket watcher;
    watcher.connectToHost(QHostAddress::LocalHost, ctx.session.watcherServerPort());
    ASSERT_TRUE(QTest::qWaitFor([&] { return ctx.session.watcherConnected(); }, 5000));
    EXPECT_TRUE(away->isEnabled());
    // The name as given is kept whole; the window shows its start.
    const QString name = QStringLiteral("Cy") + QString(100, u'y');
    watcher.write(Frame::frameFor(QStringLiteral("wi~") + name));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return watching->text() == QStringLiteral("Watching: ") + name.left(40); }, 5000));
    // Shown whole beside the menus, not cut to the width of an empty label.
    window.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return watching->isVisible(); }, 5000));
    EXPECT_GE(watching->width(), watching->sizeHint().width());

    away->trigger();
    EXPECT_FALSE(ctx.session.watcherConnected());
    EXPECT_FALSE(away->isEnabled());
    EXPECT_EQ(watching->text(), u"");
    const QTextDocument &log = *ctx.log.document();
    EXPECT_EQ(log.lastBlock().previous().text(),
              QStringLiteral("<Game> ") + name + QStringLiteral(" Disconnected!"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return watcher.state() == QAbstractSocket::UnconnectedState; }, 5000));
    EXPECT_TRUE(ctx.session.opponentConnected());
}

// A click of either button on the life points opens the LP menu alone: the text box's own menu
// never opens, on top of it or instead of it.
TEST(DuelCommands, TheLifePointsOpenTheLpMenuAlone)
{
    DuelWindow d;
    d.f.ctx.commands.setEnabled(QStringLiteral("HP"), true);
    auto *lp = d.window.findChild<QTextEdit *>(QStringLiteral("text1"));
    ASSERT_NE(lp, nullptr);
    QWidget *area = lp->viewport();
    const QPoint at = area->rect().center();
    QContextMenuEvent asked(QContextMenuEvent::Mouse, at, area->mapToGlobal(at));
    QApplication::sendEvent(area, &asked);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    QTest::mousePress(area, Qt::RightButton, {}, at);
    QMenu *hp = d.window.menu(QStringLiteral("HP"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return hp->isVisible(); }, 2000));
    EXPECT_EQ(QApplication::activePopupWidget(), hp);
    QApplication::sendEvent(area, &asked);
    EXPECT_EQ(QApplication::activePopupWidget(), hp);
    hp->close();
}

// Each player finds their own cards at the bottom and can tell whose phase is lit; a watcher
// picks the duellist at the bottom and sees each duellist's life points under their name.
TEST(MainWindow, EachPlayerSeesTheirSideAtTheBottomAndWhosePhaseIsLit)
{
    using tavlora::test::Duellist;
    Duellist ann(QStringLiteral("Ann"));
    Duellist bob(QStringLiteral("Bob"));
    Duellist cy(QStringLiteral("Cy"));
    MainWindow anns(ann.ctx, ann.program.browser);
    MainWindow bobs(bob.ctx, bob.program.browser);
    MainWindow cys(cy.ctx, cy.program.browser);
    tavlora::test::connectDuel(ann, bob);
    const auto label = [](const MainWindow &w, const char *name) {
        return w.findChild<QLabel *>(QString::fromLatin1(name))->text();
    };
    const auto lifePoints = [](const MainWindow &w, const char *box) {
        return w.findChild<QTextEdit *>(QString::fromLatin1(box))->toPlainText();
    };

    // The client's table is turned while Bob keeps his cards at the bottom, the host's never.
    QAction *mine = bobs.action(cmd::MineAtBottom);
    EXPECT_TRUE(mine->isCheckable() && mine->isChecked() && mine->isVisible());
    EXPECT_TRUE(bobs.tableView()->turn().turned);
    EXPECT_FALSE(anns.tableView()->turn().turned);
    mine->trigger();
    EXPECT_FALSE(bobs.tableView()->turn().turned);
    EXPECT_EQ(bob.ctx.settings.ReadSetting(QStringLiteral("mycardsbottom")), u"0");
    mine->trigger();
    EXPECT_TRUE(bobs.tableView()->turn().turned);

    // A click on a phase label goes there; both screens name whose phase it is.
    EXPECT_EQ(label(bobs, "phaseowner"), u"Bob: Draw");
    QLabel *main1 = bobs.findChild<QLabel *>(QStringLiteral("main1"));
    QTest::mouseClick(main1, Qt::LeftButton);
    EXPECT_EQ(bob.ctx.duel.CurrentPhase(), 3);
    EXPECT_EQ(label(bobs, "phaseowner"), u"Bob: Main 1");
    EXPECT_TRUE(QTest::qWaitFor([&] { return label(anns, "phaseowner") == u"Bob: Main 1"; }, 5000));
    QTest::mouseClick(bobs.findChild<QLabel *>(QStringLiteral("OppTurn")), Qt::LeftButton);
    EXPECT_EQ(label(bobs, "phaseowner"), u"Ann: Turn");

    // The watcher: its own item, and each box under a duellist's name following that duellist.
    tavlora::test::watch(cy, ann);
    stepLifePoints(bob.ctx.tablePlay, -1000);
    EXPECT_TRUE(QTest::qWaitFor([&] { return lifePoints(cys, "text2") == u"7000"; }, 5000));
    EXPECT_FALSE(cys.action(cmd::MineAtBottom)->isVisible());
    QAction *other = cys.action(cmd::WatchClientAtBottom);
    EXPECT_TRUE(other->isVisible());
    EXPECT_EQ(label(cys, "Label6"), u"Ann:");
    EXPECT_EQ(lifePoints(cys, "text1"), u"8000");
    EXPECT_EQ(label(cys, "Label7"), u"Bob:");
    EXPECT_EQ(label(cys, "phaseowner"), u"Ann: Turn");
    other->trigger();
    EXPECT_TRUE(cys.tableView()->turn().turned);
    EXPECT_EQ(label(cys, "Label6"), u"Bob:");
    EXPECT_EQ(lifePoints(cys, "text1"), u"7000");
    EXPECT_EQ(lifePoints(cys, "text2"), u"8000");
}

namespace {
// The mouse resting on a point of the widget, no button held.
void restAt(QWidget &widget, QPoint at)
{
    QMouseEvent move(QEvent::MouseMove, at, widget.mapToGlobal(at), Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(&widget, &move);
}
} // namespace

// The large preview of the card under a resting pointer: a hand row's card, this player's own
// face-down card with its face, and nothing of the opponent's face-down card.
TEST(DuelCommands, TheRestingPointerPreviewsHandRowsAndTheTableCardsThisPlayerKnows)
{
    DuelWindow duel;
    constexpr int Delay = 10;
    for (CardPreviewHover *hover : duel.window.findChildren<CardPreviewHover *>())
        hover->setDelay(Delay);
    auto *preview = duel.window.findChild<CardPreviewView *>(QStringLiteral("cardpreview"));
    ASSERT_NE(preview, nullptr);
    const auto shown = [&] { return QTest::qWaitFor([&] { return preview->isVisible(); }, 2000); };
    QEvent leave(QEvent::Leave);

    QWidget *rows = duel.hand.viewport();
    restAt(*rows, duel.rowRect(0).center());
    ASSERT_TRUE(shown());
    EXPECT_TRUE(preview->panel().plainText().startsWith(QStringLiteral("Pale Moth\r\n")));
    QApplication::sendEvent(rows, &leave);
    EXPECT_FALSE(preview->isVisible());

    // Pale Moth face down as table card 1; the opponent's face-down card 70 beside it.
    playFromHand(duel.f.play, 0, PlayMode::FaceDown);
    TableModel model = duel.f.play.model();
    ASSERT_TRUE(
        applyPutDown(model, wire::PutDown{70, QStringLiteral("back"), QStringLiteral("lob")}));
    ASSERT_EQ(duel.f.ctx.table.TableCards()[70].name, CardNames::FaceDown);
    TableView &table = *duel.window.tableView();
    const auto centreOf = [&](int n) {
        const QPoint at = table.toPixels(duel.f.ctx.table.slot(n).rect).center();
        EXPECT_EQ(duel.f.ctx.table.cardAt(table.toTwips(at)), n);
        return at;
    };

    restAt(table, centreOf(1));
    ASSERT_TRUE(shown());
    EXPECT_EQ(preview->card().name, QStringLiteral("Pale Moth"));
    EXPECT_FALSE(preview->card().faceDown);
    QApplication::sendEvent(&table, &leave);

    restAt(table, centreOf(70));
    QTest::qWait(5 * Delay);
    EXPECT_FALSE(preview->isVisible());
}
