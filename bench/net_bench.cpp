// The receiving side of a duel: cutting a flood of bytes into messages must cost about what
// finding the end markers costs and stay linear in the flood, and a card played on one side must
// show on the other in about the time the two sides' own work takes, nothing lost in between.
// A peer that floods the program and never reads its answers must not grow its memory much.
#include "bench_ratios.h"
#include "silent_prompt.h"

#include "app/app_context.h"
#include "app/program_folder.h"
#include "net/frame.h"
#include "net/frame_reader.h"
#include "table/play_actions.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include <unistd.h>

namespace {

using namespace tavlora;

// Whole frames of the kinds a duel sends most, up to at least `megabytes` MB.
QByteArray typicalFrames(int megabytes)
{
    const qsizetype size = qsizetype(megabytes) * 1024 * 1024;
    QByteArray bytes;
    bytes.reserve(size + 64);
    for (int i = 0; bytes.size() < size; ++i) {
        const int n = 1 + i % 60;
        QString body;
        switch (i % 4) {
        case 0:
            body = QStringLiteral("mv~%1~%2:%3").arg(n).arg(1000 + i % 2000).arg(3000 + i % 3000);
            break;
        case 1:
            body = QStringLiteral("lc~%1~Vellmoor Lancer:lob").arg(n);
            break;
        case 2:
            body = QStringLiteral("ch~<Ann> hello there");
            break;
        default:
            body = QStringLiteral("fc~%1~0").arg(n);
        }
        bytes += Frame::frameFor(body);
    }
    return bytes;
}

void BM_ReceiveFrames(benchmark::State &state)
{
    const QByteArray bytes = typicalFrames(int(state.range(0)));
    qsizetype bodies = 0;
    for (auto _ : state) {
        FrameReader reader;
        bodies = 0;
        reader.push(bytes, [&bodies](QByteArrayView body) {
            benchmark::DoNotOptimize(body.data());
            ++bodies;
            return true;
        });
    }
    if (bodies == 0)
        state.SkipWithError("no message was cut");
    state.counters["messages"] = double(bodies);
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ReceiveFrames)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond);

// The floor of any framer: memchr finding every end marker (FF FE) in the same bytes.
void BM_MemchrEndMarkers(benchmark::State &state)
{
    const QByteArray bytes = typicalFrames(int(state.range(0)));
    const char *begin = bytes.constData();
    const char *end = begin + bytes.size();
    for (auto _ : state) {
        qsizetype markers = 0;
        for (const char *at = begin; at + 1 < end; ++at) {
            at = static_cast<const char *>(std::memchr(at, 0xFF, size_t(end - at - 1)));
            if (!at)
                break;
            if (at[1] == char(0xFE))
                ++markers;
        }
        benchmark::DoNotOptimize(markers);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_MemchrEndMarkers)->Arg(16)->Unit(benchmark::kMillisecond);

const bench::RatioCheck receiveRatio{"BM_ReceiveFrames/16", "BM_MemchrEndMarkers/16", 3.0};
// Sixteen times the bytes may cost at most 1.5 times as much a byte: a buffer consumed from its
// front frame by frame would go quadratic here.
const bench::RatioCheck floodRatio{"BM_ReceiveFrames/16", "BM_ReceiveFrames/1", 16 * 1.5};

// One program of a duel in its own folder filled with the bundled cards.
struct Program {
    QTemporaryDir dir;
    bench::SilentPrompt prompt;
    SystemClock clock;
    MtRandomSource random{1};
    std::unique_ptr<AppContext> ctx;

    explicit Program(const QString &name)
    {
        fillFromBundledData(QStringLiteral(TAVLORA_BUNDLED_DATA), dir.path());
        ctx = std::make_unique<AppContext>(dir.path(),
                                           AppContext::Services{&prompt, &clock, &random});
        ctx->user.UserName = name;
        ctx->session.ports = SessionPorts{0, 0};
    }
};

// Runs the event loop until done() or five seconds pass; false on the time-out.
template <typename Done> bool spinUntil(Done done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.hasExpired(5000))
            return false;
        QCoreApplication::processEvents();
    }
    return true;
}

// Lets whatever the programs do on their own (after connecting, say) finish.
void settle()
{
    QElapsedTimer timer;
    timer.start();
    while (!timer.hasExpired(200))
        QCoreApplication::processEvents();
}

// The host's own table numbers, played in turn; then the table is cleared outside the timing.
constexpr int TableNumbers = 60;

void clearTable(AppContext &ctx)
{
    for (int n = 1; n <= TableGeometry::MaxTableNo; ++n)
        ctx.table.UnloadTableCard(n);
    ctx.table.TableCards().reset(0);
    ctx.table.createEmptyZones();
    ctx.log.clear();
}

// Plays a fresh hand card face up under the next table number; the table is cleared (timing
// paused) once every number was used.
class Player {
public:
    explicit Player(AppContext &ctx)
        : m_ctx(ctx)
        , m_card(ctx.cards.LoadCardInfo(QStringLiteral("lob"), QStringLiteral("Vellmoor Lancer"),
                                        false))
    {}
    bool valid() const { return !m_card.name.isEmpty(); }
    const QString &name() const { return m_card.name; }

    template <typename Clear> int playNext(benchmark::State &state, Clear clear)
    {
        if (m_next > TableNumbers) {
            state.PauseTiming();
            clear();
            m_next = 1;
            state.ResumeTiming();
        }
        CardRecord card = m_card;
        card.tableNo = qint16(m_next);
        m_ctx.table.HandCards().append(card);
        playFromHand(m_ctx.tablePlay, m_ctx.table.HandCards().upperBound() - 1, PlayMode::FaceUp);
        return m_next++;
    }

private:
    AppContext &m_ctx;
    const CardRecord m_card;
    int m_next = 1;
};

// The sender alone: a host with nobody connected.
void BM_ActionLocal(benchmark::State &state)
{
    Program host(QStringLiteral("Ann"));
    if (!host.ctx->session.listen()) {
        state.SkipWithError("cannot listen");
        return;
    }
    Player player(*host.ctx);
    if (!player.valid()) {
        state.SkipWithError("the bundled card is missing");
        return;
    }
    settle();
    for (auto _ : state) {
        const int n = player.playNext(state, [&] { clearTable(*host.ctx); });
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(host.ctx->table.slot(n).visible);
    }
}
BENCHMARK(BM_ActionLocal)->Unit(benchmark::kMicrosecond);

// Host and client over loopback: from the host playing a card until the client shows it, named,
// with its log line, every message of the play handled.
void BM_ActionToMirror(benchmark::State &state)
{
    Program host(QStringLiteral("Ann"));
    Program client(QStringLiteral("Bob"));
    AppContext &sender = *host.ctx;
    AppContext &mirror = *client.ctx;
    if (!sender.session.listen()) {
        state.SkipWithError("cannot listen");
        return;
    }
    mirror.session.ports.host = sender.session.opponentServerPort();
    mirror.session.connectTo(QStringLiteral("127.0.0.1"));
    if (!spinUntil([&] {
            return sender.session.opponentConnected() && mirror.session.opponentConnected();
        })) {
        state.SkipWithError("the two programs did not connect");
        return;
    }
    Player player(sender);
    if (!player.valid()) {
        state.SkipWithError("the bundled card is missing");
        return;
    }
    settle();

    // Messages sent by the host and cut at the client, counted from here on.
    int sent = 0;
    int handled = 0;
    int lines = 0;
    const auto copy = sender.session.logCopy;
    sender.session.logCopy = [&sent, copy](const QString &line) {
        ++sent;
        copy(line);
    };
    FrameReader counter;
    QObject::connect(&mirror.session, &Session::received, &mirror,
                     [&handled, &counter](Peer from, const QByteArray &bytes) {
                         if (from == Peer::Opponent)
                             handled += int(counter.push(bytes).size());
                     });
    QObject::connect(&mirror.log, &DuelLog::lineAdded, &mirror, [&lines] { ++lines; });

    for (auto _ : state) {
        const int linesBefore = lines;
        const int n = player.playNext(state, [&] {
            clearTable(sender);
            clearTable(mirror);
        });
        const bool shown = spinUntil([&] {
            const TableSlot &slot = mirror.table.slot(n);
            return handled == sent && lines > linesBefore && slot.loaded && slot.visible &&
                   slot.nameVisible && slot.nameCaption == player.name();
        });
        if (!shown) {
            state.SkipWithError("the card did not reach the other side");
            break;
        }
    }
    sender.session.logCopy = copy;
}
BENCHMARK(BM_ActionToMirror)->Unit(benchmark::kMicrosecond);

const bench::RatioCheck mirrorRatio{"BM_ActionToMirror", "BM_ActionLocal", 3.0};

// The resident memory of this process in MB; negative where the system does not tell.
double residentMegabytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> pages = statm.readAll().split(' ');
    bool ok = false;
    const double resident = pages.value(1).toDouble(&ok);
    return ok ? resident * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : -1;
}

// The i-th frame of a hostile flood: questions the program answers, redraws of the peer's own
// table numbers, a handshake again and again, and long chat lines.
QString hostileBody(int i)
{
    const QString n = QString::number(61 + i % 59);
    switch (i % 8) {
    case 0:
        return QStringLiteral("si~") + n;
    case 1:
        return QStringLiteral("sg~x");
    case 2:
        return QStringLiteral("mi~Eve:5");
    case 3:
        return QStringLiteral("lc~") + n + QStringLiteral("~Pale Moth:lob");
    case 4:
        return QStringLiteral("vh~") + n + QStringLiteral("~") + QString::number(i / 8 % 2);
    case 5:
        return QStringLiteral("ii~") + n + QStringLiteral("~Gale Sparrow:lob");
    case 6:
        return QStringLiteral("fc~") + n + QStringLiteral("~") + QString::number(i / 8 % 2);
    default:
        return QStringLiteral("ch~<Eve> ") + QString(2000, QChar(u'a' + i / 8 % 26));
    }
}

// A host flooded with 100,000 such frames by a peer that never reads: whatever the program keeps
// (log lines, pictures, answers waiting to be sent) shows as growth of the resident memory. Run
// once: memory freed in one run would be reused by the next and hide its growth (for the same
// reason its figure is cleanest run alone, --benchmark_filter=BM_HostileFlood).
void BM_HostileFlood(benchmark::State &state)
{
    constexpr int Frames = 100000;
    constexpr int Batch = 1000;
    Program host(QStringLiteral("Ann"));
    AppContext &ctx = *host.ctx;
    if (!ctx.session.listen()) {
        state.SkipWithError("cannot listen");
        return;
    }
    QTcpSocket peer;
    // Holds at most a byte of the answers: the rest waits in the system's buffers, then in the
    // program's.
    peer.setReadBufferSize(1);
    peer.connectToHost(QHostAddress::LocalHost, ctx.session.opponentServerPort());
    if (!spinUntil([&] {
            return ctx.session.opponentConnected() &&
                   peer.state() == QAbstractSocket::ConnectedState;
        })) {
        state.SkipWithError("the peer did not connect");
        return;
    }
    qint64 received = 0;
    QObject::connect(&ctx.session, &Session::received, &ctx,
                     [&received](Peer, const QByteArray &bytes) { received += bytes.size(); });
    settle();

    for (auto _ : state) {
        const double before = residentMegabytes();
        qint64 written = 0;
        int delivered = 0;
        // In batches, so the peer's own unsent bytes stay small beside what the program keeps.
        for (int first = 0; first < Frames && ctx.session.opponentConnected(); first += Batch) {
            QByteArray bytes;
            for (int i = first; i < first + Batch; ++i)
                bytes += Frame::frameFor(hostileBody(i));
            written += bytes.size();
            peer.write(bytes);
            if (!spinUntil(
                    [&] { return received >= written || !ctx.session.opponentConnected(); })) {
                state.SkipWithError("the program stopped taking the flood");
                return;
            }
            delivered = first + Batch;
        }
        const double after = residentMegabytes();
        if (before < 0 || after < 0) {
            state.SkipWithError("no resident memory figure on this system");
            return;
        }
        state.counters["memory_growth_mb"] = after - before;
        state.counters["frames_taken"] = double(delivered);
    }
}
BENCHMARK(BM_HostileFlood)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);

const bench::CounterCheck floodMemory{"BM_HostileFlood", "memory_growth_mb", 64};

} // namespace
