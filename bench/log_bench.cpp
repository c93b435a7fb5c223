// The cost of one log line must not grow with the log.
#include "app/app_context.h"
#include "bench_ratios.h"
#include "silent_prompt.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace tavlora;

// A typical line of a duel: a card link (cards of the bundled set lob) and a life-point number.
QString duelLine(int i)
{
    static const char *cards[] = {"Lantern Warden #9", "Dr. Quillon", "Ash, the Ember Drake",
                                  "Cinderfall", "Nightglass Assassin"};
    const int k = i % 5;
    return QStringLiteral("Ann has put down a {card='%1' set='%2'} and loses %3 LP (%4 LP)")
        .arg(QString::fromLatin1(cards[k]), QStringLiteral("lob"))
        .arg(100 + i % 7 * 50)
        .arg(8000 - i % 8000);
}

void BM_AddToLog(benchmark::State &state)
{
    QTemporaryDir dir;
    bench::SilentPrompt prompt;
    SystemClock clock;
    MtRandomSource random(1);
    AppContext ctx(QStringLiteral(TAVLORA_BUNDLED_DATA), {&prompt, &clock, &random, nullptr});
    ctx.user.UserName = QStringLiteral("Ann");
    ctx.duel.setOpponentName(QStringLiteral("Bob"));
    const int existing = int(state.range(0));
    for (int i = 0; i < existing; ++i)
        ctx.log.AddToLog(duelLine(i), QStringLiteral("Game"), i % 2 == 0);
    int i = existing;
    for (auto _ : state)
        ctx.log.AddToLog(duelLine(i++), QStringLiteral("Game"), true);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AddToLog)->Arg(100)->Arg(20000)->Unit(benchmark::kMicrosecond);

const tavlora::bench::RatioCheck addToLogRatio{"BM_AddToLog/20000", "BM_AddToLog/100", 1.5};

} // namespace
