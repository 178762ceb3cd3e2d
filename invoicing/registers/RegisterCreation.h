#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

namespace qx {

class Table;

struct NewRegister {
    QChar kind;          // first letter of the kind chosen
    QString symbol;      // up to 3 characters
    QString description;
    bool monthly = true;     // "Miesięczny" numbering
    bool vatPerLine = true;  // "Naliczenie VAT w pozycji"
};

// Creates a register (and its companion: A→B, C→D, N→O, R→S, X→Z) in the register table.
class RegisterCreation {
public:
    // Returns the codes created; empty when the creation is refused (empty symbol, description
    // or kind, a kind that cannot be created, or an existing code).
    static QStringList create(Table &registers, const NewRegister &reg);
    static QString defaultMask() { return QStringLiteral("[NRD]/[ROK]"); }
};

} // namespace qx
