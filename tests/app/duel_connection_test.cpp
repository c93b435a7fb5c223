/*
 * Drives DuelConnection and the session, dispatcher, table and log around it, either by feeding
 * raw message bodies to a TableFixture's dispatcher or by joining Duellist contexts over loopback
 * sockets. connectDuel pairs two duellists and watch adds a third as a watcher. Sockets deliver
 * frames only while the event loop runs, so each check that depends on the peer polls with
 * QTest::qWaitFor or waits for a marker chat line sent after the frames under test. The checks
 * cover what each side logs and enables, how table numbers are assigned, what is refused before a
 * connection starts, and that a face-down card's name never appears in another side's received
 * bytes. The last test checks address parsing as plain data.
 */
#include "app/duel_connection.h"
#include "chat/log_colors.h"
#include "decks/deck_loader.h"
#include "net/frame.h"
#include "support/test_support.h"
#include "table/duel_actions.h"
#include "table/field_actions.h"
#include "table/hand_actions.h"
#include "table/play_actions.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace tavlora;
using namespace tavlora::test;

TEST(DuelConnection, TheHandshakeGreetsBothSidesAndNumbersEachHalf)
{
    Duellist ann(QStringLiteral("Ann"));
    Duellist bob(QStringLiteral("Bob"));
    connectDuel(ann, bob);

    // Both sides must log their own connect, deck-load and shuffle lines and have the gameplay
    // commands enabled once the handshake completes.
    for (const Duellist *side : {&ann, &bob}) {
        const QString name = side->ctx.user.UserName;
        EXPECT_TRUE(side->logged(QStringLiteral("<Game> Connected!")));
        EXPECT_TRUE(side->logged(QStringLiteral("<Game> ") + name +
                                 QStringLiteral(" loaded their deck (5 in Deck, 0 in fusion)")));
        EXPECT_TRUE(
            side->logged(QStringLiteral("<Game> ") + name + QStringLiteral(" shuffled the deck")));
        EXPECT_TRUE(side->ctx.commands.isEnabled(QStringLiteral("gameplay")));
    }
    EXPECT_EQ(ann.ctx.duel.OpponentName(), u"Bob");
    EXPECT_EQ(bob.ctx.duel.OpponentName(), u"Ann");
    // The duel log is named after the opponent when the handshake arrives (the clock says
    // 9:05 on 14 January).
    EXPECT_EQ(ann.ctx.logFile.DuelLogName, u"1-14_9_5_Bob.tvla");
    EXPECT_EQ(bob.ctx.logFile.DuelLogName, u"1-14_9_5_Ann.tvla");
    // The other side's lines arrive as chat: each log holds both players' deck lines.
    EXPECT_TRUE(ann.waitForLine(QStringLiteral("<Game> Bob shuffled the deck")));
    EXPECT_TRUE(bob.waitForLine(QStringLiteral("<Game> Ann shuffled the deck")));

    // Host numbers 1..5, client 61..65, whatever the shuffle did to the order.
    QList<int> hostNumbers, clientNumbers;
    // Only indices 1 to 5 are read, where the five loaded cards sit; sorting removes whatever
    // order the shuffle left, so only the numbering is compared.
    for (int i = 1; i <= 5; ++i) {
        hostNumbers.append(ann.ctx.table.DeckCards()[i].tableNo);
        clientNumbers.append(bob.ctx.table.DeckCards()[i].tableNo);
    }
    std::sort(hostNumbers.begin(), hostNumbers.end());
    std::sort(clientNumbers.begin(), clientNumbers.end());
    EXPECT_EQ(hostNumbers, (QList<int>{1, 2, 3, 4, 5}));
    // The client's block sits 60 above the host's, so the same five-card deck gets distinct
    // numbers on each side.
    EXPECT_EQ(clientNumbers, (QList<int>{61, 62, 63, 64, 65}));
}

TEST(DuelConnection, TheVersionDecidesTheWarningsAndTheClientsReply)
{
    // Each case feeds one raw handshake body to the dispatcher. It lists the log lines expected
    // after the opponent line and whether the fixture sent its own handshake in reply.
    struct Case {
        const char *fields;
        ConnectionMode mode;
        QStringList lines; // after "Your Opponent is Zed"
        bool replied;
        // Defaults to false so that only the last case has to set it.
        bool watching = false;
    };
    const QString tooOld = QStringLiteral("<Game> I cannot connect to Zed`s version. Its too old");
    const QString outdated = QStringLiteral("<Game> Zed`s version may be outdated...beware");
    // Traced: version 4 warns on either side, but only the client replies; version 0 warns and
    // gets no reply; a non-numeric or missing version gives neither. The uppercase tag still
    // yields the opponent line, since every case expects it first.
    const Case cases[] = {
        {"mi~Zed:5", ConnectionMode::Client, {}, true},
        {"mi~Zed:4", ConnectionMode::Client, {tooOld, outdated}, true},
        {"mi~Zed:4", ConnectionMode::Host, {tooOld, outdated}, false},
        {"mi~Zed:0", ConnectionMode::Client, {tooOld, outdated}, false},
        {"mi~Zed:five", ConnectionMode::Client, {}, false},
        {"mi~Zed", ConnectionMode::Client, {}, false},
        {"MI~Zed:6", ConnectionMode::Host, {}, false},
        // Pieces after the version are a later program's: the version is the second piece.
        {"mi~Zed:5:extra", ConnectionMode::Client, {}, true},
        {"mi~Zed:4:extra:more", ConnectionMode::Client, {tooOld, outdated}, true},
        {"mi~Zed:4:", ConnectionMode::Host, {tooOld, outdated}, false},
        // A watcher sees both sides of the handshake, and answers neither.
        {"mi~Zed:4:extra", ConnectionMode::Client, {tooOld, outdated}, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fields);
        TableFixture f;
        f.ctx.user.UserName = QStringLiteral("Ann");
        f.ctx.session.setMode(c.mode);
        f.ctx.session.setWatcherMode(c.watching);
        // Drops whatever the fixture recorded while it was set up, so only this message's output
        // is compared.
        f.clearRecords();
        f.ctx.dispatcher.ProcessMessage(QString::fromLatin1(c.fields));
        const QStringList lines = f.logLines();
        // Asserted rather than expected so that lines.first() below never runs on an empty list.
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.first(), u"<Game> Your Opponent is Zed");
        EXPECT_EQ(lines.mid(1), c.lines);
        // The reply carries Ann's name, version 5 and a resume piece, whatever version came in.
        EXPECT_EQ(f.tableMessages().contains(QStringLiteral("mi~Ann:5:resume")), c.replied);
    }
    // Alone, the handshake means nothing.
    TableFixture f;
    f.ctx.session.setMode(ConnectionMode::Alone);
    f.ctx.dispatcher.ProcessMessage(QStringLiteral("mi~Zed:5"));
    // In Alone mode the name keeps the value the fixture starts with, which shows the message was
    // ignored.
    EXPECT_EQ(f.ctx.duel.OpponentName(), u"Bob");
}

TEST(DuelConnection, AnOpponentsNameNeverLeavesTheProgramFolder)
{
    TableFixture f;
    f.ctx.session.setMode(ConnectionMode::Host);
    // The name holds relative path steps and a CR LF pair. The log file name built from it must
    // hold no slash and still end in the duel-log extension.
    f.ctx.dispatcher.ProcessMessage(QStringLiteral("mi~../../etc/x\r\nhi:5"));
    EXPECT_FALSE(f.ctx.logFile.DuelLogName.contains(u'/'));
    EXPECT_TRUE(f.ctx.logFile.DuelLogName.endsWith(QStringLiteral(".tvla")));
    // One line in the log, whatever the name held.
    EXPECT_FALSE(f.ctx.duel.OpponentName().contains(u'\n'));
}

TEST(DuelConnection, ALongNameIsKeptWholeSoItsChatIsTheOpponents)
{
    TableFixture f;
    f.ctx.session.setMode(ConnectionMode::Host);
    // A 204-character name, so any limit on name length would show up as a mismatch below.
    const QString name = QStringLiteral("Zed ") + QString(200, u'z');
    f.ctx.dispatcher.ProcessMessage(QStringLiteral("mi~") + name + QStringLiteral(":5"));
    // The watcher greeting carries the same name and must be stored whole as well.
    f.ctx.dispatcher.ProcessMessage(QStringLiteral("wi~") + name);
    EXPECT_EQ(f.ctx.duel.OpponentName(), name);
    EXPECT_EQ(f.ctx.session.WatcherName(), name);

    // The opponent's chat comes under the name it gave: its speaker is shown as the opponent's.
    f.ctx.dispatcher.ProcessMessage(QStringLiteral("ch~<") + name + QStringLiteral("> hi"));
    const QTextDocument &log = *f.ctx.log.document();
    // The block at the last character position is taken to be the empty one after the newest line,
    // so the block before it holds the chat line. The ASSERT below confirms this.
    const QTextBlock line = log.findBlock(log.characterCount() - 1).previous();
    ASSERT_EQ(line.text(), u'<' + name + QStringLiteral("> hi"));
    QTextCursor speaker(line);
    // Two characters into the block is inside the speaker's name, past the opening bracket, where
    // the speaker's colour applies.
    speaker.setPosition(line.position() + 2);
    EXPECT_EQ(speaker.charFormat().foreground().color(), LogColors::opponent());
}

TEST(DuelConnection, TheMenusRefuseWithoutADeckOrAfterPlayingAlone)
{
    struct Case {
        bool played, loaded;
        ConnectionWindow window;
        QString message; // empty: the window opens
    };
    const Case cases[] = {
        {true, true, ConnectionWindow::Connect, ConnectionText::PlayedConnect},
        {true, true, ConnectionWindow::Listen, ConnectionText::PlayedListen},
        {false, false, ConnectionWindow::Listen, ConnectionText::LoadDeckFirst},
        {false, true, ConnectionWindow::Connect, {}},
        // The Connect window serves watchers too, who need no deck.
        {false, false, ConnectionWindow::Connect, {}},
    };
    for (const Case &c : cases) {
        TableFixture f;
        f.ctx.duel.setPlayedAlone(c.played);
        f.ctx.duel.setDeckLoaded(c.loaded);
        // Gameplay is switched on first, so the check below can tell that opening a window turns
        // it off while a refusal leaves it on.
        f.ctx.commands.setEnabled(QStringLiteral("gameplay"), true);
        // mayOpen returns true exactly when no refusal text is expected, and a refusal shows its
        // text once through the prompt.
        EXPECT_EQ(f.ctx.connection.mayOpen(c.window), c.message.isEmpty());
        EXPECT_EQ(f.program.prompt.messages(),
                  c.message.isEmpty() ? QStringList() : QStringList{c.message});
        EXPECT_EQ(f.ctx.commands.isEnabled(QStringLiteral("gameplay")), !c.message.isEmpty());
    }
    // The PlayedListen text is checked to end with the characters shown.
    EXPECT_EQ(ConnectionText::PlayedListen.right(5), u"field");
}

// Only a duellist needs a deck: connecting to duel without one is refused before anything
// starts, watching goes ahead.
TEST(DuelConnection, ConnectingToDuelNeedsADeckAndWatchingDoesNot)
{
    // Runs once as a would-be duellist and once as a watcher, each on a fresh fixture with no deck
    // loaded.
    for (const bool watch : {false, true}) {
        TableFixture f;
        f.ctx.session.setMode(ConnectionMode::Alone);
        f.ctx.duel.setDeckLoaded(false);
        QSignalSpy status(&f.ctx.connection, &DuelConnection::connectStatusChanged);
        // Port 1 is only a target. The refusal happens before any socket work, while the watcher's
        // attempt starts and switches the mode to Client.
        EXPECT_EQ(f.ctx.connection.Connect(QStringLiteral("127.0.0.1:1"), false, watch), watch);
        EXPECT_EQ(f.program.prompt.messages(),
                  watch ? QStringList() : QStringList{ConnectionText::LoadDeckFirst});
        EXPECT_EQ(f.ctx.session.mode(), watch ? ConnectionMode::Client : ConnectionMode::Alone);
        // The status signal fires only when an attempt really starts, so a refused duellist leaves
        // it silent.
        EXPECT_EQ(status.isEmpty(), !watch);
        // Stops the watcher's pending attempt before the fixture is destroyed.
        f.ctx.session.stop();
    }
}

TEST(DuelConnection, ListeningAndConnectingNumberTheSameDeckAgain)
{
    Duellist ann(QStringLiteral("Ann"));
    // Connect renumbers the deck into the client block at once, even though port 1 will never
    // answer, so card 5 becomes 65. Listen takes it back to 5, and a second Connect moves it to 65
    // again.
    ASSERT_TRUE(ann.ctx.connection.Connect(QStringLiteral("127.0.0.1:1"), false, false));
    EXPECT_EQ(ann.ctx.table.DeckCards()[5].tableNo, 65);
    ASSERT_TRUE(ann.ctx.connection.Listen(false));
    EXPECT_EQ(ann.ctx.table.DeckCards()[5].tableNo, 5);
    ASSERT_TRUE(ann.ctx.connection.Connect(QStringLiteral("127.0.0.1:1"), false, false));
    EXPECT_EQ(ann.ctx.table.DeckCards()[5].tableNo, 65);
}

TEST(DuelConnection, ANoAnswerTimesOutAndABadAddressStartsNothing)
{
    Duellist ann(QStringLiteral("Ann"));
    QStringList status;
    QObject::connect(&ann.ctx.connection, &DuelConnection::connectStatusChanged,
                     [&](const QString &text) { status.append(text); });
    // A non-numeric port fails to parse. This yields a single BadAddress status and leaves the
    // mode Alone.
    EXPECT_FALSE(ann.ctx.connection.Connect(QStringLiteral("host:port"), false, false));
    EXPECT_EQ(status, QStringList{ConnectionText::BadAddress});
    EXPECT_EQ(ann.ctx.session.mode(), ConnectionMode::Alone);

    // A listening socket that never accepts keeps the connect pending until the time-out.
    const SilentPort silent;
    ASSERT_NE(silent.port(), 0);
    const QString address = QStringLiteral("127.0.0.1:") + QString::number(silent.port());
    // A short tick interval lets the time-out arrive well within the five-second wait.
    ann.ctx.session.setConnectTickInterval(5);
    ASSERT_TRUE(ann.ctx.connection.Connect(address, false, false));
    EXPECT_EQ(ann.ctx.session.mode(), ConnectionMode::Client);
    // Three statuses are expected: the earlier BadAddress, then the connecting line, then the
    // time-out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return status.size() == 3; }, 5000));
    EXPECT_EQ(status[1], QStringLiteral("Connecting to ") + address);
    EXPECT_EQ(status[2], ConnectionText::TimedOut);
    // The time-out returns the session to Alone, just as the bad address did.
    EXPECT_EQ(ann.ctx.session.mode(), ConnectionMode::Alone);
}

TEST(DuelConnection, ADuelsActionsAreMirroredWithoutShowingAFaceDownCard)
{
    Duellist ann(QStringLiteral("Ann"));
    Duellist bob(QStringLiteral("Bob"));
    connectDuel(ann, bob);

    const int up = ann.drawAndPlay(PlayMode::FaceUp);
    const int down = ann.drawAndPlay(PlayMode::FaceDown);
    const QString secret = ann.tableName(down);
    ASSERT_TRUE(waitForMirror(bob, up, ann.tableName(up)));
    // The face-down card must appear on Bob's table as a visible back, not stay hidden.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return bob.ctx.table.ControlExists(down) && bob.ctx.table.slot(down).visible; },
        5000));
    // A mirrored card takes the opponent's border colour and exactly the rectangle it has on Ann's
    // table.
    EXPECT_EQ(bob.ctx.table.slot(up).borderColor, TableColors::opponentBorder());
    EXPECT_EQ(bob.ctx.table.slot(up).rect, ann.ctx.table.slot(up).rect);
    EXPECT_EQ(bob.ctx.table.slot(down).rect, ann.ctx.table.slot(down).rect);
    EXPECT_FALSE(bob.ctx.table.slot(down).nameVisible);

    // Bob clicks the face-down card and gets nothing back; Ann's secret stays hers.
    bob.ctx.sender.SendToOpponent(QStringLiteral("si~%1").arg(down));
    // Nothing is expected to arrive, so there is no condition to poll; a fixed wait lets any
    // answer come in first.
    QTest::qWait(100);
    // The name is searched for in the raw bytes Bob received, so it cannot slip through in any
    // frame.
    EXPECT_FALSE(bob.received.contains(secret.toLatin1())) << secret.toStdString();
    EXPECT_NE(bob.tableName(down), secret);

    // Taking control of it is the one way to learn it: the new controller may look.
    bob.ctx.duel.setActiveCard(qint16(down));
    ChangeOwnership(bob.ctx.tablePlay);
    EXPECT_TRUE(QTest::qWaitFor([&] { return bob.tableName(down) == secret; }, 5000));
    // After the change of control, Ann's table marks the card as the opponent's.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return ann.ctx.table.slot(down).borderColor == TableColors::opponentBorder(); },
        5000));
}

TEST(DuelConnection, AWatcherGetsTheTableFollowsBothSidesAndChats)
{
    Duellist ann(QStringLiteral("Ann"));
    Duellist bob(QStringLiteral("Bob"));
    Duellist cy(QStringLiteral("Cy"));
    connectDuel(ann, bob);
    const int up = ann.drawAndPlay(PlayMode::FaceUp);
    const int down = ann.drawAndPlay(PlayMode::FaceDown);
    const QString secret = ann.tableName(down);
    ASSERT_TRUE(waitForMirror(bob, up, ann.tableName(up)));

    // Cy watches Ann, so Ann is the duellist who sends the state transfer.
    watch(cy, ann);
    // The state transfer: the face-up card by name, the face-down one as a back.
    ASSERT_TRUE(waitForMirror(cy, up, ann.tableName(up)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return cy.ctx.table.slot(down).visible; }, 5000));
    EXPECT_EQ(cy.ctx.table.slot(up).rect, ann.ctx.table.slot(up).rect);
    EXPECT_EQ(cy.ctx.table.slot(down).rect, ann.ctx.table.slot(down).rect);
    EXPECT_TRUE(cy.ctx.session.WatcherMode());
    // Every menu listed in WatchLockedMenus must be disabled on the watcher.
    for (const QString &menu : DuelConnection::WatchLockedMenus)
        EXPECT_FALSE(cy.ctx.commands.isEnabled(menu)) << menu.toStdString();
    // The watched duellist keeps the blank after the speaker, the other one gets the relay.
    EXPECT_TRUE(ann.waitForLine(QStringLiteral("<Game>  Cy is now watching this duel")));
    {
        // Under the table's colour, as any line of the table's.
        const QTextDocument &log = *ann.ctx.log.document();
        QTextBlock line = log.lastBlock();
        // Walks back from the last block, since further lines may have been logged after the watch
        // notice.
        while (line.isValid() && !line.text().contains(QStringLiteral("Cy is now watching")))
            line = line.previous();
        ASSERT_TRUE(line.isValid());
        QTextCursor speaker(line);
        // Two characters in lands inside the speaker tag, whose colour is what is checked.
        speaker.setPosition(line.position() + 2);
        EXPECT_EQ(speaker.charFormat().foreground().color(), LogColors::game());
    }
    EXPECT_TRUE(bob.waitForLine(QStringLiteral("<Game> Cy is now watching this duel")));
    EXPECT_TRUE(bob.waitForLine(QStringLiteral("<Game> A Watcher has Connected!")));

    // Both sides reach the watcher, in the order the watched duellist saw them.
    const int bobs = bob.drawAndPlay(PlayMode::FaceUp);
    // Bob's play reaches Cy only through Ann, so a mirror of it shows the relay works.
    ASSERT_TRUE(waitForMirror(cy, bobs, bob.tableName(bobs)));
    ann.ctx.log.AddToLog(QStringLiteral("after"), QStringLiteral("Ann"), true);
    EXPECT_TRUE(cy.waitForLine(QStringLiteral("<Ann> after")));

    // The watcher's chat: the watched duellist keeps the blank, the other gets it through the
    // relay as a plain line.
    cy.ctx.log.AddToLog(QStringLiteral("hi"), QStringLiteral("Cy"), true);
    EXPECT_TRUE(ann.waitForLine(QStringLiteral("<Cy>  hi")));
    EXPECT_TRUE(bob.waitForLine(QStringLiteral("<Cy> hi")));
    // Anything else from a watcher changes nothing; a chat body without a speaker is skipped and
    // the frames after it are still read.
    cy.ctx.sender.SendToOpponent(QStringLiteral("nl~1"));
    cy.ctx.sender.SendToOpponent(QStringLiteral("ch~no speaker"));
    cy.ctx.log.AddToLog(QStringLiteral("still here"), QStringLiteral("Cy"), true);
    EXPECT_TRUE(ann.waitForLine(QStringLiteral("<Cy>  still here")));
    EXPECT_EQ(ann.ctx.duel.OppLP(), DuelState::StartingLP);

    // Neither Bob nor the watcher received Ann's face-down name anywhere in their bytes.
    for (const Duellist *side : {&bob, &cy})
        EXPECT_FALSE(side->received.contains(secret.toLatin1())) << secret.toStdString();

    // Leaving: both duellists say who left.
    cy.ctx.session.stop();
    EXPECT_TRUE(ann.waitForLine(QStringLiteral("<Game> Cy Disconnected!")));
    EXPECT_TRUE(bob.waitForLine(QStringLiteral("<Game> Cy Disconnected!")));
    // The watcher's departure leaves the duel between Ann and Bob connected.
    EXPECT_TRUE(ann.ctx.session.opponentConnected());
}

TEST(DuelConnection, AWatcherTellsTheDuellistsApartByWhatItsDuellistSaysOfTheSeats)
{
    Duellist ann(QStringLiteral("Ann"));
    Duellist bob(QStringLiteral("Bob"));
    Duellist cy(QStringLiteral("Cy"));
    connectDuel(ann, bob);
    // Ann's 8000 starting points drop to 7000 before Cy joins, so the first word on the seats
    // already differs per side.
    stepLifePoints(ann.ctx.tablePlay, -1000);
    // Cy watches the client: its word on the seats still names the host first.
    watch(cy, bob);
    // Polls until the watcher has received a word on the seats that matches all three values.
    const auto seatsAre = [&](std::array<qint16, 2> lifePoints, int phaseSeat, qint16 phase) {
        return QTest::qWaitFor(
            [&] {
                const DuelState::Seats &s = cy.ctx.duel.seats();
                return s.known && s.lifePoints == lifePoints && s.phaseSeat == phaseSeat &&
                       s.phase == phase;
            },
            5000);
    };
    // Ann, the host, is seat 0 with 7000 and Bob is seat 1 with 8000, even though Cy gets the word
    // from Bob.
    ASSERT_TRUE(seatsAre({7000, 8000}, 1, 1)) << cy.ctx.duel.seats().lifePoints[0];
    EXPECT_EQ(cy.ctx.duel.seats().names, (std::array<QString, 2>{"Ann", "Bob"}));

    // Each side's change lands under its own name, whichever side made it.
    stepLifePoints(bob.ctx.tablePlay, -500);
    // Bob's -500 gives 8000 - 500 = 7500 in seat 1; Ann's +200 then gives 7000 + 200 = 7200 in
    // seat 0.
    EXPECT_TRUE(seatsAre({7000, 7500}, 1, 1));
    stepLifePoints(ann.ctx.tablePlay, 200);
    EXPECT_TRUE(seatsAre({7200, 7500}, 1, 1));
    JumpPhase(ann.ctx.tablePlay, 3);
    EXPECT_TRUE(seatsAre({7200, 7500}, 0, 3));
    endTurn(ann.ctx.tablePlay);
    EXPECT_TRUE(seatsAre({7200, 7500}, 1, 7)); // Bob's turn, no phase of his yet
    JumpPhase(bob.ctx.tablePlay, 2);
    EXPECT_TRUE(seatsAre({7200, 7500}, 1, 2));
    // Builds the board as Cy sees it, with the host first; phase 2 under Bob is shown as Standby.
    const DuelBoard board = duelBoard(cy.ctx.duel, QStringLiteral("Cy"), false);
    EXPECT_EQ(board.firstCaption, QStringLiteral("Ann:"));
    EXPECT_EQ(board.firstLP, 7200);
    EXPECT_EQ(board.secondLP, 7500);
    EXPECT_EQ(board.owner, QStringLiteral("Bob: Standby"));

    // The word is the watcher's alone: an opponent that sends it changes nothing anywhere, and
    // no duellist passes it on.
    const wire::Seats forged{1, 1, false, 1, QStringLiteral("X"), QStringLiteral("Y")};
    ann.ctx.sender.SendToOpponent(wire::encode(forged));
    // Ann's later chat line is the marker: once Cy logs it, the forged frame before it has already
    // passed through.
    ann.ctx.log.AddToLog(QStringLiteral("after"), QStringLiteral("Ann"), true);
    EXPECT_TRUE(cy.waitForLine(QStringLiteral("<Ann> after")));
    // Bob, a duellist, never takes on a word about the seats.
    EXPECT_FALSE(bob.ctx.duel.seats().known);
    EXPECT_EQ(cy.ctx.duel.seats().names, (std::array<QString, 2>{"Ann", "Bob"}));
    EXPECT_EQ(cy.ctx.duel.seats().lifePoints, (std::array<qint16, 2>{7200, 7500}));
}

TEST(DuelConnection, AWatcherIsShownNoCardForANumberSentWithoutOne)
{
    Duellist cy(QStringLiteral("Cy"));
    QTcpServer duellist;
    ASSERT_TRUE(duellist.listen(QHostAddress::LocalHost));
    // Cy's watcher port points at a bare server, so this test plays the duellist and writes the
    // frames itself.
    cy.ctx.session.ports.watcher = duellist.serverPort();
    // The address has no port, so the watcher port set above is the one dialled, as the pending
    // connection on that server confirms.
    ASSERT_TRUE(cy.ctx.connection.Connect(QStringLiteral("127.0.0.1"), false, true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return duellist.hasPendingConnections(); }, 5000));
    QTcpSocket *socket = duellist.nextPendingConnection();

    // A duellist may describe every table number to a new watcher, the unused ones without a
    // name; only the card in use may show.
    QByteArray transfer;
    // Every table number gets a name, a move, a second placement and a face frame; only number 5
    // carries a card name, the rest carry an empty name and owner.
    for (int t = 1; t <= TableGeometry::MaxTableNo; ++t) {
        const QString n = QString::number(t);
        const QString named = t == 5 ? QStringLiteral("Pale Moth:lob") : QStringLiteral(":");
        for (const QString &body : {"lc~" + n + '~' + named, "mv~" + n + "~1095:1400",
                                    "m2~" + n + "~1:1", "fc~" + n + "~0"})
            transfer += Frame::frameFor(body);
    }
    // Frames are handled in order, so once OppLP reads 1234 every table frame before it has been
    // processed.
    transfer += Frame::frameFor(QStringLiteral("nl~1234"));
    socket->write(transfer);
    ASSERT_TRUE(QTest::qWaitFor([&] { return cy.ctx.duel.OppLP() == 1234; }, 5000));
    QList<int> shown;
    // Number 0 is included, so a card shown there would also count as a failure.
    for (int t = 0; t <= TableGeometry::MaxTableNo; ++t)
        if (cy.ctx.table.slot(t).visible)
            shown.append(t);
    EXPECT_EQ(shown, QList<int>{5});
    EXPECT_EQ(cy.tableName(5), u"Pale Moth");
    // Nor does a number without a card hold a cell of the zone grid: the card's cell is its own.
    QList<int> cells;
    for (int r = 0; r < TableGeometry::Rows; ++r)
        for (int c = 0; c < TableGeometry::Columns; ++c)
            cells.append(cy.ctx.table.ZoneGrid(r, c));
    QList<int> expected(TableGeometry::Rows * TableGeometry::Columns, 0);
    // The only non-zero cell is row 1, column 1 (index Columns + 1), and it holds card 5.
    expected[TableGeometry::Columns + 1] = 5;
    EXPECT_EQ(cells, expected);
}

TEST(DuelConnection, AWatcherJoiningLateSeesCardsSidewaysAndTheirCounters)
{
    Duellist ann(QStringLiteral("Ann"));
    Duellist bob(QStringLiteral("Bob"));
    Duellist cy(QStringLiteral("Cy"));
    connectDuel(ann, bob);
    // A face-down card played sideways, whose orientation must survive the transfer to a late
    // watcher.
    const int n = ann.drawAndPlay(PlayMode::FaceDownSideways);
    ann.ctx.duel.setActiveCard(qint16(n));
    AddCounter(ann.ctx.tablePlay);
    // Two counters on the active card, so the watcher's caption must read two.
    AddCounter(ann.ctx.tablePlay);
    watch(cy, ann);
    const TableSlot &seen = cy.ctx.table.slot(n);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return cy.ctx.table.ControlExists(n) && seen.counterCaption == u"Counters: 2"; },
        5000));
    EXPECT_EQ(seen.rect, ann.ctx.table.slot(n).rect);
    EXPECT_TRUE(seen.counterVisible);
    // horizontal on the table card records the sideways placement.
    EXPECT_TRUE(cy.ctx.table.TableCards()[n].horizontal);
}

TEST(DuelConnection, CallersTurnedAwayWhileAWatcherIsConnectedCostNothing)
{
    Duellist ann(QStringLiteral("Ann"));
    Duellist bob(QStringLiteral("Bob"));
    Duellist cy(QStringLiteral("Cy"));
    connectDuel(ann, bob);
    const int up = ann.drawAndPlay(PlayMode::FaceUp);
    watch(cy, ann);
    ASSERT_TRUE(waitForMirror(cy, up, ann.tableName(up)));
    const QByteArray place = QStringLiteral("mv~%1~").arg(up).toLatin1();
    // Counts the placement frames for the face-up card that Cy has received so far, so a second
    // state transfer would raise the count.
    const qsizetype tables = cy.received.count(place);
    QSignalSpy pages(&ann.ctx.connection, &DuelConnection::pageRequested);

    std::vector<std::unique_ptr<QTcpSocket>> callers;
    // Forty callers dial Ann's watcher port while Cy is already connected, and each should be
    // turned away.
    for (int i = 0; i < 40; ++i) {
        callers.push_back(std::make_unique<QTcpSocket>());
        callers.back()->connectToHost(QHostAddress::LocalHost, ann.ctx.session.watcherServerPort());
    }
    // Waits until every caller has been disconnected by Ann.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return std::all_of(callers.begin(), callers.end(), [](const auto &caller) {
                return caller->state() == QAbstractSocket::UnconnectedState;
            });
        },
        10000));
    // Whatever the callers made Ann send left before this line.
    ann.ctx.log.AddToLog(QStringLiteral("after"), QStringLiteral("Ann"), true);
    ASSERT_TRUE(bob.waitForLine(QStringLiteral("<Ann> after")));
    ASSERT_TRUE(cy.waitForLine(QStringLiteral("<Ann> after")));

    // No caller caused another state transfer to the watcher.
    EXPECT_EQ(cy.received.count(place), tables);
    const QString came = QStringLiteral("<Game> A Watcher has Connected!");
    EXPECT_EQ(ann.logLines().count(came), 1);
    EXPECT_EQ(bob.logLines().count(came), 1);
    const QString turnedAway = QStringLiteral("<Game> A second watcher was turned away.");
    // Forty refusals produce only one turned-away line on Ann and none on the others; the minute
    // step below shows the line is allowed again later.
    EXPECT_EQ(ann.logLines().count(turnedAway), 1);
    EXPECT_FALSE(bob.logged(turnedAway));
    EXPECT_FALSE(cy.logged(turnedAway));
    // Turning callers away raises no page request.
    EXPECT_TRUE(pages.isEmpty());
    EXPECT_TRUE(cy.ctx.session.watcherConnected());

    // A minute on, the next one is told again.
    ann.program.clock.time = ann.program.clock.time.addSecs(60);
    QTcpSocket later;
    later.connectToHost(QHostAddress::LocalHost, ann.ctx.session.watcherServerPort());
    EXPECT_TRUE(QTest::qWaitFor([&] { return ann.logLines().count(turnedAway) == 2; }, 5000));
}

TEST(DuelConnection, APeerLostMidFrameLeavesAProgramThatDuelsAgain)
{
    Duellist ann(QStringLiteral("Ann"));
    ann.ctx.logFile.DuelLogName = QStringLiteral("duel.tvla");
    // Listening with logging on announces the file named just above.
    ASSERT_TRUE(ann.ctx.connection.Listen(true));
    EXPECT_TRUE(ann.logged(QStringLiteral("<Game> Loging and saving to duel.tvla")));
    {
        QTcpSocket peer;
        peer.connectToHost(QHostAddress::LocalHost, ann.ctx.session.opponentServerPort());
        ASSERT_TRUE(QTest::qWaitFor([&] { return ann.ctx.session.opponentConnected(); }, 5000));
        // Only the first six bytes of a frame are sent before the socket is aborted, which leaves
        // a half frame behind.
        peer.write(Frame::frameFor(QStringLiteral("nl~1234")).left(6));
        peer.flush();
        QTest::qWait(20);
        peer.abort();
    }
    ASSERT_TRUE(ann.waitForLine(QStringLiteral("<Game> Disconnected!")));
    // Losing the peer ends duel logging but leaves the log file on disk.
    EXPECT_FALSE(ann.ctx.logFile.DuelLogging);
    // The half frame was never applied, so the opponent's life points are still the starting
    // value.
    EXPECT_EQ(ann.ctx.duel.OppLP(), DuelState::StartingLP);
    EXPECT_TRUE(QFileInfo::exists(ann.program.path(QStringLiteral("duel.tvla"))));

    // The half frame died with its connection: a new duel starts clean.
    Duellist bob(QStringLiteral("Bob"));
    connectDuel(ann, bob);
    bob.ctx.duel.setMyLP(4000);
    bob.ctx.sender.SendToOpponent(QStringLiteral("nl~4000"));
    // The first whole frame of the new duel is read correctly, which shows no stale bytes came
    // before it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ann.ctx.duel.OppLP() == 4000; }, 5000));
}

TEST(DuelConnection, APeerThatNeverGreetsIsToldApartFromADuellist)
{
    // As the client: a port that accepts and says nothing.
    {
        Duellist ann(QStringLiteral("Ann"));
        // A 50 ms handshake wait keeps the silent peer's rejection quick.
        ann.ctx.connection.setHandshakeWait(50);
        QTcpServer silent;
        ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
        QStringList status;
        QObject::connect(&ann.ctx.connection, &DuelConnection::connectStatusChanged,
                         [&](const QString &text) { status.append(text); });
        // Points the duel port at a server that accepts and never writes.
        ann.ctx.session.ports.host = silent.serverPort();
        ASSERT_TRUE(ann.ctx.connection.Connect(QStringLiteral("127.0.0.1"), false, false));
        ASSERT_TRUE(ann.waitForLine(QStringLiteral("<Game> ") + ConnectionText::NotTavlora));
        EXPECT_EQ(status.last(), ConnectionText::NotTavlora);
        EXPECT_FALSE(ann.ctx.session.opponentConnected());
    }
    // As the host: a caller that says nothing.
    {
        Duellist ann(QStringLiteral("Ann"));
        ann.ctx.connection.setHandshakeWait(50);
        ASSERT_TRUE(ann.ctx.connection.Listen(false));
        QTcpSocket caller;
        caller.connectToHost(QHostAddress::LocalHost, ann.ctx.session.opponentServerPort());
        ASSERT_TRUE(ann.waitForLine(QStringLiteral("<Game> ") + ConnectionText::NotTavlora));
        EXPECT_FALSE(ann.ctx.session.opponentConnected());
    }
    // Two duellists greet each other in time and stay.
    Duellist ann(QStringLiteral("Ann"));
    Duellist bob(QStringLiteral("Bob"));
    ann.ctx.connection.setHandshakeWait(50);
    bob.ctx.connection.setHandshakeWait(50);
    connectDuel(ann, bob);
    // Waits three times the handshake wait, so a time-out would have fired by now if the greetings
    // had not arrived.
    QTest::qWait(150);
    EXPECT_TRUE(ann.ctx.session.opponentConnected());
    EXPECT_TRUE(bob.ctx.session.opponentConnected());
    EXPECT_FALSE(ann.logged(QStringLiteral("<Game> ") + ConnectionText::NotTavlora));
}

TEST(DuelConnection, AQuickStartReadsInTheLogWhyItCouldNotConnect)
{
    Duellist ann(QStringLiteral("Ann"));
    // Connection status goes to the log as game lines, as well as through the signal.
    ann.ctx.connection.setStatusInLog(true);
    // freePort gives a port with nothing listening on it, so the attempt is refused rather than
    // left to time out.
    const QString address = QStringLiteral("127.0.0.1:") + QString::number(freePort());
    // Connect returns true because the address parses; the refusal arrives later through the log.
    ASSERT_TRUE(ann.ctx.connection.Connect(address, false, false));
    EXPECT_TRUE(ann.waitForLine(QStringLiteral("<Game> ") + ConnectionText::refused(address)));
    EXPECT_TRUE(ann.logged(QStringLiteral("<Game> Connecting to ") + address));
    EXPECT_EQ(ann.ctx.session.mode(), ConnectionMode::Alone);

    // The .invalid top-level domain is reserved and never resolves, so a lookup failure is logged.
    ASSERT_TRUE(ann.ctx.connection.Connect(QStringLiteral("no-such-host.invalid"), false, false));
    EXPECT_TRUE(
        ann.waitForLine(QStringLiteral("<Game> ") +
                        ConnectionText::noSuchHost(QStringLiteral("no-such-host.invalid"))));
}

TEST(DuelConnection, AWatcherPortInUseIsSaidWhenListening)
{
    Duellist ann(QStringLiteral("Ann"));
    QTcpServer other; // another program holds the watcher port
    // Port 0 lets the system choose a free port, and this server then holds it.
    ASSERT_TRUE(other.listen(QHostAddress::Any, 0));
    ann.ctx.session.ports.watcher = other.serverPort();
    QString status;
    QObject::connect(&ann.ctx.connection, &DuelConnection::listenStatusChanged,
                     [&](const QString &text) { status = text; });
    // Listening still succeeds for duellists. The status shows the listening text, then CR LF,
    // then the watcher-port warning.
    ASSERT_TRUE(ann.ctx.connection.Listen(false));
    EXPECT_TRUE(status.startsWith(ConnectionText::Listening + QStringLiteral("\r\n")));
    EXPECT_TRUE(status.contains(
        QStringLiteral("Watchers cannot connect: port %1 is in use").arg(other.serverPort())));
}

TEST(DuelConnection, AddressesTakeAPortInEveryForm)
{
    struct Case {
        const char *text;
        std::optional<HostPort> expected;
    };
    // The default port 7238 is used when none is given, and surrounding blanks are trimmed. IPv6
    // needs brackets to carry a port, while a bare IPv6 address is taken whole as the host. Ports
    // 0 and 65536, empty hosts or ports, unclosed or trailing brackets, and inner spaces all fail.
    const Case cases[] = {
        {"example.org", HostPort{"example.org", 7238}},
        {" 10.0.0.2:9000 ", HostPort{"10.0.0.2", 9000}},
        {"[::1]:7000", HostPort{"::1", 7000}},
        {"[::1]", HostPort{"::1", 7238}},
        {"fe80::1", HostPort{"fe80::1", 7238}},
        {"host:0", std::nullopt},
        {"host:65536", std::nullopt},
        {"host:x", std::nullopt},
        {"host:", std::nullopt},
        {":7000", std::nullopt},
        {"", std::nullopt},
        {"[::1", std::nullopt},
        {"[::1]x", std::nullopt},
        {"two words", std::nullopt},
    };
    // Each case is tagged with its input, so a failure names the text that broke.
    for (const Case &c : cases)
        EXPECT_EQ(parseHostPort(QString::fromLatin1(c.text), 7238), c.expected) << c.text;
}
