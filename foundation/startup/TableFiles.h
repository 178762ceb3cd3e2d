#pragma once

#include "foundation/store/FieldDef.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace qx {

class Table;

// Appends the records of `from` (a cursor of its own, so every record is seen) to `to`, field
// by field by name: fields `to` lacks are skipped, those named in blanks stay empty, and only
// records `take` accepts (all when it is empty). One transaction: false, nothing appended and
// the reason when a record cannot be written. Copies of structure and the table upgrades use it.
bool appendRecords(Table &from, Table &to, const QStringList &blanks, const std::function<bool()> &take,
                   QString *error);
// The same with the fields named one by one: each copy's field of `to` takes the value of its
// field of `from` (an empty `from` writes it empty; copies naming a field either table lacks are
// skipped); other fields stay empty.
bool appendRecords(Table &from, Table &to, const QList<FieldCopy> &copies, QString *error);

// A table file with SQLite's -wal and -shm companions: removed together; a file that still has
// companions is open somewhere (SQLite removes them when the last connection closes), and
// renaming it would lose that connection's writes.
void removeTableFile(const QString &filePath);
bool tableFileInUse(const QString &filePath);

} // namespace qx
