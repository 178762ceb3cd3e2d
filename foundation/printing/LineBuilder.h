#pragma once

#include "foundation/core/Decimal.h"
#include "foundation/core/Money.h"

#include <QString>
#include <optional>

// Building the fixed-width lines of text printouts: columns cut or padded to their width,
// numbers through a picture ("### ### ##9,99"), texts written into a line at a position.
namespace qx::line {

// The character n times ("=" * 120 for a rule).
QString repeat(QChar c, int n);
// The first n characters, padded with spaces on the right to exactly n.
QString leftFixed(const QString &text, int n);
// The first n characters, preceded by spaces to exactly n.
QString rightFixed(const QString &text, int n);
// The text written into the line from the 1-based position on, over what stands there; the
// line is lengthened with spaces when the text reaches past its end.
QString overwrite(const QString &line, int position, const QString &text);
// Line n (from 1) of a text whose lines end with CR, LF or CR LF; nothing when there is none.
std::optional<QString> nthLine(const QString &text, int n);

// A number through a picture of "#" and "9" digit places, one "," or "." decimal separator
// and any other characters kept as they stand. The number is rounded (halves away from
// zero) to the picture's decimals; a "#" place shows a leading zero as a space, a "9" place
// always shows its digit; a number too long for the picture shows every digit place as "#".
//   picture(1234.5, "#######9,99") == "    1234,50"     picture(7, "99") == "07"
QString picture(const Decimal &number, const QString &picture);
inline QString picture(Money amount, const QString &pic) { return picture(amount.toDecimal(), pic); }
inline QString picture(double number, const QString &pic) { return picture(Decimal::fromDouble(number), pic); }

} // namespace qx::line
