/*
 * Turns a document line's declaration code into amounts added to register columns. Three lookup
 * tables map sales codes, domestic rates and purchase kinds to lists of columns, and addLine picks
 * the table by the code and the register class. The totals belong to the caller and build up over
 * repeated calls, one per line of the document.
 */
#include "vatregister/import/ImportCodes.h"

#include "vatregister/PurchaseVatCode.h"

#include "foundation/core/Decimal.h"

#include <QHash>

namespace qx {

namespace {

struct Column {
    QString net;
    QString tax; // empty: the tax is not kept
};
using Columns = QList<Column>;

Column col(const char *net, const char *tax = "")
{
    return {QLatin1String(net), QLatin1String(tax)};
}

// "S.00" splits by the rate; the other sales codes name their columns.
const QHash<QString, Columns> &salesCodes()
{
    // "S.00" is absent on purpose: it has no fixed columns, so addLine and isSalesCode treat it
    // separately.
    static const QHash<QString, Columns> codes = {
        {QStringLiteral("S.10"), {col("NETTOP")}},
        {QStringLiteral("S.11"), {col("NETTOWDT")}},
        {QStringLiteral("S.12"), {col("NETTOEX")}},
        {QStringLiteral("S.13"), {col("NETTO0"), col("NETTO129")}},
        {QStringLiteral("S.14"), {col("NETTOP"), col("NETTO100")}},
        {QStringLiteral("S.21"), {col("NETTOWNT", "VATWNT")}},
        {QStringLiteral("S.22"), {col("NETTO33", "VAT33")}},
        {QStringLiteral("S.23"), {col("NETTOU", "VATU")}},
        {QStringLiteral("S.24"), {col("NETTOZ17a7")}},
        {QStringLiteral("S.25"), {col("NETTOU", "VATU"), col("NETTO28", "VAT28")}},
    };
    return codes;
}

const QHash<QString, Columns> &domesticRates()
{
    // Rates sharing a column pair are added together: 5 goes with 3, 8 with 7, and 23 with 22. A
    // rate not listed yields no columns, and its line then reaches BRUTTO alone.
    static const QHash<QString, Columns> rates = {
        {QStringLiteral("ZW"), {col("NETTOZW")}},     {QStringLiteral("0"), {col("NETTO0")}},
        {QStringLiteral("3"), {col("NETTO3", "VAT3")}}, {QStringLiteral("5"), {col("NETTO3", "VAT3")}},
        {QStringLiteral("7"), {col("NETTO7", "VAT7")}}, {QStringLiteral("8"), {col("NETTO7", "VAT7")}},
        {QStringLiteral("22"), {col("NETTO22", "VAT22")}}, {QStringLiteral("23"), {col("NETTO22", "VAT22")}},
    };
    return rates;
}

// The purchase code's kind letter and the columns it feeds.
const QHash<char16_t, Columns> &purchaseKinds()
{
    static const QHash<char16_t, Columns> kinds = {
        {u'A', {col("NETTOWNT", "VATWNT")}},
        {u'B', {col("NETTO33", "VAT33")}},
        {u'C', {col("NETTOU", "VATU")}},
        {u'D', {col("NETTOU", "VATU"), col("NETTO28", "VAT28")}},
        {u'E', {col("NETTOZ17a7")}},
    };
    return kinds;
}

// Each listed column receives the full amount; nothing is divided. With "S.25", net 100 and tax
// 23, both NETTOU and NETTO28 grow by 100, and both VATU and VAT28 by 23.
void add(const Columns &columns, Money net, Money tax, ColumnTotals &totals)
{
    for (const Column &c : columns) {
        totals[c.net] += net;
        if (!c.tax.isEmpty())
            totals[c.tax] += tax;
    }
}

QChar firstOf(const QString &text) { return text.isEmpty() ? QChar() : text.at(0); }

} // namespace

bool ImportCodes::isSalesCode(const QString &code)
{
    // The match is exact, so surrounding spaces make it fail; addLine trims the code before its
    // own lookup.
    return code == QStringLiteral("S.00") || salesCodes().contains(code);
}

void ImportCodes::addLine(QChar registerClass, const Line &line, ColumnTotals &totals)
{
    const QChar cls = registerClass.toUpper();
    // A margin invoice's line: the net is what the gross leaves after the tax.
    const Money net = cls == u'X' ? line.gross - line.tax : line.net;
    const QString code = line.code.trimmed();
    if (code == QStringLiteral("S.00")) {
        add(domesticRates().value(line.rate.trimmed().toUpper()), net, line.tax, totals);
    } else if (const auto it = salesCodes().constFind(code); it != salesCodes().cend()) {
        add(*it, net, line.tax, totals);
    } else if (cls == u'C' || cls == u'D') {
        // Correction registers read the purchase code as their invoices do.
        const PurchaseVatCode::Decoded decoded = PurchaseVatCode::decode(QLatin1Char('C'), line.code);
        // The tax goes in here undiminished, before the deduction is looked at. An unknown or
        // empty kind finds no columns and adds nothing.
        add(purchaseKinds().value(firstOf(decoded.kind).unicode()), line.net, line.tax, totals);
        Money deductible = line.tax;
        const QChar deduction = firstOf(decoded.deduction);
        if (deduction == u'0')
            deductible = Money();
        else if (deduction == u'5')
            deductible = line.tax - round2(line.tax.toDecimal() * Decimal(5, 1));
        // With nothing to deduct, the net stays out of the purchase columns too. Negative amounts
        // from corrections pass, as the test is for zero and not for the sign.
        if (!deductible.isZero()) {
            const bool fixedAsset = firstOf(decoded.type) == u'S';
            totals[fixedAsset ? QStringLiteral("NETTOST") : QStringLiteral("NETTOZ")] += line.net;
            totals[fixedAsset ? QStringLiteral("VATST") : QStringLiteral("VATZ")] += deductible;
        }
    }
    totals[QStringLiteral("BRUTTO")] += line.gross;
}

} // namespace qx
