#pragma once

#include "net/protocol.h"

#include <array>

namespace tavlora {

// Twips: 1440 to the inch. At the windows' design size a pixel is 15 twips; windows and the table
// grow from there.
namespace Twips {
constexpr int PerInch = 1440;
constexpr int PerDesignPixel = 15;
} // namespace Twips

// Twip geometry of the table.
namespace TableGeometry {
constexpr int CardWidth = 855;
constexpr int CardHeight = 1215;
constexpr int LabelHeight = 255;
constexpr int NameLabelOffset = 220; // the name caption sits this far above the card
constexpr int Rows = 4;
constexpr int Columns = 7;
// The five normal zones of a row; columns 0 and 6 hold the field cards and are never marked.
constexpr int FirstZoneColumn = 1;
constexpr int LastZoneColumn = 5;
constexpr std::array<int, Rows> RowTop = {65, 1400, 3695, 5030};
constexpr std::array<int, Columns> ColumnLeft = {45, 1095, 2130, 3180, 4215, 5250, 6285};
constexpr int MaxTableNo = wire::MaxTableNo;
constexpr int TableUpperBound = 121;
constexpr int DeckUpperBound = 60;
// The playfield picture covers this much of the table (the surface's smallest laid-out size).
constexpr int FieldWidth = 10060;
constexpr int FieldHeight = 6380;
} // namespace TableGeometry

} // namespace tavlora
