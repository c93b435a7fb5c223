/*
 * Replays recorded message bodies onto a table model: each body is parsed, and a parsed message
 * goes through std::visit to the ApplyToTable overload for its type, which calls the matching
 * apply function. The result is the number of bodies that changed the table.
 */
#include "table_feed.h"

#include "net/protocol.h"
#include "table/table_apply.h"

#include <variant>

namespace tavlora {

namespace {

// The table change of each message the opponent's table sends; whether it changed the table.
struct ApplyToTable {
    TableModel &model;

    bool operator()(const wire::PutDown &m) const { return applyPutDown(model, m); }
    // These bodies are always the opponent's, so a face change for a card controlled here is
    // refused.
    bool operator()(const wire::Face &m) const { return applyFace(model, m, Origin::Opponent); }
    bool operator()(const wire::Side &m) const { return applySide(model, m); }
    bool operator()(const wire::Place &m) const { return applyPlace(model, m); }
    bool operator()(const wire::ZoneCell &m) const { return applyZone(model, m); }
    bool operator()(const wire::RemoveCard &m) const { return applyRemoveCard(model, m); }
    bool operator()(const wire::AddCounter &m) const { return applyAddCounter(model, m); }
    bool operator()(const wire::RemoveCounter &m) const { return applyRemoveCounter(model, m); }
    // Everything else needs more than the table.
    template <class M> bool operator()(const M &) const { return false; }
};

} // namespace

int applyMessages(TableModel &model, const QStringList &bodies)
{
    int applied = 0;
    for (const QString &body : bodies) {
        const wire::Parsed parsed = wire::parse(body);
        // A body that fails to parse leaves parsed.message empty and is skipped; a message type
        // with no overload falls to the template, returns false and is not counted.
        if (parsed.message && std::visit(ApplyToTable{model}, *parsed.message))
            ++applied;
    }
    return applied;
}

} // namespace tavlora
