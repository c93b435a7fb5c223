// The real program, started twice from the command line, duels itself over loopback.

#include "chat/duel_log_file.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

quint16 freePort()
{
    // Port 0 lets the system pick a free port; the server closes when it goes out of scope,
    // leaving the port for the program to bind.
    QTcpServer server;
    server.listen(QHostAddress::Any, 0);
    return server.serverPort();
}

// Reverses the duel log file's scrambling, line by line.
QString unscramble(const QByteArray &file)
{
    QStringList lines;
    for (QByteArray line : file.split('\n')) {
        // Lines end in CRLF, so the carriage return is dropped before the bytes are shifted.
        if (line.endsWith('\r'))
            line.chop(1);
        // Even positions gain one and odd positions lose one, wrapping between 1 and 255: 65 at
        // index 0 becomes 66 and 255 becomes 1, while 66 at index 1 becomes 65 and 1 becomes 255.
        for (qsizetype i = 0; i < line.size(); ++i) {
            const int k = quint8(line[i]);
            if (i % 2 == 0)
                line[i] = char(k == 255 ? 1 : k + 1);
            else
                line[i] = char(k == 1 ? 255 : k - 1);
        }
        // Latin-1 maps each byte to one character.
        lines << QString::fromLatin1(line);
    }
    return lines.join(u'\n');
}

// One program on its own folder; killed at the end whatever happened.
struct Program {
    QTemporaryDir dir;
    QProcess process;
    QByteArray output;

    void start(const QStringList &arguments)
    {
        // A test never asks a real home router to open ports.
        QFile settings(dir.filePath(QStringLiteral("settings.ini")));
        // Written only when absent, so an existing settings file is kept.
        if (!settings.exists() && settings.open(QIODevice::WriteOnly))
            settings.write("[settings]\r\nroutermap=0\r\n");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Offscreen, so the program needs no display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        // Merged channels, so waitFor sees both standard output and errors.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral(TAVLORA_EXECUTABLE),
                      QStringList{QStringLiteral("--dir"), dir.path()} + arguments);
        process.waitForStarted(10000);
    }
    // Polls in 100 ms reads until the text appears, the time runs out or the process stops; the
    // last read catches output written just before exit.
    bool waitFor(const QByteArray &text, int ms = 20000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!output.contains(text) && timer.elapsed() < ms &&
               process.state() == QProcess::Running) {
            process.waitForReadyRead(100);
            output += process.readAll();
        }
        output += process.readAll();
        return output.contains(text);
    }
    // Ends the program as a user's signal would, and reads its duel log files.
    QString endAndReadLog()
    {
        // Terminate first so the program can write its logs; it is killed only if it has not
        // finished after 10 seconds.
        process.terminate();
        if (!process.waitForFinished(10000))
            process.kill();
        QString log;
        // Every *.tvla file, in name order, unscrambled and joined into one string.
        for (const QString &name :
             QDir(dir.path()).entryList({QStringLiteral("*.tvla")}, QDir::Files, QDir::Name)) {
            QFile file(dir.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                log += unscramble(file.readAll());
        }
        return log;
    }
    ~Program()
    {
        // Kills a program a test left running, so no process outlives its folder.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
};

} // namespace

TEST(QuickStartEndToEnd, HostAndClientMeetAndLogEachOthersDeck)
{
    const quint16 port = freePort();
    const QString portText = QString::number(port);
    Program host;
    Program client;
    ASSERT_TRUE(host.dir.isValid() && client.dir.isValid());

    // Each program gets its own watch port from a separate freePort call.
    host.start({"--listen", portText, "--watch-port", QString::number(freePort()), "--deck",
                "starter.dek", "--name", "Ann", "--log-duel"});
    // The client starts only once the host is listening.
    ASSERT_TRUE(host.waitFor("listening....")) << host.output.toStdString();
    client.start({"--connect", "127.0.0.1:" + portText, "--watch-port", QString::number(freePort()),
                  "--deck", "starter.dek", "--name", "Bob", "--log-duel"});

    EXPECT_TRUE(client.waitFor("Your Opponent is Ann")) << client.output.toStdString();
    EXPECT_TRUE(host.waitFor("Your Opponent is Bob")) << host.output.toStdString();
    // Each side's deck line follows its handshake message on the same connection.
    client.waitFor("never printed", 500);

    const QString hostLog = host.endAndReadLog();
    const QString clientLog = client.endAndReadLog();
    // Both programs must exit with 0 after being terminated.
    EXPECT_EQ(host.process.exitCode(), 0);
    EXPECT_EQ(client.process.exitCode(), 0);
    for (const QString *log : {&hostLog, &clientLog}) {
        SCOPED_TRACE(log->toStdString());
        EXPECT_TRUE(log->contains(u"Ann loaded their deck ("));
        EXPECT_TRUE(log->contains(u"Bob loaded their deck ("));
        // Each log must hold both decks' lines and a line received from the peer.
        EXPECT_TRUE(log->contains(u"Remote-mi~"));
    }
}

TEST(QuickStartEndToEnd, BadValuesEndTheStartWithCodeTwo)
{
    // One bad value per case: a port out of range, a malformed address, a missing value, a name
    // with a slash, a missing deck file, and a fresh folder with no last deck.
    const QList<QStringList> cases = {
        {"--listen", "70000"},
        {"--connect", "a b"},
        {"--listen", "--watch", "h"},
        {"--name", "a/b"},
        {"--deck", "no-such.dek"},
        // A fresh folder has no last deck.
        {"--listen"},
    };
    for (const QStringList &arguments : cases) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        Program program;
        program.start(arguments);
        ASSERT_TRUE(program.process.waitForFinished(20000));
        EXPECT_EQ(program.process.exitCode(), 2);
        // The platform may warn first; the program's own line comes last.
        const QByteArray line = program.process.readAll().trimmed().split('\n').last();
        // The program's last line must begin with an option name.
        EXPECT_TRUE(line.startsWith("--")) << line.toStdString();
    }
}
