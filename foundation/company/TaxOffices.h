#pragma once

#include <QString>

namespace qx {

// The tax offices a declaration or an audit file may be addressed to: the code list of the tax
// office's schemas (the same in every version the product writes).
class TaxOffices {
public:
    // Whether a four-digit code is on the list ("1061" yes, "9999" no).
    static bool isKnown(const QString &code);
    // "URZĄD SKARBOWY W BOLESŁAWCU"; "" for a code not on the list.
    static QString name(const QString &code);
    static int count();
};

} // namespace qx
