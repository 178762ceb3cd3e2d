#pragma once

#include <QList>
#include <QString>

class QAbstractButton;
class QAction;
class QMenu;
class QMenuBar;

namespace qx {

// Access letters (Alt + the underlined letter) for menus and buttons, so that everything is
// reached from the keyboard. Among entries shown together each gets a letter no other uses:
// the first letter of one of its words when free, else any free letter of its text. An entry
// that already has its letter ("&Przerwij") keeps it.
namespace AccessKeys {

// The menus of the bar and, in each menu and submenu, its items.
void assign(QMenuBar *bar);
void assign(QMenu *menu);
// Buttons shown together (not the "..." ones, which have no letter to underline), besides
// the letters a window's menu bar already takes.
void assign(const QList<QAbstractButton *> &buttons, QList<QChar> taken = {});
// The letters of a menu bar's menus.
QList<QChar> lettersOf(const QMenuBar *bar);

// The letter a text marks with "&", upper case; a null QChar when none.
QChar letterOf(const QString &text);
// The text with its access letter marked, given the letters already taken (upper case).
QString withLetter(const QString &text, QList<QChar> &taken);

} // namespace AccessKeys

} // namespace qx
