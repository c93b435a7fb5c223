// The cost of one card's move on the play surface: the view repaints what the move invalidates,
// and that must not grow with the number of cards on the table.
#include "bench_ratios.h"

#include "cards/card_picture.h"
#include "table/table_state.h"
#include "table/table_view.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

using namespace tavlora;

QImage bundledPicture(const char *file)
{
    return readPictureFile(QStringLiteral(TAVLORA_BUNDLED_DATA "/images/") +
                           QString::fromLatin1(file));
}

// A table as play leaves it: the zones filled first, every further card staggered onto the
// 500-twip lattice over them, captions and borders shown, some counters and sideways cards. The
// last card lies on top, in the middle of a stack; it is the one that moves.
void layTable(TableState &table, int cards)
{
    const QImage upright[] = {bundledPicture("default.gif"), bundledPicture("back.gif")};
    const QImage sideways = bundledPicture("hmonster.gif");
    for (int n = 1; n <= cards; ++n) {
        table.EnsureTableSlot(n);
        const int i = n - 1;
        const bool turned = i % 9 == 4;
        QPoint topLeft;
        if (i < TableGeometry::Rows * TableGeometry::Columns)
            topLeft = {TableGeometry::ColumnLeft[size_t(i % TableGeometry::Columns)],
                       TableGeometry::RowTop[size_t(i / TableGeometry::Columns)]};
        else
            topLeft = {500 * (1 + i % 5), 500 * (1 + i / 5 % 5)};
        if (n == cards)
            topLeft = {1500, 1500};
        table.updateSlot(n, [&](TableSlot &s) {
            s.visible = true;
            s.rect =
                turned ? QRect(topLeft, QSize(TableGeometry::CardHeight, TableGeometry::CardWidth))
                       : QRect(topLeft, QSize(TableGeometry::CardWidth, TableGeometry::CardHeight));
            s.picture = turned ? sideways : upright[size_t(i % 2)];
            s.backColor = QColor(0xFF, 0xC0, 0x80);
            s.borderVisible = true;
            s.borderColor = i % 3 ? TableColors::ownBorder() : TableColors::opponentBorder();
            s.nameVisible = true;
            s.nameCaption = QStringLiteral("Card number %1").arg(n);
            s.counterVisible = i % 4 == 0;
            s.counterCaption = QStringLiteral("Counters: %1").arg(i % 7);
        });
        table.bringToFront(n);
    }
}

void BM_TableRepaintAfterMove(benchmark::State &state)
{
    const int cards = int(state.range(0));
    TableState table;
    TableView view(table);
    view.resize(1263, 801); // a 1400 x 1000 window
    view.setWallpaper(
        readPictureFile(QStringLiteral(TAVLORA_BUNDLED_DATA "/playfields/feltmat1.gif")));
    layTable(table, cards);
    QImage screen(view.size(), QImage::Format_ARGB32_Premultiplied);
    view.render(&screen); // every picture scaled once, as on the first paint

    // A drag: the card steps back and forth by a little more than a pixel's worth of twips.
    const int n = cards;
    int step = 0;
    for (auto _ : state) {
        const QRect before = table.slot(n).area();
        const QPoint by = (++step % 2) ? QPoint(150, 120) : QPoint(-150, -120);
        table.updateSlot(n, [by](TableSlot &s) { s.rect.translate(by); });
        const QRegion dirty = view.repaintRegion(before, table.slot(n).area());
        view.render(&screen, dirty.boundingRect().topLeft(), dirty, QWidget::RenderFlags());
        benchmark::DoNotOptimize(screen.constBits());
    }
}
BENCHMARK(BM_TableRepaintAfterMove)->Arg(2)->Arg(120)->Unit(benchmark::kMicrosecond);

const bench::RatioCheck repaintRatio{"BM_TableRepaintAfterMove/120", "BM_TableRepaintAfterMove/2",
                                     2.0};

} // namespace
