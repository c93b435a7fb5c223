#pragma once

#include <QString>

namespace tavlora {

class CardDatabase;
class Commands;
class DuelLog;
class DuelState;
class ErrorReporter;
class Notifier;
class RandomSource;
class Session;
class Settings;
class TableState;
struct LocalUser;

// What building and checking a deck uses of the program.
struct DeckServices {
    CardDatabase &cards;
    const Settings &settings;
    const Notifier &notifier;
    const ErrorReporter &errors;
    QString programDir;
};

// What taking a deck into play uses besides: the zones, the duel's values, the log, the player,
// chance, the connection's mode and the commands it opens.
struct DeckPlay {
    const DeckServices &deck;
    TableState &table;
    DuelState &duel;
    DuelLog &log;
    const LocalUser &user;
    RandomSource &random;
    const Session &session;
    Commands &commands;
};

} // namespace tavlora
