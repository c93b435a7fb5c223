#pragma once

#include "app/web_config.h"
#include "app/web_service.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTcpServer>

namespace tavlora::test {

// A small HTTP/1.0 service on 127.0.0.1 inside the test process, standing in for the maker's
// web service: the news page, the login check ("yes" for one account, "no" for the rest) and the
// who's-online page, plus pages that misbehave. It records every request line's target.
class TestWebServer : public QObject {
    Q_OBJECT
public:
    enum class Page {
        Normal,
        Silent,   // reads the request and never answers
        NotFound, // 404
        Huge,     // 50 MB of text
    };

    TestWebServer();

    // http://127.0.0.1:<port>/
    QString base() const;
    // The service and the news site on this server.
    WebConfig config() const;

    // The path and query of each request, as sent.
    QStringList requests;
    // How a path ("/news/tavloranews063.html") is answered; Normal when not listed.
    QHash<QString, Page> pages;
    // A body in place of the built-in one, for a path.
    QHash<QString, QByteArray> bodies;
    QString account = QStringLiteral("ace");
    QString password = QStringLiteral("s&cret=1");

    static constexpr qint64 HugeSize = 50LL * 1024 * 1024;
    // What the Huge pages have written so far: a client that stops reading stops it early.
    qint64 hugeWritten = 0;
    // Connections the clients have not closed yet.
    int openConnections() const { return m_open; }

private:
    void serve(class QTcpSocket *socket);
    QByteArray builtInBody(const QString &path, const QString &query, int &status) const;

    QTcpServer m_server;
    int m_open = 0;
};

// A secret store in memory that answers as told, at once.
class MemorySecretStore : public SecretStore {
public:
    Answer answer = Answer::Ok;
    QHash<QString, QString> values;
    void read(const QString &key, std::function<void(Answer, const QString &)> done) override;
    void write(const QString &key, const QString &value, std::function<void(Answer)> done) override;
};

} // namespace tavlora::test
