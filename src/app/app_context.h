#pragma once

#include "app/duel_connection.h"
#include "app/preferences.h"
#include "app/table_sides.h"
#include "app/web_config.h"
#include "base/commands.h"
#include "base/duel_state.h"
#include "base/error_report.h"
#include "base/local_user.h"
#include "base/notifier.h"
#include "base/random_source.h"
#include "base/services.h"
#include "base/settings.h"
#include "cards/card_database.h"
#include "cards/card_panel.h"
#include "chat/duel_log.h"
#include "chat/duel_log_file.h"
#include "decks/deck_editor.h"
#include "decks/deck_list.h"
#include "decks/deck_services.h"
#include "net/dispatcher.h"
#include "net/session.h"
#include "table/card_viewer.h"
#include "table/duel_actions.h"
#include "table/pile_counts.h"
#include "table/table_play.h"
#include "table/table_requests.h"
#include "table/table_state.h"

#include <QObject>

namespace tavlora {

// The composition root: everything one running program holds, built and wired together here and
// nowhere else. Components get references to the few parts they use, never the context; two or
// three contexts can live in one process (tests duel them over loopback).
class AppContext : public QObject {
    Q_OBJECT
public:
    struct Services {
        UserPrompt *prompt = nullptr;
        Clock *clock = nullptr;
        RandomSource *random = nullptr;
        UrlOpener *urls = nullptr;
        // Where messages go; the session when none is given (tests record instead).
        MessageSender *sender = nullptr;
        // Makes what asks the home router to open the ports at Listen; none asks no router.
        PortMapperFactory portMappers = {};
    };

    AppContext(const QString &programDir, Services services, QObject *parent = nullptr);
    ~AppContext() override;

    LocalUser user;
    Preferences preferences;
    // The program folder: sets, images, decks, settings.ini and the duel logs.
    const QString programDir;
    WebConfig web;
    // What comes from outside the program, and what tests replace.
    const Services services;

    Notifier notifier;
    Settings settings;
    CardDatabase cards;
    // The main window's card panels "Selected Card:" and "Last Card Played:".
    CardPanel selectedCard;
    CardPanel lastCardPlayed;
    ErrorReporter errors;
    Commands commands;
    DuelState duel;
    TableState table;
    // What the table asks of the viewer and the hand list.
    TableRequests tableRequests;
    Session session;
    // Every message of the program leaves through this: the session, or what the services gave.
    MessageSender &sender;
    Dispatcher dispatcher;
    DuelLogFile logFile;
    DuelLog log;
    // The deck editor's deck list, the deck that goes into play.
    DeckList deckList;
    DeckServices deckServices;
    DeckPlay deckPlay;
    DeckEditor deckEditor;
    // What the table's actions take.
    TablePlay tablePlay;
    // The card viewer's state (the window `view` shows it) and the coin toss.
    CardViewer viewer;
    CoinToss coin;
    // The counts of both seats' piles, shown beside the table.
    PileCounts piles;
    // Starting and ending the duel's connections, and what arrives on them.
    DuelConnection connection;
    // Whose cards this screen shows at the bottom.
    TableSides sides;
};

} // namespace tavlora
