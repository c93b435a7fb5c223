/*
 * Tests how a card picture is built from a frame file chosen by the card's kind and orientation,
 * with the card's art painted into that kind's window. They also cover how art paths are derived
 * from set and name, how oversized or unreadable files are refused, and how CardImagePath draws
 * into a table slot. The fixture writes PNG bytes under .gif names into a temporary program
 * folder, gives each frame its own colour and identifies which frame was used by reading a corner
 * pixel. Points measured in twips are converted to pixels with twipsToPixel to test the edges of
 * each art window.
 */
#include "cards/card_picture.h"
#include "support/test_support.h"
#include "table/card_image.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QHash>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

using namespace tavlora;
using tavlora::test::TestProgram;

namespace {

const QRgb ArtColor = qRgb(0x12, 0x34, 0x56);
const QRgb OldColor = qRgb(0x65, 0x43, 0x21);

// Encodes a solid image as PNG in memory. The tests save these bytes under .gif names.
QByteArray pngBytes(QRgb color, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Integer division, so every twip offset inside one pixel maps to the same pixel.
QPoint twipsToPixel(int x, int y)
{
    return {x / CardPictureGeometry::TwipsPerPixel, y / CardPictureGeometry::TwipsPerPixel};
}

CardRecord monster()
{
    CardRecord c;
    c.name = QStringLiteral("Storm Wolf");
    c.set = QStringLiteral("TST");
    c.group = QStringLiteral("Beast");
    c.type = QStringLiteral("Wind");
    c.level = QStringLiteral("4");
    return c;
}

class CardPictureTest : public ::testing::Test {
protected:
    QString dir() const { return program.dir.path(); }

    // Frames are PNG bytes under .gif names: the loader goes by content. Each has its own colour.
    void writeFrames(const QStringList &names)
    {
        for (const QString &name : names) {
            // Each colour comes from the insertion count: the first frame is (10, 240, 105) and
            // the second is (20, 230, 110). All fifteen names from writeAllFrames stay distinct,
            // which the reverse lookup in frameOf depends on.
            const int i = int(frameColors.size()) + 1;
            const QRgb color = qRgb(10 * i, 250 - 10 * i, 100 + 5 * i);
            frameColors.insert(name, color);
            program.writeFile(QStringLiteral("images/") + name, pngBytes(color, {6, 8}));
        }
    }
    void writeAllFrames()
    {
        QStringList names;
        // Each kind gets an upright name and an h-prefixed sideways name. default.gif is written
        // only in its upright form.
        for (const char *kind :
             {"monster", "monstereffect", "trap", "magic", "fusion", "ritual", "back"}) {
            names << QString::fromLatin1(kind) + QStringLiteral(".gif")
                  << QStringLiteral("h") + QString::fromLatin1(kind) + QStringLiteral(".gif");
        }
        names << QStringLiteral("default.gif");
        writeFrames(names);
    }
    void writeArt() const
    {
        program.writeFile(QStringLiteral("images/tst/stormwolf.gif"), pngBytes(ArtColor, {20, 20}));
    }
    // The frame a picture shows, by the colour of its top-left corner (outside every art window).
    QString frameOf(const QImage &picture) const
    {
        // Returns "?" when the corner matches no frame that was written, for example when the old
        // picture shows through.
        return frameColors.key(picture.pixel(1, 1), QStringLiteral("?"));
    }

    TestProgram program;
    QHash<QString, QRgb> frameColors;
};

} // namespace

TEST_F(CardPictureTest, FrameRulesInOrder)
{
    writeAllFrames();
    struct Case {
        const char *label;
        std::function<void(CardRecord &)> change;
        bool sideways;
        const char *frame;
    };
    // The order matters. A Ritual group beats the face-down flag, while the face-down name or the
    // Back wire name beats Ritual. A level that is empty or not a number matches no rule and falls
    // back to default.gif, even sideways.
    const Case cases[] = {
        {"level", [](CardRecord &) {}, false, "monster.gif"},
        {"effect", [](CardRecord &c) { c.group = QStringLiteral("Beast/EFFECT"); }, false,
         "monstereffect.gif"},
        {"trap", [](CardRecord &c) { c.type = QStringLiteral("Trap"); }, false, "trap.gif"},
        {"magic", [](CardRecord &c) { c.type = QStringLiteral("MAGIC"); }, false, "magic.gif"},
        {"fusion deck", [](CardRecord &c) { c.fromFusion = true; }, false, "fusion.gif"},
        {"face down", [](CardRecord &c) { c.faceDown = true; }, false, "back.gif"},
        {"ritual after face down",
         [](CardRecord &c) {
             c.faceDown = true;
             c.group = QStringLiteral("Ritual");
         },
         false, "ritual.gif"},
        {"ritual magic",
         [](CardRecord &c) {
             c.group = QStringLiteral("Ritual Magic");
             c.type = QStringLiteral("Magic");
         },
         false, "ritual.gif"},
        {"mirrored face-down card",
         [](CardRecord &c) {
             c.name = CardNames::FaceDown;
             c.group = QStringLiteral("Ritual");
         },
         false, "back.gif"},
        {"wire name back", [](CardRecord &c) { c.name = CardNames::Back; }, false, "back.gif"},
        {"sideways", [](CardRecord &) {}, true, "hmonster.gif"},
        {"sideways face down", [](CardRecord &c) { c.faceDown = true; }, true, "hback.gif"},
        {"no rule", [](CardRecord &c) { c.level.clear(); }, false, "default.gif"},
        {"no rule sideways", [](CardRecord &c) { c.level = QStringLiteral("four"); }, true,
         "default.gif"},
    };
    for (const Case &c : cases) {
        CardRecord entry = monster();
        c.change(entry);
        const QImage picture = composeCardPicture(dir(), entry, c.sideways, QImage());
        EXPECT_EQ(frameOf(picture), QString::fromLatin1(c.frame)) << c.label;
        // The size follows only the sideways flag, even when the default.gif fallback is used for
        // a sideways card.
        EXPECT_EQ(picture.size(),
                  c.sideways ? CardPictureGeometry::Sideways : CardPictureGeometry::Upright)
            << c.label;
    }
}

TEST_F(CardPictureTest, MissingFramesFallBackToDefaultThenToTheOldPicture)
{
    QImage old(CardPictureGeometry::Upright, QImage::Format_RGB32);
    old.fill(OldColor);
    // Nothing at all: the old picture stays as it was.
    EXPECT_EQ(composeCardPicture(dir(), monster(), false, old), old);
    // With no old picture either, the result is a null image.
    EXPECT_TRUE(composeCardPicture(dir(), monster(), false, QImage()).isNull());

    // No frame file, but art: the art goes over the old picture.
    writeArt();
    const QImage painted = composeCardPicture(dir(), monster(), false, old);
    // The corner keeps the old colour because no frame was drawn, while a point inside the art
    // window shows the art.
    EXPECT_EQ(painted.pixel(1, 1), OldColor);
    EXPECT_EQ(painted.pixel(twipsToPixel(400, 500)), ArtColor);

    // A frame file that is no picture counts as missing; default.gif has no sideways form.
    program.writeFile(QStringLiteral("images/monster.gif"), "GIF89a but not really");
    writeFrames({QStringLiteral("default.gif"), QStringLiteral("trap.gif")});
    EXPECT_EQ(frameOf(composeCardPicture(dir(), monster(), false, old)), "default.gif");
    CardRecord trap = monster();
    trap.type = QStringLiteral("Trap");
    // There is no htrap.gif, so the sideways trap goes to default.gif rather than using the
    // upright trap.gif.
    EXPECT_EQ(frameOf(composeCardPicture(dir(), trap, true, old)), "default.gif");
    EXPECT_EQ(frameOf(composeCardPicture(dir(), trap, false, old)), "trap.gif");
}

TEST_F(CardPictureTest, ArtIsPaintedIntoTheWindowOfTheFirstMatchingRow)
{
    writeAllFrames();
    writeArt();
    struct Case {
        const char *label;
        std::function<void(CardRecord &)> change;
        bool sideways;
        // QRect takes (x, y, width, height), so right() is x + width - 1 in twips.
        QRect window; // twips
    };
    auto ritualMagic = [](CardRecord &c) {
        c.group = QStringLiteral("Ritual Magic");
        c.type = QStringLiteral("Magic");
        c.level.clear();
    };
    auto magic = [](CardRecord &c) {
        c.group = QStringLiteral("Magic");
        c.type = QStringLiteral("Magic");
        c.level.clear();
    };
    auto effect = [](CardRecord &c) { c.group = QStringLiteral("Dragon/Effect"); };
    auto trap = [](CardRecord &c) {
        c.type = QStringLiteral("Trap");
        c.level.clear();
    };
    // Ritual magic and monster share one upright window, and ritual magic and the fusion deck
    // share one sideways window.
    const Case cases[] = {
        {"ritual magic", ritualMagic, false, {112, 245, 610, 610}},
        {"ritual magic sideways", ritualMagic, true, {330, 90, 610, 630}},
        {"fusion deck sideways",
         [](CardRecord &c) { c.fromFusion = true; },
         true,
         {330, 90, 610, 630}},
        {"magic sideways", magic, true, {338, 90, 610, 630}},
        {"effect", effect, false, {125, 250, 600, 600}},
        {"effect sideways", effect, true, {340, 92, 618, 625}},
        {"trap", trap, false, {125, 277, 600, 640}},
        {"trap sideways", trap, true, {290, 110, 625, 615}},
        {"monster", [](CardRecord &) {}, false, {112, 245, 610, 610}},
        {"monster sideways", [](CardRecord &) {}, true, {325, 110, 609, 615}},
    };
    constexpr int margin = 15; // three pixels, clear of the smoothed edge
    for (const Case &c : cases) {
        CardRecord entry = monster();
        c.change(entry);
        const QImage picture = composeCardPicture(dir(), entry, c.sideways, QImage());
        const QRect &w = c.window;
        // The corner colour stands for the frame. It must differ from the art, or the outside
        // checks below would prove nothing.
        const QRgb frame = picture.pixel(1, 1);
        EXPECT_NE(frame, ArtColor) << c.label;
        // Two points just inside opposite corners must be art, and four points just outside the
        // middle of each edge must be frame. Together they pin every edge of the window to within
        // the margin.
        EXPECT_EQ(picture.pixel(twipsToPixel(w.left() + margin, w.top() + margin)), ArtColor)
            << c.label;
        EXPECT_EQ(picture.pixel(twipsToPixel(w.right() - margin, w.bottom() - margin)), ArtColor)
            << c.label;
        EXPECT_EQ(picture.pixel(twipsToPixel(w.left() - margin, w.center().y())), frame) << c.label;
        EXPECT_EQ(picture.pixel(twipsToPixel(w.center().x(), w.top() - margin)), frame) << c.label;
        EXPECT_EQ(picture.pixel(twipsToPixel(w.right() + margin, w.center().y())), frame)
            << c.label;
        EXPECT_EQ(picture.pixel(twipsToPixel(w.center().x(), w.bottom() + margin)), frame)
            << c.label;
    }

    // The ritual row starts 8 twips left of the magic row: the ritual magic card uses it.
    CardRecord rite = monster();
    ritualMagic(rite);
    CardRecord plainMagic = monster();
    magic(plainMagic);
    // Pixel column 66 lies between the two sideways left edges, so only the ritual window covers
    // it.
    EXPECT_EQ(composeCardPicture(dir(), rite, true, QImage()).pixel(66, 80), ArtColor);
    EXPECT_NE(composeCardPicture(dir(), plainMagic, true, QImage()).pixel(66, 80), ArtColor);

    // No art for a face-down card or a card of no listed kind: the frame alone.
    CardRecord faceDown = monster();
    faceDown.faceDown = true;
    CardRecord noKind = monster();
    noKind.level.clear();
    for (const CardRecord &entry : {faceDown, noKind}) {
        const QImage picture = composeCardPicture(dir(), entry, false, QImage());
        // The centre equals the corner colour, so no art was painted. The level is printed to tell
        // the two cases apart.
        EXPECT_EQ(picture.pixel(twipsToPixel(400, 500)), picture.pixel(1, 1))
            << entry.level.toStdString();
    }
}

TEST_F(CardPictureTest, ArtPathsComeOnlyFromSafeNames)
{
    const QString images = dir() + QStringLiteral("/images/");
    struct Case {
        const char *set;
        const char *name;
        QString path;
    };
    // Expected paths lower-case the set and the name and drop spaces, while dots, apostrophes,
    // hashes and commas stay. A parent reference, a slash, a backslash, a non-ASCII letter or an
    // empty set or name gives an empty path.
    const Case cases[] = {
        {"LOB", "Pale Moth", images + QStringLiteral("lob/palemoth.gif")},
        {"tst", "Dr. Quill's Lamp #2", images + QStringLiteral("tst/dr.quill'slamp#2.gif")},
        {"lob", "Ash, the Ember Drake", images + QStringLiteral("lob/ash,theemberdrake.gif")},
        {"..", "Pale Moth", QString()},
        {"lob/..", "Pale Moth", QString()},
        {"", "Pale Moth", QString()},
        {"lob", "../../settings", QString()},
        {"lob", "a\\b", QString()},
        {"lob", "Caf\xe9", QString()},
        {"lob", "", QString()},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(cardArtPath(dir(), QString::fromLatin1(c.set), QString::fromLatin1(c.name)),
                  c.path)
            << c.set << " " << c.name;
    }

    EXPECT_TRUE(cardArt(dir(), QStringLiteral("tst"), QStringLiteral("Storm Wolf")).isNull());
    writeArt();
    // Neither the case of the set nor repeated spaces in the name matter: "storm  wolf" still
    // finds stormwolf.gif under tst.
    EXPECT_EQ(cardArt(dir(), QStringLiteral("TST"), QStringLiteral("storm  wolf")).pixel(0, 0),
              ArtColor);
    // A slash in the set gives a null image.
    EXPECT_TRUE(cardArt(dir(), QStringLiteral("t/st"), QStringLiteral("Storm Wolf")).isNull());
}

TEST_F(CardPictureTest, OversizedPictureIsNotDecoded)
{
    // A GIF that claims 60000 x 60000 pixels: refused at once instead of allocating gigabytes.
    QByteArray gif("GIF89a");
    gif += QByteArray::fromHex("60ea60ea000000"); // screen size, no colour table
    gif += QByteArray::fromHex("2c"
                               "00000000"
                               "60ea60ea"
                               "00");           // image descriptor
    gif += QByteArray::fromHex("02024c01003b"); // a little data, trailer
    program.writeFile(QStringLiteral("images/huge.gif"), gif);
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(readPictureFile(program.path(QStringLiteral("images/huge.gif"))).isNull());
    EXPECT_LT(timer.elapsed(), 2000);
    // A missing file and a folder both give a null image.
    EXPECT_TRUE(readPictureFile(program.path(QStringLiteral("images/none.gif"))).isNull());
    EXPECT_TRUE(readPictureFile(program.path(QStringLiteral("images"))).isNull());
}

TEST_F(CardPictureTest, CardImagePathDrawsIntoTheTableSlot)
{
    writeAllFrames();
    writeArt();
    TableState &table = program.ctx->table;
    // Slot 7 must be ensured before anything can be drawn into it. The table entry, not the record
    // passed in, supplies the set, name and level.
    ASSERT_TRUE(table.EnsureTableSlot(7));
    CardRecord entry = monster();
    entry.tableNo = 7;
    table.TableCards().set(7, entry);
    QSignalSpy changed(&table, &TableState::slotChanged);

    // Only the table entry counts, not the record passed in; a record without a name does nothing.
    CardRecord record;
    record.tableNo = 7;
    // This record has no name, so nothing is drawn and no signal is emitted.
    CardImagePath(table, program.ctx->programDir, record);
    EXPECT_TRUE(table.slot(7).picture.isNull());
    record.name = QStringLiteral("anything");
    CardImagePath(table, program.ctx->programDir, record);
    EXPECT_EQ(frameOf(table.slot(7).picture), "monster.gif");
    EXPECT_EQ(table.slot(7).picture.pixel(twipsToPixel(400, 500)), ArtColor);
    // Only the second call drew, so exactly one slotChanged is counted.
    EXPECT_EQ(changed.count(), 1);

    // Lying sideways in an upright control, and upright in a wide control: both sideways frames.
    table.TableCards().modify(7, [](CardRecord &c) { c.horizontal = true; });
    CardImagePath(table, program.ctx->programDir, record);
    EXPECT_EQ(frameOf(table.slot(7).picture), "hmonster.gif");
    EXPECT_EQ(table.slot(7).picture.size(), CardPictureGeometry::Sideways);
    table.TableCards().modify(7, [](CardRecord &c) { c.horizontal = false; });
    // A control of 1215 by 855 is wider than it is tall, and that alone selects the sideways frame
    // while the card is not horizontal.
    table.updateSlot(7, [](TableSlot &s) { s.rect = QRect(100, 100, 1215, 855); });
    CardImagePath(table, program.ctx->programDir, record);
    EXPECT_EQ(frameOf(table.slot(7).picture), "hmonster.gif");

    // Numbers without loaded controls are left alone.
    for (const int n : {8, -1, 121, 32000}) {
        record.tableNo = qint16(n);
        CardImagePath(table, program.ctx->programDir, record);
    }
    EXPECT_TRUE(table.slot(8).picture.isNull());
}

TEST(CardPictureBundled, ShippedPicturesLoad)
{
    // The path of the bundled data folder is fixed at build time by the TAVLORA_BUNDLED_DATA
    // macro.
    const QString data = QStringLiteral(TAVLORA_BUNDLED_DATA);
    EXPECT_EQ(readPictureFile(data + QStringLiteral("/images/monster.gif")).size(),
              CardPictureGeometry::Upright);
    EXPECT_EQ(readPictureFile(data + QStringLiteral("/images/hback.gif")).size(),
              CardPictureGeometry::Sideways);
    EXPECT_FALSE(
        cardArt(data, QStringLiteral("LOB"), QStringLiteral("Ash, the Ember Drake")).isNull());
}

namespace {

QColor tableColorFor(const char *name, const char *type)
{
    CardRecord c;
    c.name = QString::fromLatin1(name);
    c.type = QString::fromLatin1(type);
    return tableBackColor(c);
}

} // namespace

TEST(TableBackColor, LastMatchingKindWins)
{
    // A type that holds both Fusion and Effect gets the effect orange, so the later match
    // overrides the earlier one. The name "Face Down Card" gives white whatever the type.
    EXPECT_EQ(tableColorFor("Wolf", "Wind"), QColor(0xFF, 0xC0, 0x80));
    EXPECT_EQ(tableColorFor("Snare", "TRAP"), QColor(0xFF, 0x80, 0xFF));
    EXPECT_EQ(tableColorFor("Rite", "Magic"), QColor(0x00, 0xC0, 0xC0));
    EXPECT_EQ(tableColorFor("Chimera", "Dark Fusion"), QColor(0xC0, 0x00, 0xC0));
    EXPECT_EQ(tableColorFor("Drake", "Fusion/Effect"), QColor(0xFF, 0x80, 0x00));
    EXPECT_EQ(tableColorFor("Face Down Card", "Magic"), QColor(0xFF, 0xFF, 0xFF));
    CardRecord mirrored;
    mirrored.name = CardNames::FaceDown;
    mirrored.type = QStringLiteral("Trap");
    // tableKindColor is checked on its own: a mirrored face-down name with a Trap type still gets
    // the trap pink.
    EXPECT_EQ(tableKindColor(mirrored), QColor(0xFF, 0x80, 0xFF));
}
