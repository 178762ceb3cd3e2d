#pragma once

#include "foundation/core/Money.h"

#include <QString>
#include <QStringList>

// Values as the tax office's schemas write them, shared by the files of this library.
namespace qx::xmlvalue {

// An amount: two decimals, a dot, a minus in front ("1234.50", "-12.00").
QString amount(Money m);
// A Polish tax number as the schemas' NIP type takes it: ten digits, the pattern of the
// definition types.
bool isNip(const QString &digits);
// The texts that are not blank, trimmed and joined ("" when all are blank).
QString joined(const QStringList &parts, const QString &separator);
// A stored date "RRRR.MM.DD" as "RRRR-MM-DD"; "" when it is not a date.
QString isoDate(const QString &stored);

} // namespace qx::xmlvalue
