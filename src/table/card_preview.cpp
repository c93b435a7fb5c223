#include "card_preview.h"

#include "table/zone.h"

namespace tavlora {

std::optional<CardRecord> previewOfTableCard(const CardRecord &card, bool watching)
{
    if (!isLiveCard(card) || !isKnownCard(card))
        return std::nullopt;
    if (card.faceDown && (watching || !card.controlled))
        return std::nullopt;
    // The preview shows the face this player knows, picture and text alike.
    CardRecord face = card;
    face.faceDown = false;
    return face;
}

} // namespace tavlora
