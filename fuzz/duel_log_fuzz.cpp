// The duel log's rendering of a line with hostile text: markup of every kind (speaker colours,
// card links to cards that do and do not exist, life points, web links), cut and broken markup,
// control characters and lone surrogates, as a local line and as a peer's chat line. Clicking
// every character of what was rendered opens no address but http(s).

#include "fuzz_support.h"
#include "net/protocol.h"

#include "tests/support/test_support.h"

#include <QUrl>

#include <cstdlib>

using namespace tavlora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::startQt();
    // A context with the bundled cards, made once; the log only grows, so each run starts from
    // an empty one.
    static test::TableFixture fixture;
    AppContext &ctx = fixture.ctx;
    ctx.log.clear();
    ctx.log.clearCardLinks();
    fixture.sent.sent.clear();
    fixture.program.urls.opened.clear();

    // The first byte picks the way in; a zero byte, when there is one, ends the speaker.
    const QByteArrayView input = fuzz::bytesOf(data, size);
    const int way = input.isEmpty() ? 0 : input.front() % 3;
    const QByteArrayView rest = input.isEmpty() ? input : input.sliced(1);
    const qsizetype cut = rest.indexOf('\0');
    const QString speaker = cut < 0 ? QStringLiteral("Bob") : fuzz::hostileText(rest.first(cut));
    const QString text = fuzz::hostileText(cut < 0 ? rest : rest.sliced(cut + 1));
    if (way == 0)
        ctx.log.AddToLog(text, speaker, false);
    else if (way == 1)
        ctx.log.AddToLog(text, speaker, true);
    else if (const auto parsed = wire::parse(QStringLiteral("ch~") + text); parsed.message)
        ctx.log.receiveChat(std::get<wire::Chat>(*parsed.message));

    const int length = ctx.log.document()->characterCount();
    for (int position = 0; position < length; position += std::max(1, length / 64))
        ctx.log.clickAt(position);
    for (const QUrl &url : fixture.program.urls.opened) {
        if (url.scheme() != u"http" && url.scheme() != u"https")
            std::abort();
    }
    return 0;
}
