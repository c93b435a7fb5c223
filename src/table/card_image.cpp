/*
 * Fills table card slots from each card's entry in TableCards. CardImagePath sets only the
 * picture. refreshSlotLook and showLandedCard share refreshLook, which composes the picture first
 * and then applies caption, border, colours, visibility and picture in one updateSlot call.
 * LookChange carries what differs between those two callers. Each path leaves the slot untouched
 * when the number has no control or no entry.
 */
#include "card_image.h"

#include "cards/card_picture.h"
#include "table/table_state.h"

namespace tavlora {

namespace {

QImage composedPicture(TableState &table, const QString &programDir, const CardRecord &entry,
                       const TableSlot &slot)
{
    // A card turned sideways by its entry, or a slot wider than it is tall, gets a sideways
    // picture. The slot's present picture is also handed to compose.
    const bool sideways = entry.horizontal || slot.rect.width() > slot.rect.height();
    return table.pictures().compose(programDir, entry, sideways, slot.picture);
}

} // namespace

void CardImagePath(TableState &table, const QString &programDir, const CardRecord &record)
{
    const int n = record.tableNo;
    if (record.name.isEmpty() || !table.ControlExists(n) || !table.TableCards().contains(n))
        return;
    // The picture comes from the TableCards entry, not from record, which supplies only the number
    // and the empty-name check.
    const QImage picture = composedPicture(table, programDir, table.TableCards()[n], table.slot(n));
    table.updateSlot(n, [&picture](TableSlot &s) { s.picture = picture; });
}

namespace {

// The back colour of a card known here only as "Face Down Card": white as it lands on the table,
// the plain kind colour once its face or its name has been told.
enum class PlaceholderBack { White, Kind };

struct LookChange {
    // The defaults are refreshSlotLook's: kind colour, picture drawn, visibility untouched, and
    // the entry's own name.
    PlaceholderBack back = PlaceholderBack::Kind;
    bool picture = true;
    bool show = false;
    QString name;
};

void applyLook(TableSlot &slot, const CardRecord &card, const LookChange &change)
{
    // Face down wins over any given name, so a face-down card is always captioned FaceDown.
    slot.nameCaption = card.faceDown           ? CardNames::FaceDown
                       : change.name.isEmpty() ? card.name
                                               : change.name;
    slot.nameVisible = !card.faceDown;
    slot.borderColor = card.controlled ? TableColors::ownBorder() : TableColors::opponentBorder();
    slot.backColor =
        change.back == PlaceholderBack::White ? tableBackColor(card) : tableKindColor(card);
    // Face up, everyone sees it.
    slot.seenByOpponent = slot.seenByOpponent && card.faceDown;
    // show only ever turns the slot and border on; a look change never hides them.
    if (change.show) {
        slot.visible = true;
        slot.borderVisible = true;
    }
}

void refreshLook(TableState &table, const QString &programDir, int n, const LookChange &change)
{
    if (!table.ControlExists(n) || !table.TableCards().contains(n))
        return;
    const CardRecord &entry = table.TableCards()[n];
    // A card without a name has no picture to draw.
    const bool draw = change.picture && !entry.name.isEmpty();
    // The picture is composed before updateSlot so the change itself only assigns. Without draw,
    // the slot keeps its old picture.
    const QImage picture =
        draw ? composedPicture(table, programDir, entry, table.slot(n)) : QImage();
    table.updateSlot(n, [&](TableSlot &s) {
        applyLook(s, entry, change);
        if (draw)
            s.picture = picture;
    });
}

} // namespace

void refreshSlotLook(TableState &table, const QString &programDir, int n, bool drawPicture)
{
    LookChange change;
    change.picture = drawPicture;
    refreshLook(table, programDir, n, change);
}

void showLandedCard(TableState &table, const QString &programDir, int n, const QString &shownName)
{
    LookChange change;
    // A landed card gets its back from tableBackColor and is made visible; other fields keep
    // refreshSlotLook's defaults.
    change.back = PlaceholderBack::White;
    change.show = true;
    change.name = shownName;
    refreshLook(table, programDir, n, change);
}

} // namespace tavlora
