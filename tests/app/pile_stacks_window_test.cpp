/*
 * GUI tests for the pile stacks view inside the main window: where it sits over the table view,
 * how host and client halves swap when the table is turned, that it repaints and updates tooltips
 * from model counts, and how clicks are routed. A left click on a stack runs the same action as
 * the matching menu item, which depends on command enablement and watcher mode; right clicks
 * always reach the surface menu. Each test, and each click case, builds its own PilesWindow so
 * that no state carries over between them.
 */
#include "app/main_window.h"
#include "base/command_names.h"
#include "chat/duel_log.h"
#include "support/test_support.h"
#include "table/card_viewer.h"
#include "table/hand_actions.h"
#include "table/pile_stacks_view.h"
#include "table/table_view.h"

#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace tavlora;
using tavlora::test::TableFixture;

namespace {

// Ann's duel (host, against Bob) in the main window, with a pile of three and the table menus
// open, as taking a deck into play leaves them.
struct PilesWindow {
    // Declaration order matters here: f must be built before window, which takes its context, and
    // stacks is looked up only after window exists.
    TableFixture f;
    MainWindow window{f.ctx, f.program.browser};
    // Stays null if no child carries this object name; only the first test asserts it, and the
    // others use it directly.
    PileStacksView *stacks = window.findChild<PileStacksView *>(QStringLiteral("pilestacks"));

    PilesWindow()
    {
        f.loadPile({QStringLiteral("Pale Moth"), QStringLiteral("Mirrorfin Carp"),
                    QStringLiteral("Lumenmote Sprite")});
        // One fusion card makes the host's fusion tooltip read "1 card".
        f.ctx.table.FusionCards().assign({f.card(QStringLiteral("Mossgate Guardian"), 50)});
        // Clicks act only while the table menus are enabled; the "table menu closed" case turns
        // this off again.
        f.ctx.commands.setEnabled(cmd::GamePlay, true);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Cleared after setup so that the log lines and messages produced by loading are not
        // counted as the click's.
        f.clearRecords();
    }
    void click(Seat seat, Pile pile, Qt::MouseButton button = Qt::LeftButton)
    {
        // Clicks the centre of the stack's rectangle with no keyboard modifiers.
        QTest::mouseClick(stacks, button, {}, stacks->stackRect(seat, pile).center());
    }
    bool logHas(const QString &part) const { return f.logLines().join(u'\n').contains(part); }
    QImage shot(const QRect &area) const { return stacks->grab(area).toImage(); }
};

} // namespace

TEST(PileStacks, LieOverTheFreeAreaWithTheHostBelowUnlessTurned)
{
    PilesWindow w;
    ASSERT_NE(w.stacks, nullptr);
    TableView *surface = w.window.tableView();
    EXPECT_EQ(w.stacks->parentWidget(), surface);
    // The view keeps the free area's pixel rectangle; after a resize the layout settles later,
    // hence the wait.
    EXPECT_EQ(w.stacks->geometry(), surface->toPixels(PileStacksView::FreeArea));
    w.window.resize(w.window.size() * 1.5);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return w.stacks->geometry() == surface->toPixels(PileStacksView::FreeArea); }));

    const int middle = w.stacks->height() / 2;
    using Stack = std::pair<Seat, Pile>;
    std::map<Stack, QRect> before;
    for (const Seat seat : {Seat::Host, Seat::Client}) {
        for (const Pile pile : {Pile::Deck, Pile::Graveyard, Pile::Fusion}) {
            const QRect r = w.stacks->stackRect(seat, pile);
            EXPECT_TRUE(w.stacks->rect().contains(r));
            // While the host is at the bottom, each host rectangle starts below the middle line
            // and each client one above it.
            EXPECT_EQ(r.top() > middle, seat == Seat::Host);
            before[Stack(seat, pile)] = r;
        }
        EXPECT_EQ(w.stacks->handRect(seat).top() > middle, seat == Seat::Host);
    }
    // Turning the table must swap the rectangles exactly, with no new layout: the host takes the
    // client's old rects and the client takes the host's.
    w.stacks->setHostAtBottom(false);
    for (const Pile pile : {Pile::Deck, Pile::Graveyard, Pile::Fusion}) {
        EXPECT_EQ(w.stacks->stackRect(Seat::Host, pile), before[Stack(Seat::Client, pile)]);
        EXPECT_EQ(w.stacks->stackRect(Seat::Client, pile), before[Stack(Seat::Host, pile)]);
    }
}

TEST(PileStacks, WhatIsDrawnFollowsTheCounts)
{
    PilesWindow w;
    const QRect deck = w.stacks->stackRect(Seat::Host, Pile::Deck);
    const QRect hand = w.stacks->handRect(Seat::Host);
    const QRect fusion = w.stacks->stackRect(Seat::Host, Pile::Fusion);
    const QRect theirs = w.stacks->stackRect(Seat::Client, Pile::Deck);
    // Snapshots taken now are compared after the draw and after Bob's line.
    const QImage deckBefore = w.shot(deck);
    const QImage handBefore = w.shot(hand);
    const QImage fusionBefore = w.shot(fusion);
    const QImage theirsBefore = w.shot(theirs);

    int paints = 0;
    struct PaintCounter : QObject {
        std::function<void()> painted;
        // Returns false so that paint events still reach the view; the filter only counts them.
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                painted();
            return false;
        }
    } counter;
    counter.painted = [&] { ++paints; };
    w.stacks->installEventFilter(&counter);
    // Moves one card from the deck of three into the hand, so the deck and hand drawings change
    // while fusion stays the same, and the deck tooltip later reads 3 − 1 = 2 cards.
    DrawCard(w.f.play, false);
    // The view repaints on the model's word alone.
    EXPECT_TRUE(QTest::qWaitFor([&] { return paints > 0; }));
    EXPECT_NE(w.shot(deck), deckBefore);
    EXPECT_NE(w.shot(hand), handBefore);
    EXPECT_EQ(w.shot(fusion), fusionBefore);

    // Bob's pile, unknown ("?") until his line tells it.
    w.f.ctx.log.receiveChat(wire::chatLine(
        QStringLiteral("Game"),
        DuelLog::escapeChat(QStringLiteral("Bob loaded their deck (40 in Deck, 2 in fusion)"))));
    // The chat line reports 40 in Bob's deck, which replaces the unknown drawing and gives the
    // client deck tooltip its count of 40.
    EXPECT_NE(w.shot(theirs), theirsBefore);

    // Each stack's tooltip names its pile and count.
    struct Tip {
        Seat seat;
        Pile pile;
        QString text;
    };
    const Tip tips[] = {
        {Seat::Host, Pile::Deck, QStringLiteral("Draw pile: 2 cards")},
        {Seat::Host, Pile::Fusion, QStringLiteral("Fusion deck: 1 card")},
        {Seat::Host, Pile::Graveyard, QStringLiteral("Graveyard: 0 cards")},
        {Seat::Client, Pile::Deck, QStringLiteral("Draw pile: 40 cards")},
    };
    for (const Tip &tip : tips) {
        SCOPED_TRACE(tip.text.toStdString());
        const QPoint at = w.stacks->stackRect(tip.seat, tip.pile).center();
        // The help event is sent straight to the view, and the wait polls until the shown tooltip
        // matches.
        QHelpEvent help(QEvent::ToolTip, at, w.stacks->mapToGlobal(at));
        QApplication::sendEvent(w.stacks, &help);
        EXPECT_TRUE(QTest::qWaitFor([&] { return QToolTip::text() == tip.text; }))
            << QToolTip::text().toStdString();
    }
}

TEST(PileStacks, AClickOpensWhatTheMenuWouldAndNothingElse)
{
    struct Case {
        const char *name;
        Seat seat;
        Pile pile;
        std::function<void(PilesWindow &)> before;
        // What the click did: a line in the log, and the message sent to Bob (empty: none).
        QString logged;
        // Defaults to empty, so cases that send nothing can leave it out.
        QString sent = {};
    };
    const auto none = [](PilesWindow &) {};
    const Case cases[] = {
        {"own graveyard", Seat::Host, Pile::Graveyard, none, "Ann is looking at their graveyard"},
        {"own deck", Seat::Host, Pile::Deck, none, "Ann is looking at their deck"},
        {"own fusion deck", Seat::Host, Pile::Fusion, none, "Ann is looking at their fusion deck"},
        {"the opponent's graveyard", Seat::Client, Pile::Graveyard, none,
         "Ann is requesting to look at Opponents Graveyard", "sg~x"},
        {"the opponent's deck", Seat::Client, Pile::Deck, none, ""},
        {"the opponent's fusion deck", Seat::Client, Pile::Fusion, none, ""},
        {"the table menu closed", Seat::Host, Pile::Graveyard,
         [](PilesWindow &w) { w.f.ctx.commands.setEnabled(cmd::GamePlay, false); }, ""},
        {"the item greyed", Seat::Host, Pile::Fusion,
         [](PilesWindow &w) { w.f.ctx.commands.setEnabled(cmd::SearchFusionDeck, false); }, ""},
        {"watching", Seat::Host, Pile::Graveyard,
         [](PilesWindow &w) { w.f.ctx.session.setWatcherMode(true); }, ""},
        {"with the table turned", Seat::Host, Pile::Graveyard,
         [](PilesWindow &w) { w.stacks->setHostAtBottom(false); },
         "Ann is looking at their graveyard"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh window per case keeps a before step, such as a disabled command or watcher mode,
        // from leaking into the next case.
        PilesWindow w;
        c.before(w);
        // Counted after the before step, so only lines written by the click are compared.
        const int lines = int(w.f.logLines().size());
        w.click(c.seat, c.pile);
        if (c.logged.isEmpty()) {
            EXPECT_EQ(w.f.logLines().size(), lines) << w.f.logLines().join(u'\n').toStdString();
            EXPECT_FALSE(w.f.ctx.viewer.isOpen());
        } else {
            EXPECT_TRUE(w.logHas(c.logged)) << w.f.logLines().join(u'\n').toStdString();
        }
        // Only the opponent's graveyard sends a message; clicks on the opponent's deck and fusion
        // deck, and every blocked case, send nothing.
        EXPECT_EQ(w.f.tableMessages(), c.sent.isEmpty() ? QStringList() : QStringList{c.sent});
    }
    // The viewer shows the graveyard clicked.
    PilesWindow w;
    // One card in the graveyard gives the viewer a row to show.
    w.f.ctx.table.GraveCards().append(w.f.card(QStringLiteral("Gale Sparrow"), 20));
    w.click(Seat::Host, Pile::Graveyard);
    EXPECT_TRUE(w.f.ctx.viewer.isOpen());
    EXPECT_EQ(w.f.ctx.table.viewMode().zone(), ViewMode::Zone::Graveyard);
    EXPECT_EQ(w.f.ctx.viewer.rows(), QStringList{QStringLiteral("lob Gale Sparrow")});
}

TEST(PileStacks, TheSurfaceKeepsTheMouseBesideTheStacks)
{
    PilesWindow w;
    QSignalSpy surfaceMenu(w.window.tableView(), &TableView::surfaceMenuRequested);
    // Right of the last stack of the lower block, and between the two blocks.
    const QRect fusion = w.stacks->stackRect(Seat::Host, Pile::Fusion);
    // One point lies at the right edge level with the host fusion stack, and the other at the
    // widget's centre between the two blocks; stackAt must miss both for the test to mean
    // anything.
    const QPoint beside(w.stacks->width() - 1, fusion.center().y());
    const QPoint between(w.stacks->width() / 2, w.stacks->height() / 2);
    for (const QPoint at : {beside, between}) {
        ASSERT_FALSE(w.stacks->stackAt(at));
        QTest::mouseClick(w.stacks, Qt::RightButton, {}, at);
    }
    EXPECT_EQ(surfaceMenu.count(), 2);
    // A right click on a stack is no stack's business either.
    w.click(Seat::Host, Pile::Graveyard, Qt::RightButton);
    // A right click even on a stack emits the surface signal, making three, and opens no viewer.
    EXPECT_EQ(surfaceMenu.count(), 3);
    EXPECT_FALSE(w.f.ctx.viewer.isOpen());
}
