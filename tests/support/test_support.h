#pragma once

#include "app/app_context.h"
#include "base/random_source.h"
#include "base/services.h"
#include "net/recording_sender.h"
#include "table/play_actions.h"
#include "table/table_play.h"

#include <QDateTime>
#include <QStringList>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>

#include <deque>
#include <functional>
#include <memory>
#include <ostream>

namespace tavlora::test {

class TestRelay;

// Records every dialog and answers from a script.
class ScriptedPrompt : public UserPrompt {
public:
    struct Shown {
        QString kind; // "message", "question", "input", "open", "save"
        QString text;
        QString caption;
    };
    std::vector<Shown> shown;
    std::deque<bool> yesNoAnswers;   // default: yes
    std::deque<QString> textAnswers; // a null QString cancels; default: cancel
    std::deque<QString> fileAnswers; // default: cancel
    // Called as each message or question is shown, to look at the program at that moment.
    std::function<void(const Shown &)> onShown;

    void showMessage(const QString &text, const QString &caption) override;
    bool askYesNo(const QString &text, const QString &caption) override;
    std::optional<QString> askText(const QString &prompt, const QString &title,
                                   const QString &initial) override;
    QString openFileName(const QString &caption, const QString &startPath,
                         const QString &filter) override;
    QString saveFileName(const QString &caption, const QString &startPath,
                         const QString &filter) override;

    QStringList messages() const;
};

class FixedClock : public Clock {
public:
    QDateTime time = QDateTime(QDate(2003, 1, 14), QTime(9, 5, 30));
    QDateTime now() const override { return time; }
};

class RecordingUrlOpener : public UrlOpener {
public:
    QList<QUrl> opened;
    void open(const QUrl &url) override { opened.append(url); }
};

class RecordingPageLoader : public PageLoader {
public:
    QStringList calls;
    void load(const QUrl &url) override
    {
        calls.append(QStringLiteral("load ") + url.toString(QUrl::FullyEncoded));
    }
    void refresh() override { calls.append(QStringLiteral("refresh")); }
};

// A program folder in a temporary directory with a context on it and scripted services.
struct TestProgram {
    QTemporaryDir dir;
    ScriptedPrompt prompt;
    FixedClock clock;
    MtRandomSource random{12345};
    RecordingUrlOpener urls;
    RecordingPageLoader browser;
    std::unique_ptr<AppContext> ctx;

    TestProgram();
    // Messages go to sender instead of the session.
    explicit TestProgram(MessageSender *sender);
    QString path(const QString &relative) const { return dir.path() + u'/' + relative; }
    // Writes a file below the program folder (folders created), bytes as given.
    void writeFile(const QString &relative, const QByteArray &bytes) const;
    // Copies the fixture folder tests/data/<name> into the program folder.
    void copyFixture(const QString &name) const;
    // Copies the program's bundled data (data/) into the program folder.
    void copyBundledData() const;
};

QByteArray readFile(const QString &path);

// Makes the context's session the host of a duel (on ports the system chooses) with a bare socket
// as its opponent, and waits until the connection is up. Null when it could not be made.
std::unique_ptr<QTcpSocket> connectOpponent(AppContext &ctx);

// A duel on one side of the table, for the table actions: the bundled cards, the player Ann
// against Bob as the host (Session mode Host, RecordingSender reporting a connection), every
// message recorded.
struct TableFixture {
    RecordingSender sent;
    TestProgram program{&sent};
    AppContext &ctx;
    TablePlay &play;

    TableFixture();
    // The bundled card of that name (any set), numbered tableNo; an empty record when unknown.
    CardRecord card(const QString &name, int tableNo) const;
    // Fills the draw pile with these bundled cards, numbered 1.. in order, as a deck taken into
    // play: DeckLoaded set, DrawCount 0.
    void loadPile(const QStringList &names);
    // Puts these bundled cards in the hand, numbered from firstTableNo on.
    void giveHand(const QStringList &names, int firstTableNo = 1);
    // The log's lines as plain text, in order, without empty lines.
    QStringList logLines() const;
    // The table's log lines as written, markup included: the "Game" chat lines sent, in order.
    QStringList gameLines() const;
    // The bodies sent to the opponent other than chat lines ("ch~"), in order.
    QStringList tableMessages() const;
    void clearRecords();
};

// The standard pile of a duellist in the loopback duel tests.
extern const QStringList DuelPile;

// One program of a duel on this machine: the bundled cards, a deck of the pile's cards (any set)
// in play, free ports, and every byte it receives kept.
struct Duellist {
    TestProgram program;
    AppContext &ctx;
    QByteArray received;

    explicit Duellist(const QString &name, const QStringList &pile = DuelPile);

    QStringList logLines() const;
    bool logged(const QString &line) const { return logLines().contains(line); }
    bool waitForLine(const QString &line) const;
    // Draws the top card and plays it; returns its table number.
    int drawAndPlay(PlayMode mode);
    QString tableName(int n) const { return ctx.table.TableCards()[n].name; }
};

// Host and client, connected and past the handshake (the host is called Ann, the client Bob).
void connectDuel(Duellist &host, Duellist &client);
// The duel link's times, quick enough for a test, in the same proportions as the program's own.
DuelLink::Times quickLinkTimes();
// As connectDuel, but the client calls the host through a relay the test can break, both sides
// take quickLinkTimes, and the test goes on once both agreed to resume a dropped duel.
void connectRelayedDuel(Duellist &host, Duellist &client, std::unique_ptr<TestRelay> &relay);
// The watcher connects to the duellist's watcher port and is greeted.
void watch(Duellist &watcher, Duellist &duellist);
// The mirror of card n on the other side has settled.
bool waitForMirror(const Duellist &side, int n, const QString &caption);

// A local port nobody listens on: taken from the system and given back.
quint16 freePort();

// A local port that takes no more callers: the queue of its listening socket is full, so a
// connection attempt to it neither succeeds nor fails until the system gives up, as with an
// address where nobody answers.
class SilentPort {
public:
    SilentPort();
    ~SilentPort();
    SilentPort(const SilentPort &) = delete;
    SilentPort &operator=(const SilentPort &) = delete;
    quint16 port() const { return m_port; }

private:
    int m_listener = -1;
    int m_caller = -1;
    quint16 m_port = 0;
};

// A card record with only a name and a table number, for zone tests.
CardRecord cardNamed(const QString &name, int tableNo = 0);
// The names of the draw pile's entries 1.., in order.
QStringList pileNames(const TableState &table);

} // namespace tavlora::test

// Readable failure messages for Qt strings.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << '{';
    for (const QString &text : list)
        *os << '"' << text.toStdString() << "\" ";
    *os << '}';
}
