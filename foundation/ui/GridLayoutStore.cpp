/*
 * Keeps a header's saved state in ini files together with the list of fields it was made for.
 * save() writes both; load() applies a stored state only when its field list equals the grid's
 * present one, since the state refers to columns by index and not by name.
 */
#include "foundation/ui/GridLayoutStore.h"

#include "foundation/core/ConfigFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QSettings>
#include <QStandardPaths>

namespace qx {

namespace {

void writeLayout(QHeaderView *header, const QString &path, const QStringList &fields)
{
    QSettings ini(path, QSettings::IniFormat);
    ini.setValue(QStringLiteral("grid/fields"), fields);
    ini.setValue(QStringLiteral("grid/state"), header->saveState());
    ini.sync();
}

// Reads a layout file; nothing when it is missing or unreadable.
bool readLayout(const QString &path, QStringList *fields, QByteArray *state)
{
    // QSettings reports no error for a missing file, so its existence is checked separately.
    if (!QFileInfo::exists(path))
        return false;
    QSettings ini(path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        return false;
    *fields = ini.value(QStringLiteral("grid/fields")).toStringList();
    *state = ini.value(QStringLiteral("grid/state")).toByteArray();
    // A file without a state counts as unreadable, which lets load() try the next place.
    return !state->isEmpty();
}

} // namespace

QString GridLayoutStore::configDirectory()
{
    return userConfigFolder();
}

bool GridLayoutStore::load(QHeaderView *header, const QString &name, const QStringList &fields)
{
    const QString ster = configDirectory() + QStringLiteral("STER/");
    QDir().mkpath(ster);
    const QString backup = ster + QStringLiteral("kopia.ini");
    // Written before anything is restored, so it holds the layout the header has at this moment;
    // every load overwrites it.
    writeLayout(header, backup, fields);

    QStringList savedFields;
    QByteArray state;
    // EKRAN is tried only when STER yields no layout at all, not when the STER layout turns out to
    // have other columns.
    if (!readLayout(ster + name, &savedFields, &state)
        && !readLayout(configDirectory() + QStringLiteral("EKRAN/") + name, &savedFields, &state))
        return false;
    for (const QString &f : fields) {
        if (!savedFields.contains(f)) {
            // The saved layout lacks a column: keep the one the program had.
            readLayout(backup, &savedFields, &state);
            header->restoreState(state);
            return false;
        }
    }
    // All needed names are present here, but order and extras count too: saved SKROT, NR against
    // present NR, SKROT is turned down.
    if (savedFields != fields)
        return false; // columns moved in the program since: the default layout stands
    return header->restoreState(state);
}

void GridLayoutStore::save(QHeaderView *header, const QString &name, const QStringList &fields)
{
    const QString ster = configDirectory() + QStringLiteral("STER/");
    // If the directory cannot be made, the layout is silently not saved.
    if (!QDir().mkpath(ster))
        return;
    writeLayout(header, ster + name, fields);
}

} // namespace qx
