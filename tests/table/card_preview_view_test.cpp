#include "support/test_support.h"
#include "table/card_preview_view.h"

#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>

using namespace tavlora;
using tavlora::test::TableFixture;

namespace {

constexpr int Delay = 20;

// The mouse resting at a point of the widget, with these buttons held.
void moveTo(QWidget &widget, QPoint at, Qt::MouseButtons held = Qt::NoButton)
{
    QMouseEvent move(QEvent::MouseMove, at, widget.mapToGlobal(at), Qt::NoButton, held, {});
    QApplication::sendEvent(&widget, &move);
}

bool shownSoon(const QWidget &preview)
{
    return QTest::qWaitFor([&] { return preview.isVisible(); }, 2000);
}

// Long enough for a preview that is due to have come.
bool staysHidden(const QWidget &preview)
{
    QTest::qWait(5 * Delay);
    return !preview.isVisible();
}

} // namespace

TEST(CardPreviewView, StaysInsideTheScreenBesideThePointerAndGrowsWithTheTable)
{
    TableFixture f;
    CardPreviewView preview(f.play.programDir);
    EXPECT_EQ(preview.objectName(), QStringLiteral("cardpreview"));
    const CardRecord moth = f.card(QStringLiteral("Pale Moth"), 3);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint pointers[] = {available.bottomRight(), available.topLeft(), available.center(),
                               available.topRight(), available.bottomLeft()};
    for (const QPoint &pointer : pointers) {
        SCOPED_TRACE(QStringLiteral("%1,%2").arg(pointer.x()).arg(pointer.y()).toStdString());
        preview.showCard(moth, pointer);
        EXPECT_TRUE(preview.isVisible());
        EXPECT_TRUE(available.contains(preview.geometry()));
        EXPECT_FALSE(preview.geometry().contains(pointer));
        EXPECT_EQ(preview.width(), CardPreviewView::MinWidth); // the design scale is smaller
    }
    EXPECT_TRUE(preview.panel().plainText().startsWith(QStringLiteral("Pale Moth\r\n")));

    // A large table makes a large preview; a text longer than the screen is tall is cut there.
    preview.setScale([] { return 0.2; });
    CardRecord wordy = moth;
    wordy.desc = QStringLiteral("A very long card text. ").repeated(400);
    preview.showCard(wordy, available.bottomRight());
    EXPECT_EQ(preview.width(), 428); // 2.5 cards of 855 twips at 0.2 pixels a twip
    EXPECT_EQ(preview.height(), available.height());
    EXPECT_TRUE(available.contains(preview.geometry()));

    preview.hidePreview();
    EXPECT_FALSE(preview.isVisible());
}

// The hover on a widget whose left half is a card: what shows the card, and everything that
// takes it away again.
TEST(CardPreviewHover, ShowsTheCardUnderTheRestingPointerAndHidesOnAnythingElse)
{
    struct Area : QWidget {
        int toolTips = 0;
        bool event(QEvent *event) override
        {
            if (event->type() == QEvent::ToolTip)
                ++toolTips;
            return QWidget::event(event);
        }
    };
    TableFixture f;
    Area area;
    area.resize(200, 100);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    CardPreviewView preview(f.play.programDir);
    std::optional<CardRecord> card = f.card(QStringLiteral("Gale Sparrow"), 4);
    auto *hover = new CardPreviewHover(
        &area, preview, [&](QPoint pos) { return pos.x() < 100 ? card : std::nullopt; });
    hover->setDelay(Delay);
    const QPoint onCard(50, 50);
    const QPoint offCard(150, 50);

    // Only once the pointer rests, and only over a card.
    moveTo(area, offCard);
    EXPECT_TRUE(staysHidden(preview));
    moveTo(area, onCard);
    EXPECT_FALSE(preview.isVisible());
    ASSERT_TRUE(shownSoon(preview));
    EXPECT_EQ(preview.card().name, QStringLiteral("Gale Sparrow"));
    // Moving on the same card keeps it; the widget's tool tip stays away meanwhile.
    moveTo(area, onCard + QPoint(3, 3));
    EXPECT_TRUE(preview.isVisible());
    QHelpEvent help(QEvent::ToolTip, onCard, area.mapToGlobal(onCard));
    QApplication::sendEvent(&area, &help);
    EXPECT_EQ(area.toolTips, 0);

    struct Way {
        const char *what;
        std::function<void()> act;
    };
    const Way ways[] = {
        {"the pointer moves off the card", [&] { moveTo(area, offCard); }},
        {"the pointer leaves the widget",
         [&] {
             QEvent leave(QEvent::Leave);
             QApplication::sendEvent(&area, &leave);
         }},
        {"a button is pressed", [&] { QTest::mousePress(&area, Qt::LeftButton, {}, onCard); }},
        {"a drag starts", [&] { moveTo(area, onCard + QPoint(9, 0), Qt::LeftButton); }},
        {"the wheel turns",
         [&] {
             QWheelEvent wheel(onCard, area.mapToGlobal(onCard), {}, {0, 120}, Qt::NoButton, {},
                               Qt::NoScrollPhase, false);
             QApplication::sendEvent(&area, &wheel);
         }},
        {"the window is deactivated",
         [&] {
             QEvent deactivate(QEvent::WindowDeactivate);
             QApplication::sendEvent(&area, &deactivate);
         }},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.what);
        QTest::mouseRelease(&area, Qt::LeftButton, {}, onCard);
        moveTo(area, onCard + QPoint(1, 0));
        moveTo(area, onCard);
        ASSERT_TRUE(shownSoon(preview));
        way.act();
        EXPECT_FALSE(preview.isVisible());
        EXPECT_TRUE(staysHidden(preview));
    }

    // The card under the resting pointer is asked for again when the wait is over: one that was
    // turned over or taken away meanwhile shows nothing.
    QTest::mouseRelease(&area, Qt::LeftButton, {}, onCard);
    moveTo(area, offCard);
    moveTo(area, onCard);
    card.reset();
    EXPECT_TRUE(staysHidden(preview));
}
