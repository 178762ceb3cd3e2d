/*
 * Builds menus from a flat list of entries and finds their actions again by caption. Menus are
 * looked up in the bar itself, with "&" left out of the comparison, so "&Plik" and "Plik" are one
 * menu and a second call adds to the menus of the first.
 */
#include "foundation/ui/MenuEntries.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace qx {

namespace {

QString plain(const QString &caption)
{
    return QString(caption).remove(QLatin1Char('&'));
}

QMenu *childMenu(const QList<QAction *> &actions, const QString &caption)
{
    for (QAction *a : actions)
        if (a->menu() && plain(a->text()) == plain(caption))
            return a->menu();
    return nullptr;
}

} // namespace

QList<QAction *> addMenuEntries(QMenuBar *bar, QWidget *context, const MenuEntries &entries)
{
    QList<QAction *> made;
    made.reserve(entries.size());
    for (const MenuEntry &e : entries) {
        QMenu *menu = childMenu(bar->actions(), e.menu);
        if (!menu)
            menu = bar->addMenu(e.menu);
        if (!e.submenu.isEmpty()) {
            QMenu *sub = childMenu(menu->actions(), e.submenu);
            if (!sub)
                sub = menu->addMenu(e.submenu);
            menu = sub;
        }
        // A menu that is still empty gets no separator, so it does not open with a line.
        if (e.separatorBefore && !menu->isEmpty())
            menu->addSeparator();
        QAction *action = menu->addAction(e.caption, context, e.run);
        if (!e.shortcut.isEmpty())
            action->setShortcut(e.shortcut);
        made.append(action);
    }
    return made;
}

QAction *findMenuAction(QMenuBar *bar, const QString &caption)
{
    // Depth first, and the first match wins: a menu's own caption is tested before its contents,
    // so a menu can be returned ahead of a command with the same caption.
    std::function<QAction *(const QList<QAction *> &)> find = [&](const QList<QAction *> &actions) -> QAction * {
        for (QAction *a : actions) {
            if (plain(a->text()) == plain(caption))
                return a;
            if (a->menu())
                if (QAction *inner = find(a->menu()->actions()))
                    return inner;
        }
        return nullptr;
    };
    return find(bar->actions());
}

} // namespace qx
