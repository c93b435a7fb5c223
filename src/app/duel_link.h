#pragma once

#include "net/frame_reader.h"
#include "net/protocol.h"

#include <QObject>
#include <QString>
#include <QTimer>

namespace tavlora {

class Session;

namespace LinkText {
inline QString waiting(const QString &name)
{
    return QStringLiteral("Connection lost. Waiting for ") + name +
           QStringLiteral(" to come back...");
}
inline QString back(const QString &name)
{
    return name + QStringLiteral(" is back.");
}
inline QString unread(const QString &name)
{
    return QStringLiteral("Until then, ") + name +
           QStringLiteral(" does not read what you write here.");
}
} // namespace LinkText

// What two programs that can both take a dropped duel up again add to the duel's connection:
// a keep-alive that tells a dead link from a quiet one, a secret only the two of them know,
// and, once the connection drops without a word, the wait for the same opponent to come back:
// the host keeps its duel port open for it, the client calls again, and the first message on
// a new connection must be the secret (host) or its acceptance (client). Against a program
// that did not offer it in its handshake nothing of this is sent or expected.
class DuelLink : public QObject {
    Q_OBJECT
public:
    struct Times {
        int keepAliveMs = 5000;
        // A link silent this long is taken for dead.
        int silenceMs = 15000;
        // How often a dropped client calls again.
        int retryMs = 5000;
        // How long both sides wait for the other.
        int waitMs = 10 * 60 * 1000;
        // How long a caller at a waiting host has to show the secret.
        int proofMs = 5000;
    };

    explicit DuelLink(Session &session, QObject *parent = nullptr);

    void setTimes(const Times &times);

    // A new duel's connection is up: nothing is known of the peer yet. A client gives the
    // address it called, to call back after a drop.
    void begin(bool host, const QString &address);
    // The peer's handshake: whether it offers to resume. When both do, this side's half of
    // the secret goes out and the keep-alive starts.
    void peerHello(bool resumable);
    // The link's messages from the opponent, and any bytes at all (the link is alive).
    void peerSecret(const QString &half);
    void peerBye() { m_byeReceived = true; }
    void heardFromPeer();

    // The opponent connection ended. True when the duel waits for the opponent to come back;
    // false when it ends as it always did (no resume agreed, a word of goodbye, or this side
    // closed it).
    bool connectionLost();
    bool waiting() const { return m_waiting; }
    // Both programs offered to resume and know the secret.
    bool canResume() const { return agreed(); }
    // A new connection while waiting: the caller's first message decides (screen).
    void connectionMade();
    bool screening() const { return m_screening; }
    // Bytes of a connection being screened. Once the caller proved to be the opponent, what
    // followed its deciding message is returned, for the resumed duel.
    QByteArray screen(QByteArrayView bytes);
    // "Give up waiting": the caller ends the duel, and the other side learns it. A client
    // calls the host once more to say so; a host keeps its duel port open for the rest of the
    // wait (the farewell) to say so to its opponent when it calls.
    void giveUp();
    bool farewell() const { return m_farewell; }
    // New callers are screened: while waiting, and in a host's farewell.
    bool screensCallers() const { return m_waiting || m_farewell; }
    // A new duel, or the wait's end: no more waiting and no farewell, nothing told.
    void stopWaiting();

    // A watching program calls the duellist it watches again when that connection drops
    // without the duellist saying goodbye, every retryMs for waitMs. The address is the one it
    // called.
    void beginWatching(const QString &address);
    // The duellist's "za~" on the watcher connection: it says goodbye before it closes on
    // purpose, so a close without one is a drop. A program that does not send it is never
    // called back.
    void duellistOffersReturn() { m_duellistReturns = true; }
    void duellistBye() { m_duellistBye = true; }
    // The connection to the watched duellist ended: true when this program calls it again.
    bool watchLost();
    bool rewatching() const { return m_rewatching; }
    // The connection to the watched duellist is up: true when it was a call back.
    bool watchBack();
    const QString &watchedAddress() const { return m_watchAddress; }

signals:
    void waitingStarted();
    void resumed();
    // The wait ran out.
    void waitExpired();
    // The opponent gave up waiting, or moved on to another duel: this one is over.
    void peerGaveUp();
    // The host's farewell ended: its duel port is closed.
    void farewellOver();
    // A watching program stopped calling the duellist back: the wait ran out.
    void rewatchExpired();
    // The link went silent for too long: the connection is closed as a drop.
    void silent();

private:
    void reset();
    bool agreed() const { return m_peerResumable && !m_peerHalf.isEmpty(); }
    QString secret() const;
    void sendKeepAlive();
    void callAgain();
    void refuseCaller();
    // The caller's deciding message: true when the duel resumes.
    bool screened(const QString &body);
    bool hostScreened(const wire::Message &message);
    bool clientScreened(const wire::Message &message);
    void endFarewell();

    Session &m_session;
    Times m_times;
    bool m_host = false;
    QString m_address;
    bool m_peerResumable = false;
    QString m_myHalf;
    QString m_peerHalf;
    bool m_byeReceived = false;
    bool m_waiting = false;
    bool m_farewell = false;
    QString m_watchAddress;
    bool m_duellistReturns = false;
    bool m_duellistBye = false;
    bool m_rewatching = false;
    bool m_screening = false;
    QByteArray m_screenHeld;
    QTimer m_keepAlive;
    QTimer m_silence;
    QTimer m_retry;
    QTimer m_waitEnd;
    QTimer m_proof;
    // A client that gave up calls the host again until its word went out, for the rest of the
    // wait.
    QString m_parting;
    QTimer m_partingRetry;
    QTimer m_partingEnd;
    QTimer m_rewatchRetry;
    QTimer m_rewatchEnd;
};

} // namespace tavlora
