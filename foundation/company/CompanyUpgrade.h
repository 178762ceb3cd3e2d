#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>

namespace qx {

class Table;

// Brings a company record table (FIRMA) of an older, shorter layout to the fields of
// FoundationTables::company(). The new table is written to a file next to the old one and
// swapped in only when complete; any failure puts the old file back, reports it and leaves the
// cursor open on the old data. Installed as Session::companyUpgrade.
class CompanyUpgrade {
public:
    // Fields of the current layout; a table with fewer has an old layout. Taken from the one
    // description so that a table this program created is never taken for an old one.
    static int currentFieldCount();

    // Renames a file; tests replace it to make one step of the swap fail.
    using RenameFile = std::function<bool(const QString &from, const QString &to)>;

    CompanyUpgrade();
    explicit CompanyUpgrade(RenameFile rename);

    // The cursor must be open on basePath + ".DB". A table of the current layout is left alone.
    // Returns whether the table now has the full layout; false leaves it open on the old file.
    bool operator()(Table &table, const QString &basePath) const;

    // An old record, field names upper-cased.
    using OldRecord = QHash<QString, QVariant>;
    // The value a field of the new layout takes from an old record (null for none).
    static QVariant newValue(const QString &field, const OldRecord &old, int recordNumber);

    // Names of the working files next to the table.
    static QString newFilePath(const QString &basePath);
    static QString backupFilePath(const QString &basePath);

private:
    RenameFile rename_;
};

} // namespace qx
