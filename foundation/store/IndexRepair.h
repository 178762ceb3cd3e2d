#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "foundation/store/FieldDef.h"

namespace qx {

// Rebuilds the indexes of tables from their structure files. The structure file is checked
// against the table's real fields first; a missing or mismatching one leaves the table as it was
// and is reported "nienaprawiono.".
class IndexRepair {
public:
    using Output = std::function<void(const QString &line)>;

    // SQLite's integrity check of a table file: what it found wrong (at most a few lines),
    // nothing when the file is sound. A file that cannot be opened says why.
    static QStringList checkIntegrity(const QString &basePath);

    // The program's own description of a table (its triggers: rules the structure file does
    // not hold), by base path; nothing for a table it does not describe.
    using Describe = std::function<std::optional<TableDef>(const QString &basePath)>;

    // Repairs one table (base path without extension): the indexes of its structure file and
    // the triggers of its description are built again from its rows. When the indexes cannot
    // be dropped (a damaged index page), the rows are copied into a new file that takes the
    // table's place; the old file stays beside it as base path + ".DB.uszkodzony". Returns
    // whether it was repaired; done says what was rebuilt, why why it could not be.
    static bool repairTable(const QString &basePath, QString *why = nullptr, const TableDef *description = nullptr,
                            QString *done = nullptr);

    // The whole run over the opened-table list: writes the report lines through appendLine and
    // replaces the "..." line of each table with its result through replaceLastLine, followed
    // by a line of what was done or why not.
    static void run(const QStringList &basePaths, const Output &appendLine,
                    const Output &replaceLastLine, const Describe &describe = {});
};

} // namespace qx
