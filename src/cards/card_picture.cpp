#include "card_picture.h"

#include "cards/card_database.h"
#include "cards/card_panel.h"
#include "cards/file_util.h"

#include <QImageReader>
#include <QPainter>

namespace tavlora {

namespace {

// Card and playfield pictures are small; anything beyond this is not one of ours and is not
// decoded, so a stray huge file cannot take the memory.
constexpr int MaxPictureSide = 4096;
constexpr int PictureAllocationLimitMb = 64;

QString imagesFolder(const QString &programDir)
{
    return programDir + QStringLiteral("/images/");
}

QRectF toPixels(const QRect &twips)
{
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

QImage composeCardPicture(const QString &programDir, const CardRecord &tableEntry, bool sideways,
                          const QImage &oldPicture)
{
    const QString images = imagesFolder(programDir);
    QImage frame;
    const QString frameName = genericFrameName(tableEntry);
    if (!frameName.isEmpty())
        frame = readPictureFile(images + (sideways ? QStringLiteral("h") : QString()) + frameName);
    if (frame.isNull())
        frame = readPictureFile(images + QStringLiteral("default.gif"));

    QImage art;
    const std::optional<QRect> window =
        tableEntry.faceDown ? std::nullopt : artWindow(tableEntry, sideways);
    if (window)
        art = cardArt(programDir, tableEntry.set, tableEntry.name);

    if (frame.isNull() && art.isNull())
        return oldPicture;

    const QSize size = sideways ? CardPictureGeometry::Sideways : CardPictureGeometry::Upright;
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Without any frame file the art goes over what the card showed before.
    const QImage &base = frame.isNull() ? oldPicture : frame;
    if (!base.isNull())
        painter.drawImage(QRect(QPoint(0, 0), size), base);
    if (!art.isNull())
        painter.drawImage(toPixels(*window), art);
    painter.end();
    return canvas;
}

QColor tableKindColor(const CardRecord &card)
{
    return kindColor(card.type, card.type);
}

QColor tableBackColor(const CardRecord &card)
{
    if (card.name == CardNames::FaceDown)
        return QColor(0xFF, 0xFF, 0xFF);
    return tableKindColor(card);
}

} // namespace tavlora
