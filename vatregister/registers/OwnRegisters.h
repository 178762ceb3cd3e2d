#pragma once

#include <QString>
#include <QStringList>

namespace qx {

class Table;

// The registers the VAT program keeps itself: a sales register J or a purchase register L,
// each made with its correction register (K, M); only these may be deleted here, the others
// belong to the invoicing program.
class OwnRegisters {
public:
    // The kinds offered by "Rodzaj DOKUMENTU".
    static const QStringList &kinds(); // "J - Rejestr sprzedaży VAT", "L - Rejestr zakupów"
    static constexpr int descriptionLength = 17;

    // "Załóż zbiór dokumentów": the register kind letter + symbol and its correction register.
    // False, with nothing made, when a field is blank, the kind is neither J nor L, or the code
    // exists; a failed write is said in error.
    static bool create(Table &registers, const QString &kind, const QString &symbol, const QString &description,
                       QString *error = nullptr);

    // "Kasuj": refused for other programs' registers and for a register with entries (the
    // refusal said through the message function); a failed delete is said too.
    static bool remove(Table &registers, Table &entries, const QString &registerCode);
};

} // namespace qx
