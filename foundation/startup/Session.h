#pragma once

#include "foundation/store/Table.h"

#include <QStringList>
#include <functional>

namespace qx {

// The tables a program has open, and the shared routines every table is opened and saved
// through. One session per data module.
class Session {
public:
    // Opens base path + ".DB". With a description a failure is reported in the fixed words and
    // the base path joins the opened-table list (the list index repair works on); read-only
    // files are offered an attribute change; a missing structure file is written.
    bool openTable(Table &table, const QString &basePath, const QString &description = {});

    const QStringList &openedTables() const { return opened_; }
    QString openedCountText() const { return QString::number(opened_.size()); }
    void resetOpenedList() { opened_.clear(); }

    // Closes every table opened through this session (before file work such as index repair).
    void deactivate();

    // Run after the company record opens (its layout upgrade); set by the company data code.
    std::function<void(Table &table, const QString &basePath)> companyUpgrade;

private:
    QStringList opened_;
    QList<Table *> tables_;
};

// Makes the files of a table writable again; returns the files that stayed read-only.
QStringList clearReadOnly(const QString &basePath);
bool isReadOnlyFile(const QString &path);

// Puts the table into edit state unless it is already inserting or editing.
void ensureEditing(Table &table);

// Posts a pending change. A failed post cancels the change, re-reads the record and shows
// "Błąd zapisu" with the reason. Returns whether the change is on disk.
bool saveTable(Table &table);
// Deletes the current record the same way: on failure "Błąd zapisu" with the reason and the
// record re-read; flushed when done.
bool removeRecord(Table &table);
// "Błąd zapisu" followed by the reason on the next line, as every failed write is reported.
void showSaveError(const QString &reason);

struct SavedPosition {
    QString tableFile;
    QString indexName;
    Bookmark bookmark;
};
SavedPosition rememberPosition(Table &table);
void restorePosition(Table &table, const SavedPosition &position);

// Creates a new table file with the source's fields (none required) and indexes, then
// optionally copies records: all of them with the listed fields (";"-separated) blanked, or
// only those whose current key is "0".
bool copyStructure(Table &source, const QString &newFilePath, bool copyAndBlank,
                   const QString &fieldsToBlank, bool copyFirstKey);

} // namespace qx
