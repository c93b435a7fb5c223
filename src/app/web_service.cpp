/*
 * Talks to the game's web service by building the login-check and news URLs, fetching one page at
 * a time under a size cap and a time-out, and reading the page title as the answer. Verification
 * drives a check: verify() validates the input and starts a one-second ticker and a PageFetch, the
 * fetched title goes to onTitle(), and tick() gives up at zero. The password lives in a
 * SecretStore reached through callbacks, and loadVerifyPassword moves any copy left in settings
 * into it.
 */
#include "app/web_service.h"

#include "app/settings_rules.h"
#include "base/local_user.h"
#include "base/notifier.h"
#include "base/settings.h"
#include "textio/file_util.h"

#include <QNetworkReply>
#include <QRegularExpression>
#include <QTextDocumentFragment>
#include <QUrlQuery>
#include <qt6keychain/keychain.h>

namespace tavlora {

namespace {
// One service name and key for every read and write, so the password saved after a check is the
// one loaded later.
const QString ServiceName = QStringLiteral("Tavlora");
const QString PasswordKey = QStringLiteral("verifypw");
} // namespace

QString withoutAsterisks(QString name)
{
    return name.remove(u'*');
}

QUrl loginCheckUrl(const WebConfig &web, const QString &name, const QString &password)
{
    QUrl url(web.page(QStringLiteral("game/logincheck.php")));
    QUrlQuery query;
    // Encoded by hand: QUrlQuery leaves "&", "+" and "=" alone in values, which would split a
    // password holding them.
    query.addQueryItem(QStringLiteral("user"),
                       QString::fromLatin1(QUrl::toPercentEncoding(withoutAsterisks(name))));
    query.addQueryItem(QStringLiteral("pass"),
                       QString::fromLatin1(QUrl::toPercentEncoding(password)));
    url.setQuery(query);
    return url;
}

QUrl newsPageUrl(const WebConfig &web, const QString &version)
{
    QString digits = version;
    // Dots are dropped and nothing is padded, so "1.10.2" gives tavloranews1102.html.
    digits.remove(u'.');
    return QUrl(web.newsSite + QStringLiteral("tavloranews") + digits + QStringLiteral(".html"));
}

std::optional<QString> pageTitle(const QByteArray &html)
{
    // Non-greedy with dot-matches-all, so the first title is taken even when it spans lines;
    // "<TITLE> yes </title>" split over two lines yields "yes" after simplified().
    static const QRegularExpression title(QStringLiteral("<title[^>]*>(.*?)</title\\s*>"),
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = title.match(QString::fromUtf8(html));
    if (!match.hasMatch())
        return std::nullopt;
    return QTextDocumentFragment::fromHtml(match.captured(1)).toPlainText().simplified();
}

PageFetch::PageFetch(QObject *parent)
    : QObject(parent)
{
    // Single-shot: get() restarts it, and when it fires the reply is aborted and failed is
    // emitted.
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this,
            [this] { finish(QStringLiteral("no answer in time")); });
}

PageFetch::~PageFetch()
{
    cancel();
}

void PageFetch::get(const QUrl &url, Limits limits)
{
    // The previous reply is dropped first, so its late signals no longer match m_reply and are
    // ignored.
    cancel();
    m_limits = limits;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    m_reply = m_network.get(request);
    // Captured by value so each handler can tell whether it still belongs to the current request.
    QNetworkReply *reply = m_reply;
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64) {
        // Gives up as soon as more than maxBytes has arrived instead of waiting for the whole
        // page.
        if (reply == m_reply && received > m_limits.maxBytes)
            finish(QStringLiteral("page too large"));
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        if (reply != m_reply)
            return;
        if (reply->error() != QNetworkReply::NoError) {
            finish(reply->errorString());
            return;
        }
        // One byte past the cap is read, so a body of exactly maxBytes passes and anything longer
        // is refused.
        const QByteArray body = reply->read(m_limits.maxBytes + 1);
        if (body.size() > m_limits.maxBytes) {
            finish(QStringLiteral("page too large"));
            return;
        }
        // finish() runs before loaded, so the timer is stopped and the reply released even if a
        // slot starts another get().
        finish(QString());
        emit loaded(body);
    });
    m_timeout.start(limits.timeout);
}

void PageFetch::cancel()
{
    m_timeout.stop();
    if (QNetworkReply *reply = m_reply) {
        // Cleared before abort(), so the finished signal that abort() emits fails the reply ==
        // m_reply test and is ignored.
        m_reply = nullptr;
        reply->abort();
        reply->deleteLater();
    }
}

void PageFetch::finish(const QString &failure)
{
    cancel();
    if (!failure.isEmpty())
        emit failed(failure);
}

void KeychainSecretStore::read(const QString &key,
                               std::function<void(Answer, const QString &)> done)
{
    auto *job = new QKeychain::ReadPasswordJob(ServiceName);
    job->setKey(key);
    job->setInsecureFallback(false);
    QObject::connect(job, &QKeychain::Job::finished, job, [job, done](QKeychain::Job *) {
        // Three outcomes: the text on success, NotFound for a missing entry, and Unavailable for
        // every other error.
        if (job->error() == QKeychain::NoError)
            done(Answer::Ok, job->textData());
        else if (job->error() == QKeychain::EntryNotFound)
            done(Answer::NotFound, QString());
        else
            done(Answer::Unavailable, QString());
    });
    job->start();
}

void KeychainSecretStore::write(const QString &key, const QString &value,
                                std::function<void(Answer)> done)
{
    auto *job = new QKeychain::WritePasswordJob(ServiceName);
    job->setKey(key);
    job->setTextData(value);
    job->setInsecureFallback(false);
    QObject::connect(job, &QKeychain::Job::finished, job, [job, done](QKeychain::Job *) {
        done(job->error() == QKeychain::NoError ? Answer::Ok : Answer::Unavailable);
    });
    job->start();
}

void loadVerifyPassword(Settings &settings, SecretStore &store,
                        std::function<void(const QString &, bool)> done)
{
    // A non-empty value here is a password still kept in settings; when it is empty, the store is
    // the only source.
    const QString old = settings.ReadSetting(PasswordKey);
    if (old.isEmpty()) {
        store.read(PasswordKey, [done](SecretStore::Answer answer, const QString &value) {
            // storeAnswers is true for both Ok and NotFound, since a missing entry still shows a
            // working store; value is empty unless the answer is Ok.
            done(value, answer != SecretStore::Answer::Unavailable);
        });
        return;
    }
    // Blanked before the store answers, so the password leaves settings even when the store is
    // unavailable; done still gets it for this run.
    settings.WriteSetting(PasswordKey, QString());
    store.write(PasswordKey, old, [done, old](SecretStore::Answer answer) {
        done(old, answer == SecretStore::Answer::Ok);
    });
}

Verification::Verification(LocalUser &user, Settings &settings, Notifier &notifier,
                           const WebConfig &web, SecretStore &store, QObject *parent)
    : QObject(parent)
    , m_user(user)
    , m_settings(settings)
    , m_notifier(notifier)
    , m_web(web)
    , m_store(store)
{
    // Ten one-second ticks make ten seconds by default before NoAnswer, and setTickInterval
    // changes this.
    m_ticker.setInterval(std::chrono::seconds(1));
    connect(&m_ticker, &QTimer::timeout, this, &Verification::tick);
    // A page without a title, an error page or one too large is no answer: the countdown decides.
    connect(&m_fetch, &PageFetch::loaded, this, [this](const QByteArray &body) {
        if (const std::optional<QString> title = pageTitle(body))
            onTitle(*title);
    });
}

void Verification::verify(const QString &name, const QString &password, bool keep)
{
    // A second press during the countdown is ignored without a message, and each refusal below
    // starts nothing.
    if (waiting())
        return;
    if (name.isEmpty()) {
        m_notifier.ShowMessage(WebText::ForgotName);
        return;
    }
    if (password.isEmpty()) {
        m_notifier.ShowMessage(WebText::ForgotPassword);
        return;
    }
    // A verified name becomes the name in use, so it must be one a player may go by.
    const QString checked = trimBlanks(name);
    // Asterisks are removed only for the checks, so m_name keeps any that were typed.
    if (!IsPlainText(withoutAsterisks(checked)) || !isRealUserName(withoutAsterisks(checked))) {
        m_notifier.ShowMessage(SettingsText::InvalidName);
        return;
    }
    m_name = checked;
    m_password = password;
    m_keep = keep;
    // Set before the ticker starts, so the first tick() leaves 9 and the tenth reaches 0.
    m_countdown = 10;
    m_ticker.start();
    emit waitingChanged(true);
    m_fetch.get(loginCheckUrl(m_web, name, password));
}

void Verification::tick()
{
    --m_countdown;
    emit ticked();
    if (m_countdown > 0)
        return;
    // The request itself runs on to its own time-out: a late "yes" still verifies the name.
    stopWaiting();
    m_notifier.ShowMessage(WebText::NoAnswer);
}

void Verification::onTitle(const QString &title)
{
    // Any title other than exactly "yes" or "no" changes nothing, and the countdown keeps running.
    if (title == u"yes") {
        stopWaiting();
        m_notifier.ShowMessage(WebText::Verified);
        m_user.UserVerified = true;
        // The stars go onto the name the service vouched for, not whatever name was in use.
        m_user.UserName = QStringLiteral("**") + withoutAsterisks(m_name);
        if (m_keep) {
            m_settings.WriteSetting(QStringLiteral("username"), m_name);
            // The store answers later; the QPointer drops the report if this object is gone by
            // then.
            QPointer<Verification> self(this);
            m_store.write(PasswordKey, m_password, [self](SecretStore::Answer answer) {
                if (self && answer != SecretStore::Answer::Ok)
                    emit self->storeUnavailable();
            });
        }
        emit verified();
    } else if (title == u"no") {
        stopWaiting();
        m_notifier.ShowMessage(WebText::NotVerified);
    }
}

void Verification::stopWaiting()
{
    // Read before stop(), so waitingChanged(false) is emitted once even when both the countdown
    // and a late answer end the wait.
    const bool was = waiting();
    m_ticker.stop();
    if (was)
        emit waitingChanged(false);
}

} // namespace tavlora
