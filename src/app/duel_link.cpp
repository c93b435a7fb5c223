#include "duel_link.h"

#include "net/protocol.h"
#include "net/session.h"

#include <QRandomGenerator>

namespace tavlora {

namespace {
// Each side's half of the secret: 128 bits from the system's source, as hexadecimal.
constexpr int HalfBytes = 16;
// The end marker of a frame.
const QByteArray FrameEnd = QByteArrayLiteral("\xFF\xFE");
// More than a frame with the secret in it.
constexpr qsizetype MaxProofBytes = 256;

QString newHalf()
{
    QByteArray bytes(HalfBytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return QString::fromLatin1(bytes.toHex());
}

bool isHalf(const QString &text)
{
    if (text.size() != HalfBytes * 2)
        return false;
    for (const QChar c : text)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    return true;
}

// Compares without stopping at the first difference, so the time taken tells nothing.
bool sameSecret(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return false;
    char16_t differ = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        differ |= a[i].unicode() ^ b[i].unicode();
    return differ == 0;
}
} // namespace

DuelLink::DuelLink(Session &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
{
    for (QTimer *once : {&m_silence, &m_waitEnd, &m_proof, &m_rewatchEnd, &m_partingEnd})
        once->setSingleShot(true);
    setTimes({});
    connect(&m_keepAlive, &QTimer::timeout, this, &DuelLink::sendKeepAlive);
    connect(&m_silence, &QTimer::timeout, this, [this] {
        if (!m_session.opponentConnected() || m_waiting)
            return;
        m_session.dropOpponent();
        emit silent();
    });
    connect(&m_retry, &QTimer::timeout, this, &DuelLink::callAgain);
    connect(&m_waitEnd, &QTimer::timeout, this, [this] {
        if (m_farewell) {
            endFarewell();
            return;
        }
        stopWaiting();
        emit waitExpired();
    });
    connect(&m_proof, &QTimer::timeout, this, &DuelLink::refuseCaller);
    connect(&m_partingRetry, &QTimer::timeout, this,
            [this] { m_session.sendParting(m_address, m_parting); });
    connect(&m_partingEnd, &QTimer::timeout, &m_partingRetry, &QTimer::stop);
    connect(&session, &Session::partingDelivered, this, [this] {
        m_partingRetry.stop();
        m_partingEnd.stop();
    });
    connect(&m_rewatchRetry, &QTimer::timeout, this, [this] {
        if (m_rewatching && !m_session.watcherConnected())
            m_session.rewatch(m_watchAddress);
    });
    connect(&m_rewatchEnd, &QTimer::timeout, this, [this] {
        stopWaiting();
        emit rewatchExpired();
    });
}

void DuelLink::setTimes(const Times &times)
{
    m_times = times;
    m_keepAlive.setInterval(times.keepAliveMs);
    m_silence.setInterval(times.silenceMs);
    m_retry.setInterval(times.retryMs);
    m_waitEnd.setInterval(times.waitMs);
    m_proof.setInterval(times.proofMs);
    m_rewatchRetry.setInterval(times.retryMs);
    m_partingRetry.setInterval(times.retryMs);
    m_partingEnd.setInterval(times.waitMs);
    m_rewatchEnd.setInterval(times.waitMs);
}

void DuelLink::reset()
{
    m_peerResumable = false;
    m_myHalf.clear();
    m_peerHalf.clear();
    m_byeReceived = false;
    m_waiting = false;
    m_farewell = false;
    m_screening = false;
    m_session.setOpponentOnTrial(false);
    m_screenHeld.clear();
    m_rewatching = false;
    for (QTimer *timer : {&m_keepAlive, &m_silence, &m_retry, &m_waitEnd, &m_proof, &m_rewatchRetry,
                          &m_rewatchEnd, &m_partingRetry, &m_partingEnd})
        timer->stop();
    m_session.setSayByeOnClose(false);
}

void DuelLink::begin(bool host, const QString &address)
{
    reset();
    m_host = host;
    m_address = address;
    m_watchAddress.clear();
}

void DuelLink::beginWatching(const QString &address)
{
    reset();
    m_address.clear();
    m_watchAddress = address;
    m_duellistReturns = false;
    m_duellistBye = false;
}

bool DuelLink::watchLost()
{
    if (m_rewatching)
        return true; // a call back that failed: the next one follows
    if (m_watchAddress.isEmpty() || !m_duellistReturns || m_duellistBye ||
        m_session.watcherClosedHere())
        return false;
    m_rewatching = true;
    m_rewatchRetry.start();
    m_rewatchEnd.start();
    return true;
}

bool DuelLink::watchBack()
{
    if (!m_rewatching)
        return false;
    m_rewatching = false;
    m_rewatchRetry.stop();
    m_rewatchEnd.stop();
    return true;
}

void DuelLink::peerHello(bool resumable)
{
    if (!resumable || m_peerResumable)
        return;
    m_peerResumable = true;
    m_myHalf = newHalf();
    m_session.sendPrivate(wire::encode(wire::LinkSecret{m_myHalf}));
    m_session.setSayByeOnClose(true);
    m_keepAlive.start();
    m_silence.start();
}

void DuelLink::peerSecret(const QString &half)
{
    // One half per duel, and only from a peer that offered to resume.
    if (m_peerResumable && m_peerHalf.isEmpty() && isHalf(half))
        m_peerHalf = half;
}

void DuelLink::heardFromPeer()
{
    if (m_peerResumable && !m_waiting)
        m_silence.start();
}

QString DuelLink::secret() const
{
    return m_host ? m_myHalf + m_peerHalf : m_peerHalf + m_myHalf;
}

void DuelLink::sendKeepAlive()
{
    if (m_session.opponentConnected() && !m_screening)
        m_session.sendPrivate(wire::encode(wire::LinkAlive{}));
}

bool DuelLink::connectionLost()
{
    if (screensCallers()) {
        // A caller that was no returning opponent went, or the returning one dropped again.
        m_screening = false;
        m_proof.stop();
        if (m_host)
            m_session.listenForReturn();
        return true;
    }
    m_keepAlive.stop();
    m_silence.stop();
    if (!agreed() || m_byeReceived || m_session.opponentClosedHere())
        return false;
    m_waiting = true;
    m_waitEnd.start();
    if (m_host)
        m_session.listenForReturn();
    else
        m_retry.start();
    emit waitingStarted();
    return true;
}

void DuelLink::callAgain()
{
    if (m_waiting && !m_session.opponentConnected())
        m_session.reconnect(m_address);
}

void DuelLink::connectionMade()
{
    m_screening = true;
    m_session.setOpponentOnTrial(true);
    m_screenHeld.clear();
    m_proof.start();
    // A host hears its caller out (the port stays open: a newer caller replaces this one).
    if (m_host)
        return;
    m_session.sendPrivate(wire::encode(wire::LinkResume{secret()}));
}

QByteArray DuelLink::screen(QByteArrayView bytes)
{
    m_screenHeld.append(bytes);
    const qsizetype end = m_screenHeld.indexOf(FrameEnd);
    if (end < 0) {
        // A returning program's first message is short; a caller that sends more is none.
        if (m_screenHeld.size() > MaxProofBytes)
            refuseCaller();
        return {};
    }
    const qsizetype cut = end + FrameEnd.size();
    const QStringList bodies = FrameReader().push(QByteArrayView(m_screenHeld).first(cut));
    QByteArray rest = m_screenHeld.sliced(cut);
    m_screenHeld.clear();
    // Only a resumed duel reads on.
    return screened(bodies.value(0)) ? rest : QByteArray();
}

bool DuelLink::screened(const QString &body)
{
    const std::optional<wire::Message> message = wire::parse(body).message;
    if (!message) {
        refuseCaller();
        return false;
    }
    if (!(m_host ? hostScreened(*message) : clientScreened(*message)))
        return false;
    m_screening = false;
    m_session.setOpponentOnTrial(false);
    m_waiting = false;
    for (QTimer *timer : {&m_proof, &m_retry, &m_waitEnd})
        timer->stop();
    m_keepAlive.start();
    m_silence.start();
    emit resumed();
    return true;
}

bool DuelLink::hostScreened(const wire::Message &message)
{
    const auto proves = [this](const QString &shown) { return sameSecret(shown, secret()); };
    if (const auto *giveUp = std::get_if<wire::LinkGiveUp>(&message);
        giveUp && proves(giveUp->secret)) {
        const bool told = m_waiting;
        stopWaiting();
        if (told)
            emit peerGaveUp();
        else
            emit farewellOver();
        return false;
    }
    const auto *resume = std::get_if<wire::LinkResume>(&message);
    if (!resume || !proves(resume->secret)) {
        refuseCaller();
        return false;
    }
    if (m_farewell) {
        // The opponent is back, too late: it learns that the duel is over.
        m_session.sendLastAndDrop(wire::encode(wire::LinkBye{}));
        endFarewell();
        return false;
    }
    m_session.sendPrivate(wire::encode(wire::LinkResumed{}));
    m_session.closeDuelPort();
    return true;
}

bool DuelLink::clientScreened(const wire::Message &message)
{
    if (std::holds_alternative<wire::LinkResumed>(message))
        return true;
    // The host gave up waiting, or greets this call as a new duel's opponent: the duel it had
    // with this program is over.
    if (std::holds_alternative<wire::LinkBye>(message) ||
        std::holds_alternative<wire::Hello>(message)) {
        stopWaiting();
        emit peerGaveUp();
        return false;
    }
    refuseCaller();
    return false;
}

void DuelLink::endFarewell()
{
    stopWaiting();
    emit farewellOver();
}

void DuelLink::refuseCaller()
{
    if (!m_screening)
        return;
    // Nothing is told: a stranger learns nothing of the duel.
    m_screening = false;
    m_proof.stop();
    m_session.dropOpponent();
    if (m_host)
        m_session.listenForReturn();
}

void DuelLink::giveUp()
{
    if (!m_waiting)
        return;
    if (m_host) {
        m_waiting = false;
        m_farewell = true;
        return;
    }
    const QString parting = wire::encode(wire::LinkGiveUp{secret()});
    stopWaiting();
    // The host may be out of reach still: the word goes again until it is out.
    m_parting = parting;
    m_session.sendParting(m_address, m_parting);
    m_partingRetry.start();
    m_partingEnd.start();
}

void DuelLink::stopWaiting()
{
    // A new duel: no more word for the last one's host.
    m_partingRetry.stop();
    m_partingEnd.stop();
    if (m_rewatching) {
        reset();
        return;
    }
    if (!screensCallers())
        return;
    const bool host = m_host;
    reset();
    m_session.dropOpponent();
    if (host)
        m_session.closeDuelPort();
}

} // namespace tavlora
