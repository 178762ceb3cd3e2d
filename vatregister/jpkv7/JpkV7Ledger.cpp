/*
 * Turns the register entries of the given months into the sales and purchase rows of the audit
 * file, with their totals and control sums. The two column tables drive the work: read() asks
 * JpkEntries for the fields they name, adds them up per K column, checks codes, required data and
 * bad-debt dates, and only then builds a row. Sales and purchases are handled separately, so one
 * entry can give a row on both sides. A side that fails a check goes to the faults instead, and
 * its amounts reach neither the totals nor the tax sums.
 */
#include "vatregister/jpkv7/JpkV7Ledger.h"
#include "qx/VatFieldNames.h"

#include "vatregister/jpkvat/JpkEntries.h"

#include <QRegularExpression>

namespace qx {

namespace {

// Names are separated by spaces, so "NETTOZ NETTORP" gives two fields to be added up.
QStringList f(const char *list) { return QString::fromLatin1(list).split(QLatin1Char(' '), Qt::SkipEmptyParts); }

// K_27/K_28 are the services other than art. 28b, computed from the entry.
const QString kServicesNet = QStringLiteral("K_27");
const QString kServicesTax = QStringLiteral("K_28");

// "DE 123456789" → {"DE", "123456789"}; a Polish or plain number keeps no country.
QPair<QString, QString> splitTaxNumber(const QString &number)
{
    // At least one character must follow the two letters, so "DE" alone does not match and comes
    // back as a plain number.
    static const QRegularExpression prefixed(QStringLiteral("^([A-Za-z]{2})(.+)$"));
    const auto m = prefixed.match(number);
    if (!m.hasMatch())
        return {QString(), number};
    QString country = m.captured(1).toUpper();
    if (country == QStringLiteral("PL"))
        return {QString(), m.captured(2)};
    // Greek VAT numbers use the prefix EL although the country code is GR, so "GR123" gives {"EL",
    // "123"}.
    if (country == QStringLiteral("GR"))
        country = QStringLiteral("EL");
    return {country, m.captured(2)};
}

} // namespace

// The order here becomes the order of Row::amounts, because read() walks this list to fill it.
// Both halves of a pair must name each other, or one could be written without its partner. A tax
// sign of 0 marks a base column, which also decides between P_68 and P_69 for a bad debt.
const QList<JpkV7Ledger::Column> &JpkV7Ledger::salesColumns()
{
    // Supplies where the buyer is the taxpayer (art. 17 point 7 or 8) are shown by the supplier
    // with the supplies outside the country (K_11); entered by the buyer they go with point 5.
    static const QList<Column> columns = {
        {QStringLiteral("K_10"), f("NETTOZW"), 0, 0},
        {QStringLiteral("K_11"), f("NETTOP NETTOZ17a7"), 0, 0},
        {QStringLiteral("K_12"), f("NETTO100"), 0, 0},
        {QStringLiteral("K_13"), f("NETTO0"), 0, 0},
        {QStringLiteral("K_14"), f("NETTO129"), 0, 0},
        {QStringLiteral("K_15"), f("NETTO3"), 16, 0},
        {QStringLiteral("K_16"), f("VAT3"), 15, 1},
        {QStringLiteral("K_17"), f("NETTO7"), 18, 0},
        {QStringLiteral("K_18"), f("VAT7"), 17, 1},
        {QStringLiteral("K_19"), f("NETTO22"), 20, 0},
        {QStringLiteral("K_20"), f("VAT22"), 19, 1},
        {QStringLiteral("K_21"), f("NETTOWDT"), 0, 0},
        {QStringLiteral("K_22"), f("NETTOEX"), 0, 0},
        {QStringLiteral("K_23"), f("NETTOWNT"), 24, 0},
        {QStringLiteral("K_24"), f("VATWNT"), 23, 1},
        {QStringLiteral("K_25"), f("NETTO33"), 26, 0},
        {QStringLiteral("K_26"), f("VAT33"), 25, 1},
        {kServicesNet, f("NETTOU NETTO28"), 28, 0},
        {kServicesTax, f("VATU VAT28"), 27, 1},
        {QStringLiteral("K_29"), f("NETTO28"), 30, 0},
        {QStringLiteral("K_30"), f("VAT28"), 29, 1},
        {QStringLiteral("K_31"), f("NETTO17a5 NETTOZ17"), 32, 0},
        {QStringLiteral("K_32"), f("VAT17a5 VATZ17"), 31, 1},
    };
    return columns;
}

// K_46 and K_47 carry tax but have no partner, so they count in the input tax without bringing
// another column into the row.
const QList<JpkV7Ledger::Column> &JpkV7Ledger::purchaseColumns()
{
    static const QList<Column> columns = {
        {QStringLiteral("K_40"), f("NETTOST"), 41, 0},
        {QStringLiteral("K_41"), f("VATST"), 40, 1},
        {QStringLiteral("K_42"), f("NETTOZ NETTORP"), 43, 0},
        {QStringLiteral("K_43"), f("VATZ VATRPVAT"), 42, 1},
        {QStringLiteral("K_46"), f("VAT49"), 0, 1},
        {QStringLiteral("K_47"), f("VAT50"), 0, 1},
    };
    return columns;
}

std::optional<JpkV7Ledger> JpkV7Ledger::read(VatDataModule &dm, const QList<int> &months, QString *error)
{
    // Needed besides the amounts: the codes, the KSeF data and the bad-debt mark with its two
    // possible dates.
    QStringList fields = {fld::GTU, fld::OZNACZ, fld::TYPDOK, fld::KSEF, fld::KSEFOZN, fld::KOR89A, fld::TERMPL, fld::DATAZ};
    for (const QList<Column> *side : {&salesColumns(), &purchaseColumns()})
        for (const Column &c : *side)
            for (const QString &a : c.fields)
                if (!fields.contains(a))
                    fields << a;
    const auto entries = JpkEntries::read(dm, months, fields, QDate(2050, 12, 31), error);
    if (!entries)
        return std::nullopt;

    JpkV7Ledger ledger;
    const QString none = QStringLiteral("brak");
    for (int e = 0; e < entries->size(); ++e) {
        const JpkEntries::Entry entry = entries->at(e);
        const RowCodes codes = RowCodes::parse(entry.text(fld::GTU), entry.text(fld::OZNACZ), entry.text(fld::TYPDOK),
                                               entry.text(fld::KSEF), entry.text(fld::KSEFOZN));
        // Set after the first fault, so an entry failing on both sides gives one line, with the
        // sales side's reasons because sales come first.
        bool reported = false;
        for (const bool isSales : {true, false}) {
            const QList<Column> &columns = isSales ? salesColumns() : purchaseColumns();
            // The values as written, each rounded to the grosz.
            QMap<QString, Money> values;
            for (const Column &c : columns) {
                Money v;
                if (c.name == kServicesNet || c.name == kServicesTax) {
                    // These two columns are not a plain sum of their listed fields; the entry
                    // works the value out, and the flag chooses tax or base.
                    v = entry.servicesOtherThan28b(c.name == kServicesTax);
                } else {
                    for (const QString &a : c.fields)
                        v += entry.money(a);
                }
                // Rounding comes before the zero test, so a sum of 0.004 does not count as an
                // amount.
                if (!v.round2().isZero())
                    values.insert(c.name, v.round2());
            }
            // A side without amounts is passed over before the checks, so a pure purchase is not
            // faulted for lacking sales data.
            if (values.isEmpty())
                continue;
            QStringList missing = entry.missing(isSales, false);
            QStringList problems = codes.problems();
            // A bad-debt correction of a sale: its payment term (lowered) or payment date (raised).
            const QString badDebt = entry.text(fld::KOR89A).trimmed();
            QString badDebtDate;
            if (isSales && !badDebt.isEmpty()) {
                // The dates are ISO text, so comparing them as strings follows the calendar:
                // "2015-12-31" sorts before "2016-01-01" and is reported as missing, just like an
                // empty date.
                const bool lowered = badDebt == QStringLiteral("1");
                if (!lowered && badDebt != QStringLiteral("4"))
                    problems << QStringLiteral("nieznana korekta art. 89a \"%1\"").arg(badDebt);
                else if ((badDebtDate = JpkEntries::isoDate(entry.text(lowered ? fld::TERMPL : fld::DATAZ), QDate(2050, 12, 31)))
                             .isEmpty() ||
                         badDebtDate < QStringLiteral("2016-01-01"))
                    missing << (lowered ? QStringLiteral("terminu płatności (korekta art. 89a)")
                                        : QStringLiteral("daty zapłaty (korekta art. 89a)"));
            }
            if (!missing.isEmpty() || !problems.isEmpty()) {
                if (!reported) {
                    QStringList parts = problems;
                    if (!missing.isEmpty())
                        parts.prepend(QStringLiteral("brak ") + missing.join(QStringLiteral(", ")));
                    ledger.faults << entry.heading() + QStringLiteral(": ") + parts.join(QStringLiteral(", "));
                }
                reported = true;
                continue;
            }
            Row row;
            row.registerCode = entry.registerCode();
            row.lp = entry.lp();
            const auto [country, number] = splitTaxNumber(entry.taxNumber());
            row.country = country;
            row.taxNumber = number.isEmpty() ? none : number.left(50);
            const QString name = entry.contractor();
            row.name = name.isEmpty() ? none : name.left(512);
            row.number = entry.documentNumber().left(256);
            // The two dates swap sources between the sides: a purchase takes otherDate() here and
            // issueDate() as its second date.
            row.issued = isSales ? entry.issueDate() : entry.otherDate();
            const QString other = isSales ? entry.otherDate() : entry.issueDate();
            row.other = isSales && other == row.issued ? QString() : other;
            row.codes = codes;
            const QString reg = row.registerCode.left(1).toUpper();
            const bool internal = reg == QStringLiteral("N") || reg == QStringLiteral("O");
            row.ksefElement = codes.ksefElement(internal);
            const QStringList &types = isSales ? RowCodes::salesDocumentTypes() : RowCodes::purchaseDocumentTypes();
            // The same codes serve both sides of an entry, so a type that this side's list does
            // not contain is blanked rather than written.
            row.documentType = types.contains(codes.documentType) ? codes.documentType : QString();
            row.fp = isSales && row.documentType == QStringLiteral("FP");
            if (isSales && !badDebt.isEmpty()) {
                row.badDebt = badDebt == QStringLiteral("1") ? QStringLiteral("TerminPlatnosci") : QStringLiteral("DataZaplaty");
                row.badDebtDate = badDebtDate;
            }
            Money tax;
            for (const Column &c : columns) {
                // A column is kept when it or its partner has a value: with K_19 at 0.02 and K_20
                // rounded to zero, K_20 is still listed, as 0.00.
                const bool paired = c.pairedWith && values.contains(QStringLiteral("K_%1").arg(c.pairedWith));
                if (!values.contains(c.name) && !paired)
                    continue;
                const Money v = values.value(c.name);
                row.amounts << qMakePair(c.name, v);
                // An FP row keeps its amounts for writing, but its tax stays zero here and it adds
                // to no total.
                if (!row.fp) {
                    ledger.totals[c.name] += v;
                    if (c.taxSign > 0)
                        tax += v;
                    else if (c.taxSign < 0)
                        tax -= v;
                }
            }
            // The tax sign tells base from tax: a lowered sale with K_19 at −1000.00 and K_20 at
            // −230.00 adds −1000.00 to P_68 and −230.00 to P_69, besides the K totals already
            // counted above.
            if (row.badDebt == QStringLiteral("TerminPlatnosci") && !row.fp)
                for (const Column &c : columns)
                    for (const auto &a : row.amounts)
                        if (a.first == c.name)
                            ledger.totals[c.taxSign ? QStringLiteral("P_69") : QStringLiteral("P_68")] += a.second;
            (isSales ? ledger.taxDue : ledger.taxInput) += tax;
            (isSales ? ledger.sales : ledger.purchases) << row;
        }
    }
    return ledger;
}

} // namespace qx
