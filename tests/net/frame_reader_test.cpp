#include "net/dispatcher.h"
#include "net/frame.h"
#include "net/frame_reader.h"
#include "net/recording_sender.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tavlora;

namespace {
QByteArray framed(const char *body)
{
    return Frame::frameFor(QString::fromLatin1(body));
}

QStringList pushAll(FrameReader &reader, const std::vector<QByteArray> &chunks)
{
    QStringList bodies;
    for (const QByteArray &chunk : chunks)
        bodies += reader.push(chunk);
    return bodies;
}
} // namespace

TEST(FrameReader, CutsFramesFromAnyChunking)
{
    const QByteArray two = framed("nl~7500") + framed("fc~5~0");
    // A frame whose held bytes (start marker, "x", body) come to exactly the cap, and one byte
    // more.
    const QByteArray head("\xfe\xffx");
    const QByteArray end("\xff\xfe");
    const QByteArray atCap(FrameReader::MaxPending - head.size(), 'a');
    const QByteArray pastCap(FrameReader::MaxPending - head.size() + 1, 'b');
    struct Case {
        const char *what;
        std::vector<QByteArray> chunks;
        QStringList bodies;
    };
    const Case cases[] = {
        {"two frames in one read", {two}, {"nl~7500", "fc~5~0"}},
        {"markers split across reads",
         {QByteArray("\xfe"), QByteArray("\xffxnl~1\xff"), QByteArray("\xfe\xfe\xff"),
          QByteArray("xnl~2\xff\xfe")},
         {"nl~1", "nl~2"}},
        {"garbage before a frame", {QByteArray("junk\xfe\xfe") + framed("nl~3")}, {"nl~3"}},
        {"an end marker without a start is dropped, the next frame is not held back",
         {QByteArray("junk\xff\xfe") + framed("nl~4")},
         {"nl~4"}},
        {"a lone start marker waits", {QByteArray("\xfe\xff")}, {}},
        {"a broken frame gives way to the next start marker",
         {QByteArray("\xfe\xffxnl~bro") + framed("nl~5")},
         {"nl~5"}},
        {"single marker bytes inside a body stay",
         {QByteArray("\xfe\xffxch~\xfe"
                     "a\xff\xff\xfe")},
         {QString::fromLatin1("ch~\xfe"
                              "a\xff")}},
        {"empty bodies are skipped",
         {framed("") + QByteArray("\xfe\xff\xff\xfe") + framed("a~")},
         {"a~"}},
        {"Windows-1252 text",
         {QByteArray("\xfe\xffxch~\x80\xff\xfe")},
         {QStringLiteral("ch~\u20ac")}},
        {"holding exactly the cap keeps the frame until its end",
         {head + atCap, end},
         {QString::fromLatin1(atCap)}},
        {"one byte past the cap is discarded, the next frame is read",
         {head + pastCap, end + framed("nl~6")},
         {"nl~6"}},
    };
    for (const Case &c : cases) {
        FrameReader reader;
        EXPECT_EQ(pushAll(reader, c.chunks), c.bodies) << c.what;
    }

    // Every split of the two frames into two reads gives the same bodies.
    for (qsizetype at = 0; at <= two.size(); ++at) {
        FrameReader reader;
        EXPECT_EQ(pushAll(reader, {two.left(at), two.mid(at)}), QStringList({"nl~7500", "fc~5~0"}))
            << at;
        EXPECT_EQ(reader.pending(), 0) << at;
    }
    // And byte by byte.
    FrameReader reader;
    std::vector<QByteArray> bytes;
    for (char c : two)
        bytes.push_back(QByteArray(1, c));
    EXPECT_EQ(pushAll(reader, bytes), QStringList({"nl~7500", "fc~5~0"}));
}

TEST(FrameReader, HoldsNoMoreThanTheCapWhileWaitingForAnEndMarker)
{
    FrameReader reader;
    const QByteArray flood(4096, 'a');
    reader.push(QByteArray("\xfe\xffxch~"));
    for (int i = 0; i < 40; ++i) {
        EXPECT_TRUE(reader.push(flood).isEmpty());
        EXPECT_LE(reader.pending(), FrameReader::MaxPending);
    }
    EXPECT_GE(reader.overflows(), 1);
    // The runaway frame's end is thrown away; the stream goes on with the next frame.
    EXPECT_EQ(reader.push(QByteArray("tail\xff\xfe") + framed("nl~6")), QStringList({"nl~6"}));
    EXPECT_EQ(reader.pending(), 0);

    // A flood of complete frames in one piece is no overflow.
    FrameReader flooded;
    QByteArray many;
    for (int i = 0; i < 20000; ++i)
        many += framed("mv~5~100:200");
    EXPECT_EQ(flooded.push(many).size(), 20000);
    EXPECT_EQ(flooded.overflows(), 0);
}

TEST(FrameReader, AFrameTrickledByteByByteIsHeldWithoutBeingCopiedAgain)
{
    // The held bytes reach the cap with the end marker's first byte: the frame still comes out.
    // The next frame goes one byte past the cap and is discarded; the one after it is read.
    const QByteArray head("\xfe\xffx");
    const QByteArray atCap(FrameReader::MaxPending - head.size() - 1, 'a');
    const QByteArray pastCap(FrameReader::MaxPending - head.size(), 'b');
    const QByteArray stream =
        head + atCap + "\xff\xfe" + head + pastCap + "\xff\xfe" + framed("nl~1");

    FrameReader reader;
    QStringList bodies;
    // Each byte is appended where the held bytes lie: their buffer is made anew only when it
    // grows, a few times for the whole frame, where copying them for each byte would make it
    // anew each time.
    int buffersMade = 0;
    qsizetype capacity = 0;
    for (const char c : stream) {
        bodies += reader.push(QByteArrayView(&c, 1));
        buffersMade += reader.heldCapacity() != capacity;
        capacity = reader.heldCapacity();
        ASSERT_LE(reader.pending(), FrameReader::MaxPending);
    }
    EXPECT_EQ(bodies, QStringList({QString::fromLatin1(atCap), QStringLiteral("nl~1")}));
    EXPECT_EQ(reader.overflows(), 1);
    EXPECT_LT(buffersMade, 200);
}

TEST(ReceiveLoop, LogsRelaysAndDispatchesEachBodyInOrderWhileConnected)
{
    Dispatcher dispatcher;
    RecordingSender sender;
    sender.connected = true;
    QStringList events;
    dispatcher.setHandler<wire::LifePoints>([&](const wire::LifePoints &m) {
        events.append(QStringLiteral("nl ") + QString::number(m.value));
    });
    // A handler that ends the connection: the bodies after it are not handled.
    dispatcher.setHandler<wire::SoftReset>(
        [&](const wire::SoftReset &) { sender.connected = false; });
    ReceiveLoop loop(dispatcher, sender);
    loop.logCopy = [&](const QString &line) { events.append(QStringLiteral("log ") + line); };
    QStringList overflowLines;
    loop.onOverflow = [&](const QString &line) { overflowLines.append(line); };

    loop.receive(framed("nl~1") + framed("NL~2") + framed("sr~") + framed("nl~3"));
    EXPECT_EQ(events, QStringList({"log Remote-nl~1", "nl 1", "log Remote-NL~2", "nl 2",
                                   "log Remote-sr~"}));
    const std::vector<RecordingSender::Sent> relayed{{RecordingSender::Target::Relay, "nl~1"},
                                                     {RecordingSender::Target::Relay, "NL~2"},
                                                     {RecordingSender::Target::Relay, "sr~"}};
    EXPECT_EQ(sender.sent, relayed);

    loop.receive(QByteArray("\xfe\xffx") + QByteArray(FrameReader::MaxPending + 1, 'a'));
    EXPECT_EQ(overflowLines.size(), 1);
}

TEST(ReceiveLoop, AHandlerThatEndsTheConnectionDropsWhatIsLeft)
{
    Dispatcher dispatcher;
    RecordingSender sender;
    sender.connected = true;
    QStringList handled;
    ReceiveLoop loop(dispatcher, sender);
    dispatcher.setHandler<wire::LifePoints>(
        [&](const wire::LifePoints &m) { handled.append(QString::number(m.value)); });
    // The connection ends inside a handler, and its end forgets the half frame, as the program's
    // close does: the cut in progress must neither use the forgotten bytes nor keep its own rest.
    dispatcher.setHandler<wire::SoftReset>([&](const wire::SoftReset &) {
        sender.connected = false;
        loop.reset();
    });
    const QByteArray ending = framed("sr~");
    const QByteArray late = framed("nl~9");
    loop.receive(ending.left(4));
    loop.receive(ending.mid(4) + framed("nl~3") + late.left(5));
    EXPECT_EQ(loop.reader().pending(), 0);

    sender.connected = true;
    loop.receive(late.mid(5) + framed("nl~4"));
    EXPECT_EQ(handled, QStringList{"4"});

    // The reader alone: a taker that clears it and goes on still leaves nothing held.
    FrameReader reader;
    reader.push(ending.left(4));
    reader.push(ending.mid(4) + late.left(5), [&reader](QByteArrayView) {
        reader.clear();
        return true;
    });
    EXPECT_EQ(reader.pending(), 0);
}
