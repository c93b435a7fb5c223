/*
 * Builds the fixtures the tests run programs in: a scripted prompt that records each dialog and
 * answers from queues, a TestProgram that puts an AppContext on a temporary folder with scripted
 * services, and TableFixture and Duellist, which fill a context with bundled cards for table tests
 * and loopback duels. The free functions connect duellists over loopback (directly, through a
 * TestRelay, or as a watcher) and wait with QTest::qWaitFor, which keeps the event loop turning so
 * two programs in one process can talk to each other. SilentPort holds a listening socket whose
 * queue is filled by a caller it never accepts.
 */
#include "test_support.h"

#include "app/program_folder.h"
#include "chat/duel_log.h"
#include "support/test_relay.h"
#include "table/hand_actions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tavlora::test {

void ScriptedPrompt::showMessage(const QString &text, const QString &caption)
{
    shown.push_back({QStringLiteral("message"), text, caption});
    // The callback runs after the entry is recorded, so it already finds it at the back of shown.
    if (onShown)
        onShown(shown.back());
}

bool ScriptedPrompt::askYesNo(const QString &text, const QString &caption)
{
    shown.push_back({QStringLiteral("question"), text, caption});
    if (onShown)
        onShown(shown.back());
    // An empty queue answers yes, so a test scripts only the answers up to the last no it needs.
    if (yesNoAnswers.empty())
        return true;
    const bool answer = yesNoAnswers.front();
    yesNoAnswers.pop_front();
    return answer;
}

std::optional<QString> ScriptedPrompt::askText(const QString &prompt, const QString &title,
                                               const QString &)
{
    shown.push_back({QStringLiteral("input"), prompt, title});
    // Unlike messages and questions, text inputs are recorded without calling onShown.
    if (textAnswers.empty())
        return std::nullopt;
    const QString answer = textAnswers.front();
    textAnswers.pop_front();
    // Only a null string cancels; an empty but non-null string comes back as an empty answer.
    if (answer.isNull())
        return std::nullopt;
    return answer;
}

QString ScriptedPrompt::openFileName(const QString &caption, const QString &startPath,
                                     const QString &)
{
    // Open and save dialogs record the start path as their text and draw from the same fileAnswers
    // queue, so answers are taken in call order across both kinds; an empty queue gives an empty
    // name.
    shown.push_back({QStringLiteral("open"), startPath, caption});
    if (fileAnswers.empty())
        return {};
    const QString answer = fileAnswers.front();
    fileAnswers.pop_front();
    return answer;
}

QString ScriptedPrompt::saveFileName(const QString &caption, const QString &startPath,
                                     const QString &)
{
    shown.push_back({QStringLiteral("save"), startPath, caption});
    if (fileAnswers.empty())
        return {};
    const QString answer = fileAnswers.front();
    fileAnswers.pop_front();
    return answer;
}

QStringList ScriptedPrompt::messages() const
{
    QStringList texts;
    for (const Shown &s : shown) {
        if (s.kind == u"message")
            texts.append(s.text);
    }
    return texts;
}

TestProgram::TestProgram()
    : TestProgram(nullptr)
{}

TestProgram::TestProgram(MessageSender *sender)
{
    // ctx is built after the services it points to and, being declared last, destroyed before
    // them.
    ctx = std::make_unique<AppContext>(
        dir.path(), AppContext::Services{&prompt, &clock, &random, &urls, sender});
    ctx->user.UserName = QStringLiteral("Ann");
}

// sent is declared before program, so the pointer program is built with already points at a
// constructed sender.
TableFixture::TableFixture()
    : ctx(*program.ctx)
    , play(program.ctx->tablePlay)
{
    // The bundled data must be in the folder before card() looks any card up.
    program.copyBundledData();
    sent.connected = true;
    ctx.session.setMode(ConnectionMode::Host);
    ctx.duel.setOpponentName(QStringLiteral("Bob"));
}

CardRecord TableFixture::card(const QString &name, int tableNo) const
{
    // The sets are tried in this order and the first record whose name matches wins, so a name
    // found in two sets comes from the earlier one.
    for (const QString &set :
         {QStringLiteral("lob"), QStringLiteral("mrw"), QStringLiteral("skf")}) {
        CardRecord record = ctx.cards.LoadCardInfo(set, name, false);
        if (record.name == name) {
            record.tableNo = qint16(tableNo);
            return record;
        }
    }
    return {};
}

void TableFixture::loadPile(const QStringList &names)
{
    QVector<CardRecord> pile;
    for (const QString &name : names)
        pile.append(card(name, int(pile.size()) + 1));
    ctx.table.DeckCards().assign(pile);
    ctx.duel.setDrawCount(0);
    ctx.duel.setDeckLoaded(true);
}

void TableFixture::giveHand(const QStringList &names, int firstTableNo)
{
    // Post-increment numbers giveHand({A, B}, 5) as 5 and 6.
    for (const QString &name : names)
        ctx.table.HandCards().append(card(name, firstTableNo++));
}

QStringList TableFixture::logLines() const
{
    QStringList lines;
    for (QTextBlock b = ctx.log.document()->begin(); b.isValid(); b = b.next())
        if (!b.text().isEmpty())
            lines.append(b.text());
    return lines;
}

QStringList TableFixture::gameLines() const
{
    // Only bodies starting with exactly this prefix count; the prefix is cut off before
    // unescaping.
    const QString prefix = QStringLiteral("ch~<Game> ");
    QStringList lines;
    for (const QString &body : sent.toOpponent())
        if (body.startsWith(prefix))
            lines.append(DuelLog::unescapeChat(body.mid(prefix.size())));
    return lines;
}

QStringList TableFixture::tableMessages() const
{
    QStringList bodies;
    for (const QString &body : sent.toOpponent())
        if (!body.startsWith(QStringLiteral("ch~")))
            bodies.append(body);
    return bodies;
}

void TableFixture::clearRecords()
{
    // Only the sent messages, the log and the shown dialogs are cleared; scripted answer queues
    // and the other recorders keep their contents.
    sent.sent.clear();
    ctx.log.clear();
    program.prompt.shown.clear();
}

void TestProgram::writeFile(const QString &relative, const QByteArray &bytes) const
{
    const QString target = path(relative);
    // The parent folders are made first; if the file still cannot be opened nothing is written and
    // no error is raised.
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile file(target);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

void TestProgram::copyFixture(const QString &name) const
{
    fillFromBundledData(QStringLiteral(TAVLORA_TEST_DATA) + u'/' + name, dir.path());
}

void TestProgram::copyBundledData() const
{
    fillFromBundledData(QStringLiteral(TAVLORA_BUNDLED_DATA), dir.path());
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // An unreadable file gives an empty array, the same as an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

std::unique_ptr<QTcpSocket> connectOpponent(AppContext &ctx)
{
    // The raw peer says only what its test scripts, a greeting included, however long the test
    // takes (a sanitized build takes its time).
    ctx.connection.setHandshakeWait(3600 * 1000);
    // Port 0 lets the system choose; the chosen port is read back through opponentServerPort after
    // listening.
    ctx.session.ports = SessionPorts{0, 0};
    if (!ctx.session.listen())
        return nullptr;
    auto peer = std::make_unique<QTcpSocket>();
    peer->connectToHost(QHostAddress::LocalHost, ctx.session.opponentServerPort());
    // On a timeout the peer socket is destroyed on return and null is given back.
    if (!QTest::qWaitFor([&] { return ctx.session.opponentConnected(); }, 5000))
        return nullptr;
    return peer;
}

const QStringList DuelPile{QStringLiteral("Pale Moth"), QStringLiteral("Mirrorfin Carp"),
                           QStringLiteral("Lumenmote Sprite"), QStringLiteral("Gale Sparrow"),
                           QStringLiteral("Barrowtender Ghoul")};

Duellist::Duellist(const QString &name, const QStringList &pile)
    : ctx(*program.ctx)
{
    program.copyBundledData();
    ctx.user.UserName = name;
    ctx.session.ports = SessionPorts{0, 0};
    QVector<CardRecord> cards;
    for (const QString &card : pile) {
        cards.append(ctx.cards.LoadCardInfo(QStringLiteral("lob"), card, false));
        // The number is set after the append, so cards.size() is the card's 1-based position;
        // every card here is loaded from the lob set.
        cards.back().tableNo = qint16(cards.size());
    }
    ctx.table.DeckCards().assign(cards);
    ctx.duel.setDeckLoaded(true);
    // received grows with every byte in arrival order and is never cleared here.
    QObject::connect(&ctx.session, &Session::received,
                     [this](Peer, const QByteArray &bytes) { received += bytes; });
}

QStringList Duellist::logLines() const
{
    QStringList lines;
    for (QTextBlock b = ctx.log.document()->begin(); b.isValid(); b = b.next())
        if (!b.text().isEmpty())
            lines.append(b.text());
    return lines;
}

bool Duellist::waitForLine(const QString &line) const
{
    // Each poll rereads the whole log while events are processed, for up to five seconds.
    return QTest::qWaitFor([&] { return logged(line); }, 5000);
}

int Duellist::drawAndPlay(PlayMode mode)
{
    DrawCard(ctx.tablePlay, false);
    const int n = ctx.table.HandCards()[1].tableNo;
    playFromHand(ctx.tablePlay, 0, mode);
    return n;
}

namespace {

// The client calls the listening host at this port (its duel port, or one that leads there) and
// both greet.
void callHost(Duellist &host, Duellist &client, quint16 port)
{
    // ASSERT in a void function only returns from it, so callers must check for fatal failures
    // themselves.
    const QString opponentIs = QStringLiteral("<Game> Your Opponent is ");
    // The port can be the host's own duel port or the relay's, which is how one helper serves both
    // connect functions.
    client.ctx.session.ports.host = port;
    ASSERT_TRUE(client.ctx.connection.Connect(QStringLiteral("127.0.0.1"), false, false));
    ASSERT_TRUE(client.waitForLine(opponentIs + host.ctx.user.UserName));
    ASSERT_TRUE(host.waitForLine(opponentIs + client.ctx.user.UserName));
}

} // namespace

void connectDuel(Duellist &host, Duellist &client)
{
    // Listening comes first because the duel port is system-chosen and known only once the server
    // listens.
    ASSERT_TRUE(host.ctx.connection.Listen(false));
    callHost(host, client, host.ctx.session.opponentServerPort());
}

DuelLink::Times quickLinkTimes()
{
    DuelLink::Times times;
    // The silence limit is six keep-alive intervals, and a retry comes after one and a half.
    times.keepAliveMs = 100;
    times.silenceMs = 600;
    times.retryMs = 150;
    times.waitMs = 20000;
    times.proofMs = 1000;
    return times;
}

void connectRelayedDuel(Duellist &host, Duellist &client, std::unique_ptr<TestRelay> &relay)
{
    // Both links take the quick times before any connection exists, so the whole session runs on
    // them.
    for (Duellist *side : {&host, &client})
        side->ctx.connection.link().setTimes(quickLinkTimes());
    ASSERT_TRUE(host.ctx.connection.Listen(false));
    // The relay is made after Listen, because its target port exists only then.
    relay = std::make_unique<TestRelay>(host.ctx.session.opponentServerPort());
    ASSERT_NO_FATAL_FAILURE(callHost(host, client, relay->port()));
    // Up to three seconds are allowed for both links to agree that a dropped duel can be resumed.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return host.ctx.connection.link().canResume() &&
                   client.ctx.connection.link().canResume();
        },
        3000));
}

void watch(Duellist &watcher, Duellist &duellist)
{
    // The watcher is pointed at the duellist's watcher port, not its duel port.
    watcher.ctx.session.ports.watcher = duellist.ctx.session.watcherServerPort();
    ASSERT_TRUE(watcher.ctx.connection.Connect(QStringLiteral("127.0.0.1"), false, true));
    ASSERT_TRUE(duellist.waitForLine(QStringLiteral("<Game> A Watcher has Connected!")));
}

quint16 freePort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

SilentPort::SilentPort()
{
    // Any failed step returns early and leaves m_port at 0, so port() is 0 when no silent port
    // could be made; getsockname writes the system-chosen port back into address, which connect
    // then targets.
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // A queue of one, filled by a caller that is never taken.
    if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), size) != 0 ||
        ::listen(m_listener, 0) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &size) != 0)
        return;
    m_caller = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port is published only once the caller has connected, that is, once the queue is known
    // to be full.
    if (::connect(m_caller, reinterpret_cast<sockaddr *>(&address), size) == 0)
        m_port = ntohs(address.sin_port);
}

SilentPort::~SilentPort()
{
    // Only descriptors that were opened are closed; both start at -1, which is also what a failed
    // socket call returns.
    for (const int fd : {m_caller, m_listener})
        if (fd >= 0)
            ::close(fd);
}

bool waitForMirror(const Duellist &side, int n, const QString &caption)
{
    return QTest::qWaitFor(
        [&] {
            // ControlExists is checked first so slot(n) is read only for an existing control; all
            // three conditions must hold in the same poll.
            return side.ctx.table.ControlExists(n) && side.ctx.table.slot(n).visible &&
                   side.ctx.table.slot(n).nameCaption == caption;
        },
        5000);
}

CardRecord cardNamed(const QString &name, int tableNo)
{
    CardRecord card;
    // Every other field keeps its default.
    card.name = name;
    card.tableNo = qint16(tableNo);
    return card;
}

QStringList pileNames(const TableState &table)
{
    QStringList names;
    for (const CardRecord &card : table.DeckCards().cards())
        names.append(card.name);
    return names;
}

} // namespace tavlora::test
