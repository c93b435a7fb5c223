// Random duels over loopback: a seeded generator drives a host and a client (and, from early in
// the duel on, a watcher of the host) through random legal actions of both players. After each
// action settles, both tables and the watcher's must agree card by card, every card must be in
// exactly one zone, and no byte that reached the other side may name a card hidden from it.
// Another run of such duels breaks the link between the duellists now and then, and checks the
// same once both took the duel up again.
//
// CI runs a few fixed seeds. To rerun a failing seed, or run long while developing:
//   TAVLORA_DUEL_SEED=1234 TAVLORA_DUEL_ACTIONS=20000 build/tests/app_tests
//       --gtest_filter='RandomDuel.*'
// (one command line).
// TAVLORA_DUEL_SEED alone runs that one seed, and with TAVLORA_DUEL_SEEDS=k the k seeds from it;
// TAVLORA_DUEL_ACTIONS alone runs the CI seeds longer. A failure prints the seed, the index of the
// action, the actions before it and the command that reruns it.
//
// A few more fixed seeds record the bytes every program sends and compare them with the recording
// in tests/data/wire, so a change meant to leave the wire alone proves that it does. After a
// change to what is sent, on purpose, record them again:
//   TAVLORA_RECORD_WIRE=1 build/tests/app_tests --gtest_filter='RandomDuel.SendsTheRecordedBytes'

#include "app/program_steps.h"
#include "decks/deck_list.h"
#include "decks/deck_loader.h"
#include "net/frame_reader.h"
#include "net/protocol.h"
#include "support/test_relay.h"
#include "support/test_support.h"
#include "table/card_viewer.h"
#include "table/duel_actions.h"
#include "table/field_actions.h"
#include "table/hand_actions.h"
#include "table/move_actions.h"
#include "table/play_actions.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>

#include <linux/sockios.h>
#include <sys/ioctl.h>

using namespace tavlora;
using namespace tavlora::test;

namespace {

// Every name differs from the other side's and none holds another, so a name found in the bytes
// names exactly one card.
const QStringList HostPile{QStringLiteral("Pale Moth"),
                           QStringLiteral("Mirrorfin Carp"),
                           QStringLiteral("Lumenmote Sprite"),
                           QStringLiteral("Gale Sparrow"),
                           QStringLiteral("Barrowtender Ghoul"),
                           QStringLiteral("Brassback Beetle"),
                           QStringLiteral("Rite of the Drowned Bell"),
                           QStringLiteral("Oath of Cinders"),
                           QStringLiteral("Snare of Thorns"),
                           QStringLiteral("Sinking Bog"),
                           QStringLiteral("Kilnfire Acolyte"),
                           QStringLiteral("Cinderpaw Hound")};
const QStringList ClientPile{
    QStringLiteral("Errant Cartographer"),  QStringLiteral("Gloomcarapace Crab"),
    QStringLiteral("Moss-Backed Tortoise"), QStringLiteral("Vellmoor Lancer"),
    QStringLiteral("Brinesong Naiad"),      QStringLiteral("Duskwing Imp"),
    QStringLiteral("Unity Loom"),           QStringLiteral("Emberbrand Blade"),
    QStringLiteral("Rust Chains"),          QStringLiteral("Ebb Tide Ambush"),
    QStringLiteral("Bristleridge Boar"),    QStringLiteral("Skyreach Kestrel")};

std::optional<quint32> envNumber(const char *name)
{
    bool ok = false;
    const quint32 value = qEnvironmentVariable(name).toUInt(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// The seeds given by TAVLORA_DUEL_SEED and TAVLORA_DUEL_SEEDS, or else these.
QList<quint32> seedsOr(const QList<quint32> &fixed)
{
    const auto first = envNumber("TAVLORA_DUEL_SEED");
    if (!first)
        return fixed;
    QList<quint32> seeds;
    for (quint32 i = 0; i < envNumber("TAVLORA_DUEL_SEEDS").value_or(1); ++i)
        seeds.append(*first + i);
    return seeds;
}

bool shown(const Duellist &d, int n)
{
    return d.ctx.table.ControlExists(n) && d.ctx.table.slot(n).visible;
}

QString describe(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.left()).arg(r.top()).arg(r.width()).arg(r.height());
}

// A frame as one line of text: printable ASCII as it is, the backslash and every other byte as
// \xHH, so the recorded bytes read and diff as text.
QString escaped(QByteArrayView frame)
{
    QString line;
    for (const char c : frame) {
        const auto byte = uchar(c);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\')
            line += QChar(byte);
        else
            line += QStringLiteral("\\x%1").arg(byte, 2, 16, QChar(u'0'));
    }
    return line;
}

// What each program sent on each of its connections, frame by frame, as its peer received it.
// The order within one connection is the order of sending, which a seeded duel fixes; the order
// across connections depends on timing and is not kept. The text form has a "== <sender> to
// <receiver>" line before the frames of each connection, one escaped frame a line.
struct Wire {
    std::map<QString, QStringList> frames;
    std::map<QString, QByteArray> unfinished;

    void take(const QString &connection, QByteArrayView bytes)
    {
        QByteArray &rest = unfinished[connection];
        rest += bytes;
        static const QByteArray End("\xFF\xFE");
        for (qsizetype end = rest.indexOf(End); end >= 0; end = rest.indexOf(End)) {
            const QByteArray frame = rest.first(end + End.size());
            // The link's own messages carry a fresh secret each duel and keep-alives that come
            // with the clock: they are left out, the rest must match.
            if (!wire::isLinkBody(FrameReader().push(frame).value(0)))
                frames[connection].append(escaped(frame));
            rest.remove(0, end + End.size());
        }
    }

    QString text() const
    {
        QString text;
        for (const auto &[connection, lines] : frames) {
            text += QStringLiteral("== ") + connection + u'\n';
            for (const QString &line : lines)
                text += line + u'\n';
            // A frame cut short is kept as it came.
            if (const auto it = unfinished.find(connection);
                it != unfinished.end() && !it->second.isEmpty())
                text += escaped(it->second) + u'\n';
        }
        return text;
    }

    static std::map<QString, QStringList> parse(const QString &text)
    {
        std::map<QString, QStringList> frames;
        QStringList *current = nullptr;
        for (const QString &line : text.split(u'\n', Qt::SkipEmptyParts)) {
            if (line.startsWith(QStringLiteral("== ")))
                current = &frames[line.mid(3)];
            else if (current)
                current->append(line);
        }
        return frames;
    }
};

// The first frame of each connection that differs from the recording, with both forms; empty
// when all agree.
QString wireDifferences(const QString &recorded, const QString &sent)
{
    const auto clip = [](const QStringList &lines, qsizetype i) {
        if (i >= lines.size())
            return QStringLiteral("(none)");
        return lines[i].size() > 400 ? lines[i].left(400) + QStringLiteral("...") : lines[i];
    };
    std::map<QString, QStringList> before = Wire::parse(recorded);
    std::map<QString, QStringList> now = Wire::parse(sent);
    std::set<QString> connections;
    for (const auto *side : {&before, &now})
        for (const auto &entry : *side)
            connections.insert(entry.first);
    QString differences;
    for (const QString &connection : connections) {
        const QStringList &a = before[connection];
        const QStringList &b = now[connection];
        qsizetype i = 0;
        while (i < a.size() && i < b.size() && a[i] == b[i])
            ++i;
        if (i == a.size() && i == b.size())
            continue;
        differences +=
            QStringLiteral("%1: frame %2 of %3 (recorded %4)\n  recorded: %5\n  sent:     %6\n")
                .arg(connection)
                .arg(i)
                .arg(b.size())
                .arg(a.size())
                .arg(clip(a, i), clip(b, i));
    }
    return differences;
}

class RandomDuel {
public:
    // Recording the wire, the duel also has a watcher of the client, and every coin toss and
    // watcher's greeting is waited for: a toss lands on a timer, and a greeting finishes a few
    // messages later, so where their lines fall among the other messages would depend on the
    // machine's speed. With drops, the client calls the host through a relay that breaks now and
    // then, and the duel goes on once both duellists took it up again.
    enum class Mode { Check, RecordWire, Drops };

    explicit RandomDuel(quint32 seed, Mode mode = Mode::Check)
        : m_seed(seed)
        , m_rng(seed)
        , m_recordWire(mode == Mode::RecordWire)
        , m_drops(mode == Mode::Drops)
    {
        m_host.program.random = MtRandomSource(seed * 2 + 1);
        m_client.program.random = MtRandomSource(seed * 2 + 2);
        m_watcher.program.random = MtRandomSource(seed * 2 + 3);
        if (!m_recordWire)
            return;
        m_clientWatcher.emplace(QStringLiteral("Di"), QStringList());
        m_clientWatcher->program.random = MtRandomSource(seed * 2 + 4);
        const auto tap = [this](Duellist &receiver, const QString &self, const QString &opponent,
                                const QString &watcher) {
            QObject::connect(&receiver.ctx.session, &Session::received,
                             [this, self, opponent, watcher](Peer from, const QByteArray &bytes) {
                                 m_wire.take((from == Peer::Opponent ? opponent : watcher) +
                                                 QStringLiteral(" to ") + self,
                                             bytes);
                             });
        };
        const QString host = QStringLiteral("host");
        const QString client = QStringLiteral("client");
        const QString hostsWatcher = QStringLiteral("host's watcher");
        const QString clientsWatcher = QStringLiteral("client's watcher");
        tap(m_host, host, client, hostsWatcher);
        tap(m_client, client, host, clientsWatcher);
        // A watcher hears the duellist it watches alone, on whichever connection it comes.
        tap(m_watcher, hostsWatcher, host, host);
        tap(*m_clientWatcher, clientsWatcher, client, client);
    }

    // The bytes sent so far, in Wire's text form.
    QString wire() const { return m_wire.text(); }

    // Runs the duel; false (with the failure reported) at the first broken invariant.
    bool run(int actions)
    {
        if (m_drops)
            connectRelayedDuel(m_host, m_client, m_relay);
        else
            connectDuel(m_host, m_client);
        if (::testing::Test::HasFatalFailure())
            return false;
        settle();
        learnCards();
        const auto failed = [&](const QString &problems) {
            ADD_FAILURE() << "seed " << m_seed << ", action " << m_index << ":\n"
                          << problems.toStdString() << "\nactions up to it:\n"
                          << m_trace.mid(std::max<qsizetype>(0, m_trace.size() - 40))
                                 .join(u'\n')
                                 .toStdString()
                          << "\nrerun: TAVLORA_DUEL_SEED=" << m_seed
                          << " TAVLORA_DUEL_ACTIONS=" << actions;
            return false;
        };
        const int watcherJoins = actions / 10;
        for (m_index = 0; m_index < actions; ++m_index) {
            if (m_index == watcherJoins) {
                watch(m_watcher, m_host);
                if (m_clientWatcher) {
                    joined(m_watcher, m_client);
                    watch(*m_clientWatcher, m_client);
                    joined(*m_clientWatcher, m_host);
                }
                if (::testing::Test::HasFatalFailure())
                    return false;
                m_watching = true;
                m_watcherHeard = {};
                m_trace.append(QStringLiteral("watcher joins"));
            } else {
                act();
            }
            if (m_drops && chance(DropPercent) && !dropAndResume())
                return failed(QStringLiteral("the duel was not taken up again"));
            settle();
            QString problems = check();
            if (!problems.isEmpty()) {
                // A slow machine may still be delivering: look once more after a long wait.
                QTest::qWait(500);
                problems = check();
            }
            if (!problems.isEmpty())
                return failed(problems);
        }
        return true;
    }

private:
    struct Card {
        QString name;
        bool hostOwns;
    };

    // How often the link breaks after an action, in percent.
    static constexpr int DropPercent = 4;

    // Breaks the link between the duellists, right after the action (whose bytes may be lost in
    // flight) or once it settled, by a cut or by a silence longer than the link bears; then
    // waits, acting on nothing, until both took the duel up again. False when they did not.
    bool dropAndResume()
    {
        const bool settled = chance(50);
        if (settled)
            settle();
        const auto backLines = [](const Duellist &d) {
            return d.logLines().count(QStringLiteral("<Game> ") +
                                      LinkText::back(d.ctx.duel.OpponentName()));
        };
        const qsizetype hostBack = backLines(m_host);
        const qsizetype clientBack = backLines(m_client);
        if (chance(50)) {
            m_trace.append(settled ? QStringLiteral("the link is cut")
                                   : QStringLiteral("the link is cut at once"));
            m_relay->cut();
        } else {
            m_trace.append(settled ? QStringLiteral("the link falls silent")
                                   : QStringLiteral("the link falls silent at once"));
            m_relay->stall(true);
            QTest::qWait(quickLinkTimes().silenceMs + 200);
            m_relay->stall(false);
        }
        if (!QTest::qWaitFor(
                [&] { return backLines(m_host) > hostBack && backLines(m_client) > clientBack; },
                10000))
            return false;
        // Each side told the other its life points and, if it announced the last phase as far
        // as it knows, that phase; the watcher heard the host's first, the client's after.
        m_watcherHeard.lifePoints = &m_client;
        m_watcherHeard.phase = true;
        return true;
    }

    // Spins the event loop until every byte written on the programs' connections (and the relay's,
    // with drops) has been read and handled: nothing waits in a socket's buffer, in the kernel
    // unacknowledged, or in the kernel to be read. Bytes counted as sent are not yet in the peer's
    // queue on a busy machine (loopback hands them over later), so only the peer's acknowledgement
    // says they arrived. A coin in the air lands during a later wait and its line is delivered
    // then; it changes nothing on the table.
    void settle()
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 5000) {
            QCoreApplication::processEvents();
            if (delivered())
                break;
            QThread::usleep(50);
        }
        for (Duellist *d : {&m_host, &m_client})
            if (d->ctx.viewer.isOpen())
                d->ctx.viewer.close();
    }

    bool delivered() const
    {
        QList<QTcpSocket *> sockets;
        for (const Duellist *d : programs())
            sockets += d->ctx.session.findChildren<QTcpSocket *>(Qt::FindDirectChildrenOnly);
        if (m_relay)
            sockets += m_relay->findChildren<QTcpSocket *>(Qt::FindDirectChildrenOnly);
        for (const QTcpSocket *socket : std::as_const(sockets)) {
            if (socket->bytesToWrite() > 0 || socket->bytesAvailable() > 0)
                return false;
            const int fd = int(socket->socketDescriptor());
            int unread = 0;
            int unsent = 0;
            if (fd >= 0 && ((ioctl(fd, SIOCINQ, &unread) == 0 && unread > 0) ||
                            (ioctl(fd, SIOCOUTQ, &unsent) == 0 && unsent > 0)))
                return false;
        }
        return true;
    }

    // The cards of both decks by table number, as numbered for the duel.
    void learnCards()
    {
        for (Duellist *d : {&m_host, &m_client}) {
            const Zone &deck = d->ctx.table.DeckCards();
            for (int i = 1; i <= deck.upperBound(); ++i)
                m_cards[deck[i].tableNo] = Card{deck[i].name, d == &m_host};
        }
    }

    int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(m_rng); }
    bool chance(int percent) { return pick(100) < percent; }

    // The table cards this side controls, or every card shown on its table.
    QList<int> tableCards(const Duellist &d, bool ownOnly) const
    {
        QList<int> cards;
        for (int n = 1; n <= TableGeometry::MaxTableNo; ++n)
            if (shown(d, n) && (!ownOnly || d.ctx.table.TableCards()[n].controlled))
                cards.append(n);
        return cards;
    }

    void note(const Duellist &d, const QString &what)
    {
        m_trace.append(QStringLiteral("%1: %2 %3").arg(m_index).arg(d.ctx.user.UserName, what));
    }

    // Makes a random card active: one this side controls, or any on its table. False for none.
    bool activate(Duellist &d, bool ownOnly)
    {
        const QList<int> cards = tableCards(d, ownOnly);
        if (cards.isEmpty())
            return false;
        const int n = cards[pick(int(cards.size()))];
        d.ctx.duel.setActiveCard(qint16(n));
        note(d, QStringLiteral("activates %1").arg(n));
        return true;
    }

    int handRow(const Duellist &d)
    {
        return pick(std::max(1, d.ctx.table.HandCards().upperBound()));
    }

    void act()
    {
        Duellist &d = chance(50) ? m_host : m_client;
        TablePlay &play = d.ctx.tablePlay;
        const int hand = d.ctx.table.HandCards().upperBound();
        using Step = std::pair<int, std::function<void()>>;
        // Weights favour what fills the table, so the card commands have cards to act on.
        const Step steps[] = {
            {8,
             [&] {
                 const bool show = chance(20);
                 note(d, show ? QStringLiteral("draws and shows") : QStringLiteral("draws"));
                 const QVector<CardRecord> before = d.ctx.table.HandCards().cards();
                 drawCommand(play, show);
                 // Draw and Show names the card to everyone.
                 for (const CardRecord &card : d.ctx.table.HandCards().cards())
                     if (show && !before.contains(card))
                         m_public.insert(card.name);
             }},
            {10,
             [&] {
                 const int row = handRow(d);
                 const auto mode = PlayMode(pick(3));
                 note(d, QStringLiteral("plays row %1 mode %2").arg(row).arg(int(mode)));
                 playFromHand(play, row, mode);
             }},
            {6,
             [&] {
                 const QList<int> own = tableCards(d, true);
                 if (own.isEmpty())
                     return;
                 const int n = own[pick(int(own.size()))];
                 // One draw per statement: the order must not depend on the compiler.
                 const int down = pick(5900);
                 const int across = pick(9200);
                 const QPoint to(DragGrip.x() + across, DragGrip.y() + down);
                 note(d, QStringLiteral("drags %1 to %2,%3").arg(n).arg(to.x()).arg(to.y()));
                 pressCard(play, n);
                 dragCard(play, n, to);
                 releaseCard(play, n);
             }},
            {5,
             [&] {
                 if (activate(d, true)) {
                     note(d, QStringLiteral("flips"));
                     FlipCardOver(play);
                 }
             }},
            {4,
             [&] {
                 if (activate(d, true)) {
                     note(d, QStringLiteral("turns"));
                     TurnCardHorizontal(play);
                 }
             }},
            {3,
             [&] {
                 if (activate(d, true)) {
                     note(d, QStringLiteral("adds a counter"));
                     AddCounter(play);
                 }
             }},
            {2,
             [&] {
                 if (activate(d, true)) {
                     note(d, QStringLiteral("removes a counter"));
                     RemoveCounter(play);
                 }
             }},
            {4,
             [&] {
                 if (activate(d, false)) {
                     note(d, QStringLiteral("changes control"));
                     ChangeOwnership(play);
                 }
             }},
            {3,
             [&] {
                 if (!activate(d, false))
                     return;
                 const int column = pick(6);
                 note(d, QStringLiteral("attacks %1").arg(column));
                 if (column == 0) {
                     AttackLP(play);
                 } else {
                     prepareCardInPlayMenu(play, d.ctx.duel.ActiveCard());
                     attackSlot(play, column);
                 }
             }},
            {5,
             [&] {
                 if (!activate(d, true))
                     return;
                 const int to = pick(3);
                 const int n = d.ctx.duel.ActiveCard();
                 note(d, QStringLiteral("moves the table card to %1").arg(to));
                 if (to == 0)
                     putTableCardInGraveyard(play);
                 else if (to == 1)
                     returnTableCardToHand(play);
                 else
                     removeTableCardFromGame(play);
                 if (to == 2)
                     m_removed.insert(n);
             }},
            {hand > 0 ? 4 : 0,
             [&] {
                 const int row = handRow(d);
                 const int to = pick(3);
                 note(d, QStringLiteral("moves hand row %1 to %2").arg(row).arg(to));
                 const CardRecord card = d.ctx.table.HandCards()[row + 1];
                 if (to == 2)
                     m_removed.insert(card.tableNo);
                 // Each of these moves names the card in the log, the top of the deck too.
                 m_public.insert(card.name);
                 if (to == 0)
                     putHandCardInGraveyard(play, row);
                 else if (to == 1)
                     putHandCardOnTopOfDeck(play, row);
                 else
                     removeHandCardFromGame(play, row);
             }},
            {4, [&] { viewerTake(d); }},
            {2, [&] { reorderTop(d); }},
            {3,
             [&] {
                 const int sign = pick(2) ? 1 : -1;
                 const int amount = sign * (1 + pick(40)) * 50;
                 note(d, QStringLiteral("LP %1").arg(amount));
                 stepLifePoints(play, amount);
                 m_watcherHeard.lifePoints = &d;
             }},
            {3,
             [&] {
                 const int how = pick(3);
                 note(d, QStringLiteral("phase %1").arg(how));
                 m_phaseAnnounced = true;
                 m_watcherHeard.phase = true;
                 if (how == 0)
                     nextPhase(play);
                 else if (how == 1)
                     endTurn(play);
                 else
                     JumpPhase(play, qint16(1 + pick(6)));
             }},
            {1,
             [&] {
                 note(d, QStringLiteral("rolls"));
                 rollDie(play);
             }},
            {1,
             [&] {
                 note(d, QStringLiteral("flips a coin"));
                 QSignalSpy landed(&d.ctx.coin, &CoinToss::landed);
                 d.ctx.coin.flipcoin();
                 if (m_recordWire) {
                     EXPECT_TRUE(landed.wait(5000)) << "the coin never landed";
                 }
             }},
            {2,
             [&] {
                 Duellist &speaker = m_watching && chance(30) ? watcherOf(d) : d;
                 note(speaker, QStringLiteral("chats"));
                 speaker.ctx.log.AddToLog(QStringLiteral("line %1").arg(m_index),
                                          speaker.ctx.user.UserName, true);
             }},
            {1,
             [&] {
                 note(d, QStringLiteral("shuffles"));
                 shuffleCommand(play);
             }},
            {hand > 0 ? 1 : 0,
             [&] {
                 note(d, QStringLiteral("discards at random"));
                 discardAtRandom(play);
             }},
            {1,
             [&] {
                 note(d, QStringLiteral("shows the hand"));
                 // Announced in the log: every hand card is seen by everyone now.
                 for (const CardRecord &card : d.ctx.table.HandCards().cards())
                     m_public.insert(card.name);
                 showHand(play);
             }},
            {1,
             [&] {
                 note(d, QStringLiteral("asks for the graveyard"));
                 searchOppGraveyard(play);
             }},
            {1,
             [&] {
                 // Between two games of a match both players soft reset, one after the other;
                 // or one resets and both play on, with cards of each across the table.
                 softReset(d);
                 if (chance(50)) {
                     settle();
                     softReset(&d == &m_host ? m_client : m_host);
                 }
             }},
        };
        int total = 0;
        for (const Step &s : steps)
            total += s.first;
        int at = pick(total);
        for (const Step &s : steps) {
            if (at < s.first) {
                s.second();
                return;
            }
            at -= s.first;
        }
    }

    // The viewer on the pile or the graveyard: a card into the hand or onto the table.
    void viewerTake(Duellist &d)
    {
        const bool deck = chance(60);
        lookAtZone(d.ctx.tablePlay, deck ? ZoneToView::Deck : ZoneToView::Graveyard);
        CardViewer &viewer = d.ctx.viewer;
        if (!viewer.isOpen() || viewer.rows().isEmpty()) {
            note(d, QStringLiteral("views an empty zone"));
            return;
        }
        const int row = pick(int(viewer.rows().size()));
        viewer.selectRow(row);
        const int how = pick(3);
        note(d, QStringLiteral("takes row %1 of the %2 by %3")
                    .arg(row)
                    .arg(deck ? QStringLiteral("deck") : QStringLiteral("graveyard"))
                    .arg(how));
        if (how == 0) {
            // Announced by name, as a search of the pile is.
            m_public.insert(CardViewer::splitRow(viewer.rows()[row]).second);
            viewer.putIntoHand();
        } else {
            viewer.putIntoPlay(how == 2);
        }
        viewer.setShuffleWhenDone(chance(30));
        viewer.close();
    }

    // A soft reset, and the same deck taken into play again from the locked deck editor: every
    // card of this player's is in its pile again, those removed from the game too, and nowhere
    // else. This player's cards leave both tables, the other player's stay. The other player's
    // cards that this player had taken into its hand, graveyard or pile are gone until their
    // owner resets.
    void softReset(Duellist &d)
    {
        note(d, QStringLiteral("soft resets"));
        const bool host = &d == &m_host;
        const TableState &t = d.ctx.table;
        for (const Zone *zone : {&t.HandCards(), &t.GraveCards(), &t.DeckCards(), &t.FusionCards()})
            for (const CardRecord &c : zone->cards())
                if (!c.name.isEmpty() && c.name != CardNames::Drawn &&
                    m_cards.contains(c.tableNo) && m_cards.at(c.tableNo).hostOwns != host)
                    m_removed.insert(c.tableNo);
        softResetState(d.ctx);
        m_watcherHeard.lifePoints = &d;
        QStringList entries;
        for (const QString &name : host ? HostPile : ClientPile)
            entries.append(QStringLiteral("1 lob ") + name);
        entries.append(DeckList::SideDeckMarker);
        d.ctx.deckList.setEntries(entries);
        LoadDeckIntoQ(d.ctx.deckPlay, d.ctx.deckList);
        d.ctx.deckEditor.setLocked(false);
        for (auto it = m_removed.begin(); it != m_removed.end();)
            it = m_cards.at(*it).hostOwns == host ? m_removed.erase(it) : std::next(it);
    }

    // The top of the pile viewed and reordered.
    void reorderTop(Duellist &d)
    {
        d.program.prompt.textAnswers.push_back(QString::number(1 + pick(5)));
        viewTopCards(d.ctx.tablePlay);
        CardViewer &viewer = d.ctx.viewer;
        note(d, QStringLiteral("reorders the top"));
        if (!viewer.isOpen() || viewer.rows().isEmpty())
            return;
        viewer.selectRow(pick(int(viewer.rows().size())));
        for (int i = pick(4); i > 0; --i)
            chance(50) ? viewer.moveUp() : viewer.moveDown();
        viewer.close();
    }

    // Where each card is: the number of places it is found in, by table number.
    std::map<int, int> places(QString &problems) const
    {
        std::map<int, int> found;
        for (const Duellist *d : {&m_host, &m_client}) {
            const TableState &t = d->ctx.table;
            const auto count = [&](const Zone &zone, const char *where) {
                for (int i = 1; i <= zone.upperBound(); ++i) {
                    const CardRecord &c = zone[i];
                    if (c.name.isEmpty() || c.name == CardNames::Drawn)
                        continue;
                    if (!m_cards.contains(c.tableNo) || m_cards.at(c.tableNo).name != c.name)
                        problems += QStringLiteral("%1's %2 holds %3 numbered %4\n")
                                        .arg(d->ctx.user.UserName, where, c.name)
                                        .arg(c.tableNo);
                    ++found[c.tableNo];
                }
            };
            count(t.DeckCards(), "deck");
            count(t.HandCards(), "hand");
            count(t.GraveCards(), "graveyard");
            count(t.FusionCards(), "fusion deck");
            for (int n = 1; n <= TableGeometry::MaxTableNo; ++n)
                if (shown(*d, n) && t.TableCards()[n].controlled)
                    ++found[n];
        }
        return found;
    }

    // The names each side may have seen: everything public, and what it controlled.
    void learnWhatIsSeen()
    {
        for (const auto &[n, card] : m_cards) {
            const bool onTable = shown(m_host, n);
            if (onTable) {
                const bool hostHolds = m_host.ctx.table.TableCards()[n].controlled;
                const Duellist &holder = hostHolds ? m_host : m_client;
                if (!holder.ctx.table.TableCards()[n].faceDown)
                    m_public.insert(card.name);
                else
                    (hostHolds ? m_seenByHost : m_seenByClient).insert(card.name);
            }
        }
        for (const Duellist *d : {&m_host, &m_client})
            for (const CardRecord &c : d->ctx.table.GraveCards().cards())
                m_public.insert(c.name);
        for (const int n : m_removed)
            if (m_cards.contains(n))
                m_public.insert(m_cards.at(n).name);
    }

    // Every taken cell of the zone grid holds a card on the table that lies in that cell, no card
    // holds two cells, and both duellists' grids are the same.
    template <typename Fail> void checkZoneGrids(const Fail &fail) const
    {
        std::map<std::pair<int, int>, int> grids[2];
        const Duellist *sides[2] = {&m_host, &m_client};
        for (int side = 0; side < 2; ++side) {
            const Duellist &d = *sides[side];
            const TableState &t = d.ctx.table;
            QSet<int> seen;
            for (int r = 0; r < TableGeometry::Rows; ++r) {
                for (int c = 0; c < TableGeometry::Columns; ++c) {
                    const int n = t.ZoneGrid(r, c);
                    if (n < 1)
                        continue;
                    grids[side][{r, c}] = n;
                    const CardRecord &card = t.TableCards()[n];
                    if (!shown(d, n) || card.row != r || card.column != c)
                        fail(QStringLiteral("%1's cell %2,%3 holds card %4, which lies in %5,%6%7")
                                 .arg(d.ctx.user.UserName)
                                 .arg(r)
                                 .arg(c)
                                 .arg(n)
                                 .arg(card.row)
                                 .arg(card.column)
                                 .arg(shown(d, n) ? QString() : QStringLiteral(" off the table")));
                    if (seen.contains(n))
                        fail(QStringLiteral("card %1 holds two cells for %2")
                                 .arg(n)
                                 .arg(d.ctx.user.UserName));
                    seen.insert(n);
                }
            }
        }
        if (grids[0] != grids[1]) {
            QStringList cells[2];
            for (int side = 0; side < 2; ++side)
                for (const auto &[cell, n] : grids[side])
                    cells[side].append(
                        QStringLiteral("%1,%2=%3").arg(cell.first).arg(cell.second).arg(n));
            fail(QStringLiteral("the zone grids differ: host %1, client %2")
                     .arg(cells[0].join(u' '), cells[1].join(u' ')));
        }
    }

    // Each duellist shows the other's life points, and once a phase was announced both light the
    // same label, as their own on the announcer's table and as the opponent's on the other. A
    // watcher has one count of life points and one row of labels for both duellists: they show
    // what reached it last, once anything did since it joined (nothing of them is told as it
    // joins).
    template <typename Fail> void checkLifePointsAndPhase(const Fail &fail) const
    {
        const DuelState &host = m_host.ctx.duel;
        const DuelState &client = m_client.ctx.duel;
        if (host.MyLP() != client.OppLP() || client.MyLP() != host.OppLP())
            fail(QStringLiteral("life points disagree: the host has %1 and is shown %2, the client "
                                "has %3 and is shown %4")
                     .arg(host.MyLP())
                     .arg(client.OppLP())
                     .arg(client.MyLP())
                     .arg(host.OppLP()));
        const auto lights = [](const DuelState &duel) {
            return QString::number(duel.phaseLights().lit) +
                   (duel.phaseLights().opponent ? QStringLiteral(" (the opponent's)") : QString());
        };
        if (m_phaseAnnounced && (host.phaseLights().lit != client.phaseLights().lit ||
                                 host.phaseLights().opponent == client.phaseLights().opponent))
            fail(QStringLiteral("the phase lights disagree: host %1, client %2")
                     .arg(lights(host), lights(client)));
        for (const Duellist *w : watchers()) {
            const DuelState &seen = w->ctx.duel;
            const Duellist *told = m_watcherHeard.lifePoints;
            if (told && seen.OppLP() != told->ctx.duel.MyLP())
                fail(QStringLiteral("%1 shows %2 LP, %3 has %4")
                         .arg(w->ctx.user.UserName)
                         .arg(seen.OppLP())
                         .arg(told->ctx.user.UserName)
                         .arg(told->ctx.duel.MyLP()));
            if (m_watcherHeard.phase && seen.phaseLights().lit != host.phaseLights().lit)
                fail(QStringLiteral("%1 lights phase %2, the host %3")
                         .arg(w->ctx.user.UserName, lights(seen), lights(host)));
        }
    }

    QString check()
    {
        QString problems;
        const auto fail = [&](const QString &text) { problems += text + u'\n'; };
        const TableState &host = m_host.ctx.table;
        const TableState &client = m_client.ctx.table;
        for (int n = 1; n <= TableGeometry::MaxTableNo; ++n) {
            QString watchersSee;
            for (const Duellist *w : watchers())
                if (shown(*w, n) != shown(m_host, n))
                    watchersSee +=
                        QStringLiteral(" %1 %2").arg(w->ctx.user.UserName).arg(shown(*w, n));
            if (shown(m_host, n) != shown(m_client, n) || !watchersSee.isEmpty()) {
                fail(QStringLiteral("card %1 shown: host %2 client %3%4")
                         .arg(n)
                         .arg(shown(m_host, n))
                         .arg(shown(m_client, n))
                         .arg(watchersSee));
                continue;
            }
            if (!shown(m_host, n))
                continue;
            const bool hostHolds = host.TableCards()[n].controlled;
            if (hostHolds == client.TableCards()[n].controlled)
                fail(QStringLiteral("card %1 is controlled by %2")
                         .arg(n)
                         .arg(hostHolds ? QStringLiteral("both") : QStringLiteral("neither")));
            const auto compare = [&](const Duellist &other, bool otherHolds) {
                const TableSlot &a = host.slot(n);
                const TableSlot &b = other.ctx.table.slot(n);
                const CardRecord &ca = host.TableCards()[n];
                const CardRecord &cb = other.ctx.table.TableCards()[n];
                const QString who = other.ctx.user.UserName;
                if (a.rect != b.rect)
                    fail(QStringLiteral("card %1 lies at %2 for the host, %3 for %4")
                             .arg(n)
                             .arg(describe(a.rect), describe(b.rect), who));
                if (a.nameCaption != b.nameCaption || a.nameVisible != b.nameVisible)
                    fail(QStringLiteral("card %1 is captioned '%2' (%3) for the host, '%4' (%5) "
                                        "for %6")
                             .arg(n)
                             .arg(a.nameCaption)
                             .arg(a.nameVisible)
                             .arg(b.nameCaption)
                             .arg(b.nameVisible)
                             .arg(who));
                // A hidden caption shows nothing, whatever its text.
                if (a.counterVisible != b.counterVisible ||
                    (a.counterVisible && a.counterCaption != b.counterCaption))
                    fail(QStringLiteral("card %1 counters '%2' for the host, '%3' for %4")
                             .arg(n)
                             .arg(a.counterCaption, b.counterCaption, who));
                if (ca.faceDown != cb.faceDown || ca.horizontal != cb.horizontal)
                    fail(QStringLiteral("card %1 face down %2 sideways %3 for the host, %4 %5 "
                                        "for %6")
                             .arg(n)
                             .arg(ca.faceDown)
                             .arg(ca.horizontal)
                             .arg(cb.faceDown)
                             .arg(cb.horizontal)
                             .arg(who));
                const QColor expected =
                    otherHolds ? TableColors::ownBorder() : TableColors::opponentBorder();
                if (b.borderColor != expected)
                    fail(QStringLiteral("card %1 has a %2 border for %3")
                             .arg(n)
                             .arg(b.borderColor.name(), who));
            };
            compare(m_client, !hostHolds);
            // The watcher holds nothing: every card has the opponent's border there.
            for (const Duellist *w : watchers())
                compare(*w, false);
            if (host.slot(n).borderColor !=
                (hostHolds ? TableColors::ownBorder() : TableColors::opponentBorder()))
                fail(QStringLiteral("card %1 has a %2 border for the host")
                         .arg(n)
                         .arg(host.slot(n).borderColor.name()));
        }
        checkZoneGrids(fail);
        checkLifePointsAndPhase(fail);

        const std::map<int, int> found = places(problems);
        for (const auto &[n, card] : m_cards) {
            const int expected = m_removed.contains(n) ? 0 : 1;
            const auto it = found.find(n);
            const int count = it == found.end() ? 0 : it->second;
            if (count != expected)
                fail(QStringLiteral("%1 (%2) is in %3 places").arg(card.name).arg(n).arg(count));
        }
        for (const auto &[n, count] : found)
            if (!m_cards.contains(n))
                fail(QStringLiteral("unknown table number %1 in play").arg(n));

        learnWhatIsSeen();
        const auto leaks = [&](const Duellist &d, const QSet<QString> &seen, bool hostsCards,
                               bool clientsCards) {
            for (const auto &[n, card] : m_cards) {
                if ((card.hostOwns ? !hostsCards : !clientsCards) || m_public.contains(card.name) ||
                    seen.contains(card.name))
                    continue;
                // Each byte is looked at after the action that brought it; the overlap finds a
                // name cut by the previous look.
                const qsizetype from = std::max<qsizetype>(0, m_scanned.value(&d) - 64);
                if (const qsizetype at = d.received.indexOf(card.name.toLatin1(), from); at >= 0)
                    fail(QStringLiteral("%1 received the name of %2 (%3), never shown to it: %4")
                             .arg(d.ctx.user.UserName, card.name)
                             .arg(n)
                             .arg(QString::fromLatin1(
                                 d.received.mid(std::max<qsizetype>(0, at - 60), 120))));
                const TableState &t = d.ctx.table;
                if (t.ControlExists(n) &&
                    (t.TableCards()[n].name == card.name || t.slot(n).nameCaption == card.name))
                    fail(QStringLiteral("%1's table shows %2 (%3), never shown to it")
                             .arg(d.ctx.user.UserName, card.name)
                             .arg(n));
            }
        };
        leaks(m_client, m_seenByClient, true, false);
        leaks(m_host, m_seenByHost, false, true);
        // The watcher hears both duellists: what one of them was told about a card it took
        // (the owner's answer, the name in the line that gives it back) reaches it as well.
        for (const Duellist *w : watchers())
            leaks(*w, m_seenByHost + m_seenByClient, true, true);
        // A failed look is repeated after a wait, over the same bytes.
        if (problems.isEmpty())
            for (const Duellist *d : programs())
                m_scanned[d] = d->received.size();
        return problems;
    }

    // Waits until the other duellist has heard of the watcher, the last step of its greeting.
    // Recording the wire, the next action must not start before: the greeting's lines would fall
    // among the action's as timing has it.
    static void joined(const Duellist &watcher, const Duellist &other)
    {
        ASSERT_TRUE(other.waitForLine(QStringLiteral("<Game> ") + watcher.ctx.user.UserName +
                                      QStringLiteral(" is now watching this duel")));
    }

    // Who watches this duellist; without a watcher of the client, the host's watches.
    Duellist &watcherOf(const Duellist &d)
    {
        return m_clientWatcher && &d == &m_client ? *m_clientWatcher : m_watcher;
    }

    // The watchers connected by now.
    QList<const Duellist *> watchers() const
    {
        QList<const Duellist *> watching;
        if (m_watching)
            watching.append(&m_watcher);
        if (m_watching && m_clientWatcher)
            watching.append(&*m_clientWatcher);
        return watching;
    }

    QList<const Duellist *> programs() const
    {
        QList<const Duellist *> all{&m_host, &m_client, &m_watcher};
        if (m_clientWatcher)
            all.append(&*m_clientWatcher);
        return all;
    }

    const quint32 m_seed;
    std::mt19937 m_rng;
    const bool m_recordWire;
    const bool m_drops;
    Duellist m_host{QStringLiteral("Ann"), HostPile};
    Duellist m_client{QStringLiteral("Bob"), ClientPile};
    Duellist m_watcher{QStringLiteral("Cy"), {}};
    std::optional<Duellist> m_clientWatcher;
    Wire m_wire;
    std::unique_ptr<TestRelay> m_relay;
    bool m_watching = false;
    // Whether a duellist announced a phase yet; before, both light their own first phase.
    bool m_phaseAnnounced = false;
    // What reached the watchers last since they joined: whose life points, and any phase.
    struct {
        const Duellist *lifePoints = nullptr;
        bool phase = false;
    } m_watcherHeard;
    int m_index = 0;
    QStringList m_trace;
    std::map<int, Card> m_cards;
    QSet<int> m_removed;
    QSet<QString> m_public;
    QSet<QString> m_seenByHost;
    QSet<QString> m_seenByClient;
    QHash<const Duellist *, qsizetype> m_scanned;
};

} // namespace

TEST(RandomDuel, MirroredTablesAgreeAndHiddenCardsStayHidden)
{
    const int actions = int(envNumber("TAVLORA_DUEL_ACTIONS").value_or(200));
    // Every seed runs, so a long run reports each failing seed.
    for (const quint32 seed : seedsOr({11, 2024, 90210}))
        RandomDuel(seed).run(actions);
}

// The same with the client calling the host through a link that breaks after a few actions in a
// hundred: cut at once (the action's bytes may be lost on the way) or once it settled, or silent
// for longer than the link bears. Once both duellists took the duel up again, the tables, the
// watcher's too, agree as before and still no hidden card was named to anyone.
TEST(RandomDuel, ResumesAfterRandomDrops)
{
    const int actions = int(envNumber("TAVLORA_DUEL_ACTIONS").value_or(150));
    for (const quint32 seed : seedsOr({5, 77, 102, 103, 118, 123, 31337}))
        RandomDuel(seed, RandomDuel::Mode::Drops).run(actions);
}

// The bytes every program sends in a few fixed duels, kept in tests/data/wire: a change that
// alters anything on the wire (a message, a field, the text of a log line) shows here as the
// first frame of each connection that differs. TAVLORA_RECORD_WIRE=1 writes the files anew from
// this build instead of comparing.
TEST(RandomDuel, SendsTheRecordedBytes)
{
    const bool record = qEnvironmentVariableIsSet("TAVLORA_RECORD_WIRE");
    for (const quint32 seed : {7u, 314u, 4242u}) {
        RandomDuel duel(seed, RandomDuel::Mode::RecordWire);
        if (!duel.run(100))
            continue;
        const QString path = QStringLiteral(TAVLORA_TEST_DATA "/wire/seed-%1.txt").arg(seed);
        if (record) {
            QSaveFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
            file.write(duel.wire().toLatin1());
            ASSERT_TRUE(file.commit()) << path.toStdString();
            continue;
        }
        const QByteArray recorded = readFile(path);
        ASSERT_FALSE(recorded.isEmpty())
            << "no recording at " << path.toStdString() << "; make it with TAVLORA_RECORD_WIRE=1";
        const QString differences = wireDifferences(QString::fromLatin1(recorded), duel.wire());
        EXPECT_TRUE(differences.isEmpty()) << "seed " << seed << ":\n" << differences.toStdString();
    }
}
