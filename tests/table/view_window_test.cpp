/*
 * Exercises the viewer window on a fixture holding a four-card deck, one graveyard card (10) and
 * one fusion card (40). ViewWindowFixture opens the window by setting the table's view mode and
 * emitting viewerRequested, then reaches its widgets by object name. The tests cover which
 * controls each zone shows, captions read from a language file, the reset on each reopening, row
 * clicks, drags and the menu, the reorder buttons, and the hover preview.
 */
#include "base/duel_state.h"
#include "support/test_support.h"
#include "table/card_preview_view.h"
#include "table/card_viewer.h"
#include "table/table_state.h"
#include "table/view_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <memory>

using namespace tavlora;
using tavlora::test::TableFixture;

namespace {

// Members are built in declaration order, so f must come first: viewer refers into f.ctx, and
// window is built on viewer.
struct ViewWindowFixture {
    TableFixture f;
    CardViewer &viewer = f.ctx.viewer;
    ViewWindow window{viewer};

    // The deck rows follow this order, so row 1 is Mirrorfin Carp and row 2 is Lumenmote Sprite in
    // the tests below.
    ViewWindowFixture()
    {
        f.loadPile({"Pale Moth", "Mirrorfin Carp", "Lumenmote Sprite", "Gale Sparrow"});
        f.ctx.table.GraveCards().assign({f.card("Barrowtender Ghoul", 10)});
        f.ctx.table.FusionCards().assign({f.card("Tempest Roc", 40)});
    }

    // EXPECT_NE records a failure without leaving the function, so a missing name still returns
    // null to the caller.
    template <typename T> T *child(const char *name) const
    {
        T *found = window.findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // isVisibleTo(&window) judges the child relative to the window, so the answer reflects the
    // zone's layout even while the window itself is hidden.
    bool shows(const char *name) const { return child<QWidget>(name)->isVisibleTo(&window); }
    QListWidget *list() const { return child<QListWidget>("List2"); }
    QStringList listRows() const
    {
        QStringList rows;
        for (int i = 0; i < list()->count(); ++i)
            rows.append(list()->item(i)->text());
        return rows;
    }

    // The mode is set before the request is emitted, so the window the request opens lists that
    // zone.
    void open(const QString &mode)
    {
        f.ctx.table.setViewMode(ViewMode::fromText(mode));
        emit f.ctx.tableRequests.viewerRequested();
    }
    // visualItemRect is in viewport coordinates, so the press and release go to the viewport at
    // the row's centre.
    void pressRow(int row, Qt::MouseButton button = Qt::LeftButton)
    {
        const QRect rect = list()->visualItemRect(list()->item(row));
        QTest::mousePress(list()->viewport(), button, {}, rect.center());
        QTest::mouseRelease(list()->viewport(), button, {}, rect.center());
    }
};

} // namespace

TEST(ViewWindow, ControlsOfEachZone)
{
    // For example, ViewTop 2 lists 2 of the 4 deck cards and is the only zone that shows the
    // reorder buttons.
    struct Case {
        QString mode;
        QString title;
        int rows;
        bool shuffle;     // Check1 and Label4
        bool reorder;     // Command1, Command2 and Label3
        bool controlNote; // Label2
        bool handEnabled; // PutintoHand
    };
    const Case cases[] = {
        {"deck", "Viewing Your Deck", 4, true, false, true, true},
        {"ViewTop 2", "Viewing the top 2 Cards of the Deck", 2, true, true, true, true},
        {"trash", "Viewing Your Graveyard", 1, false, false, false, true},
        {"fusion", "Viewing Your Fusion Deck", 1, false, false, false, false},
        {"OppTrash", "Viewing Opponents Graveyard", 2, false, false, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode.toStdString());
        // A fresh fixture per case, so no earlier opening carries state into the next.
        ViewWindowFixture v;
        // The opponent's graveyard is not opened through a mode: its contents arrive as one
        // string, here two entries each starting with '<', which gives the two rows expected.
        if (c.mode == "OppTrash")
            v.viewer.showOpponentGraveyard(QStringLiteral("<lob Pale Moth<lob Gale Sparrow"));
        else
            v.open(c.mode);

        EXPECT_EQ(v.window.objectName(), QStringLiteral("view"));
        EXPECT_TRUE(v.window.isVisible());
        EXPECT_FALSE(v.window.isModal());
        EXPECT_EQ(v.window.windowTitle(), c.title);
        EXPECT_EQ(v.list()->count(), c.rows);
        EXPECT_EQ(v.child<QLabel>("Label1")->text(),
                  QStringLiteral("Number of Cards (%1)").arg(c.rows));
        EXPECT_EQ(v.shows("Check1"), c.shuffle);
        EXPECT_EQ(v.shows("Label4"), c.shuffle);
        EXPECT_EQ(v.shows("Command1"), c.reorder);
        EXPECT_EQ(v.shows("Command2"), c.reorder);
        EXPECT_EQ(v.shows("Label3"), c.reorder);
        EXPECT_EQ(v.shows("Label2"), c.controlNote);
        // Only the fusion zone disables PutintoHand, while PutIntoPlay stays enabled in every
        // case.
        EXPECT_EQ(v.child<QAction>("PutintoHand")->isEnabled(), c.handEnabled);
        EXPECT_TRUE(v.child<QAction>("PutIntoPlay")->isEnabled());
    }
}

TEST(ViewWindow, CaptionsAndLanguageKeys)
{
    ViewWindowFixture v;
    // The top-of-deck mode shows every control whose caption is checked here.
    v.open("ViewTop 2");
    EXPECT_EQ(v.child<QLabel>("Label4")->text(), QStringLiteral("Shuffle when done"));
    EXPECT_EQ(v.child<QPushButton>("Command1")->text(), QStringLiteral("Move Up"));
    EXPECT_EQ(v.child<QPushButton>("Command2")->text(), QStringLiteral("Move Down"));
    EXPECT_EQ(v.child<QLabel>("Label3")->text(),
              QStringLiteral("Use the Move Up/Down Buttons to reorder the selected card."));
    EXPECT_EQ(v.child<QLabel>("Label2")->text(),
              QStringLiteral("If you need to take control of 1 of these cards. Have your opponent "
                             "put it into play. Then take control of it."));
    EXPECT_EQ(v.child<QAction>("PutIntoPlay")->text(), QStringLiteral("Put into Play"));
    EXPECT_EQ(v.child<QAction>("PutintoHand")->text(), QStringLiteral("Put into Hand"));
    v.window.close();

    // The file's [view] section has lines ending in CRLF and gives some keys but not command2; its
    // title key does not override the zone's title.
    v.f.program.writeFile(QStringLiteral("languages/mine.txt"),
                          "[view]\r\ntitle=Karten\r\nlabel4=Mischen\r\nlabel2=Hinweis\r\n"
                          "command1=Hoch\r\nlabel3=Ordnen\r\n");
    // Pointing the preference at the file before reopening makes the next opening take its
    // captions.
    v.f.ctx.preferences.LanguageName = v.f.program.path(QStringLiteral("languages/mine.txt"));
    v.open("ViewTop 2");
    EXPECT_EQ(v.child<QLabel>("Label4")->text(), QStringLiteral("Mischen"));
    EXPECT_EQ(v.child<QLabel>("Label2")->text(), QStringLiteral("Hinweis"));
    EXPECT_EQ(v.child<QPushButton>("Command1")->text(), QStringLiteral("Hoch"));
    EXPECT_EQ(v.child<QLabel>("Label3")->text(), QStringLiteral("Ordnen"));
    // A key the section lacks blanks its caption; the zone's caption replaces the title.
    EXPECT_EQ(v.child<QPushButton>("Command2")->text(), QString());
    EXPECT_EQ(v.window.windowTitle(), QStringLiteral("Viewing the top 2 Cards of the Deck"));
}

TEST(ViewWindow, EachOpeningStartsFromTheDesignState)
{
    ViewWindowFixture v;
    v.open("deck");
    // A selected row, a ticked box and a filled preview give the reopening something to reset.
    v.pressRow(1);
    v.child<QCheckBox>("Check1")->setChecked(true);
    EXPECT_TRUE(v.viewer.shuffleWhenDone());
    EXPECT_FALSE(v.child<QTextEdit>("selectedcard")->toPlainText().isEmpty());

    // The user closes the window: the viewer's closing lines, with the shuffle asked for.
    v.f.clearRecords();
    v.window.close();
    EXPECT_FALSE(v.viewer.isOpen());
    EXPECT_TRUE(v.f.ctx.table.viewMode().isNone());
    EXPECT_EQ(v.f.logLines(), QStringList({"<Game> Ann stopped looking at the Deck",
                                           "<Game> Ann shuffled their deck"}));

    // Reopening clears the checkbox, the viewer's shuffle flag, the selection and the preview
    // text.
    v.open("deck");
    EXPECT_TRUE(v.window.isVisible());
    EXPECT_FALSE(v.child<QCheckBox>("Check1")->isChecked());
    EXPECT_FALSE(v.viewer.shuffleWhenDone());
    EXPECT_EQ(v.list()->currentRow(), -1);
    EXPECT_TRUE(v.child<QTextEdit>("selectedcard")->toPlainText().isEmpty());

    // Closed by the program, the window goes too.
    v.viewer.close();
    EXPECT_FALSE(v.window.isVisible());
}

TEST(ViewWindow, RowsAreClickedDraggedAndTakenThroughTheMenu)
{
    ViewWindowFixture v;
    v.open("deck");
    v.pressRow(1);
    // The viewer's selection follows the clicked row, and the preview shows that row's card,
    // Mirrorfin Carp.
    EXPECT_EQ(v.viewer.selectedRow(), 1);
    EXPECT_TRUE(v.child<QTextEdit>("selectedcard")->toPlainText().startsWith("Mirrorfin Carp"));

    // The model's mime data is what a drag carries; its text starts with "view", the prefix the
    // table surface takes as a viewer drop.
    const QModelIndex index = v.list()->model()->index(1, 0);
    std::unique_ptr<QMimeData> drag(v.list()->model()->mimeData({index}));
    EXPECT_EQ(drag->text(), QStringLiteral("view lob Mirrorfin Carp"));
    EXPECT_EQ(v.list()->model()->supportedDragActions(), Qt::CopyAction);

    // A right press on a row opens DeckHandMenu over that row.
    v.pressRow(1, Qt::RightButton);
    QMenu *menu = v.child<QMenu>("DeckHandMenu");
    EXPECT_TRUE(menu->isVisible());
    v.child<QAction>("PutintoHand")->trigger();
    menu->hide();
    // Taking the card moves it into the hand: the list loses the row, the count drops from 4 to 3
    // and no row stays selected.
    EXPECT_EQ(v.f.ctx.table.handRows(), QStringList({"Mirrorfin Carp"}));
    EXPECT_EQ(v.listRows(),
              QStringList({"lob Pale Moth", "lob Lumenmote Sprite", "lob Gale Sparrow"}));
    EXPECT_EQ(v.child<QLabel>("Label1")->text(), QStringLiteral("Number of Cards (3)"));
    EXPECT_EQ(v.list()->currentRow(), -1);
}

TEST(ViewWindow, MoveButtonsReorderTheListWithTheSelection)
{
    ViewWindowFixture v;
    v.open("ViewTop 3");
    v.pressRow(0);
    // Move Down on row 0 swaps Pale Moth with the row below, and the selection follows it to row
    // 1.
    QTest::mouseClick(v.child<QPushButton>("Command2"), Qt::LeftButton);
    EXPECT_EQ(v.listRows(),
              QStringList({"lob Mirrorfin Carp", "lob Pale Moth", "lob Lumenmote Sprite"}));
    EXPECT_EQ(v.list()->currentRow(), 1);
    QTest::mouseClick(v.child<QPushButton>("Command1"), Qt::LeftButton);
    QTest::mouseClick(v.child<QPushButton>("Command1"), Qt::LeftButton); // the first row: nothing
    EXPECT_EQ(v.listRows(),
              QStringList({"lob Pale Moth", "lob Mirrorfin Carp", "lob Lumenmote Sprite"}));
    EXPECT_EQ(v.list()->currentRow(), 0);
}

TEST(ViewWindow, ARowUnderTheRestingPointerIsPreviewed)
{
    ViewWindowFixture v;
    v.open("deck");
    auto *hover = v.window.findChild<CardPreviewHover *>();
    ASSERT_NE(hover, nullptr);
    hover->setDelay(10);
    auto *preview = v.child<CardPreviewView>("cardpreview");
    QWidget *rows = v.list()->viewport();
    const QPoint at = v.list()->visualItemRect(v.list()->item(2)).center();
    // A move without buttons over row 2 (Lumenmote Sprite) starts the hover timer; with the delay
    // at 10 ms, qWaitFor's 2000 ms leaves ample time.
    QMouseEvent move(QEvent::MouseMove, at, rows->mapToGlobal(at), Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(rows, &move);
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview->isVisible(); }, 2000));
    // The preview text begins with the card's name followed by CRLF.
    EXPECT_TRUE(preview->panel().plainText().startsWith(QStringLiteral("Lumenmote Sprite\r\n")));
}
