#include "table/table_state.h"
#include "table/table_view.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>
#include <utility>

void PrintTo(const QRect &r, std::ostream *os)
{
    *os << "QRect(" << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height() << ")";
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
