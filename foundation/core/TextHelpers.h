#pragma once

#include <QString>
#include <QtGlobal>

// Small text routines shared by every printout, export and form.
namespace qx::text {

// Keeps the characters 0-9 only: "PL 123-45" gives "12345".
QString digitsOnly(const QString &text);
// Removes every space, the non-breaking ones included: "2 3" gives "23".
QString removeSpaces(const QString &text);
// The first n characters, padded with spaces on the right to exactly n.
QString leftPadded(const QString &text, int n);
// Padded with spaces on the left to the width; a longer text is kept whole, never cut,
// so a number that does not fit shows up as too wide instead of wrong.
QString rightAligned(const QString &text, int width);
// The number with leading zeros to the width: (7, 3) gives "007", (-7, 3) gives "-07".
QString zeroPadded(qint64 number, int width);
// Groups the leading run of digits by three: "1234567" gives "1 234 567", "-1234,50" gives
// "-1 234,50". Text after the digits is kept as it is.
QString groupThousands(const QString &text, const QString &separator = QStringLiteral(" "));
// Roman numeral of a month, "I" .. "XII"; empty outside 1..12.
QString romanMonth(int month);
// Line n (counted from 1) of a multi-line text; empty when there is no such line.
QString lineOf(const QString &text, int n);
// The text made to fit a field of the width: a longer one is cut at the last space that
// leaves it within the width (a word is not broken), or at the width when its first word is
// longer; trailing spaces go. "Powszechna Kasa Oszczędności" in 20 gives "Powszechna Kasa".
QString shortened(const QString &text, int width);

} // namespace qx::text
