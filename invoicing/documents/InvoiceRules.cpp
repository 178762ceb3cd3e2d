/*
 * Connects edits on the invoicing cursors to the calculations and saves they cause. install()
 * registers change rules: a changed line field goes through calculateLine(), which reads the
 * record, runs LineCalculator and writes back the differences, and then through saveLine(), which
 * stores the line and the header's totals in one DocumentTransaction. Choosing goods fills the
 * line first and then takes the same path. The functions share the cursors of dm and its
 * calculation switch: while a CalculationOffGuard is alive, the rules installed through quietly()
 * do nothing, so fields filled by one rule don't set off the others.
 */
#include "invoicing/documents/InvoiceRules.h"
#include "invoicing/documents/KsefState.h"
#include "qx/FieldNames.h"

#include "invoicing/data/InvoicingTables.h"

#include "foundation/core/Messages.h"
#include "foundation/startup/Session.h"
#include "invoicing/dictionaries/CurrencyRate.h"
#include "invoicing/registers/DocumentKinds.h"
#include "invoicing/documents/DocumentTotals.h"
#include "invoicing/documents/DocumentTransaction.h"
#include "invoicing/data/InvoicingDataModule.h"
#include "invoicing/documents/PaymentTerms.h"
#include "invoicing/documents/NewDocument.h"
#include "invoicing/materials/MaterialIndex.h"
#include "invoicing/corrections/Correction.h"

#include <array>

namespace qx {

namespace {

// Pairs a column with the calculator's name for it. The same table serves lineFieldOf() and
// install(), so a row added here also gets its change rule.
struct FieldOfLine {
    const char *name;
    LineField field;
};

// L1 and L2 are prices only on a line: the header's L1 is the exchange rate, and the settings' L3
// holds flag bits.
constexpr std::array<FieldOfLine, 9> kLineFields{{
    {"ILOSC", LineField::Quantity},
    {"SVAT", LineField::Rate},
    {"BON", LineField::Discount},
    {"CENA", LineField::Price},
    {"L1", LineField::PriceAfterDiscount},
    {"L2", LineField::CurrencyPrice},
    {"VAT", LineField::Vat},
    {"WNETTO", LineField::Net},
    {"WBRUTTO", LineField::Gross},
}};

constexpr qint64 kFourDecimalPrices = 16; // bit of the settings' L3

} // namespace

// Nothing is returned for a column whose change does not drive the line calculation.
std::optional<LineField> InvoiceRules::lineFieldOf(const QString &field)
{
    for (const FieldOfLine &f : kLineFields)
        if (field.compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0)
            return f.field;
    return std::nullopt;
}

LineSettings InvoiceRules::settingsFor(InvoicingDataModule &dm)
{
    LineSettings s;
    if (dm.settings.isOpen()) {
        s.netPricing = dm.settings.logical(fld::NETTO);
        // An L3 of 20 (16 + 4) has the bit set; 15 does not.
        s.fourDecimalPrices = (dm.settings.integer(fld::L3) & kFourDecimalPrices) != 0;
    }
    // A line may not carry its register yet, so the header's is used when it is blank.
    QString registerCode = dm.lines.string(fld::RD);
    if (registerCode.isEmpty())
        registerCode = dm.headers.string(fld::RD);
    // The kind is the first letter of the register code in upper case, or a null character when
    // neither the line nor the header names a register.
    s.kind = registerCode.isEmpty() ? QChar() : registerCode.at(0).toUpper();
    if (dm.registers.isOpen()) {
        const auto eu = dm.registers.firstValue(QStringLiteral("L4"), Condition().equal(QStringLiteral("RD"), registerCode));
        // An unknown register or a blank L4 counts as not EU.
        s.euRegister = eu && eu->toLongLong() != 0;
    }
    s.exchangeRate = dm.headers.money(fld::L1);
    return s;
}

LineValues InvoiceRules::readLine(const Table &lines)
{
    LineValues v;
    // The quantity as the user sees it: 0.7 is 0.7, not the double nearest to it.
    v.quantity = Decimal::fromDouble(lines.number(fld::ILOSC));
    v.rateCode = lines.string(fld::SVAT);
    v.discount = lines.money(fld::BON);
    v.price = lines.money(fld::CENA);
    v.priceAfterDiscount = lines.money(fld::L1);
    v.currencyPrice = lines.money(fld::L2);
    v.currencyPriceAfterDiscount = lines.money(fld::L3);
    v.net = lines.money(fld::WNETTO);
    v.gross = lines.money(fld::WBRUTTO);
    // A blank VAT is kept apart from a VAT of zero, because registers with blank VAT need the
    // difference.
    if (!lines.isNull(fld::VAT))
        v.vat = lines.money(fld::VAT);
    return v;
}

// The cursor must still stand on the record the values were calculated from, since the comparison
// is made with what it holds now.
void InvoiceRules::writeLine(Table &lines, const LineValues &v)
{
    const LineValues before = readLine(lines);
    // Only what the calculation changed is written: an untouched blank stays blank.
    auto put = [&lines](const char *field, Money was, Money now, bool wasBlank) {
        if (now != was || (wasBlank && !now.isZero()))
            lines.setMoney(QLatin1String(field), now);
    };
    put("CENA", before.price, v.price, lines.isNull(fld::CENA));
    put("L1", before.priceAfterDiscount, v.priceAfterDiscount, lines.isNull(fld::L1));
    put("L2", before.currencyPrice, v.currencyPrice, lines.isNull(fld::L2));
    put("L3", before.currencyPriceAfterDiscount, v.currencyPriceAfterDiscount, lines.isNull(fld::L3));
    put("WNETTO", before.net, v.net, lines.isNull(fld::WNETTO));
    put("WBRUTTO", before.gross, v.gross, lines.isNull(fld::WBRUTTO));
    // The comparison is between optionals, so blank and 0.00 differ: a VAT that disappears clears
    // the field, and one that comes out as zero is written as an explicit zero.
    if (v.vat != before.vat) {
        if (v.vat)
            lines.setMoney(fld::VAT, *v.vat);
        else
            lines.clearValue(fld::VAT);
    }
}

// Changes the fields of the current record but does not save it; the caller follows with
// saveLine(). The changed field tells the calculator which value was entered and leads the others.
void InvoiceRules::calculateLine(InvoicingDataModule &dm, LineField changed)
{
    // Without the guard, each amount written below would trigger its own change rule, and with it
    // another calculation and save.
    CalculationOffGuard off(dm.switches);
    const LineSettings settings = settingsFor(dm);
    writeLine(dm.lines, LineCalculator::calculate(readLine(dm.lines), settings, changed));
}

bool InvoiceRules::saveLine(InvoicingDataModule &dm)
{
    // The line and the header's totals are written together.
    DocumentTransaction together(dm, DocumentTransaction::Scope::Document);
    QString reason;
    if (!together.begin(&reason)) {
        // A failed begin() does not reread the cursors, so the pending edit has to be cancelled
        // here.
        dm.lines.cancel();
        showSaveError(reason);
        return false;
    }
    // The line is saved first because the totals are computed from the saved lines. On failure the
    // return destroys the transaction, which rolls both back.
    if (!saveTable(dm.lines) || !DocumentTotals::recompute(dm))
        return false;
    if (!together.commit(&reason)) {
        showSaveError(reason);
        return false;
    }
    return true;
}

bool InvoiceRules::deleteLine(InvoicingDataModule &dm)
{
    Table &lines = dm.lines;
    // A line still being inserted has never been counted in the totals, so cancelling it is
    // enough.
    if (lines.state() == TableState::Insert) {
        lines.cancel();
        return true;
    }
    if (lines.isEmpty())
        return true;
    DocumentTransaction together(dm, DocumentTransaction::Scope::Document);
    QString reason;
    if (!together.begin(&reason)) {
        showSaveError(reason);
        return false;
    }
    // The record goes before the totals are computed, so that they no longer include it; if either
    // step fails, leaving the function brings it back.
    if (!removeRecord(lines) || !DocumentTotals::recompute(dm))
        return false;
    if (!together.commit(&reason)) {
        showSaveError(reason);
        return false;
    }
    return true;
}

int InvoiceRules::nextPosition(InvoicingDataModule &dm)
{
    if (!dm.lines.isOpen())
        return 1;
    // The highest position counts, not the number of lines: after positions 1, 2 and 5 the next is
    // 6, so gaps are not refilled. AUTO 0 leaves out the payment entries in the same file.
    const auto last = dm.lines.highest(
        QStringLiteral("POZ"), InvoicingTables::documentKey(dm.headers).equal(QStringLiteral("AUTO"), 0));
    return last ? int(last->toLongLong()) + 1 : 1;
}

namespace {

// Positions the material lookup cursor on an item; false for a blank or unknown number.
bool findMaterial(InvoicingDataModule &dm, const QString &number)
{
    Table &m = dm.materialLookup;
    // A successful search leaves materialLookup standing on the item, and the callers read its
    // fields from there.
    return m.isOpen() && !number.trimmed().isEmpty() && m.findKey({number});
}

QString registerOfLine(InvoicingDataModule &dm)
{
    const QString rd = dm.lines.string(fld::RD);
    return rd.isEmpty() ? dm.headers.string(fld::RD) : rd;
}

} // namespace

void InvoiceRules::goodsChosen(InvoicingDataModule &dm)
{
    Table &line = dm.lines;
    Table &item = dm.materialLookup;
    // With an unknown number nothing is filled in, calculated or saved.
    if (!findMaterial(dm, line.string(fld::INDEKS)))
        return;
    const LineSettings settings = settingsFor(dm);
    const QString currency = dm.headers.string(fld::WALUTA).trimmed();
    // A blank currency counts as domestic, just like PLN in any letter case.
    const bool inCurrency = !currency.isEmpty() && currency.compare(QLatin1String("PLN"), Qt::CaseInsensitive) != 0;
    {
        CalculationOffGuard off(dm.switches);
        for (const char *field : {"NAZWA", "JM", "KWIU", "FF", "SVAT"})
            line.setValue(QLatin1String(field), item.value(QLatin1String(field)));
        // This has to follow the copying loop, which has just put the item's own rate into SVAT.
        if (settings.euRegister && (settings.kind == u'A' || settings.kind == u'B'))
            line.setValue(fld::SVAT, QStringLiteral("0"));
        line.setMoney(inCurrency ? QStringLiteral("L2") : QStringLiteral("CENA"),
                      item.money(inCurrency ? QStringLiteral("CENAE") : QStringLiteral("CENA")));
    }
    // Only one price was filled in above, so the calculator is told which one leads; the other is
    // derived from it. This call sets a guard of its own, as the one above has ended.
    calculateLine(dm, inCurrency ? LineField::CurrencyPrice : LineField::Price);
    saveLine(dm);
}

void InvoiceRules::fillPurchaseValue(InvoicingDataModule &dm)
{
    // Lines of registers with another editor keep whatever WZAKUP they have.
    const DocumentKind *kind = DocumentKinds::of(registerOfLine(dm));
    if (!kind || kind->editor != EditorKind::Sales)
        return;
    Table &line = dm.lines;
    CalculationOffGuard off(dm.switches);
    // Quantity 0.7 at a purchase price of 3.33 is 2.331, stored as 2.33. When the item doesn't
    // qualify, a value left from earlier goods is cleared, and an already blank field is not
    // touched.
    if (findMaterial(dm, line.string(fld::INDEKS)) && dm.materialLookup.logical(fld::KARA))
        line.setMoney(fld::WZAKUP,
                      round2(Decimal::fromDouble(line.number(fld::ILOSC))
                             * dm.materialLookup.money(fld::CENAZ).toDecimal()));
    else if (!line.isNull(fld::WZAKUP))
        line.clearValue(fld::WZAKUP);
}

QStringList InvoiceRules::rateCodes(Table &vatRates)
{
    QStringList codes;
    // A cursor of its own: the dictionary's window keeps its place.
    Table all;
    // If the dictionary can't be opened the list is empty, and dictionaryRate() then finds no
    // match for any rate that isn't blank.
    if (!vatRates.isOpen() || !all.open(vatRates.filePath()))
        return codes;
    for (all.first(); !all.eof(); all.next())
        codes << all.string(fld::NAZWA);
    return codes;
}

// There are three results: an empty string for blank input, the dictionary's own spelling for a
// match, and nothing for an unknown rate. Spaces and letter case are ignored, so "2 3%" finds
// "23%".
std::optional<QString> InvoiceRules::dictionaryRate(Table &vatRates, const QString &typed)
{
    const QString wanted = QString(typed).remove(QLatin1Char(' '));
    if (wanted.isEmpty())
        return QString();
    for (const QString &code : rateCodes(vatRates))
        if (QString(code).remove(QLatin1Char(' ')).compare(wanted, Qt::CaseInsensitive) == 0)
            return code;
    return std::nullopt;
}

QString InvoiceRules::rateRefusal(Table &vatRates, const QString &typed)
{
    // A blank rate passes too, because dictionaryRate() answers it with an empty string rather
    // than with nothing. An empty result here means the rate is accepted.
    if (dictionaryRate(vatRates, typed))
        return {};
    return QStringLiteral("Stawki „%1” nie ma w słowniku stawek VAT.").arg(typed.trimmed());
}

void InvoiceRules::updateDueDate(InvoicingDataModule &dm)
{
    CalculationOffGuard off(dm.switches);
    PaymentTerms::applyTo(dm.headers);
}

void InvoiceRules::advanceChanged(InvoicingDataModule &dm)
{
    CalculationOffGuard off(dm.switches);
    dm.headers.setMoney(fld::KWOTAZ, dm.headers.money(fld::Kwotazal));
}

// The rules keep a reference to dm, so it must outlive the tables' use of them.
void InvoiceRules::install(InvoicingDataModule &dm)
{
    // No rule runs while calculation is off: the rules fill fields themselves that way.
    auto quietly = [&dm](std::function<RuleOutcome()> rule) -> Table::ChangeRule {
        // The switch is read when a field changes, not at installation, so a guard set at any
        // later time takes effect.
        return [&dm, rule = std::move(rule)](Table &, const QString &) {
            return dm.switches.isCalculationOff() ? RuleOutcome::ok() : rule();
        };
    };
    // Adapts an action without a result to a rule; such a rule can't refuse the change.
    auto done = [](auto action) {
        return [action] {
            action();
            return RuleOutcome::ok();
        };
    };

    // A line: every change is calculated and saved at once, and the totals follow.
    for (const FieldOfLine &f : kLineFields) {
        const LineField field = f.field;
        dm.lines.addChangeRule(QLatin1String(f.name), quietly(done([&dm, field] {
                                   calculateLine(dm, field);
                                   saveLine(dm);
                               })));
    }
    dm.lines.addChangeRule(fld::INDEKS, quietly(done([&dm] { goodsChosen(dm); })));
    // Payment entries share the file but not this cursor: only document lines get the value.
    dm.lines.setBeforePostHandler([&dm](Table &) { fillPurchaseValue(dm); });

    // The header, each field's rules in the order they run.
    struct HeaderRule {
        QString field;
        std::function<RuleOutcome()> rule;
    };
    const HeaderRule headerRules[] = {
        // The issue date may fall in a closed month; the due date follows the date it kept.
        {fld::DATA, [&dm] { return NewDocument::issueDateChanged(dm, dm.headers, storedIssueDate(dm.headers)); }},
        {fld::DATA, done([&dm] { updateDueDate(dm); })},
        {fld::SPZ, done([&dm] { updateDueDate(dm); })},
        {fld::Kwotazal, done([&dm] { advanceChanged(dm); })},
        {fld::WALUTA, [&dm] { return CurrencyRate::currencyChanged(dm); }},
        {fld::L1, [&dm] { return CurrencyRate::rateChanged(dm); }},
        {fld::KSEF, [&dm] { return KsefState::numberTyped(dm.headers); }},
    };
    // Rules are added in the order of the array, which is why the issue date is settled before the
    // due date is derived from it. quietly() takes its own copy of each rule, so they survive this
    // local array.
    for (const HeaderRule &r : headerRules)
        dm.headers.addChangeRule(r.field, quietly(r.rule));

    // The material index: a purchase price or margin gives the selling price.
    MaterialIndex::installMarginRule(dm, dm.materials);

    // A correction: the corrected document named, a corrected position typed.
    Correction::install(dm);
}

QString InvoiceRules::storedIssueDate(const Table &header)
{
    // None while the header is being inserted.
    if (header.isNull(fld::AUTO))
        return {};
    // The cursor already holds the newly typed date, so the previous one is looked up on file by
    // the record's AUTO. The result is empty if no such record is found.
    const auto stored = header.firstValue(fld::DATA, Condition().equal(fld::AUTO, header.integer(fld::AUTO)));
    return stored ? stored->toString() : QString();
}

} // namespace qx
