/*
 * Builds the window's menus and actions from menuRows in order, records each control by name with
 * the menu it sits in, and then mirrors the Commands store onto them. Rows must come parent first,
 * because SubMenu and Item rows look up their parent menu by name. applyCommand copies a control's
 * enabled, visible, checked and caption state from the store; for a menu it also recurses into the
 * children, so that through effectivelyEnabled a disabled menu disables everything beneath it.
 */
#include "menu_commands_view.h"

#include "app/menu_table.h"
#include "base/command_names.h"
#include "base/commands.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace tavlora {

MenuCommandsView::MenuCommandsView(QMainWindow &window, Commands &commands)
    : QObject(&window)
    , m_window(window)
    , m_commands(commands)
{
    for (const MenuRow &row : menuRows()) {
        switch (row.kind) {
        case MenuRow::BarMenu: {
            // Bar menus get no m_parentOf entry, so effectivelyEnabled stops at them.
            QMenu *bar = window.menuBar()->addMenu(row.caption);
            bar->setObjectName(row.name);
            m_menus.insert(row.name, bar);
            break;
        }
        case MenuRow::PopUpMenu:
            addMenu(nullptr, row.name, row.caption);
            break;
        case MenuRow::SubMenu:
            addMenu(menu(row.parent), row.name, row.caption);
            break;
        case MenuRow::Item:
            addItem(menu(row.parent), row.name, row.caption, QKeySequence(row.shortcut));
            break;
        }
    }
    // Items that carry no action yet are shown greyed.
    for (const cmd::Name name : {cmd::Lookforopp, cmd::Help, cmd::SubmitLoss})
        m_commands.setEnabled(name, false);

    // Every control is synced once before the changed signal is connected, so the starting state
    // matches the store.
    for (const QString &name : m_actions.keys())
        applyCommand(name);
    for (const QString &name : m_menus.keys())
        applyCommand(name);
    connect(&m_commands, &Commands::changed, this, &MenuCommandsView::applyCommand);
}

QAction *MenuCommandsView::addItem(QMenu *menu, const QString &name, const QString &caption,
                                   const QKeySequence &shortcut)
{
    auto *item = new QAction(caption, &m_window);
    item->setObjectName(name);
    if (!shortcut.isEmpty()) {
        item->setShortcut(shortcut);
        // Shortcuts work while the menu is hidden too, but only in this window: not while the
        // deck editor or another window is the active one.
        item->setShortcutContext(Qt::WindowShortcut);
        // Adding the action to the window as well lets its shortcut fire while the menu is closed.
        m_window.addAction(item);
    }
    menu->addAction(item);
    // Names are keys: if a name were used twice, m_actions would keep only the last action, while
    // m_childrenOf would keep both entries.
    m_actions.insert(name, item);
    m_parentOf.insert(name, menu->objectName());
    m_childrenOf.insert(menu->objectName(), name);
    return item;
}

QMenu *MenuCommandsView::addMenu(QMenu *parent, const QString &name, const QString &caption)
{
    // A parentless pop-up belongs to the window and shows only through popup.
    QMenu *menu = parent ? parent->addMenu(caption) : new QMenu(caption, &m_window);
    menu->setObjectName(name);
    menu->menuAction()->setObjectName(name);
    m_menus.insert(name, menu);
    if (parent) {
        m_parentOf.insert(name, parent->objectName());
        m_childrenOf.insert(parent->objectName(), name);
    }
    return menu;
}

bool MenuCommandsView::effectivelyEnabled(const QString &name) const
{
    // Walks up m_parentOf until a name has no parent, where the value is empty; any disabled
    // command on the way disables the control.
    for (QString at = name; !at.isEmpty(); at = m_parentOf.value(at)) {
        if (!m_commands.isEnabled(at))
            return false;
    }
    return true;
}

void MenuCommandsView::popUp(const QString &name, QPoint globalPos)
{
    if (effectivelyEnabled(name))
        menu(name)->popup(globalPos);
}

void MenuCommandsView::applyCommand(const QString &name)
{
    const CommandState state = m_commands.state(name);
    const bool enabled = effectivelyEnabled(name);
    // Menus are checked first; a name found in neither hash is ignored.
    if (QMenu *m = menu(name)) {
        m->setEnabled(enabled);
        m->menuAction()->setEnabled(enabled);
        m->menuAction()->setVisible(state.visible);
        if (state.caption)
            m->setTitle(*state.caption);
        for (const QString &child : m_childrenOf.values(name))
            applyCommand(child);
        return;
    }
    QAction *item = action(name);
    if (!item)
        return;
    item->setEnabled(enabled);
    item->setVisible(state.visible);
    if (state.checked != item->isChecked()) {
        // An action becomes checkable once its state checks it, and stays checkable afterwards.
        item->setCheckable(item->isCheckable() || state.checked);
        item->setChecked(state.checked);
    }
    if (state.caption) {
        // A macro's caption is the user's text: an "&" in it is shown, not taken as a mnemonic.
        const bool typed = cmd::isMacroItem(name);
        // Example: the macro caption "R&D" becomes "R&&D", so it shows as "R&D" with no mnemonic.
        item->setText(typed ? QString(*state.caption).replace(u'&', QStringLiteral("&&"))
                            : *state.caption);
    }
}

} // namespace tavlora
