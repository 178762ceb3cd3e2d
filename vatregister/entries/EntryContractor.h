#pragma once

#include <QString>

namespace qx {

class ContractorCatalog;
class Table;

// The contractor of a register entry and the catalog: a contractor found by number or tax
// number (or chosen in the catalog window) fills the entry, and "Zapisz w Katalogu
// Kontrahentów" writes the entry's contractor into the catalog.
class EntryContractor {
public:
    // The catalog's current contractor into the entry (put into edit): NR, the name lines, the
    // address and the tax number.
    static bool takeOver(const Table &catalog, Table &entry);
    // Over the contractor of the entry's NR when the catalog has it, else into a new one with
    // the next number, which the entry then carries (put into edit; saving the entry is the
    // caller's). The number written, or "" when nothing was saved (the user was told).
    static QString saveToCatalog(ContractorCatalog &catalog, Table &entry);
};

} // namespace qx
