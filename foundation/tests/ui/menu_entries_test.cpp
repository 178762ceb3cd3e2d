/*
 * Builds a menu bar from two lists of entries and checks the resulting structure, then runs
 * commands from it. addMenuEntries creates the menus and submenus as entries first name them and
 * returns the command actions in entry order; findMenuAction later looks actions up by caption.
 * Each entry's command records its own caption, so the list of what ran shows both identity and
 * order.
 */
#include "foundation/ui/MenuEntries.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

using namespace qx;

namespace {

// Separators have no useful text, so they appear as "-" and their position can be compared along
// with the captions.
QStringList captions(const QList<QAction *> &actions)
{
    QStringList out;
    for (QAction *a : actions)
        out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

} // namespace

// Entries from several features land in their menus in the order given; a menu or submenu
// named twice is made once, whatever the access-key marks.
TEST(MenuEntries, FeaturesEntriesShareTheMenusTheyName)
{
    QMainWindow window;
    QStringList ran;
    // The command runs long after this lambda returns, so the caption is captured by value; ran is
    // captured by reference because it outlives every trigger and must collect them all.
    auto entry = [&](const QString &menu, const QString &caption, const QString &submenu = {}, bool separator = false) {
        return MenuEntry{.menu = menu, .submenu = submenu, .caption = caption,
                         .run = [&ran, caption] { ran << caption; }, .separatorBefore = separator};
    };
    const MenuEntries first = {entry(QStringLiteral("&Zadania"), QStringLiteral("Nowy dokument")),
                               entry(QStringLiteral("&Słowniki"), QStringLiteral("Indeks materiałów"))};
    const MenuEntries second = {entry(QStringLiteral("Zadania"), QStringLiteral("Zamknij"), {}, true),
                                entry(QStringLiteral("&Narzędzia"), QStringLiteral("Programu / Wydruku"), QStringLiteral("Parametry")),
                                entry(QStringLiteral("&Narzędzia"), QStringLiteral("Dane o firmie")),
                                entry(QStringLiteral("&Narzędzia"), QStringLiteral("Ekranu"), QStringLiteral("&Parametry"))};
    const QList<QAction *> made = addMenuEntries(window.menuBar(), &window, first + second);

    // Two entries plus four give six actions: separators and the actions that open submenus are
    // not returned.
    ASSERT_EQ(made.size(), 6);
    EXPECT_EQ(captions(window.menuBar()->actions()),
              (QStringList{QStringLiteral("&Zadania"), QStringLiteral("&Słowniki"), QStringLiteral("&Narzędzia")}));
    QMenu *tasks = window.menuBar()->actions().at(0)->menu();
    EXPECT_EQ(captions(tasks->actions()), (QStringList{QStringLiteral("Nowy dokument"), QStringLiteral("-"), QStringLiteral("Zamknij")}));
    QMenu *tools = window.menuBar()->actions().at(2)->menu();
    // "Parametry" keeps the spelling of its first mention, without the mark that the last entry
    // adds. It also keeps its place before "Dane o firmie", although its second command arrives
    // after that entry.
    EXPECT_EQ(captions(tools->actions()), (QStringList{QStringLiteral("Parametry"), QStringLiteral("Dane o firmie")}));
    EXPECT_EQ(captions(tools->actions().at(0)->menu()->actions()),
              (QStringList{QStringLiteral("Programu / Wydruku"), QStringLiteral("Ekranu")}));

    // The returned actions and the search find the same commands, and each runs its own.
    QAction *parameters = findMenuAction(window.menuBar(), QStringLiteral("Ekranu"));
    ASSERT_TRUE(parameters);
    // "Ekranu" is the last of the six entries, hence index 5, and the search has to go down into
    // the submenu to find it.
    EXPECT_EQ(parameters, made.at(5));
    // Triggered in the reverse of menu order, so ran can match only if each action calls its own
    // command.
    parameters->trigger();
    made.at(0)->trigger();
    EXPECT_EQ(ran, (QStringList{QStringLiteral("Ekranu"), QStringLiteral("Nowy dokument")}));
    // The caption is given without its & and still matches "&Słowniki"; what comes back is the
    // action of the menu itself, not a command.
    EXPECT_EQ(findMenuAction(window.menuBar(), QStringLiteral("Słowniki")), window.menuBar()->actions().at(1));
    EXPECT_EQ(findMenuAction(window.menuBar(), QStringLiteral("Nie ma takiego")), nullptr);
}
