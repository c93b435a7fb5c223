// Bytes from the opponent's connection, as the session hands them on: the framer cuts them, the
// receive loop logs and dispatches each body, and every handler of the duel runs against a table
// in play (the host's draw pile, a hand card, one card face up and one face down on the table).
// Beyond crashes, hangs and runaway memory it checks that no reply names a card the opponent may
// not know.

#include "fuzz_support.h"

#include "table/play_actions.h"
#include "tests/support/test_support.h"

#include <QCoreApplication>

#include <cstdlib>

using namespace tavlora;

namespace {

// Cards the opponent must never learn: one stays in the hand, one lies face down, the rest stay
// in the draw pile.
const QString HandCard = QStringLiteral("Gloomcarapace Crab");
const QString FaceDownCard = QStringLiteral("Cinderpaw Hound");
const QStringList Hidden = {HandCard, FaceDownCard, QStringLiteral("Moss-Backed Tortoise"),
                            QStringLiteral("Errant Cartographer")};

// Deals the same table again: what a run changed goes, so each input starts from one state.
void deal(test::TableFixture &f)
{
    TableState &table = f.ctx.table;
    for (int n = 0; n <= 120; ++n) {
        if (table.ControlExists(n))
            table.UnloadTableCard(n);
    }
    table.createEmptyZones();
    f.ctx.session.setMode(ConnectionMode::Host);
    f.sent.connected = true;
    f.loadPile({QStringLiteral("Moss-Backed Tortoise"), QStringLiteral("Errant Cartographer")});
    f.giveHand({QStringLiteral("Pale Moth"), FaceDownCard, HandCard}, 10);
    playFromHand(f.play, 0, PlayMode::FaceUp);
    playFromHand(f.play, 0, PlayMode::FaceDown);
    f.clearRecords();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::startQt();
    static test::TableFixture fixture;
    deal(fixture);

    // An end marker after the input completes or drops whatever frame it left open, so the next
    // input starts with an empty reader.
    const QByteArray bytes = fuzz::bytesOf(data, size).toByteArray() + QByteArray("\xFF\xFE");
    emit fixture.ctx.session.received(Peer::Opponent, bytes);
    QCoreApplication::processEvents();

    for (const RecordingSender::Sent &sent : fixture.sent.sent) {
        for (const QString &name : Hidden) {
            // A name the input itself carries may come back in a chat line.
            if (sent.body.contains(name) && !bytes.contains(name.toLatin1()))
                std::abort();
        }
    }
    return 0;
}
