/*
 * Puts an "&" before one character of each menu or button text so that entries shown together get
 * different access letters. Each group is handled in two rounds: letters already marked are
 * gathered first, then withLetter() marks the other texts and adds each letter it gives to the
 * same list. Every submenu starts again with an empty list, as its letters need to differ only
 * within it.
 */
#include "foundation/ui/AccessKeys.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace qx::AccessKeys {

QChar letterOf(const QString &text)
{
    // Stops one short of the end, so an "&" in last place has no letter and marks nothing.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('&'))
            continue;
        if (text.at(i + 1) == QLatin1Char('&')) { // "&&" is an ampersand shown
            // Together with the loop's own step this passes both characters: in "&&&P" the third
            // "&" is the one that marks P.
            ++i;
            continue;
        }
        return text.at(i + 1).toUpper();
    }
    return {};
}

QString withLetter(const QString &text, QList<QChar> &taken)
{
    if (const QChar own = letterOf(text); !own.isNull()) {
        taken << own;
        return text;
    }
    auto freeAt = [&](qsizetype i) {
        const QChar c = text.at(i);
        return c.isLetterOrNumber() && !taken.contains(c.toUpper());
    };
    qsizetype chosen = -1;
    // Plain letters first (typed with Alt on every keyboard), the start of a word before the rest.
    for (int pass = 0; pass < 4 && chosen < 0; ++pass) {
        const bool wordStartsOnly = pass % 2 == 0;
        const bool asciiOnly = pass < 2;
        for (qsizetype i = 0; i < text.size() && chosen < 0; ++i) {
            if (wordStartsOnly && i > 0 && text.at(i - 1).isLetterOrNumber())
                continue;
            if (asciiOnly && text.at(i).unicode() >= 128)
                continue;
            if (freeAt(i))
                chosen = i;
        }
    }
    // With every letter taken the text stays unmarked rather than sharing one.
    if (chosen < 0)
        return text;
    taken << text.at(chosen).toUpper();
    QString marked = text;
    marked.insert(chosen, QLatin1Char('&'));
    return marked;
}

namespace {

void assignActions(const QList<QAction *> &actions)
{
    QList<QChar> taken;
    // Letters written by hand are kept first, so an automatic one never takes them.
    for (QAction *a : actions)
        if (const QChar own = letterOf(a->text()); !own.isNull())
            taken << own;
    for (QAction *a : actions) {
        if (a->isSeparator() || a->text().isEmpty() || !letterOf(a->text()).isNull())
            continue;
        a->setText(withLetter(a->text(), taken));
    }
    for (QAction *a : actions)
        if (QMenu *sub = a->menu())
            assign(sub);
}

} // namespace

void assign(QMenuBar *bar)
{
    assignActions(bar->actions());
}

void assign(QMenu *menu)
{
    assignActions(menu->actions());
}

QList<QChar> lettersOf(const QMenuBar *bar)
{
    QList<QChar> letters;
    for (const QAction *a : bar->actions())
        if (const QChar own = letterOf(a->text()); !own.isNull())
            letters << own;
    return letters;
}

// The list is taken by value, so the caller's copy does not grow.
void assign(const QList<QAbstractButton *> &buttons, QList<QChar> taken)
{
    for (QAbstractButton *b : buttons)
        if (const QChar own = letterOf(b->text()); !own.isNull())
            taken << own;
    for (QAbstractButton *b : buttons)
        if (letterOf(b->text()).isNull() && !b->text().startsWith(QLatin1String("...")))
            b->setText(withLetter(b->text(), taken));
}

} // namespace qx::AccessKeys
