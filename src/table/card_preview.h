#pragma once

#include "cards/card_record.h"

#include <optional>

namespace tavlora {

// What the large hover preview may show of a table card on this player's screen: the card face
// up, or nothing. A face-up card shows; a face-down card only when this player controls it, and
// never while this program watches (a watcher knows no card face down). Placeholders ("DRAWN",
// "Face Down Card", a bad card) show nothing.
std::optional<CardRecord> previewOfTableCard(const CardRecord &card, bool watching);

} // namespace tavlora
