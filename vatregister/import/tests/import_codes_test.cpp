/*
 * Checks how document lines become register columns. Each case feeds its lines one by one into
 * ImportCodes::addLine, which adds them to one ColumnTotals for the given register class, and the
 * resulting totals are compared as text with the expected columns. The comparison covers the whole
 * list, so a missing column, a wrong amount or an extra non-zero column fails the case. No
 * database is needed.
 */
#include "vatregister/import/ImportCodes.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

Money zl(double v) { return Money::fromDouble(v); }

// The columns of one document made of the lines, as "FIELD=amount" sorted, zeros left out.
QStringList columnsOf(char registerClass, const QList<ImportCodes::Line> &lines)
{
    // One totals object takes the lines of the whole document, so lines falling into the same
    // column add up: BRUTTO of the first case is 123 + 50 = 173.00.
    ColumnTotals totals;
    for (const ImportCodes::Line &l : lines)
        ImportCodes::addLine(QLatin1Char(registerClass), l, totals);
    QStringList list;
    // The list follows the iteration order of the totals, so the expected columns in the table
    // must stand in that order too. A column holding zero is dropped and cannot fail a case.
    for (auto it = totals.cbegin(); it != totals.cend(); ++it)
        if (!it.value().isZero())
            list << it.key() + QLatin1Char('=') + it.value().formatPlain();
    return list;
}

ImportCodes::Line line(const char *code, const char *rate, double net, double tax)
{
    // The order is net, gross, tax. The gross is derived here, so a line whose gross is not net
    // plus tax has to be written out in full, as the margin case does with 500, 123 and 23.
    return {QLatin1String(code), QLatin1String(rate), zl(net), zl(net + tax), zl(tax)};
}

TEST(ImportCodes, LinesIntoColumns)
{
    // The class letter matters as much as the code: VAS5 fills the acquisition and fixed asset
    // columns in C and D, yet in A it leaves only BRUTTO. In C its tax of 23 goes whole to VATWNT
    // and by half, 11.50, to VATST.
    const struct {
        const char *name;
        char cls;
        QList<ImportCodes::Line> lines;
        QStringList columns;
    } cases[] = {
        {"23 % and exempt", 'A', {line("S.00", "23", 100, 23), line("S.00", "zw", 50, 0)},
         {"BRUTTO=173.00", "NETTO22=100.00", "NETTOZW=50.00", "VAT22=23.00"}},
        {"the rates by their digits", 'A',
         {line("S.00", " 5", 10, 0.5), line("S.00", " 8", 10, 0.8), line("S.00", " 0", 10, 0), line("S.00", "NP", 10, 0)},
         {"BRUTTO=41.30", "NETTO0=10.00", "NETTO3=10.00", "NETTO7=10.00", "VAT3=0.50", "VAT7=0.80"}},
        {"export and services abroad", 'A', {line("S.12", " 0", 70, 0), line("S.14", "NP", 30, 0)},
         {"BRUTTO=100.00", "NETTO100=30.00", "NETTOEX=70.00", "NETTOP=30.00"}},
        {"art. 129 and art. 28b", 'A', {line("S.13", " 0", 5, 0), line("S.25", "23", 10, 2.3)},
         {"BRUTTO=17.30", "NETTO0=5.00", "NETTO129=5.00", "NETTO28=10.00", "NETTOU=10.00", "VAT28=2.30", "VATU=2.30"}},
        {"reverse charge keeps no tax", 'A', {line("S.24", "23", 10, 2.3)}, {"BRUTTO=12.30", "NETTOZ17a7=10.00"}},
        {"acquisition of a fixed asset at 50 %", 'C', {line("VAS5", "23", 100, 23)},
         {"BRUTTO=123.00", "NETTOST=100.00", "NETTOWNT=100.00", "VATST=11.50", "VATWNT=23.00"}},
        {"no deduction: only the gross", 'C', {line("VXP0", "23", 100, 23)}, {"BRUTTO=123.00"}},
        {"half of an odd grosz is rounded away from zero", 'C', {line("VXP5", "23", 0.10, 0.03)},
         {"BRUTTO=0.13", "NETTOZ=0.10", "VATZ=0.01"}},
        {"an older code: import of services, a fixed asset", 'C', {line("D.45", "23", 10, 2.3)},
         {"BRUTTO=12.30", "NETTOST=10.00", "NETTOU=10.00", "VATST=2.30", "VATU=2.30"}},
        {"a purchase correction reads the code as its invoice", 'D', {line("VAS5", "23", -100, -23)},
         {"BRUTTO=-123.00", "NETTOST=-100.00", "NETTOWNT=-100.00", "VATST=-11.50", "VATWNT=-23.00"}},
        {"a sales register ignores purchase codes", 'A', {line("VAS5", "23", 100, 23)}, {"BRUTTO=123.00"}},
        {"a margin invoice's net is its gross less the tax", 'X',
         {{QStringLiteral("S.00"), QStringLiteral("23"), zl(500), zl(123), zl(23)}},
         {"BRUTTO=123.00", "NETTO22=100.00", "VAT22=23.00"}},
    };
    // The case name is printed on a failure, and EXPECT lets the remaining cases run.
    for (const auto &k : cases)
        EXPECT_EQ(columnsOf(k.cls, k.lines), k.columns) << k.name;
}

} // namespace
} // namespace qx
