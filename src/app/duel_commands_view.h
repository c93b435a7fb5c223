#pragma once

#include "table/play_actions.h"

#include <QObject>

namespace tavlora {

class AppContext;
class HandListView;
class MainWindow;
class MenuCommandsView;
class TableView;
class ToolWindowsView;

// Connects the main window's table commands, its hand list and its play surface to the table
// actions, and shows the card under a resting pointer large.
class DuelCommandsView : public QObject {
    Q_OBJECT
public:
    DuelCommandsView(AppContext &ctx, MainWindow &owner, MenuCommandsView &menus,
                     ToolWindowsView &tools);

private:
    void connectMouse();
    // The large preview of the card under a resting pointer, on the hand and the play surface.
    void connectPreviews();
    // Runs a command on the selected hand row; nothing without a selection.
    void onHandRow(const QString &item, void (*command)(TablePlay &, int));
    void playHandRow(int row, PlayMode mode);

    AppContext &m_ctx;
    MainWindow &m_owner;
    MenuCommandsView &m_menus;
    ToolWindowsView &m_tools;
    HandListView *m_hand;
    TableView *m_table;
};

} // namespace tavlora
