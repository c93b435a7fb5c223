#pragma once

#include <QString>

namespace tavlora {

struct CardRecord;
class CardDatabase;
class CardPanel;
class Commands;
class DuelLog;
class DuelState;
class MessageSender;
class Notifier;
class RandomSource;
class Session;
class TableRequests;
class TableState;
struct LocalUser;
struct TableModel;

// What the table's actions use of the program: the zones and slots, what they ask of the windows
// that show them, the duel's values, the log, where messages go, the connection's mode, the
// cards, the prompts, the player, chance, the two card panels, the command states (the card menu
// is built through them) and the program folder (card pictures).
struct TablePlay {
    TableState &table;
    TableRequests &requests;
    DuelState &duel;
    DuelLog &log;
    MessageSender &sender;
    const Session &session;
    const CardDatabase &cards;
    const Notifier &notifier;
    const LocalUser &user;
    RandomSource &random;
    CardPanel &selectedCard;
    CardPanel &lastCardPlayed;
    Commands &commands;
    QString programDir;

    // What changing the table takes of all this.
    TableModel model() const;
    // The socket to the opponent is up.
    bool connected() const;
    // This program joined the duel as the client; every other mode counts as the host's side.
    bool isClient() const;
    // This program only watches: every card on its table is a mirrored one.
    bool watching() const;
    // Whether table number n is one of this player's own cards, whoever holds it now: a deck is
    // numbered for its player's half, the host's 1..59 and the client's 61..119.
    bool ownsTableNo(int n) const;
    // A table log line: kind "Game", sent to the opponent as well.
    void logGame(const QString &text) const;
    // The same for a line that starts with the player's name, as most table lines do.
    void logPlayer(const QString &rest) const;
};

// Whether table number n is on the client's half, where the client's deck is numbered (61..119);
// the host's deck is numbered below it.
bool onClientHalf(int n);

// A card's reference in a log line: {card='name' set='set'}, shown as a link to the card.
QString cardReference(const CardRecord &card);

} // namespace tavlora
