#pragma once

#include "app/web_config.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

class QNetworkReply;

namespace tavlora {

struct LocalUser;
class Notifier;
class Settings;

namespace WebText {
inline const QString ForgotName = QStringLiteral("You forgot to enter your Username");
inline const QString ForgotPassword = QStringLiteral("You forgot to enter your Password");
inline const QString NoAnswer =
    QStringLiteral("We are having trouble connecting to the web server...Try again later!");
inline const QString Verified = QStringLiteral("Your username was verified!");
inline const QString NotVerified = QStringLiteral(
    "Sorry your username was not verified please check your Username and Password again");
inline const QString NoSecretStore =
    QStringLiteral("No password store answers on this computer: your password is not saved.");
} // namespace WebText

// The user name as the service knows it: without the "*" that marks a verified name.
QString withoutAsterisks(QString name);

// The login check under the service's "game/" path, "user" first, then "pass".
QUrl loginCheckUrl(const WebConfig &web, const QString &name, const QString &password);
// The news page of a "major.minor.revision" version: tavloranews063.html for 0.6.3.
QUrl newsPageUrl(const WebConfig &web, const QString &version);
// The text of the page's <title>, blanks collapsed and entities decoded; nullopt without one.
std::optional<QString> pageTitle(const QByteArray &html);

// One page at a time, with a cap on its size and a time-out, so that a page that never ends or
// never answers costs a bounded amount of memory and time. A new get() drops the one before.
class PageFetch : public QObject {
    Q_OBJECT
public:
    // What one page of the service may cost, the same for every page loaded.
    struct Limits {
        qint64 maxBytes = 512 * 1024;
        std::chrono::milliseconds timeout = std::chrono::seconds(15);
    };
    explicit PageFetch(QObject *parent = nullptr);
    ~PageFetch() override;

    void get(const QUrl &url, Limits limits);
    void get(const QUrl &url) { get(url, Limits{}); }
    void cancel();

signals:
    void loaded(const QByteArray &body);
    // Not answered in time, an error status, or larger than the cap.
    void failed(const QString &reason);

private:
    void finish(const QString &failure);

    QNetworkAccessManager m_network;
    QPointer<QNetworkReply> m_reply;
    QTimer m_timeout;
    Limits m_limits;
};

// Where the verification password is kept: the desktop's secret store, never settings.ini.
class SecretStore {
public:
    enum class Answer { Ok, NotFound, Unavailable };
    virtual ~SecretStore() = default;
    virtual void read(const QString &key, std::function<void(Answer, const QString &)> done) = 0;
    virtual void write(const QString &key, const QString &value,
                       std::function<void(Answer)> done) = 0;
};

// The desktop's store through Qt Keychain, with no fallback to a plain file.
class KeychainSecretStore : public SecretStore {
public:
    void read(const QString &key, std::function<void(Answer, const QString &)> done) override;
    void write(const QString &key, const QString &value, std::function<void(Answer)> done) override;
};

// The saved verification password. An old "verifypw" in settings.ini is moved into the store and
// the file's copy is blanked in any case: without a store it is used for this run only.
void loadVerifyPassword(Settings &settings, SecretStore &store,
                        std::function<void(const QString &password, bool storeAnswers)> done);

// The verification of the user name against an account on the service: a request, a countdown
// of ten ticks, and the title of the answered page, "yes" or "no".
class Verification : public QObject {
    Q_OBJECT
public:
    Verification(LocalUser &user, Settings &settings, Notifier &notifier, const WebConfig &web,
                 SecretStore &store, QObject *parent = nullptr);

    // "Verify me!". Refused with its message on an empty name or password; ignored while waiting.
    // With keep, a verified name and its password are saved.
    void verify(const QString &name, const QString &password, bool keep);
    // One countdown step; the timer calls it every tickInterval.
    void tick();
    // The title of the answered login check.
    void onTitle(const QString &title);

    bool waiting() const { return m_ticker.isActive(); }
    int countdown() const { return m_countdown; }
    void setTickInterval(std::chrono::milliseconds interval) { m_ticker.setInterval(interval); }

signals:
    // The window disables its button and the presence report pauses while waiting.
    void waitingChanged(bool waiting);
    void verified();
    // The countdown went one down.
    void ticked();
    // Saving the password found no store; said once by the window.
    void storeUnavailable();

private:
    void stopWaiting();

    LocalUser &m_user;
    Settings &m_settings;
    Notifier &m_notifier;
    const WebConfig &m_web;
    SecretStore &m_store;
    PageFetch m_fetch;
    QTimer m_ticker;
    int m_countdown = 0;
    QString m_name;
    QString m_password;
    bool m_keep = false;
};

} // namespace tavlora
