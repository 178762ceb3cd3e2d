#pragma once

#include "foundation/settings/ProgramSettings.h"

namespace qx {

class Table;

// Reads and writes the invoicing program's one-record settings table (fakturnik.DB).
class SettingsTable {
public:
    // The values of the first record (defaults for an empty table).
    static ProgramSettingsValues read(const Table &table);
    // Writes the values through the save routine; false when the save failed.
    static bool write(Table &table, const ProgramSettingsValues &values);
    // Start-up defaults: an empty B3 becomes false, an empty P1 "MIEJSCE DOSTAWY :", an empty
    // P3 "0". Creates the record when the table has none.
    static bool fillStartDefaults(Table &table);
    static QString defaultSecondAddressTitle() { return QStringLiteral("MIEJSCE DOSTAWY :"); }
};

} // namespace qx
