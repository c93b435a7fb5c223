/*
 * Tests the card viewer, which lists one zone as "set name" rows and moves a selected card into
 * the hand or onto the table. The zone is the player's deck or its top cards, graveyard or fusion
 * deck, or the opponent's graveyard given as a wire string. Each test builds a ViewerFixture with
 * known zones, sets the view mode and emits viewerRequested so the viewer loads that zone. It then
 * drives selectRow, putIntoHand, putIntoPlay, moveUp, moveDown or close, and checks the zones, the
 * game lines and the table messages sent. Zone entries named DRAWN are gaps the rows skip.
 */
#include "base/duel_state.h"
#include "base/error_report.h"
#include "chat/duel_log.h"
#include "support/test_support.h"
#include "table/card_viewer.h"
#include "table/hand_actions.h"
#include "table/move_actions.h"
#include "table/table_requests.h"
#include "table/table_state.h"
#include "textio/ini_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>

using namespace tavlora;
using tavlora::test::pileNames;
using tavlora::test::TableFixture;

namespace {

// The reference that game lines embed for a card; every card in these tests is from set "lob".
QString ref(const QString &name)
{
    return QStringLiteral("{card='%1' set='lob'}").arg(name);
}

// A viewer row is the set code, a blank, then the card name.
QString row(const QString &name)
{
    return QStringLiteral("lob ") + name;
}

QStringList rows(const QStringList &names)
{
    QStringList result;
    for (const QString &name : names)
        result.append(row(name));
    return result;
}

// The pile ViewerFixture loads, as entries 1 to 4 in this order.
const QStringList fourCards{"Pale Moth", "Mirrorfin Carp", "Lumenmote Sprite", "Gale Sparrow"};

// A duel with a pile of four, a graveyard holding two copies of one card (entries 1 and 3) around
// a taken entry, and a fusion deck with a taken entry between its two cards; the viewer on it.
struct ViewerFixture {
    TableFixture f;
    // These references bind to members of f, which works because f is declared, and so built,
    // before them.
    CardViewer &viewer = f.ctx.viewer;
    TableState &table = f.ctx.table;
    TableRequests &requests = f.ctx.tableRequests;

    ViewerFixture()
    {
        f.loadPile(fourCards);
        // Zone entries count from 1. The graveyard holds Barrowtender Ghoul (10), Brassback Beetle
        // (11) and Barrowtender Ghoul (12), then Kilnfire Acolyte (13) appended as entry 4.
        table.GraveCards().assign({f.card("Barrowtender Ghoul", 10), f.card("Brassback Beetle", 11),
                                   f.card("Barrowtender Ghoul", 12)});
        table.GraveCards().append(f.card("Kilnfire Acolyte", 13));
        // Marking entry 2 DRAWN turns it into a gap the rows skip, so the graveyard lists three
        // rows.
        table.GraveCards().modify(2, [](CardRecord &c) { c.name = CardNames::Drawn; });
        table.FusionCards().assign({f.card("Tempest Roc", 40), f.card("Twilight Lancer", 41),
                                    f.card("Mossgate Guardian", 42)});
        // The fusion deck likewise lists two rows, Tempest Roc and Mossgate Guardian, around the
        // gap at entry 2.
        table.FusionCards().modify(2, [](CardRecord &c) { c.name = CardNames::Drawn; });
    }

    void open(const QString &mode, int selected = -1)
    {
        // The view mode is set before viewerRequested because the viewer loads the zone that mode
        // names.
        table.setViewMode(ViewMode::fromText(mode));
        emit requests.viewerRequested();
        // -1 leaves no row selected.
        viewer.selectRow(selected);
        // Clearing here means a test sees only what its own actions send and log, not the opening
        // lines.
        f.clearRecords();
    }

    QStringList gameLines() const { return f.gameLines(); }
};

} // namespace

TEST(CardViewerLoad, RowsCaptionAndControlsOfEachZone)
{
    using Controls = CardViewer::Controls;
    struct Case {
        QString mode;
        QString caption;
        QStringList rows;
        Controls controls; // shuffle, reorder, control note, hand enabled, play enabled
    };
    const QStringList pile{"Pale Moth", "Lumenmote Sprite", "Gale Sparrow"};
    // The deck view allows shuffling but not reordering, and top views add reordering. The
    // graveyard allows only hand and play, and the fusion deck only play. The opponent's graveyard
    // opened this way has no caption and no rows.
    const Case cases[] = {
        {"deck", "Viewing Your Deck", rows(pile), {true, false, true, true, true}},
        {"ViewTop 2",
         "Viewing the top 2 Cards of the Deck",
         rows(pile.mid(0, 2)),
         {true, true, true, true, true}},
        // The pile shrank below the count asked for: only its cards are listed.
        {"ViewTop 5",
         "Viewing the top 5 Cards of the Deck",
         rows(pile),
         {true, true, true, true, true}},
        {"trash",
         "Viewing Your Graveyard",
         rows({"Barrowtender Ghoul", "Barrowtender Ghoul", "Kilnfire Acolyte"}),
         {false, false, false, true, true}},
        {"fusion",
         "Viewing Your Fusion Deck",
         rows({"Tempest Roc", "Mossgate Guardian"}),
         {false, false, false, false, true}},
        {"OppTrash", "", {}, {false, false, true, true, true}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode.toStdString());
        ViewerFixture v;
        // Entry 2, Mirrorfin Carp, is taken before opening. "deck" then lists three rows, and
        // "ViewTop 5" lists those same three because no more remain.
        v.table.DeckCards().modify(2, [](CardRecord &card) { card.name = CardNames::Drawn; });
        v.open(c.mode);
        EXPECT_TRUE(v.viewer.isOpen());
        EXPECT_EQ(v.viewer.caption(), c.caption);
        EXPECT_EQ(v.viewer.rows(), c.rows);
        // The count follows the rows: three rows give "Number of Cards (3)".
        EXPECT_EQ(v.viewer.countCaption(),
                  QStringLiteral("Number of Cards (%1)").arg(c.rows.size()));
        EXPECT_EQ(v.viewer.controls(), c.controls);
        // The pile is compacted on every load.
        EXPECT_EQ(pileNames(v.table),
                  QStringList({"Pale Moth", "Lumenmote Sprite", "Gale Sparrow", "DRAWN"}));
    }
}

TEST(CardViewerLoad, OpponentGraveyardFromTheWire)
{
    ViewerFixture v;
    // Each card of the opponent's graveyard comes between '<' marks as set code, blank and name;
    // this string holds two.
    v.viewer.showOpponentGraveyard(QStringLiteral("<lob Pale Moth<<mrw Storm Wolf<"));
    EXPECT_EQ(v.table.viewMode().text(), QStringLiteral("OppTrash"));
    EXPECT_EQ(v.viewer.caption(), QStringLiteral("Viewing Opponents Graveyard"));
    EXPECT_EQ(v.viewer.rows(), QStringList({"lob Pale Moth", "mrw Storm Wolf"}));
    EXPECT_EQ(v.viewer.countCaption(), QStringLiteral("Number of Cards (2)"));
    // Nothing here to load it from again: a rebuild keeps it.
    emit v.requests.viewerRefreshRequested();
    EXPECT_EQ(v.viewer.rows().size(), 2);
}

TEST(CardViewerLoad, ARowShowsItsCardAndDragsAsViewText)
{
    ViewerFixture v;
    v.open("deck", 0);
    // A drag carries "view " followed by the row text.
    EXPECT_EQ(v.viewer.dragText(), QStringLiteral("view lob Pale Moth"));
    v.viewer.showRowCard(0);
    EXPECT_TRUE(v.viewer.panel().plainText().startsWith(QStringLiteral("Pale Moth")));
    EXPECT_FALSE(v.viewer.art().isNull());
    // splitRow cuts at the first blank only, so a name with commas and blanks stays whole.
    EXPECT_EQ(CardViewer::splitRow(QStringLiteral("lob Kaelith, Ember Sovereign")),
              std::make_pair(QStringLiteral("lob"), QStringLiteral("Kaelith, Ember Sovereign")));
}

TEST(CardViewerRefresh, RebuildsOnlyWhileOpen)
{
    ViewerFixture v;
    v.open("deck");
    // Drawing while the viewer is open rebuilds the rows without Pale Moth.
    DrawCard(v.f.play, false);
    EXPECT_EQ(v.viewer.rows(), rows({"Mirrorfin Carp", "Lumenmote Sprite", "Gale Sparrow"}));

    v.viewer.close();
    DrawCard(v.f.play, false);
    // After close, neither a draw nor a refresh request changes the rows, which still show the
    // earlier three.
    emit v.requests.viewerRefreshRequested();
    EXPECT_FALSE(v.viewer.isOpen());
    EXPECT_EQ(v.viewer.rows(), rows({"Mirrorfin Carp", "Lumenmote Sprite", "Gale Sparrow"}));
}

TEST(CardViewerRefresh, TheTopViewShowsOnlyCardsThePlayerMaySee)
{
    ViewerFixture v;
    // Seven cards leave cards behind the two shown for the draws and put-backs below.
    v.f.loadPile({"Pale Moth", "Mirrorfin Carp", "Lumenmote Sprite", "Gale Sparrow",
                  "Barrowtender Ghoul", "Brassback Beetle", "Kilnfire Acolyte"});
    TablePlay &play = v.f.play;
    const auto toTop = [&](const QString &name) {
        // handRows lists names, so the index found there picks that card of the hand.
        putHandCardOnTopOfDeck(play, int(v.table.handRows().indexOf(name)));
    };
    struct Step {
        const char *what;
        std::function<void()> act;
        QStringList shown;
    };
    // Steps run in order on one viewer. A card enters the top view only once the player has seen
    // it or put it there. After Pale Moth is drawn, Lumenmote Sprite does not move up into view,
    // and after two more draws the view is empty though the pile is not. Asking again, with the
    // prompt answered "3", shows the top three anew.
    const Step steps[] = {
        {"opened on two", [] {}, {"Pale Moth", "Mirrorfin Carp"}},
        {"the top card drawn", [&] { DrawCard(play, false); }, {"Mirrorfin Carp"}},
        {"put back on top", [&] { toTop("Pale Moth"); }, {"Pale Moth", "Mirrorfin Carp"}},
        {"one more put on top",
         [&] {
             // Gives Unity Loom to the hand with table number 30, so it can be put on top from
             // there.
             v.f.giveHand({"Unity Loom"}, 30);
             toTop("Unity Loom");
         },
         {"Unity Loom", "Pale Moth", "Mirrorfin Carp"}},
        {"taken from the view",
         [&] {
             // Row 1 is Pale Moth, below Unity Loom.
             v.viewer.selectRow(1);
             v.viewer.putIntoHand();
         },
         {"Unity Loom", "Mirrorfin Carp"}},
        {"drawn", [&] { DrawCard(play, false); }, {"Mirrorfin Carp"}},
        {"the last card shown drawn", [&] { DrawCard(play, false); }, {}},
        {"a card drawn unseen", [&] { DrawCard(play, false); }, {}},
        {"that card put back", [&] { toTop("Lumenmote Sprite"); }, {"Lumenmote Sprite"}},
        {"asked again for three",
         [&] {
             // Queued answer for the count prompt that viewTopCards shows.
             v.f.program.prompt.textAnswers.push_back(QStringLiteral("3"));
             viewTopCards(play);
         },
         {"Lumenmote Sprite", "Gale Sparrow", "Barrowtender Ghoul"}},
    };
    v.open("ViewTop 2");
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(v.viewer.rows(), rows(step.shown));
        EXPECT_EQ(v.viewer.countCaption(),
                  QStringLiteral("Number of Cards (%1)").arg(step.shown.size()));
    }

    // Shuffled while shown, the pile shows at most the cards that were shown before.
    shuffleCommand(play);
    // The card drawn after the shuffle must not stay listed.
    DrawCard(play, false);
    const QString drawn = v.table.handRows().last();
    for (const QString &row : v.viewer.rows()) {
        EXPECT_TRUE(rows({"Lumenmote Sprite", "Gale Sparrow", "Barrowtender Ghoul"}).contains(row))
            << row.toStdString();
        EXPECT_NE(row, QStringLiteral("lob ") + drawn);
    }
}

TEST(CardViewerPutIntoHand, EachZone)
{
    struct Case {
        QString mode;
        int row;
        QStringList hand;
        QStringList lines;
        QStringList rowsAfter;
    };
    // Deck row 1 is Mirrorfin Carp, and the top view's row 0 is Pale Moth. Graveyard row 1 is the
    // second Ghoul, yet the first copy (table number 10) is taken. The fusion deck and the
    // opponent's graveyard give nothing to the hand.
    const Case cases[] = {
        {"deck",
         1,
         {"Mirrorfin Carp"},
         {"Ann put " + ref("Mirrorfin Carp") + " in their hand from Deck (1 cards in hand)"},
         rows({"Pale Moth", "Lumenmote Sprite", "Gale Sparrow"})},
        {"ViewTop 3",
         0,
         {"Pale Moth"},
         {"Ann put " + ref("Pale Moth") + " in their hand from Deck (1 cards in hand)"},
         rows({"Mirrorfin Carp", "Lumenmote Sprite"})},
        // Either copy's row takes the first copy; the list then shows the other.
        {"trash",
         1,
         {"Barrowtender Ghoul"},
         {"Ann put " + ref("Barrowtender Ghoul") +
          " in their hand from Graveyard (1 cards in hand)"},
         rows({"Barrowtender Ghoul", "Kilnfire Acolyte"})},
        {"fusion", 0, {}, {}, rows({"Tempest Roc", "Mossgate Guardian"})},
        {"OppTrash", 0, {}, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode.toStdString());
        ViewerFixture v;
        // Entry 1, the first Ghoul, lies face down and sideways, so the card taken from the
        // graveyard is shown to come out face up and upright.
        v.table.GraveCards().modify(
            1, [](CardRecord &card) { card.faceDown = card.horizontal = true; });
        if (c.mode == "OppTrash")
            v.viewer.showOpponentGraveyard(QStringLiteral("<lob Pale Moth"));
        else
            v.open(c.mode);
        v.viewer.selectRow(c.row);
        v.f.clearRecords();
        v.viewer.putIntoHand();

        EXPECT_EQ(v.table.handRows(), c.hand);
        EXPECT_EQ(v.gameLines(), c.lines);
        EXPECT_TRUE(v.f.tableMessages().isEmpty());
        EXPECT_TRUE(v.f.program.prompt.shown.empty());
        // The opponent's graveyard rows are not compared after the attempt.
        if (c.mode != "OppTrash") {
            EXPECT_EQ(v.viewer.rows(), c.rowsAfter);
        }
        EXPECT_EQ(v.viewer.countCaption(),
                  QStringLiteral("Number of Cards (%1)").arg(v.viewer.rows().size()));
        // Cases that took nothing have no hand card to check.
        if (c.hand.isEmpty())
            continue;
        EXPECT_EQ(v.viewer.selectedRow(), -1);
        // Hand entries count from 1 as well; the hand was empty, so entry 1 is the card just
        // taken.
        const CardRecord &taken = v.table.HandCards()[1];
        EXPECT_FALSE(taken.faceDown);
        EXPECT_FALSE(taken.horizontal);
        if (c.mode == "trash") {
            EXPECT_EQ(taken.tableNo, 10);
            // The first copy leaves no entry behind; the other stays.
            EXPECT_EQ(v.table.GraveCards().upperBound(), 3);
            EXPECT_EQ(v.table.GraveCards()[2].tableNo, 12);
        } else {
            // Taking from the pile counts as a draw: 1 drawn, and 3 of the 4 cards left.
            EXPECT_EQ(v.f.ctx.duel.DrawCount(), 1);
            EXPECT_EQ(v.table.cardsLeft(), 3);
        }
    }
    // The next draw takes the next card of the pile.
    ViewerFixture v;
    // Taking row 0 removes Pale Moth from the pile, so the next draw gives Mirrorfin Carp and
    // leaves 2.
    v.open("deck", 0);
    v.viewer.putIntoHand();
    DrawCard(v.f.play, false);
    EXPECT_EQ(v.table.handRows(), QStringList({"Pale Moth", "Mirrorfin Carp"}));
    EXPECT_EQ(v.table.cardsLeft(), 2);
}

TEST(CardViewerPutIntoPlay, EachZone)
{
    struct Case {
        QString mode;
        int row;
        bool faceDown;
        int tableNo; // 0: nothing happens
        QStringList lines;
        QStringList rowsAfter;
    };
    // Each case expects the card in the table slot of its own number: 2 for the pile's second
    // card, 1 for its first, 10 for the graveyard's first Ghoul and 40 for the fusion deck's first
    // card. Put face down, the game line names no card.
    const Case cases[] = {
        {"deck",
         1,
         false,
         2,
         {"Ann has put down a " + ref("Mirrorfin Carp"),
          "Ann put " + ref("Mirrorfin Carp") + " from their deck into play"},
         rows({"Pale Moth", "Lumenmote Sprite", "Gale Sparrow"})},
        {"ViewTop 2",
         0,
         true,
         1,
         {"Ann put a Face Down card from their deck into play"},
         rows({"Mirrorfin Carp"})},
        {"trash",
         1,
         false,
         10,
         {"Ann has put down a " + ref("Barrowtender Ghoul"),
          "Ann put " + ref("Barrowtender Ghoul") + " from the Graveyard into play"},
         rows({"Barrowtender Ghoul", "Kilnfire Acolyte"})},
        {"fusion",
         0,
         false,
         40,
         {"Ann has put down a " + ref("Tempest Roc"),
          "Ann put " + ref("Tempest Roc") + " from their fusion deck into play"},
         rows({"Mossgate Guardian"})},
        {"OppTrash", 0, false, 0, {}, {"lob Pale Moth"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode.toStdString());
        ViewerFixture v;
        // A card that went to the graveyard sideways comes back upright.
        v.table.GraveCards().modify(1, [](CardRecord &card) { card.horizontal = true; });
        if (c.mode == "OppTrash")
            v.viewer.showOpponentGraveyard(QStringLiteral("<lob Pale Moth"));
        else
            v.open(c.mode);
        v.viewer.selectRow(c.row);
        v.f.clearRecords();
        v.viewer.putIntoPlay(c.faceDown);

        EXPECT_EQ(v.gameLines(), c.lines);
        EXPECT_EQ(v.viewer.rows(), c.rowsAfter);
        EXPECT_TRUE(v.f.program.prompt.shown.empty());
        // The opponent's graveyard puts nothing into play and sends nothing.
        if (c.tableNo == 0) {
            EXPECT_TRUE(v.f.sent.sent.empty());
            continue;
        }
        const CardRecord &onTable = v.table.TableCards()[c.tableNo];
        EXPECT_TRUE(v.table.slot(c.tableNo).visible);
        EXPECT_TRUE(onTable.controlled);
        EXPECT_EQ(onTable.faceDown, c.faceDown);
        EXPECT_FALSE(onTable.horizontal);
        const QStringList messages = v.f.tableMessages();
        ASSERT_FALSE(messages.isEmpty());
        // The first table message places the card: "lc~<slot>~" then "back:extras" when face down,
        // or name, colon and set otherwise, as in "lc~2~Mirrorfin Carp:lob".
        EXPECT_EQ(messages.first(),
                  QStringLiteral("lc~%1~").arg(c.tableNo) +
                      (c.faceDown ? QStringLiteral("back:extras") : onTable.name + ":lob"));
        // Taking from the graveyard closes the gap here too: entries 1 to 3 remain, with the
        // second Ghoul (12) at entry 2.
        if (c.mode == "trash") {
            EXPECT_EQ(v.table.GraveCards().upperBound(), 3); // no entry left behind
            EXPECT_EQ(v.table.GraveCards()[2].tableNo, 12);
        }
        // A fusion card that is taken leaves a DRAWN gap at its entry instead.
        if (c.mode == "fusion") {
            EXPECT_EQ(v.table.FusionCards()[1].name, CardNames::Drawn);
        }
        // As with the hand, putting a pile card into play counts as one draw.
        if (c.mode == "deck" || c.mode == "ViewTop 2") {
            EXPECT_EQ(v.f.ctx.duel.DrawCount(), 1);
            EXPECT_EQ(v.table.cardsLeft(), 3);
        }
    }
}

TEST(CardViewerTaking, RefusalsChangeNoZone)
{
    struct Case {
        const char *what;
        QString mode;
        bool play;
        QStringList messages;
        QStringList lines;
    };
    const QString noDeck = "Please goto file then to deck and make or load a deck";
    const QString spent = "You have no more cards in your deck";
    // Each case takes row 0 unless it says otherwise. With no row selected, the viewer takes
    // nothing and shows nothing.
    const Case cases[] = {
        {"no deck", "deck", false, {noDeck}, {}},
        {"spent pile, hand", "deck", false, {spent}, {"Ann is out of cards"}},
        {"spent pile, play", "ViewTop 2", true, {spent}, {"Ann is out of cards"}},
        {"gone from the graveyard, hand", "trash", false, {"Card Not Found"}, {}},
        {"gone from the graveyard, play", "trash", true, {"Card Not Found"}, {}},
        {"gone from the fusion deck", "fusion", true, {"Card Not Found"}, {}},
        {"no row", "deck", false, {}, {}},
        // The pile was shuffled behind the viewer: the row no longer shows its entry.
        {"shuffled, hand", "deck", false, {"Card Not Found"}, {}},
        {"shuffled, play", "ViewTop 2", true, {"Card Not Found"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ViewerFixture v;
        const QString what = c.what;
        v.open(c.mode, what == "no row" ? -1 : 0);
        if (what == "no deck")
            v.f.ctx.duel.setDeckLoaded(false);
        if (what.startsWith("spent")) // taken behind the viewer's back
            for (int i = 1; i <= 4; ++i)
                v.table.DeckCards().modify(i, [](CardRecord &card) { card.name = "DRAWN"; });
        if (what.startsWith("shuffled"))
            v.table.DeckCards().swap(1, 2);
        // Emptied in every case, so the graveyard and fusion rows name cards no longer there.
        v.table.GraveCards().assign({});
        v.table.FusionCards().assign({});
        // Kept to show that a refusal counts no draw and changes no pile.
        const qint16 drawCount = v.f.ctx.duel.DrawCount();
        const QStringList pile = pileNames(v.table);

        c.play ? v.viewer.putIntoPlay() : v.viewer.putIntoHand();

        EXPECT_EQ(v.f.program.prompt.messages(), c.messages);
        EXPECT_EQ(v.gameLines(), c.lines);
        EXPECT_TRUE(v.f.tableMessages().isEmpty());
        EXPECT_EQ(pileNames(v.table), pile);
        EXPECT_EQ(v.table.HandCards().upperBound(), 0);
        EXPECT_EQ(v.f.ctx.duel.DrawCount(), drawCount); // nothing taken, nothing counted
    }
}

TEST(CardViewerPutIntoPlay, AFailureIsReportedAndTheCardStays)
{
    struct Case {
        QString mode;
        QString errName;
    };
    // A graveyard card without a table number of its own; a draw count at its largest value.
    const Case cases[] = {{"trash", "5"}, {"deck", "6"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode.toStdString());
        ViewerFixture v;
        // The first graveyard entry loses its table number, so it has no slot of its own.
        v.table.GraveCards().modify(1, [](CardRecord &card) { card.tableNo = 0; });
        if (c.mode == "deck")
            v.f.ctx.duel.setDrawCount(std::numeric_limits<qint16>::max());
        v.open(c.mode, 0);
        const QVector<CardRecord> grave = v.table.GraveCards().cards();
        const QStringList pile = pileNames(v.table);

        v.viewer.putIntoPlay();

        // The failure shows the error report message and writes error.txt, whose Error section
        // names the failing handler and the error.
        EXPECT_EQ(v.f.program.prompt.messages(), QStringList({errorReportMessage()}));
        const QString errorFile = v.f.program.path("error.txt");
        EXPECT_EQ(ReadIniValue("Error", "Funct", errorFile), "view_PutIntoPlay_Click");
        EXPECT_EQ(ReadIniValue("Error", "ErrName", errorFile), c.errName);
        EXPECT_TRUE(v.f.sent.sent.empty());
        EXPECT_EQ(v.table.GraveCards().cards(), grave);
        EXPECT_EQ(pileNames(v.table), pile);
        // No row is lost: the pile still lists 4 and the graveyard 3.
        EXPECT_EQ(v.viewer.rows().size(), c.mode == "deck" ? 4 : 3);
    }
}

TEST(CardViewerReorder, MoveUpAndDown)
{
    enum Move { Up, Down };
    struct Case {
        QString mode;
        int selected;
        Move move;
        QStringList pile; // the first three after the move
        int selectedAfter;
        bool shuffledBehind = false; // entries 3 and 4 exchanged after the viewer was loaded
    };
    const QStringList unchanged{"Pale Moth", "Mirrorfin Carp", "Lumenmote Sprite"};
    // A move swaps the selected row with its neighbour in the pile, and the selection follows:
    // Pale Moth at row 0 moved down gives Mirrorfin Carp, Pale Moth and row 1. In the last case,
    // entries 3 and 4 are swapped behind the viewer, so row 2 no longer matches and moving row 1
    // down does nothing.
    const Case cases[] = {
        {"ViewTop 3", 0, Down, {"Mirrorfin Carp", "Pale Moth", "Lumenmote Sprite"}, 1},
        {"ViewTop 3", 2, Up, {"Pale Moth", "Lumenmote Sprite", "Mirrorfin Carp"}, 1},
        {"ViewTop 3", 1, Up, {"Mirrorfin Carp", "Pale Moth", "Lumenmote Sprite"}, 0},
        {"ViewTop 3", 0, Up, unchanged, 0},   // the first row
        {"ViewTop 3", 2, Down, unchanged, 2}, // the last row
        {"ViewTop 3", -1, Down, unchanged, -1},
        {"deck", 0, Down, unchanged, 0}, // reordering is for the top of the pile only
        {"ViewTop 3", 1, Down, {"Pale Moth", "Mirrorfin Carp", "Gale Sparrow"}, 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 row %2 %3")
                         .arg(c.mode)
                         .arg(c.selected)
                         .arg(int(c.move))
                         .toStdString());
        ViewerFixture v;
        v.open(c.mode, c.selected);
        if (c.shuffledBehind)
            v.table.DeckCards().swap(3, 4);
        c.move == Up ? v.viewer.moveUp() : v.viewer.moveDown();

        EXPECT_EQ(pileNames(v.table).mid(0, 3), c.pile);
        EXPECT_EQ(v.viewer.selectedRow(), c.selectedAfter);
        // Only a move that happened logs the line and changes the rows.
        const bool moved = !c.shuffledBehind && c.pile != unchanged;
        if (c.mode == "ViewTop 3") {
            EXPECT_EQ(v.viewer.rows(), rows(moved ? c.pile : unchanged));
        }
        EXPECT_EQ(v.gameLines(), moved ? QStringList({"Ann is rearranging the cards in their deck"})
                                       : QStringList());
    }
}

TEST(CardViewerReorder, AnnouncedOncePerViewingAndDrawnInTheNewOrder)
{
    ViewerFixture v;
    v.open("ViewTop 3", 0);
    // Two moves carry Pale Moth from row 0 to row 2 with one announcement.
    v.viewer.moveDown();
    v.viewer.moveDown();
    EXPECT_EQ(v.gameLines(), QStringList({"Ann is rearranging the cards in their deck"}));

    // Opening again starts a new viewing, so the next move is announced again. Moving Mirrorfin
    // Carp down gives Lumenmote Sprite, Mirrorfin Carp, Pale Moth.
    v.open("ViewTop 3", 0);
    v.viewer.moveDown();
    EXPECT_EQ(v.gameLines(), QStringList({"Ann is rearranging the cards in their deck"}));
    EXPECT_EQ(pileNames(v.table).mid(0, 3),
              QStringList({"Lumenmote Sprite", "Mirrorfin Carp", "Pale Moth"}));

    DrawCard(v.f.play, true);
    // The draw takes the new top card.
    EXPECT_EQ(v.table.handRows(), QStringList({"Lumenmote Sprite"}));
}

TEST(CardViewerClose, LinesShuffleAndViewModeEmptied)
{
    struct Case {
        QString mode;
        bool shuffle;
        QStringList lines;
    };
    const QString deckLine = "Ann stopped looking at the Deck";
    const QString shuffled = "Ann shuffled their deck";
    // Each zone has its own closing line. Shuffling when done happens only after a deck view, so
    // the fusion case logs no shuffle line.
    const Case cases[] = {
        {"trash", false, {"Ann stopped looking at the Graveyard"}},
        {"deck", false, {deckLine}},
        {"deck", true, {deckLine, shuffled}},
        {"ViewTop 2", true, {deckLine, shuffled}},
        {"OppTrash", false, {"Ann stopped looking at their opponents graveyard"}},
        {"fusion", true, {"Ann stopped looking at the Fusion Deck"}},
    };
    // Only one of the 40320 orders of eight cards is the loaded one, so a changed order goes with
    // the shuffle line.
    const QStringList eight{"Pale Moth",        "Mirrorfin Carp",     "Lumenmote Sprite",
                            "Gale Sparrow",     "Barrowtender Ghoul", "Brassback Beetle",
                            "Kilnfire Acolyte", "Errant Cartographer"};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode.toStdString());
        ViewerFixture v;
        v.f.loadPile(eight);
        v.open(c.mode);
        v.viewer.setShuffleWhenDone(c.shuffle);
        v.viewer.close();

        EXPECT_FALSE(v.viewer.isOpen());
        EXPECT_TRUE(v.table.viewMode().isNone());
        EXPECT_EQ(v.gameLines(), c.lines);
        QStringList pile = pileNames(v.table);
        EXPECT_EQ(pile != eight, c.lines.contains(shuffled));
        // Sorting both lists checks that closing, shuffled or not, keeps every card and adds none.
        std::sort(pile.begin(), pile.end());
        QStringList sorted = eight;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(pile, sorted);
    }
}

TEST(CardViewerClose, OpeningAnotherZoneClosesTheOneShownFirst)
{
    ViewerFixture v;
    v.open("deck");
    v.viewer.setShuffleWhenDone(true);
    // Opening the graveyard while the deck is shown first closes the deck view, with its closing
    // and shuffle lines. It then loads the graveyard with the shuffle flag cleared.
    lookAtZone(v.f.play, ZoneToView::Graveyard);

    EXPECT_TRUE(v.viewer.isOpen());
    EXPECT_EQ(v.table.viewMode().text(), QStringLiteral("trash"));
    EXPECT_EQ(v.viewer.mode().text(), QStringLiteral("trash"));
    EXPECT_FALSE(v.viewer.shuffleWhenDone());
    const QStringList lines = v.gameLines();
    EXPECT_EQ(lines.count("Ann stopped looking at the Deck"), 1);
    EXPECT_EQ(lines.count("Ann shuffled their deck"), 1);
    // the old zone's closing lines come before the new zone's opening line
    EXPECT_LT(lines.indexOf("Ann stopped looking at the Deck"),
              lines.indexOf("Ann is looking at their graveyard"));
    EXPECT_EQ(v.viewer.rows().size(), 3);
}

TEST(CardViewerTaking, ACardSentToTheGraveyardAndTakenBackIsNeverLost)
{
    TableFixture f;
    TableState &table = f.ctx.table;
    CardViewer &viewer = f.ctx.viewer;
    f.loadPile({"Pale Moth"});
    DrawCard(f.play, false);
    // The places card 1 can be in: the hand, the graveyard, the table.
    const auto copies = [&] {
        // Counts the copies of card 1 among the hand and graveyard entries.
        int found = 0;
        for (const Zone *zone : {&table.HandCards(), &table.GraveCards()})
            for (const CardRecord &card : zone->cards())
                found += card.tableNo == 1 && card.name == QStringLiteral("Pale Moth");
        // ControlExists guards the slot lookup, and a hidden slot holds no copy.
        return found + (table.ControlExists(1) && table.slot(1).visible ? 1 : 0);
    };
    table.setViewMode(ViewMode::fromText(QStringLiteral("trash")));
    emit f.ctx.tableRequests.viewerRequested();
    // Far more rounds than a zone has entries: from the hand into the graveyard and back onto the
    // table, then from the table into the graveyard and back into the hand.
    for (int round = 0; round < 200; ++round) {
        // Even rounds move the hand card to the graveyard and put it into play. Odd rounds send it
        // from the table to the graveyard and take it back into the hand.
        const bool fromTable = round % 2 == 1;
        if (fromTable) {
            // Selects table card 1 as the card putTableCardInGraveyard acts on.
            f.ctx.duel.setActiveCard(1);
            putTableCardInGraveyard(f.play);
        } else {
            putHandCardInGraveyard(f.play, 0);
        }
        // ASSERT stops the test at the first round that loses or doubles the card.
        ASSERT_EQ(copies(), 1) << "round " << round << ", into the graveyard";
        // The open graveyard view lists just the one card after each move into it.
        ASSERT_EQ(viewer.rows(), QStringList({"lob Pale Moth"})) << "round " << round;
        viewer.selectRow(0);
        fromTable ? viewer.putIntoHand() : viewer.putIntoPlay();
        ASSERT_EQ(copies(), 1) << "round " << round << ", taken back";
    }
    // The last round, 199, is odd, so the card ends in the hand.
    EXPECT_EQ(table.handRows(), QStringList({"Pale Moth"}));
    EXPECT_EQ(table.GraveCards().upperBound(), 0); // nothing taken stays behind
    EXPECT_TRUE(f.program.prompt.shown.empty());
}
