#pragma once

#include "cards/card_record.h"

#include <QCache>
#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

namespace tavlora {

// A composed table card picture has a fixed resolution of 5 twips per pixel; views scale it to
// the card's rectangle.
namespace CardPictureGeometry {
constexpr int TwipsPerPixel = 5;
constexpr QSize Upright{171, 243};
constexpr QSize Sideways{243, 171};
} // namespace CardPictureGeometry

// Reads a picture file of any format QImage knows, detected by content. Null when the file is
// missing, unreadable or too large to be a card or playfield picture.
QImage readPictureFile(const QString &path);

// <program folder>/images/<set lower>/<name lower, blanks removed>.gif; empty when the set code
// or the name is not safe to become part of a path.
QString cardArtPath(const QString &programDir, const QString &set, const QString &name);
// The card's own art, null when there is none.
QImage cardArt(const QString &programDir, const QString &set, const QString &name);

// The generic frame file for a card, without the "h" of sideways frames; empty when no rule
// chooses one.
QString genericFrameName(const CardRecord &entry);
// Where the card's art goes in twips relative to the card control; none for kinds without art.
std::optional<QRect> artWindow(const CardRecord &entry, bool sideways);

// The picture of one table card: its frame (or "default.gif", or else the old picture) with the
// card's art painted into the art window unless the card lies face down.
QImage composeCardPicture(const QString &programDir, const CardRecord &tableEntry, bool sideways,
                          const QImage &oldPicture);

// Composed table pictures, so that drawing a card again (a peer may turn or name one card
// thousands of times) reads no file and paints nothing. Keyed by everything a picture is made of:
// the program folder, the frame, the side, the art window and the card's art file; the least
// recently used go beyond Capacity. A picture painted over the old one (no frame file at all) is
// not kept. Files are read once: a picture changed on disk shows once its entry has gone.
class CardPictureCache {
public:
    static constexpr int Capacity = 128;
    // composeCardPicture, from the cache when it holds the picture.
    QImage compose(const QString &programDir, const CardRecord &tableEntry, bool sideways,
                   const QImage &oldPicture);

private:
    QCache<QString, QImage> m_pictures{Capacity};
};

// Back colour of a table card by kind alone (used where the face-down test does not apply).
QColor tableKindColor(const CardRecord &card);
// Back colour of a table card: its kind, or white for "Face Down Card".
QColor tableBackColor(const CardRecord &card);

} // namespace tavlora
