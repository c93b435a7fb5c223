#pragma once

#include <QObject>

namespace tavlora {

class Commands;
class Session;
class Settings;

// Which duellist's cards this screen shows in the bottom half. The table lays the host's cards at
// the bottom; a client shows its own there instead while the player keeps "Show my cards at the
// bottom" (settings key `mycardsbottom`, on unless "0"), and a watcher picks the duellist it
// watches from (View > "Show the other duellist at the bottom", for this duel only). Nothing of it
// reaches the wire: the view turns the table (TableTurn) and maps the mouse back.
class TableSides : public QObject {
    Q_OBJECT
public:
    TableSides(Session &session, Settings &settings, Commands &commands, QObject *parent = nullptr);

    bool mineAtBottom() const { return m_mineAtBottom; }
    // The player's choice, kept in settings.ini.
    void setMineAtBottom(bool on);
    // While watching: the client's cards at the bottom.
    void setWatcherClientAtBottom(bool on);
    // The screen shows the client's cards at the bottom: the table half a turn round.
    bool turned() const { return m_turned; }

signals:
    void turnedChanged(bool turned);

private:
    void update();

    Session &m_session;
    Settings &m_settings;
    Commands &m_commands;
    bool m_mineAtBottom = true;
    bool m_watcherClientAtBottom = false;
    bool m_turned = false;
};

} // namespace tavlora
