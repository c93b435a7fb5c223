/*
 * TableSides works out whether the table is drawn half a turn round, using the session's mode and
 * watcher state and two player choices. Every change of mode, watcher state or choice runs update,
 * which shows only the menu command that fits (MineAtBottom when playing, WatchClientAtBottom when
 * watching) and sets both check marks. turnedChanged is emitted only when the result actually
 * changes.
 */
#include "table_sides.h"

#include "base/command_names.h"
#include "base/commands.h"
#include "base/settings.h"
#include "net/session.h"

namespace tavlora {

namespace {
const QString MineAtBottomKey = QStringLiteral("mycardsbottom");
} // namespace

TableSides::TableSides(Session &session, Settings &settings, Commands &commands, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_settings(settings)
    , m_commands(commands)
{
    // A new watch resets the watcher choice before recomputing, so every watch starts from the
    // default side.
    connect(&m_session, &Session::modeChanged, this, &TableSides::update);
    connect(&m_session, &Session::watcherModeChanged, this, [this](bool watching) {
        // A new watch starts from the duellist the program called.
        if (watching)
            m_watcherClientAtBottom = false;
        update();
    });
    // A missing or any other value counts as on; only "0" turns it off.
    m_mineAtBottom = m_settings.ReadSetting(MineAtBottomKey) != u"0";
    update();
}

void TableSides::setMineAtBottom(bool on)
{
    // Writes only on a real change, so repeated calls with the same value don't touch
    // settings.ini.
    if (on != m_mineAtBottom)
        m_settings.WriteSetting(MineAtBottomKey, on ? QStringLiteral("1") : QStringLiteral("0"));
    m_mineAtBottom = on;
    update();
}

void TableSides::setWatcherClientAtBottom(bool on)
{
    m_watcherClientAtBottom = on;
    update();
}

void TableSides::update()
{
    const bool watching = m_session.WatcherMode();
    m_commands.setVisible(cmd::MineAtBottom, !watching);
    m_commands.setChecked(cmd::MineAtBottom, m_mineAtBottom);
    m_commands.setVisible(cmd::WatchClientAtBottom, watching);
    m_commands.setChecked(cmd::WatchClientAtBottom, m_watcherClientAtBottom);
    // A host is never turned. A client is turned only while it keeps its own cards at the bottom,
    // and a watcher follows its per-duel choice. Example: client with mineAtBottom true → turned.
    const bool turned = watching ? m_watcherClientAtBottom
                                 : m_session.mode() == ConnectionMode::Client && m_mineAtBottom;
    if (turned == m_turned)
        return;
    m_turned = turned;
    emit turnedChanged(turned);
}

} // namespace tavlora
