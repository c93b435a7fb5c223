#pragma once

#include "app/services.h"
#include "app/settings.h"
#include "app/web_config.h"
#include "cards/card_database.h"
#include "cards/card_panel.h"
#include "chat/duel_log.h"
#include "chat/duel_log_file.h"
#include "decks/deck_list.h"
#include "net/opponent_link.h"
#include "table/random_source.h"
#include "table/table_state.h"

#include <QObject>
#include <QStringList>

namespace tavlora {

// Everything one running program holds: the table, life points and phase, the connection, the
// log, the settings, the card database. Components get references to the parts they need; two
// or three contexts can live in one process (tests duel them over loopback).
class AppContext : public QObject {
    Q_OBJECT
public:
    struct Services {
        UserPrompt *prompt = nullptr;
        Clock *clock = nullptr;
        RandomSource *random = nullptr;
        UrlOpener *urls = nullptr;
    };

    AppContext(const QString &programDir, Services services, QObject *parent = nullptr);

    // Application-wide values.
    const QString AppVersion = QStringLiteral("V0.6.3");
    const qint16 ProtocolVersion = 5;
    QString UserName;
    QString OpponentName = QStringLiteral("CPU");
    QString LanguageName;
    QString WallpaperPath;
    quint8 ChatAlpha = 200;
    QStringList Macros = QStringList(9);
    bool ChatDocked = true;
    qint16 MyLP = 8000;
    qint16 OppLP = 8000;
    qint16 CurrentPhase = 1;
    bool UserVerified = false;
    bool PlayedAlone = false;

    const QString programDir;
    WebConfig web;
    Settings settings;
    CardDatabase cards;
    TableState table;
    DuelLogFile logFile;
    OpponentLink link;
    DuelLog log;
    // The main window's card panels "Selected Card:" and "Last Card Played:".
    CardPanel selectedCard;
    CardPanel lastCardPlayed;
    // The deck editor's deck list, the deck that goes into play.
    DeckList deckList;

    UserPrompt &prompt() const { return *m_services.prompt; }
    Clock &clock() const { return *m_services.clock; }
    RandomSource &random() const { return *m_services.random; }

    // An information box captioned "Tavlora" + AppVersion.
    void ShowMessage(const QString &text) const;
    // A Yes/No question captioned "Tavlora " + AppVersion.
    bool askYesNo(const QString &text) const;
    QString messageCaption() const { return QStringLiteral("Tavlora") + AppVersion; }
    QString questionCaption() const { return QStringLiteral("Tavlora ") + AppVersion; }

    // Opens a web address in the browser: trimmed, commas removed, "http://" put in front unless
    // it starts with http:// or https:// (any case). Nothing but http and https is ever opened: a
    // chat line can carry any markup.
    void OpenUrl(const QString &address) const;

    QString programPath(const QString &relative) const { return programDir + u'/' + relative; }

private:
    Services m_services;
};

} // namespace tavlora
