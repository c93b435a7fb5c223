/*
 * Serves HTTP/1.0 on a system-chosen loopback port for tests of the web features: each connection
 * is answered once its request header is complete, with a page chosen by path, either a scripted
 * body, a built-in page, a 404, silence or a huge body streamed in pieces, and every request
 * target is recorded. config points a WebConfig at this server. MemorySecretStore answers reads
 * and writes from a map, or fails every call with a scripted answer.
 */
#include "support/test_web_server.h"

#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <memory>

namespace tavlora::test {

namespace {
QByteArray titled(const QByteArray &title, const QByteArray &text)
{
    return "<html><head><title>" + title + "</title></head><body><p>" + text + "</p></body></html>";
}

void send(QTcpSocket *socket, int status, const QByteArray &body, qint64 length)
{
    // Any status other than 200 is labelled Not Found.
    const QByteArray reason = status == 200 ? "OK" : "Not Found";
    // The length is passed apart from the body so the huge page can announce its full size while
    // sending an empty body here.
    socket->write("HTTP/1.0 " + QByteArray::number(status) + ' ' + reason +
                  "\r\nContent-Type: text/html\r\nContent-Length: " + QByteArray::number(length) +
                  "\r\nConnection: close\r\n\r\n" + body);
}
} // namespace

TestWebServer::TestWebServer()
{
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            // m_open counts connections still open; each socket is deleted later once its client
            // disconnects.
            ++m_open;
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                --m_open;
                socket->deleteLater();
            });
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
        }
    });
}

QString TestWebServer::base() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort());
}

WebConfig TestWebServer::config() const
{
    WebConfig web;
    web.serviceBase = base();
    web.newsSite = base() + QStringLiteral("news/");
    return web;
}

void TestWebServer::serve(QTcpSocket *socket)
{
    // The request is complete at its empty line; a GET carries no body.
    if (socket->property("served").toBool() || !socket->peek(1 << 16).contains("\r\n\r\n"))
        return;
    // The mark stops later readyRead signals on the same socket from serving a second time; peek
    // leaves the bytes in place, and a header longer than 64 KiB is never served.
    socket->setProperty("served", true);
    // For the line GET /news/a?x=1 HTTP/1.0 the target is /news/a?x=1; a missing field gives an
    // empty target.
    const QList<QByteArray> requestLine = socket->readLine().trimmed().split(' ');
    const QString target = QString::fromLatin1(requestLine.value(1));
    requests.append(target);
    const QUrl url(target);
    const QString path = url.path();

    // Pages are looked up by path alone, without the query, and an unlisted path is Normal.
    switch (pages.value(path, Page::Normal)) {
    case Page::Silent:
        // A silent page neither answers nor closes, so the client waits for as long as it chooses.
        return;
    case Page::NotFound: {
        const QByteArray body = titled("Not Found", "No such page");
        send(socket, 404, body, body.size());
        break;
    }
    case Page::Huge: {
        send(socket, 200, QByteArray(), HugeSize);
        // Written in pieces as the client takes them, so the server never holds 50 MB.
        auto sent = std::make_shared<qint64>(0);
        auto more = [this, socket, sent] {
            // A new piece is written only once the previous one has left the socket; pieces are
            // 256 KiB and the last is the remainder.
            if (*sent >= HugeSize || socket->bytesToWrite() > 0)
                return;
            const qint64 piece = std::min<qint64>(256 * 1024, HugeSize - *sent);
            socket->write(QByteArray(piece, 'x'));
            *sent += piece;
            hugeWritten += piece;
        };
        connect(socket, &QTcpSocket::bytesWritten, socket, more);
        more();
        // Returning here skips disconnectFromHost, so the connection stays open while pieces are
        // still to come.
        return;
    }
    case Page::Normal: {
        int status = 200;
        // A scripted body wins over the built-in pages and is always sent with status 200.
        const QByteArray body = bodies.contains(path)
                                    ? bodies.value(path)
                                    : builtInBody(path, url.query(QUrl::FullyEncoded), status);
        send(socket, status, body, body.size());
        break;
    }
    }
    socket->disconnectFromHost();
}

QByteArray TestWebServer::builtInBody(const QString &path, const QString &query, int &status) const
{
    if (path == u"/game/logincheck.php") {
        const QUrlQuery keys(query);
        // Both the decoded user and the decoded pass must match for the title yes.
        const bool known =
            keys.queryItemValue(QStringLiteral("user"), QUrl::FullyDecoded) == account &&
            keys.queryItemValue(QStringLiteral("pass"), QUrl::FullyDecoded) == password;
        return titled(known ? "yes" : "no", "login check");
    }
    if (path == u"/whosonline.php")
        return titled("Who's online", "noted");
    if (path.startsWith(QStringLiteral("/news/")))
        return titled("News", "Tavlora news for " + path.toLatin1());
    // An unknown path reports 404 through the status reference.
    status = 404;
    return titled("Not Found", "No such page");
}

void MemorySecretStore::read(const QString &key, std::function<void(Answer, const QString &)> done)
{
    // A scripted failure answers every read with an empty value; otherwise a missing key gives
    // NotFound; done runs before read returns.
    if (answer != Answer::Ok)
        done(answer, QString());
    else
        done(values.contains(key) ? Answer::Ok : Answer::NotFound, values.value(key));
}

void MemorySecretStore::write(const QString &key, const QString &value,
                              std::function<void(Answer)> done)
{
    // A value is stored only when the answer is Ok, and done is called with the answer in either
    // case.
    if (answer == Answer::Ok)
        values.insert(key, value);
    done(answer);
}

} // namespace tavlora::test
