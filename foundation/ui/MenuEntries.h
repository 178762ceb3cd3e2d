#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>
#include <functional>

class QAction;
class QMenuBar;
class QWidget;

namespace qx {

// A command a feature offers in a program's main window: the menu it goes into (and the
// submenu, if any), its caption and keys, and what it does. The main window gathers the
// entries of its features and lays them out in the order given, so a new feature adds its
// commands without the main window listing them one by one.
struct MenuEntry {
    QString menu = {};
    QString submenu = {};
    QString caption = {};
    std::function<void()> run = {};
    QKeySequence shortcut = {};
    bool separatorBefore = false;
};

using MenuEntries = QList<MenuEntry>;

// Puts the entries into the menu bar, making each menu and submenu the first time it is
// named; returns the actions in the order of the entries (for a toolbar). The actions run in
// `context`'s thread and end with it.
QList<QAction *> addMenuEntries(QMenuBar *bar, QWidget *context, const MenuEntries &entries);

// The action with this caption (access-key marks ignored), searched through every menu.
QAction *findMenuAction(QMenuBar *bar, const QString &caption);

} // namespace qx
