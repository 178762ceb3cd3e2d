#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace qx {

// Rebuilds the indexes of tables from their structure files. The structure file is checked
// against the table's real fields first; a missing or mismatching one leaves the table as it was
// and is reported "nienaprawiono.".
class IndexRepair {
public:
    using Output = std::function<void(const QString &line)>;

    // Repairs one table (base path without extension). Returns whether it was repaired and, when
    // not, why (for the log; the report shows only the fixed words).
    static bool repairTable(const QString &basePath, QString *why = nullptr);

    // The whole run over the opened-table list: writes the report lines through appendLine and
    // replaces the "..." line of each table with its result through replaceLastLine.
    static void run(const QStringList &basePaths, const Output &appendLine,
                    const Output &replaceLastLine);
};

} // namespace qx
