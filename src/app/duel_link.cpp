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
    for (QTimer *once : {&m_silence, &m_waitEnd, &m_proof})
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
        stopWaiting();
        emit waitExpired();
    });
    connect(&m_proof, &QTimer::timeout, this, &DuelLink::refuseCaller);
}

void DuelLink::setTimes(const Times &times)
{
    m_times = times;
    m_keepAlive.setInterval(times.keepAliveMs);
    m_silence.setInterval(times.silenceMs);
    m_retry.setInterval(times.retryMs);
    m_waitEnd.setInterval(times.waitMs);
    m_proof.setInterval(times.proofMs);
}

void DuelLink::reset()
{
    m_peerResumable = false;
    m_myHalf.clear();
    m_peerHalf.clear();
    m_byeReceived = false;
    m_waiting = false;
    m_screening = false;
    m_screenHeld.clear();
    for (QTimer *timer : {&m_keepAlive, &m_silence, &m_retry, &m_waitEnd, &m_proof})
        timer->stop();
    m_session.setSayByeOnClose(false);
}

void DuelLink::begin(bool host, const QString &address)
{
    reset();
    m_host = host;
    m_address = address;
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
    if (m_waiting) {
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
    m_screenHeld.clear();
    m_proof.start();
    if (m_host) {
        // One caller at a time; another may try once this one has been refused.
        m_session.closeDuelPort();
        return;
    }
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
    screened(bodies.value(0));
    return m_screening || m_waiting ? QByteArray() : rest;
}

void DuelLink::screened(const QString &body)
{
    const std::optional<wire::Message> message = wire::parse(body).message;
    bool proved = false;
    if (message) {
        if (m_host) {
            const auto *resume = std::get_if<wire::LinkResume>(&*message);
            proved = resume && sameSecret(resume->secret, secret());
        } else {
            proved = std::holds_alternative<wire::LinkResumed>(*message);
        }
    }
    if (!proved) {
        refuseCaller();
        return;
    }
    if (m_host)
        m_session.sendPrivate(wire::encode(wire::LinkResumed{}));
    m_screening = false;
    m_waiting = false;
    for (QTimer *timer : {&m_proof, &m_retry, &m_waitEnd})
        timer->stop();
    m_keepAlive.start();
    m_silence.start();
    emit resumed();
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

void DuelLink::stopWaiting()
{
    if (!m_waiting)
        return;
    const bool host = m_host;
    reset();
    m_session.dropOpponent();
    if (host)
        m_session.closeDuelPort();
}

} // namespace tavlora
