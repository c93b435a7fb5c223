#pragma once

#include <QHash>
#include <QObject>
#include <QPoint>
#include <QString>

class QAction;
class QKeySequence;
class QMainWindow;
class QMenu;

namespace tavlora {

class Commands;

// The main window's menus, built from the menu table, and their binding to the core's command
// states: each named control follows its state; a disabled menu disables everything in it,
// shortcuts included.
class MenuCommandsView : public QObject {
    Q_OBJECT
public:
    MenuCommandsView(QMainWindow &window, Commands &commands);

    QAction *action(const QString &name) const { return m_actions.value(name); }
    QMenu *menu(const QString &name) const { return m_menus.value(name); }
    // Whether the control and every menu it sits in are enabled.
    bool effectivelyEnabled(const QString &name) const;
    // Pops a menu up unless its command state closes it.
    void popUp(const QString &name, QPoint globalPos);

private:
    QAction *addItem(QMenu *menu, const QString &name, const QString &caption,
                     const QKeySequence &shortcut);
    QMenu *addMenu(QMenu *parent, const QString &name, const QString &caption);
    void applyCommand(const QString &name);

    QMainWindow &m_window;
    Commands &m_commands;
    QHash<QString, QAction *> m_actions;
    QHash<QString, QMenu *> m_menus;
    // The menu each named item or sub-menu sits in, and the other way round.
    QHash<QString, QString> m_parentOf;
    QMultiHash<QString, QString> m_childrenOf;
};

} // namespace tavlora
