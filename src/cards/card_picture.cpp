/*
 * Turns a table card into a picture made from files under the program's images folder.
 * genericFrameName picks the frame file and artWindow picks where the art goes. readPictureFiles
 * loads both, and paintPicture draws them onto a canvas of fixed size. CardPictureCache keys each
 * result by the same choices, so a repeated card reads no file. The colour helpers pass a card's
 * type to the shared kindColor rule.
 */
#include "card_picture.h"

#include "cards/card_database.h"
#include "cards/card_panel.h"
#include "textio/file_util.h"

#include <QImageReader>
#include <QPainter>

namespace tavlora {

namespace {

// Card and playfield pictures are small; anything beyond this is not one of ours and is not
// decoded, so a stray huge file cannot take the memory.
constexpr int MaxPictureSide = 4096;
// QImageReader counts this limit in megabytes. A picture needing more memory to decode fails to
// read and gives a null image.
constexpr int PictureAllocationLimitMb = 64;

QString imagesFolder(const QString &programDir)
{
    return programDir + QStringLiteral("/images/");
}

QRectF toPixels(const QRect &twips)
{
    // At 5 twips per pixel the upright magic window {112, 245, 610, 610} becomes {22.4, 49, 122,
    // 122} pixels.
    constexpr double scale = 1.0 / CardPictureGeometry::TwipsPerPixel;
    return {twips.x() * scale, twips.y() * scale, twips.width() * scale, twips.height() * scale};
}

} // namespace

QImage readPictureFile(const QString &path)
{
    if (!FileExists(path))
        return {};
    QImageReader reader(path);
    // The name says .gif, but whatever QImage can read is welcome.
    reader.setDecideFormatFromContent(true);
    reader.setAllocationLimit(PictureAllocationLimitMb);
    // size() reads only the header. When the format does not tell the size, it is invalid and the
    // read goes ahead under the allocation limit alone.
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > MaxPictureSide || size.height() > MaxPictureSide))
        return {};
    return reader.read();
}

QString cardArtPath(const QString &programDir, const QString &set, const QString &name)
{
    // Both come from set files, deck files or the wire: only a safe code and a plain name may
    // become part of a path.
    if (!CardDatabase::isValidSetCode(set) || name.isEmpty() || !IsPlainText(name))
        return {};
    // For example, set "ABC" and name "Blue Stone Knight" give images/abc/bluestoneknight.gif.
    QString file = name.toLower();
    file.remove(u' ');
    return imagesFolder(programDir) + set.toLower() + u'/' + file + QStringLiteral(".gif");
}

QImage cardArt(const QString &programDir, const QString &set, const QString &name)
{
    const QString path = cardArtPath(programDir, set, name);
    return path.isEmpty() ? QImage() : readPictureFile(path);
}

QString genericFrameName(const CardRecord &entry)
{
    const QString group = entry.group.toLower();
    const QString type = entry.type.toLower();
    // Each later rule overrides the ones before it. A card with level "4" in group "Effect
    // Monster" first gets monster.gif, then monstereffect.gif. The names Back and FaceDown end on
    // back.gif whatever else holds.
    QString frame;
    if (IsWholeNumber(entry.level))
        frame = QStringLiteral("monster.gif");
    if (group.contains(QStringLiteral("effect")))
        frame = QStringLiteral("monstereffect.gif");
    if (type == QStringLiteral("trap"))
        frame = QStringLiteral("trap.gif");
    if (type == QStringLiteral("magic"))
        frame = QStringLiteral("magic.gif");
    if (entry.fromFusion)
        frame = QStringLiteral("fusion.gif");
    if (entry.faceDown)
        frame = QStringLiteral("back.gif");
    if (group.contains(QStringLiteral("ritual")))
        frame = QStringLiteral("ritual.gif");
    if (entry.name == CardNames::Back || entry.name == CardNames::FaceDown)
        frame = QStringLiteral("back.gif");
    return frame;
}

std::optional<QRect> artWindow(const CardRecord &entry, bool sideways)
{
    const QString group = entry.group.toLower();
    const QString type = entry.type.toLower();
    auto pick = [sideways](QRect upright, QRect side) { return sideways ? side : upright; };
    // Unlike the frame rules, the first rule that holds wins here. A fusion card of type magic
    // takes the ritual and fusion window, not the magic one.
    if (group.contains(QStringLiteral("ritual")) || entry.fromFusion)
        return pick({112, 245, 610, 610}, {330, 90, 610, 630});
    if (type == QStringLiteral("magic"))
        return pick({112, 245, 610, 610}, {338, 90, 610, 630});
    if (group.contains(QStringLiteral("effect")))
        return pick({125, 250, 600, 600}, {340, 92, 618, 625});
    if (type == QStringLiteral("trap"))
        return pick({125, 277, 600, 640}, {290, 110, 625, 615});
    if (IsWholeNumber(entry.level))
        return pick({112, 245, 610, 610}, {325, 110, 609, 615});
    return std::nullopt;
}

namespace {

// The files one table picture is made of.
struct PictureFiles {
    QImage frame;
    QImage art;
    std::optional<QRect> window;
};

PictureFiles readPictureFiles(const QString &programDir, const CardRecord &tableEntry,
                              bool sideways)
{
    const QString images = imagesFolder(programDir);
    PictureFiles files;
    const QString frameName = genericFrameName(tableEntry);
    // Sideways frames carry an "h" prefix. default.gif has none, and it is tried when no rule
    // names a frame or the named file fails to read.
    if (!frameName.isEmpty())
        files.frame =
            readPictureFile(images + (sideways ? QStringLiteral("h") : QString()) + frameName);
    if (files.frame.isNull())
        files.frame = readPictureFile(images + QStringLiteral("default.gif"));
    // A face-down card gets no window, so its art file is never read.
    files.window = tableEntry.faceDown ? std::nullopt : artWindow(tableEntry, sideways);
    if (files.window)
        files.art = cardArt(programDir, tableEntry.set, tableEntry.name);
    return files;
}

QImage paintPicture(const PictureFiles &files, bool sideways, const QImage &oldPicture)
{
    // With neither file readable the card keeps the picture it had.
    if (files.frame.isNull() && files.art.isNull())
        return oldPicture;

    const QSize size = sideways ? CardPictureGeometry::Sideways : CardPictureGeometry::Upright;
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Without any frame file the art goes over what the card showed before.
    const QImage &base = files.frame.isNull() ? oldPicture : files.frame;
    if (!base.isNull())
        painter.drawImage(QRect(QPoint(0, 0), size), base);
    if (!files.art.isNull())
        painter.drawImage(toPixels(*files.window), files.art);
    painter.end();
    return canvas;
}

// Everything the picture is made of, as readPictureFiles chooses it.
QString pictureKey(const QString &programDir, const CardRecord &tableEntry, bool sideways)
{
    // The key leaves out the old picture. That is why compose keeps only pictures that do not
    // depend on it.
    QString key =
        programDir + u'\n' + genericFrameName(tableEntry) + u'\n' + (sideways ? u'h' : u'v');
    // Uses the same face-down rule as readPictureFiles, so the key changes exactly when the chosen
    // files change.
    if (const auto window = tableEntry.faceDown ? std::nullopt : artWindow(tableEntry, sideways))
        key += QStringLiteral("\n%1,%2,%3,%4\n")
                   .arg(window->x())
                   .arg(window->y())
                   .arg(window->width())
                   .arg(window->height()) +
               cardArtPath(programDir, tableEntry.set, tableEntry.name);
    return key;
}

} // namespace

QImage composeCardPicture(const QString &programDir, const CardRecord &tableEntry, bool sideways,
                          const QImage &oldPicture)
{
    return paintPicture(readPictureFiles(programDir, tableEntry, sideways), sideways, oldPicture);
}

QImage CardPictureCache::compose(const QString &programDir, const CardRecord &tableEntry,
                                 bool sideways, const QImage &oldPicture)
{
    const QString key = pictureKey(programDir, tableEntry, sideways);
    // QCache::object also marks the entry as recently used, so it is the last to be evicted.
    if (const QImage *kept = m_pictures.object(key))
        return *kept;
    const PictureFiles files = readPictureFiles(programDir, tableEntry, sideways);
    const QImage picture = paintPicture(files, sideways, oldPicture);
    // Without a frame file the picture is painted over the old one, so it is not kept.
    if (!files.frame.isNull())
        m_pictures.insert(key, new QImage(picture));
    return picture;
}

QColor tableKindColor(const CardRecord &card)
{
    // The type stands in for the kind text too, so the fusion and effect tests look for those
    // words in the type.
    return kindColor(card.type, card.type);
}

QColor tableBackColor(const CardRecord &card)
{
    // Only the exact name "Face Down Card" turns white. A card merely flagged faceDown keeps its
    // kind colour.
    if (card.name == CardNames::FaceDown)
        return QColor(0xFF, 0xFF, 0xFF);
    return tableKindColor(card);
}

} // namespace tavlora
