#pragma once

#include <QList>
#include <QString>

namespace tavlora {

// One row of the main window's menus: a menu of the menu bar, a pop-up menu, a sub-menu or an
// item, with the menu it sits in, its objectName, its caption and its shortcut (empty: none).
struct MenuRow {
    enum Kind { BarMenu, PopUpMenu, SubMenu, Item };
    Kind kind;
    QString parent;
    QString name;
    QString caption;
    QString shortcut;
};

// Every menu and item of the main window, each menu before what it holds, in the order shown.
QList<MenuRow> menuRows();

} // namespace tavlora
