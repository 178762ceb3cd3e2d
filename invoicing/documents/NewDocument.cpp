/*
 * Fills a new header with defaults, keeps its issue date and month in step with the closed months,
 * and completes it before saving. insertHeader writes the defaults while dm.switches holds
 * calculation off, then runs issueDateChanged itself to settle date and month. issueDateChanged
 * returns at once while that switch is off, so the call has to come after the guard's block has
 * ended. Defaults that depend on the kind come from two static tables, matched on the first letter
 * of the register's code.
 */
#include "invoicing/documents/NewDocument.h"
#include "qx/FieldNames.h"

#include "foundation/core/Messages.h"
#include "foundation/core/TextHelpers.h"
#include "foundation/startup/Session.h"
#include "foundation/store/Table.h"
#include "invoicing/registers/DocumentKinds.h"
#include "invoicing/data/InvoicingDataModule.h"
#include "invoicing/registers/RegisterMaintenance.h"

namespace qx {

namespace {

const QString kClosedMonth = QStringLiteral("Miesiąc zaksięgowany.\rBrak możliwości poprawy.");
const QString kClosedYear = QStringLiteral(
    "Miesiąc zaksięgowany.\rBrak możliwości poprawy.\rWszystkie miesiące roku %1 są zaksięgowane - "
    "data wystawienia pozostaje bez zmian.");

enum class KindDefault { CashMark, SellerBank, OwnCompanyBuyer };

// Defaults that depend on the kind, by the register's first letter.
const struct {
    // A string of kind letters, not a code. A letter may stand in more than one row: a register
    // starting with A gets both the cash mark and the seller's bank.
    const char *kinds;
    KindDefault rule;
} kKindDefaults[] = {
    {"AC", KindDefault::CashMark},
    {"ABEIRSX", KindDefault::SellerBank},
    {"W", KindDefault::OwnCompanyBuyer},
};

// What the kinds copy from the company record: the header's field and the record's fields,
// joined by spaces.
const struct {
    KindDefault rule;
    const char *target;
    // Split at the spaces before reading, so "ULICA NUMER LOKAL" names three fields that end up in
    // the one target OUL.
    const char *sources;
} kCompanyCopies[] = {
    {KindDefault::SellerBank, "A1", "NUM1"},
    {KindDefault::SellerBank, "ZBANK", "BANK"},
    {KindDefault::SellerBank, "ZBANK2", "ADRES1"},
    {KindDefault::OwnCompanyBuyer, "ONAZ1", "NAZWA1"},
    {KindDefault::OwnCompanyBuyer, "ONAZ2", "NAZWA2"},
    {KindDefault::OwnCompanyBuyer, "OKOD", "KOD"},
    {KindDefault::OwnCompanyBuyer, "OMIEJSC", "POCZTA"},
    {KindDefault::OwnCompanyBuyer, "OUL", "ULICA NUMER LOKAL"},
    {KindDefault::OwnCompanyBuyer, "ONIP", "NIP"},
};

// Gives 0 both for a field the table lacks and for one that is not Alpha. setFitted reads 0 as "no
// limit" and then copies the value unshortened.
int widthOf(const Table &table, const QString &field)
{
    for (const FieldDef &f : table.fields())
        if (f.name.compare(field, Qt::CaseInsensitive) == 0)
            return f.type == FieldType::Alpha ? f.size : 0;
    return 0;
}

// A default copied from a longer field fits the header's field: a new document can always be
// saved.
void setFitted(Table &header, const QString &field, const QString &value)
{
    const int width = widthOf(header, field);
    header.setValue(field, width > 0 ? text::shortened(value, width) : value);
}

// Reads characters 5 and 6 of a date written like "2026.04.15", which gives 4. Month 13, text that
// is not a number and a date cut short, such as "2026.4", give 0. The day is not looked at.
int monthOf(const QString &date)
{
    bool ok = false;
    const int month = date.mid(5, 2).toInt(&ok);
    return ok && date.size() >= 7 && month >= 1 && month <= 12 ? month : 0;
}

// Takes the value from the first record in the given order, with no condition on the records; an
// empty string when there is none.
QString firstValue(const Table &dictionary, const QString &field, const QString &order)
{
    const auto value = dictionary.firstValue(field, Condition(), {order});
    return value ? value->toString() : QString();
}

// The comparison is case-sensitive and the tables hold capitals, which is why insertHeader passes
// the letter in upper case.
bool kindHas(QChar kind, KindDefault rule)
{
    for (const auto &d : kKindDefaults)
        if (d.rule == rule && QLatin1String(d.kinds).contains(kind))
            return true;
    return false;
}

void fillKindDefaults(InvoicingDataModule &dm, Table &header, QChar kind)
{
    Table &company = dm.company;
    const bool hasCompany = company.isOpen() && !company.isEmpty();
    if (kindHas(kind, KindDefault::CashMark) && dm.settings.isOpen() && !dm.settings.isEmpty())
        header.setValue(fld::B2, dm.settings.logical(fld::B2));
    // The cash mark comes from the settings, so it is set above, before a missing or empty company
    // record ends the work.
    if (!hasCompany)
        return;
    for (const auto &copy : kCompanyCopies)
        if (kindHas(kind, copy.rule))
            setFitted(header, QLatin1String(copy.target),
                      CompanyRecord::joinedForDocument(company, QString::fromLatin1(copy.sources).split(u' ')));
}

} // namespace

// Built from the same rows that fillKindDefaults copies, so a row added to kCompanyCopies shows up
// here as well.
QList<CompanyRecord::DocumentCopy> NewDocument::companyCopies(const Table &header)
{
    QList<CompanyRecord::DocumentCopy> copies;
    for (const auto &copy : kCompanyCopies)
        copies.append({QString::fromLatin1(copy.sources).split(u' '), widthOf(header, QLatin1String(copy.target))});
    return copies;
}

int NewDocument::issuerWidth(const Table &header)
{
    return widthOf(header, QStringLiteral("WYSTAWIA"));
}

// Keeps the year with its dot and replaces the rest: "2026.02.22" with month 2 closed gives
// "2026.03.01". With 12 it would produce month 13, so issueDateChanged handles that case before
// calling.
QString NewDocument::firstOpenDay(const QString &date, int lastClosedMonth)
{
    return date.left(5) + text::zeroPadded(lastClosedMonth + 1, 2) + QStringLiteral(".01");
}

bool NewDocument::insertHeader(InvoicingDataModule &dm, const QString &registerCode)
{
    return insertHeader(dm, dm.headers, registerCode);
}

bool NewDocument::insertHeader(InvoicingDataModule &dm, Table &header, const QString &registerCode)
{
    const auto reg = RegisterMaintenance::find(dm.registers, registerCode);
    // Checked before insert(), so an unknown register leaves the cursor as it was.
    if (!reg || !header.isOpen())
        return false;
    const AppContext &ctx = dm.context();
    header.insert();
    if (header.state() != TableState::Insert)
        return false;
    {
        // The rules of single field changes wait until every default is in.
        CalculationOffGuard quiet(dm.switches);
        header.setValue(fld::B1, false);
        // The dictionary's own numbering (KOD) puts the home currency first.
        header.setValue(fld::WALUTA, firstValue(dm.currencies, QStringLiteral("WALUTA"),
                                                             QStringLiteral("KOD")));
        header.setValue(fld::RD, reg->code);
        header.setValue(fld::ROK, ctx.workingYear);
        // The 0 marks the header as unnumbered, and issueDateChanged sets MC only while it stands.
        header.setValue(fld::NRD, 0);
        header.setValue(fld::MC, QString());
        for (const char *field : {"DATA", "DATAS", "TERMINZ"})
            header.setValue(QLatin1String(field), ctx.workingDate);
        if (dm.settings.isOpen() && !dm.settings.isEmpty())
            setFitted(header, QStringLiteral("WYSTAWIA"), dm.settings.string(fld::OSOBA));
        header.setValue(fld::SPZ, firstValue(dm.paymentMethods, QStringLiteral("NAZWA"),
                                                          QStringLiteral("NAZWA")));
        if (!reg->code.isEmpty())
            fillKindDefaults(dm, header, reg->code.at(0).toUpper());
        if (reg->eu)
            header.setValue(fld::NRDZ3, ctx.today);
    }
    // The working date may lie in a closed month, and gives a monthly register its month.
    header.report(issueDateChanged(dm, header, ctx.workingDate));
    return true;
}

RuleOutcome NewDocument::issueDateChanged(InvoicingDataModule &dm, Table &header, const QString &previousDate)
{
    // Covers the defaults written by insertHeader as well as the date this method writes back
    // itself.
    if (dm.switches.isCalculationOff())
        return RuleOutcome::ok();
    // The date is set back from here: its own change rule must not run again.
    CalculationOffGuard quiet(dm.switches);
    ensureEditing(header);
    const AppContext &ctx = dm.context();
    QString date = header.string(fld::DATA);
    const int month = monthOf(date);
    if (month == 0)
        return RuleOutcome::ok(); // not a date yet
    RuleOutcome outcome;
    if (ctx.isMonthClosed(month)) {
        if (ctx.lastClosedMonth >= 12) {
            // There is no month 13 to move to.
            outcome = RuleOutcome::error(kClosedYear.arg(date.left(4)));
            // When insertHeader calls, the previous date equals the one just set, so nothing is
            // put back: the new header keeps the working date and the error is still reported.
            if (!previousDate.isEmpty() && previousDate != date) {
                date = previousDate;
                header.setValue(fld::DATA, date);
            }
        } else {
            outcome = RuleOutcome::warning(kClosedMonth);
            // With May the last closed month, "2026.03.10" becomes "2026.06.01", not the first of
            // April.
            date = firstOpenDay(date, ctx.lastClosedMonth);
            header.setValue(fld::DATA, date);
        }
    }
    const QString code = header.string(fld::RD);
    const auto reg = RegisterMaintenance::find(dm.registers, code);
    // By now date holds the moved or restored value, so MC follows what is stored in DATA rather
    // than what was typed. The month is tested again because a restored previous date need not be
    // a usable one.
    if (reg && reg->monthly && header.integer(fld::NRD) == 0 && !DocumentKinds::isProduction(code)
        && monthOf(date) != 0)
        header.setValue(fld::MC, date.mid(5, 2));
    return outcome;
}

QString NewDocument::beforeSave(InvoicingDataModule &dm, Table &header)
{
    ensureEditing(header);
    // The first seven characters are the year and month: "2026.04.15" gives "2026.04".
    const QString saleMonth = header.string(fld::DATAS).left(7);
    for (const char *field : {"A2", "A3"})
        if (header.string(QLatin1String(field)).trimmed().isEmpty())
            header.setValue(QLatin1String(field), saleMonth);
    const auto reg = RegisterMaintenance::find(dm.registers, header.string(fld::RD));
    // Runs after the filling above, so it also clears periods the user typed. If the register is
    // not found, the periods stay.
    if (reg && !reg->transfer) {
        header.setValue(fld::A2, QString());
        header.setValue(fld::A3, QString());
    }
    const QString month = header.string(fld::MC).trimmed();
    return month.isEmpty() ? QStringLiteral("13") : month;
}

} // namespace qx
