#pragma once

#include <QString>

namespace qx {

// The starting content of a new year directory: the dictionaries a Polish firm needs today and
// one register of each common kind with its companion.
class InvoicingDefaults {
public:
    static bool fill(const QString &yearDirectory, QString *error);
};

} // namespace qx
