/*
 * Fills and totals a VAT-7 declaration held as plain amounts. takeSummary() copies summary cells
 * into their positions and enter() takes one typed position; both round to whole złoty and then
 * call recompute(), which derives the totals and the result. Nothing is remembered between calls,
 * since the amounts live in the declaration passed in. Code that sets amounts directly must call
 * recompute() itself for the totals to match.
 */
#include "vatregister/declarations/Vat7Calculator.h"

namespace qx {

namespace {

const QString kShouldBe = QStringLiteral("Uwaga powinna być wpisana wartość ");

// Only whether a sign is above zero matters, not its size. An empty list gives zero.
Money sumOf(const Vat7Declaration &d, const QList<Vat7Calculator::Term> &terms)
{
    Money sum;
    for (const Vat7Calculator::Term &t : terms)
        sum += t.sign > 0 ? d.amount(t.position) : -d.amount(t.position);
    return sum;
}

// The check shared by P52 and P53: the tax left to pay before the position, against it.
QString check(Money left, Money entered)
{
    // With 2000 left, an entry of 2000 or less passes and 2500 gives the warning ending in "2000".
    if (!left.isNegative() && !left.isZero())
        return left < entered ? QString(kShouldBe + Vat7Calculator::wholeText(left)) : QString();
    // With nothing left to pay, any positive entry is answered with "0."; zero or a negative one
    // passes.
    return entered.isNegative() || entered.isZero() ? QString() : QString(kShouldBe + QStringLiteral("0."));
}

} // namespace

// Positions missing here, such as 36 to 39, 42, 47 and 48, keep their value through takeSummary().
// P49 and P50 count as deductible tax, yet they read the net column of rows 25 and 26.
const QList<Vat7Calculator::SummarySource> &Vat7Calculator::summarySources()
{
    static const QList<SummarySource> sources = {
        {10, 1, false},  {11, 2, false},  {12, 3, false},  {13, 4, false},  {14, 5, false},  {15, 6, false},
        {16, 6, true},   {17, 7, false},  {18, 7, true},   {19, 8, false},  {20, 8, true},   {21, 9, false},
        {22, 10, false}, {23, 11, false}, {24, 11, true},  {25, 12, false}, {26, 12, true},  {27, 13, false},
        {28, 13, true},  {29, 14, false}, {30, 14, true},  {31, 15, false}, {32, 16, false}, {33, 16, true},
        {34, 17, false}, {35, 17, true},  {43, 19, false}, {44, 19, true},  {45, 20, false}, {46, 20, true},
        {49, 25, false}, {50, 26, false},
    };
    return sources;
}

// Positions 12 and 14 are left out of the base because the form prints them as parts of 11 and 13,
// so adding them would count them twice. The deductible list skips 43 and 45, which are net
// values. An unknown total gets an empty list.
const QList<Vat7Calculator::Term> &Vat7Calculator::termsOf(int total)
{
    static const QList<Term> base = {{10, 1}, {11, 1}, {13, 1}, {15, 1}, {17, 1}, {19, 1}, {21, 1}, {22, 1},
                                     {23, 1}, {25, 1}, {27, 1}, {29, 1}, {31, 1}, {32, 1}, {34, 1}};
    static const QList<Term> due = {{16, 1}, {18, 1}, {20, 1}, {24, 1}, {26, 1}, {28, 1}, {30, 1},
                                    {33, 1}, {35, 1}, {36, 1}, {37, 1}, {38, -1}, {39, -1}};
    static const QList<Term> deductible = {{42, 1}, {44, 1}, {46, 1}, {47, 1}, {48, 1}, {49, 1}, {50, 1}};
    static const QList<Term> none;
    switch (total) {
    case 40: return base;
    case 41: return due;
    case 51: return deductible;
    default: return none;
    }
}

Money Vat7Calculator::whole(Money amount) { return Money::fromDecimal(amount.toDecimal().roundTo(0)); }

QString Vat7Calculator::wholeText(Money amount)
{
    // The remainder is also zero for whole negative amounts. An amount with grosze goes to
    // formatPlain() so that they are not cut off.
    if (amount.units() % Money::UnitsPerZloty == 0)
        return QString::number(amount.units() / Money::UnitsPerZloty);
    return amount.formatPlain();
}

// enter() refuses these positions. One newly set by recompute() belongs here too, or a typed value
// would be accepted and at once overwritten.
bool Vat7Calculator::isComputed(int position)
{
    switch (position) {
    case 40: case 41: case 51: case 54: case 56: case 62: return true;
    default: return false;
    }
}

void Vat7Calculator::takeSummary(Vat7Declaration &declaration, const std::function<Money(int, bool)> &cell)
{
    for (const SummarySource &s : summarySources())
        declaration.setAmount(s.position, whole(cell(s.row, s.tax)));
    recompute(declaration);
}

void Vat7Calculator::recompute(Vat7Declaration &d)
{
    // The totals come first because the result below reads P41 and P51 back from the declaration.
    for (int total : {40, 41, 51})
        d.setAmount(total, whole(sumOf(d, termsOf(total))));
    const Money due = d.amount(41), deductible = d.amount(51);
    // With P41 5000, P51 3000 and P52 500, P54 is 1500. With P41 3000, P51 5000 and P55 200, P56
    // is 2200. Equal totals take the second branch, leaving P56 equal to P55.
    if (due > deductible) {
        d.setAmount(54, whole(due - deductible - d.amount(52) - d.amount(53)));
        d.setAmount(56, Money());
    } else {
        d.setAmount(54, Money());
        d.setAmount(56, whole(deductible - due + d.amount(55)));
    }
    // Must come last, as it needs the P56 just set.
    d.setAmount(62, whole(d.amount(56) - d.amount(57)));
}

QStringList Vat7Calculator::enter(Vat7Declaration &declaration, int position, Money value)
{
    // A position outside 10..62 or a computed one changes nothing and gives no warnings.
    if (!Vat7Declaration::isAmount(position) || isComputed(position))
        return {};
    declaration.setAmount(position, whole(value));
    recompute(declaration);
    QStringList warnings;
    if (position == 52 && !checkP52(declaration).isEmpty())
        warnings << checkP52(declaration);
    if (position == 53 && !checkP53(declaration).isEmpty())
        warnings << checkP53(declaration);
    return warnings;
}

QString Vat7Calculator::checkP52(const Vat7Declaration &d)
{
    return check(d.amount(41) - d.amount(51), d.amount(52));
}

// P52 is used up first: with 2000 of tax left and P52 at 500, P53 may be at most 1500.
QString Vat7Calculator::checkP53(const Vat7Declaration &d)
{
    return check(d.amount(41) - d.amount(51) - d.amount(52), d.amount(53));
}

} // namespace qx
