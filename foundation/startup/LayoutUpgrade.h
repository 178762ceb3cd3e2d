#pragma once

#include "foundation/store/FieldDef.h"

#include <QString>
#include <functional>

namespace qx {

// Brings a table written by an earlier version of the programs to the fields its description
// has now: the fields the file lacks are added, empty, and every record keeps its values field
// by field. As with the company record's upgrade, the new table is written to a file beside the
// old one and swapped in only when complete; any failure leaves the old file as it was and says
// why. Fields are only ever added (unless the positions moved, below): a file holding a field the
// description has not is left alone.
class LayoutUpgrade {
public:
    // Renames a file; tests replace it to make one step of the swap fail.
    using RenameFile = std::function<bool(const QString &from, const QString &to)>;

    LayoutUpgrade();
    explicit LayoutUpgrade(RenameFile rename);

    // The fields of the description the table file lacks (none for a missing file).
    static QStringList missingFields(const QString &basePath, const TableDef &def);

    // Adds the missing fields to basePath + ".DB" (no table may be open on it). True when the
    // file has every field afterwards; false with the reason in Polish otherwise, the old file
    // then unchanged.
    bool run(const QString &basePath, const TableDef &def, QString *error = nullptr) const;
    // The same for a layout whose positions moved: only the fields copies name are carried,
    // each to its new name; the others of the new layout stay empty.
    bool run(const QString &basePath, const TableDef &def, const QList<FieldCopy> &copies,
             QString *error = nullptr) const;

    static QString newFilePath(const QString &basePath) { return basePath + QStringLiteral(".DB.new"); }
    static QString backupFilePath(const QString &basePath) { return basePath + QStringLiteral(".DB.old"); }

private:
    RenameFile rename_;
};

} // namespace qx
