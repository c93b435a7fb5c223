#include "support/test_support.h"
#include "table/field_actions.h"
#include "table/play_actions.h"
#include "table/table_state.h"
#include "table/table_view.h"

#include <QGuiApplication>
#include <QMimeData>
#include <QPaintEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <utility>

void PrintTo(const QRect &r, std::ostream *os)
{
    *os << "QRect(" << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height() << ")";
}
void PrintTo(const QPoint &p, std::ostream *os)
{
    *os << "QPoint(" << p.x() << ", " << p.y() << ")";
}

using namespace tavlora;

namespace {

constexpr QRgb Felt = qRgb(0x20, 0x50, 0x30); // the table's colour where nothing lies

void showCard(TableState &t, int n, QRect rect, QColor back = Qt::red)
{
    ASSERT_TRUE(t.EnsureTableSlot(n));
    t.updateSlot(n, [&](TableSlot &s) {
        s.visible = true;
        s.rect = rect;
        s.backColor = back;
    });
}

QImage solid(QColor color, QSize size = QSize(57, 81))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// Collects the regions of the paint events a widget gets.
class PaintRecorder : public QObject {
public:
    QRegion painted;
    int events = 0;

    void clear()
    {
        painted = QRegion();
        events = 0;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent *>(event)->region();
            ++events;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

TEST(SlotChanged, ReportsThePaintedAreaBeforeAndAfter)
{
    TableState t;
    QSignalSpy changed(&t, &TableState::slotChanged);
    const auto areas = [&changed] {
        const QList<QVariant> args = changed.takeLast();
        return std::pair(args[1].toRect(), args[2].toRect());
    };
    using Areas = std::pair<QRect, QRect>;

    ASSERT_TRUE(t.EnsureTableSlot(5)); // loaded hidden: nothing shows before or after
    EXPECT_EQ(areas(), Areas());

    // The name caption reaches 220 twips above the card, the counter caption 255 below it.
    t.updateSlot(5, [](TableSlot &s) {
        s.visible = true;
        s.rect = QRect(1095, 1400, 855, 1215);
        s.nameVisible = true;
    });
    const QRect named(1095, 1180, 855, 1435);
    EXPECT_EQ(areas(), Areas(QRect(), named));

    t.updateSlot(5, [](TableSlot &s) {
        s.rect = QRect(2130, 3695, 1215, 855); // moved and turned sideways
        s.counterVisible = true;
    });
    const QRect moved(2130, 3475, 1215, 220 + 855 + 255);
    EXPECT_EQ(areas(), Areas(named, moved));

    t.bringToFront(5);
    EXPECT_EQ(areas(), Areas(moved, moved));

    t.updateSlot(5, [](TableSlot &s) { s.visible = false; });
    EXPECT_EQ(areas(), Areas(moved, QRect()));

    t.updateSlot(5, [](TableSlot &s) { s.visible = true; });
    changed.clear();
    t.UnloadTableCard(5);
    EXPECT_EQ(areas(), Areas(moved, QRect()));
}

TEST(CardAt, FindsTheVisibleCardOnTop)
{
    TableState t;
    EXPECT_EQ(t.cardAt(QPoint(100, 100)), -1);

    showCard(t, 0, QRect(0, 0, 855, 1215)); // the template is never a card
    showCard(t, 7, QRect(1000, 1000, 855, 1215));
    showCard(t, 3, QRect(1500, 1500, 855, 1215));
    struct Case {
        QPoint twips;
        int card;
    };
    const auto check = [&t](std::initializer_list<Case> cases) {
        for (const Case &c : cases)
            EXPECT_EQ(t.cardAt(c.twips), c.card) << c.twips.x() << "," << c.twips.y();
    };
    // Equal stacking values: the higher number is painted last, so it lies on top.
    check({{{100, 100}, -1},
           {{1000, 1000}, 7},
           {{999, 1000}, -1},
           {{1854, 1000}, 7},
           {{1855, 1000}, -1},
           {{1000, 2214}, 7},
           {{1000, 2215}, -1},
           {{1600, 1600}, 7},
           {{2354, 2714}, 3},
           {{2355, 2714}, -1}});

    t.bringToFront(3);
    check({{{1600, 1600}, 3}, {{1499, 1600}, 7}});
    t.bringToFront(7);
    check({{{1600, 1600}, 7}});

    t.updateSlot(7, [](TableSlot &s) { s.visible = false; });
    check({{{1600, 1600}, 3}, {{1000, 1000}, -1}});
    t.UnloadTableCard(3);
    check({{{1600, 1600}, -1}});
}

TEST(TableView, PaintsEachCardWhereAClickFindsIt)
{
    // Pixel edges fall between twips differently at every scale: the design scale, two larger
    // uneven ones, and one fitted to the height where card 9's top (1914 twips) meets a pixel
    // edge exactly.
    for (const QSize size :
         {QSize(521, 426), QSize(777, 613), QSize(1003, 1100), QSize(800, 430)}) {
        TableState t;
        TableView view(t);
        view.resize(size);
        showCard(t, 7, QRect(1095, 1400, 855, 1215), Qt::red);
        showCard(t, 9, QRect(1501, 1914, 1215, 855), Qt::blue);
        showCard(t, 4, QRect(1949, 1003, 855, 1215), Qt::yellow);
        t.bringToFront(4);
        const QRgb colors[] = {Felt, qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(255, 255, 0)};

        const QImage image = view.grab().toImage();
        const QRect around = view.toPixels(QRect(900, 900, 4000, 2000));
        int mismatches = 0;
        for (int y = around.top(); y <= around.bottom(); ++y) {
            for (int x = around.left(); x <= around.right(); ++x) {
                const int card = t.cardAt(view.toTwips(QPoint(x, y)));
                const QRgb expected = colors[card == 7 ? 1 : card == 9 ? 2 : card == 4 ? 3 : 0];
                if (image.pixel(x, y) != expected && ++mismatches <= 3)
                    ADD_FAILURE() << "pixel " << x << "," << y << " at " << size.width() << "x"
                                  << size.height() << " does not show card " << card;
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
}

TEST(TableView, RepaintsOnlyWhatASlotChangeTouches)
{
    TableState t;
    TableView view(t);
    view.resize(777, 613);
    view.setWallpaper(solid(Qt::darkGray, QSize(300, 200)));
    showCard(t, 7, QRect(1095, 1400, 855, 1215));
    t.updateSlot(7, [](TableSlot &s) {
        s.nameVisible = true;
        s.nameCaption = QStringLiteral("Storm Wolf");
        s.counterVisible = true;
        s.counterCaption = QStringLiteral("Counters: 2");
        s.borderVisible = true;
        s.picture = solid(Qt::green);
    });
    PaintRecorder recorder;
    view.installEventFilter(&recorder);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.events > 0; }));
    ASSERT_EQ(recorder.painted.boundingRect(), view.rect());

    recorder.clear();
    const QRect before = t.slot(7).area();
    t.updateSlot(7, [](TableSlot &s) { s.rect.moveTo(3180, 3695); });
    const QRect after = t.slot(7).area();
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.events > 0; }));
    EXPECT_TRUE(recorder.painted.contains(view.toPixels(before)));
    EXPECT_TRUE(recorder.painted.contains(view.toPixels(after)));
    EXPECT_TRUE(view.toPixels(before | after)
                    .adjusted(-1, -1, 1, 1)
                    .contains(recorder.painted.boundingRect()));

    // What is on screen now is what painting everything gives: nothing is left at the old place.
    const QImage onScreen = view.screen()->grabWindow(view.winId()).toImage();
    EXPECT_EQ(onScreen.convertToFormat(QImage::Format_RGB32),
              view.grab().toImage().convertToFormat(QImage::Format_RGB32));

    // Loading a hidden slot shows nothing, so nothing is painted.
    recorder.clear();
    ASSERT_TRUE(t.EnsureTableSlot(9));
    QTest::qWait(50);
    EXPECT_EQ(recorder.events, 0);
}

TEST(TableView, WhatIsOnScreenAfterEachChangeIsWhatAFullPaintGives)
{
    // Overlapping cards with captions; the top row's name captions and the bottom row's counter
    // captions are moved onto their cards at the table's edges, and a card dragged off the edge
    // partly keeps its captions where they were, so no change leaves a copy behind.
    TableState t;
    TableView view(t);
    view.resize(700, 444);
    view.setWallpaper(solid(Qt::darkGray, QSize(300, 200)));
    const QColor colors[] = {Qt::red, Qt::blue, Qt::yellow, Qt::cyan, Qt::magenta};
    for (int i = 0; i < 5; ++i) {
        const int n = 10 + i;
        showCard(t, n, QRect(1095 + 400 * i, i % 2 ? 65 : 5030, 855, 1215), colors[i]);
        t.updateSlot(n, [&](TableSlot &s) {
            s.nameVisible = true;
            s.nameCaption = QStringLiteral("Card %1 with a long name").arg(n);
            s.counterVisible = i % 2 == 0;
            s.counterCaption = QStringLiteral("Counters: %1").arg(i);
            s.borderVisible = true;
            s.picture = solid(colors[(i + 1) % 5]);
        });
    }
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    PaintRecorder recorder;
    view.installEventFilter(&recorder);
    const auto onScreenIsFullPaint = [&view] {
        const QImage onScreen = view.screen()->grabWindow(view.winId()).toImage();
        return onScreen.convertToFormat(QImage::Format_RGB32) ==
               view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    const std::function<void()> changes[] = {
        [&] { t.updateSlot(11, [](TableSlot &s) { s.rect.translate(150, 120); }); },
        [&] { t.updateSlot(11, [](TableSlot &s) { s.rect.moveTo(1400, -1100); }); },
        [&] { t.updateSlot(11, [](TableSlot &s) { s.rect.moveTo(1600, 2000); }); },
        [&] { t.bringToFront(10); },
        [&] { t.updateSlot(14, [](TableSlot &s) { s.rect.moveTo(1500, 5800); }); },
        [&] { t.updateSlot(13, [](TableSlot &s) { s.nameCaption = QStringLiteral("Short"); }); },
        [&] { t.updateSlot(10, [](TableSlot &s) { s.visible = false; }); },
    };
    int step = 0;
    for (const auto &change : changes) {
        recorder.clear();
        change();
        ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.events > 0; })) << step;
        EXPECT_TRUE(onScreenIsFullPaint()) << "after change " << step;
        ++step;
    }
}

TEST(TableView, ScalesEachPictureOncePerSize)
{
    TableState t;
    TableView view(t);
    view.resize(777, 613);
    view.setWallpaper(solid(Qt::darkGray, QSize(300, 200)));
    showCard(t, 7, QRect(1095, 1400, 855, 1215));
    t.updateSlot(7, [](TableSlot &s) { s.picture = solid(Qt::green); });
    showCard(t, 8, QRect(3180, 1400, 855, 1215)); // no picture: nothing to scale
    const auto centreOf7 = [&] {
        return view.grab().toImage().pixel(view.toPixels(t.slot(7).rect).center());
    };

    EXPECT_EQ(centreOf7(), qRgb(0, 255, 0));
    EXPECT_EQ(view.picturesScaled(), 2); // the wallpaper and card 7
    view.grab();
    t.bringToFront(7); // the picture stays
    view.grab();
    EXPECT_EQ(view.picturesScaled(), 2);

    t.updateSlot(7, [](TableSlot &s) { s.picture = solid(Qt::magenta); });
    EXPECT_EQ(centreOf7(), qRgb(255, 0, 255));
    EXPECT_EQ(view.picturesScaled(), 3);

    view.resize(1003, 800); // a new scale: every picture once more
    EXPECT_EQ(centreOf7(), qRgb(255, 0, 255));
    view.grab();
    EXPECT_EQ(view.picturesScaled(), 5);
}

TEST(TableView, AFaceDownCardTheOpponentMayKnowShowsASecondRing)
{
    TableState t;
    TableView view(t);
    view.resize(2012, 1276); // 0.2 pixels a twip: a border of 2 pixels
    showCard(t, 7, QRect(1095, 1400, 855, 1215));
    t.updateSlot(7, [](TableSlot &s) {
        s.borderVisible = true;
        s.picture = solid(Qt::green);
    });
    const auto insideTheBorder = [&] {
        const QRect r = view.toPixels(t.slot(7).rect);
        return view.grab().toImage().pixel(r.left() + 2, r.center().y());
    };
    EXPECT_EQ(insideTheBorder(), qRgb(0, 255, 0));
    t.updateSlot(7, [](TableSlot &s) { s.seenByOpponent = true; });
    EXPECT_EQ(insideTheBorder(), TableColors::seenByOpponent().rgb());
}

namespace {

// Ann's surface in a duel (host, connected): the view on the table actions.
struct Surface : test::TableFixture {
    TableView view{play};

    explicit Surface(QSize size = QSize(671, 425)) { view.resize(size); }

    // Puts a bundled card down from outside the hand, as playing it does.
    int put(const QString &name, int n, bool faceDown = false)
    {
        CardRecord card = this->card(name, n);
        card.faceDown = faceDown;
        PutCardOnTable(play, card, Origin::Own);
        return n;
    }
    // The pixel the view shows a twip at, worked out from the widget's size alone.
    QPoint pixelOf(QPoint twips) const
    {
        return QPoint(
            int(std::lround((twips.x() + 0.5) * view.width() / TableGeometry::FieldWidth)),
            int(std::lround((twips.y() + 0.5) * view.height() / TableGeometry::FieldHeight)));
    }
    void mouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPoint pixel)
    {
        QMouseEvent event(type, QPointF(pixel), view.mapToGlobal(QPointF(pixel)), button, held,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &event);
    }
    void press(QPoint pixel, Qt::MouseButton button = Qt::LeftButton)
    {
        mouse(QEvent::MouseButtonPress, button, button, pixel);
    }
    void drag(QPoint pixel) { mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, pixel); }
    void hover(QPoint pixel) { mouse(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, pixel); }
    void release(QPoint pixel) { mouse(QEvent::MouseButtonRelease, Qt::LeftButton, {}, pixel); }
    QPoint centreOf(int n) const { return view.toPixels(ctx.table.slot(n).rect).center(); }
};

} // namespace

TEST(TableViewMouse, PressDragAndReleaseWorkInTableTwipsAtEverySize)
{
    // The design size, a larger window in the table's proportions, and a wide short one.
    for (const QSize size : {QSize(671, 425), QSize(1263, 801), QSize(1100, 500)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        Surface s(size);
        const int wolf = s.put(QStringLiteral("Cinderpaw Hound"), 5);
        const int moth = s.put(QStringLiteral("Pale Moth"), 6);
        s.clearRecords();

        s.press(s.centreOf(moth));
        EXPECT_EQ(s.ctx.duel.ActiveCard(), moth);
        EXPECT_EQ(s.view.heldCard(), moth);

        // The cursor's twip, less the grip, is where the card's top-left goes; one pixel is the
        // most the mapping may be off.
        const QPoint cursor(3180 + 120 + DragGrip.x(), 1400 + 200 + DragGrip.y());
        s.drag(s.pixelOf(cursor));
        const QPoint dragged = s.ctx.table.slot(moth).rect.topLeft();
        const QPoint off = dragged - (cursor - DragGrip);
        EXPECT_LE(std::abs(off.x()), TableGeometry::FieldWidth / size.width() + 1) << dragged.x();
        EXPECT_LE(std::abs(off.y()), TableGeometry::FieldHeight / size.height() + 1) << dragged.y();

        // Released within reach of row 1 and column 3, it snaps there and says so.
        s.release(s.pixelOf(cursor));
        EXPECT_EQ(s.ctx.table.slot(moth).rect.topLeft(), QPoint(3180, 1400));
        EXPECT_EQ(s.tableMessages(), QStringList(QStringLiteral("mv~6~3180:1400")));
        EXPECT_EQ(s.view.heldCard(), -1);

        // Moves without a button only point at cards: nothing moves.
        s.hover(s.centreOf(wolf));
        EXPECT_EQ(s.ctx.duel.ActiveCard(), wolf);
        s.hover(s.pixelOf(QPoint(9000, 6000)));
        EXPECT_EQ(s.ctx.duel.ActiveCard(), -1);
        EXPECT_EQ(s.ctx.table.slot(moth).rect.topLeft(), QPoint(3180, 1400));
    }
}

TEST(TableViewMouse, AClickOnTheOpponentsCardMovesItNowhere)
{
    Surface s;
    CardRecord sparrow = s.card(QStringLiteral("Gale Sparrow"), 70);
    PutCardOnTable(s.play, sparrow, Origin::Opponent);
    const QPoint place(1100, 1750); // a release of an own card here would snap it
    s.ctx.table.updateSlot(70, [&](TableSlot &slot) { slot.rect.moveTopLeft(place); });
    s.clearRecords();

    s.press(s.centreOf(70));
    s.drag(s.centreOf(70) + QPoint(30, 20));
    s.release(s.centreOf(70) + QPoint(30, 20));
    EXPECT_EQ(s.ctx.table.slot(70).rect.topLeft(), place);
    EXPECT_EQ(s.tableMessages(), QStringList());
    EXPECT_EQ(s.ctx.duel.ActiveCard(), 70);
}

TEST(TableViewMouse, ACardDraggedOffTheSurfaceOntoTheHandGoesBack)
{
    Surface s(QSize(1263, 801));
    const int moth = s.put(QStringLiteral("Pale Moth"), 6);
    s.press(s.centreOf(moth));
    // Left of the surface and below it, where the hand list lies: the moves keep coming while
    // the button is held, in twips beyond the table's edges.
    s.drag(QPoint(-12, s.view.height() + 40));
    EXPECT_EQ(s.ctx.table.handRows(), QStringList(QStringLiteral("Pale Moth")));
    EXPECT_FALSE(s.ctx.table.slot(moth).visible);
    EXPECT_EQ(s.view.heldCard(), -1);
    s.clearRecords();
    s.release(QPoint(-12, s.view.height() + 40));
    EXPECT_EQ(s.tableMessages(), QStringList()); // nothing left to release
}

TEST(TableViewMouse, ATurnedTableShowsCardsInTheOppositeZonesAndSendsTheTablesPlaces)
{
    Surface s(QSize(1263, 801));
    const int moth = s.put(QStringLiteral("Pale Moth"), 6);
    const QRect place = s.ctx.table.slot(moth).rect;
    s.view.setTurned(true);
    const QRect shown = s.view.turn().shown(place);
    ASSERT_NE(shown, place);

    // Painted where the turn shows it, and found there by the mouse, not at its own place.
    const QImage screen = s.view.grab().toImage();
    const QPoint onScreen = s.view.toPixels(shown).center();
    const QPoint atPlace = s.view.toPixels(place).center();
    EXPECT_NE(screen.pixel(onScreen), Felt);
    EXPECT_EQ(s.ctx.table.cardAt(s.view.toTwips(atPlace), s.view.turn()), -1);
    s.clearRecords();
    s.press(onScreen);
    EXPECT_EQ(s.view.heldCard(), moth);

    // Dragged near the screen's top-left zone, it follows the cursor there on the screen and is
    // released into the zone opposite: row 3, column 6 of the table, as both programs name it.
    const QPoint cursor = QPoint(45 + 100, 65 + 150) + DragGrip;
    s.drag(s.pixelOf(cursor));
    const QRect dragged = s.view.turn().shown(s.ctx.table.slot(moth).rect);
    EXPECT_LE(std::abs(dragged.left() - (cursor - DragGrip).x()), 10);
    EXPECT_LE(std::abs(dragged.top() - (cursor - DragGrip).y()), 10);
    s.release(s.pixelOf(cursor));
    EXPECT_EQ(s.ctx.table.slot(moth).rect.topLeft(), QPoint(6285, 5030));
    EXPECT_EQ(s.tableMessages(), QStringList(QStringLiteral("mv~6~6285:5030")));

    // The hand still lies left of the screen's bottom corner.
    s.press(s.view.toPixels(s.view.turn().shown(s.ctx.table.slot(moth).rect)).center());
    s.drag(QPoint(-12, s.view.height() + 40));
    EXPECT_EQ(s.ctx.table.handRows(), QStringList(QStringLiteral("Pale Moth")));
}

TEST(TableViewMouse, AHeldLongNameScrollsOnATimerUntilTheNextMouseEvent)
{
    Surface s;
    const int sentinel = s.put(QStringLiteral("Brightwater Sentinel"), 5);
    const int moth = s.put(QStringLiteral("Pale Moth"), 6); // 9 characters: never scrolls
    const QString full = QStringLiteral("Brightwater Sentinel");

    // The press returns at once, the caption turning meanwhile on the event loop.
    s.press(s.centreOf(sentinel));
    EXPECT_TRUE(s.view.nameScrolling());
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.ctx.table.slot(sentinel).nameCaption != full; }));
    const QString text = scrollingName(s.play, sentinel);
    EXPECT_EQ(s.ctx.table.slot(sentinel).nameCaption, scrolledCaption(text, 1));

    // Any next mouse event ends it and gives the full name back: a release ...
    s.release(s.centreOf(sentinel));
    EXPECT_FALSE(s.view.nameScrolling());
    EXPECT_EQ(s.ctx.table.slot(sentinel).nameCaption, full);
    // ... or a move.
    s.press(s.centreOf(sentinel));
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.ctx.table.slot(sentinel).nameCaption != full; }));
    s.hover(s.centreOf(sentinel));
    EXPECT_FALSE(s.view.nameScrolling());
    EXPECT_EQ(s.ctx.table.slot(sentinel).nameCaption, full);
    QTest::qWait(400);
    EXPECT_EQ(s.ctx.table.slot(sentinel).nameCaption, full);

    s.press(s.centreOf(moth));
    EXPECT_FALSE(s.view.nameScrolling());
}

TEST(TableViewMouse, TheRightButtonAsksForTheCardOrTheSurfaceMenu)
{
    Surface s;
    const int moth = s.put(QStringLiteral("Pale Moth"), 6);
    QSignalSpy cardMenu(&s.view, &TableView::cardMenuRequested);
    QSignalSpy surfaceMenu(&s.view, &TableView::surfaceMenuRequested);

    s.press(s.centreOf(moth), Qt::RightButton);
    ASSERT_EQ(cardMenu.count(), 1);
    EXPECT_EQ(cardMenu[0][0].toInt(), moth);
    EXPECT_EQ(s.ctx.duel.ActiveCard(), moth);
    EXPECT_EQ(s.view.heldCard(), -1); // the menu holds nothing

    const QPoint empty = s.pixelOf(QPoint(9000, 6000));
    s.press(empty, Qt::RightButton);
    EXPECT_EQ(surfaceMenu.count(), 1);
    s.ctx.session.setWatcherMode(true); // a watcher has no PlayField menu
    s.press(empty, Qt::RightButton);
    EXPECT_EQ(surfaceMenu.count(), 1);
    EXPECT_EQ(cardMenu.count(), 1);
}

TEST(TableViewDrops, HandAndViewerCardsDroppedOnTheSurface)
{
    Surface s;
    QSignalSpy hand(&s.view, &TableView::handCardDropped);
    QSignalSpy viewer(&s.view, &TableView::viewCardDropped);
    struct Case {
        const char *text;
        Qt::KeyboardModifiers keys;
        const char *handName; // null: no hand drop
        int viewerDrops;
        bool faceDown;
    };
    const Case cases[] = {
        {"hand Pale Moth", Qt::NoModifier, "Pale Moth", 0, false},
        {"hand Pale Moth", Qt::ShiftModifier, "Pale Moth", 0, true},
        {"hand ", Qt::NoModifier, "", 0, false},
        {"view", Qt::NoModifier, nullptr, 1, false},
        {"view 3", Qt::ShiftModifier | Qt::ControlModifier, nullptr, 1, true},
        {"handy", Qt::NoModifier, nullptr, 0, false},
        {"Pale Moth", Qt::NoModifier, nullptr, 0, false},
    };
    for (const Case &c : cases) {
        hand.clear();
        viewer.clear();
        QMimeData mime;
        mime.setText(QString::fromLatin1(c.text));
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, c.keys);
        QCoreApplication::sendEvent(&s.view, &enter);
        EXPECT_EQ(enter.isAccepted(), c.handName || c.viewerDrops) << c.text;
        QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, c.keys);
        QCoreApplication::sendEvent(&s.view, &drop);
        ASSERT_EQ(hand.count(), c.handName ? 1 : 0) << c.text;
        if (c.handName) {
            EXPECT_EQ(hand[0][0].toString(), QString::fromLatin1(c.handName));
            EXPECT_EQ(hand[0][1].toBool(), c.faceDown) << c.text;
        }
        ASSERT_EQ(viewer.count(), c.viewerDrops) << c.text;
        if (c.viewerDrops) {
            EXPECT_EQ(viewer[0][0].toBool(), c.faceDown) << c.text;
        }
    }
}

TEST(TableView, ThePlayfieldCoversTheSurfaceAndTheLatticeLiesInsideAtEverySize)
{
    // From below the design size up, in the table's proportions and out of them.
    for (const QSize size :
         {QSize(489, 315), QSize(671, 425), QSize(1263, 801), QSize(1788, 845), QSize(700, 700)}) {
        TableState t;
        TableView view(t);
        view.resize(size);
        view.setWallpaper(solid(Qt::darkGray, QSize(104, 69)));
        const QRect field =
            view.toPixels(QRect(0, 0, TableGeometry::FieldWidth, TableGeometry::FieldHeight));
        EXPECT_EQ(field, view.rect()) << size.width() << "x" << size.height();
        const QImage image = view.grab().toImage();
        for (const QPoint corner : {QPoint(0, 0), QPoint(size.width() - 1, size.height() - 1)})
            EXPECT_EQ(image.pixel(corner), QColor(Qt::darkGray).rgb());
        // Every zone's card lies inside the surface.
        for (int top : TableGeometry::RowTop)
            for (int left : TableGeometry::ColumnLeft) {
                const QRect card(left, top, TableGeometry::CardWidth, TableGeometry::CardHeight);
                EXPECT_TRUE(view.rect().contains(view.toPixels(card)))
                    << left << "," << top << " at " << size.width() << "x" << size.height();
            }
    }
}
