#pragma once

#include <QStringList>

namespace tavlora {

struct TableModel;

// Lays the opponent's recorded table messages onto a table, as the live handlers would: each body
// is parsed and checked, and the change it describes is made through the same apply functions
// ("lc", "fc", "vh", "mv", "m2", "rc", "ac", "r2"). Anything else (a question, an identity, a
// change of control, life points, chat) is passed over, as is a body that fails its checks; no
// answer is sent and nothing is logged. Returns how many bodies changed the table.
int applyMessages(TableModel &model, const QStringList &bodies);

} // namespace tavlora
