/*
 * Opens the FIN tables of the working year and sets up what the windows read from them: calculated
 * fields, master links, filters and the document selection. The constructor registers handlers and
 * links; openYearTables() later opens the files, repairs old data and applies the stored
 * selection. Several Table members are separate cursors on one file, so lookups made by handlers
 * and filters do not move the cursor a window shows. Handlers and filters capture this and read
 * its flags on each call, so a changed flag shows only when records are read again.
 */
#include "invoicing/data/InvoicingDataModule.h"
#include "qx/FieldNames.h"

#include "invoicing/documents/DocumentTransaction.h"
#include "invoicing/documents/InvoiceRules.h"

#include "foundation/core/Decimal.h"
#include "foundation/core/Messages.h"
#include "foundation/core/TextHelpers.h"
#include "foundation/startup/LayoutUpgrade.h"
#include "invoicing/registers/DocumentKinds.h"
#include "invoicing/data/InvoicingDefaults.h"
#include "invoicing/data/InvoicingTables.h"
#include "invoicing/data/OldDocumentCompletion.h"
#include "vatregister/data/VatTables.h"


namespace qx {

namespace {

// The order is that of InvoicingTables::documentKey() and of the findKey() call on headerLookup_;
// the three must stay alike.
const QString kDocumentKey[] = {QStringLiteral("RD"), QStringLiteral("ROK"), QStringLiteral("MC"),
                                QStringLiteral("NRD")};

QStringList documentKeyFields()
{
    return {kDocumentKey[0], kDocumentKey[1], kDocumentKey[2], kDocumentKey[3]};
}

// A VAT rate code read as a number: " 5" is 5; "ZW", "NP" and blanks are not numbers.
std::optional<Decimal> rateOf(const QString &code)
{
    const QString digits = text::removeSpaces(code);
    // Only the first character is tested here; Decimal::fromString() decides about the rest.
    if (digits.isEmpty() || !digits.at(0).isDigit())
        return std::nullopt;
    return Decimal::fromString(digits);
}

} // namespace

InvoicingDataModule::InvoicingDataModule(AppContext &context) : DataModule(context)
{
    setUpCalculatedFields();
    setUpViews();
    InvoiceRules::install(*this);
}

InvoicingDataModule::~InvoicingDataModule()
{
    // Details first: they listen to their masters.
    lines.clearMasterLink();
    // lines and payments follow headers, receipts and issues follow materials. The links go in the
    // destructor's body because the member tables, masters included, still exist there.
    payments.clearMasterLink();
    receipts.clearMasterLink();
    issues.clearMasterLink();
}

QList<YearTable> InvoicingDataModule::yearTables() const
{
    // A new tree or year gets the VAT program's tables too.
    return InvoicingTables::yearTables() + VatTables::yearTables();
}

bool InvoicingDataModule::createTree(const QString &workingDirectory, const QString &companyDirectory,
                                     const QString &year, const QString &companyName, QString *error)
{
    // The base class must succeed first: the defaults go into the year directory of the tree it
    // creates.
    if (!DataModule::createTree(workingDirectory, companyDirectory, year, companyName, error))
        return false;
    QString company = companyDirectory;
    company.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!company.endsWith(QLatin1Char('/')))
        company += QLatin1Char('/');
    // Slashes are unified and a missing last one is added: "D:\A" with year 2026 gives
    // "D:/A/2026/".
    return InvoicingDefaults::fill(company + year + QLatin1Char('/'), error);
}

QString InvoicingDataModule::finPathOfYear(const QString &table, const QString &year) const
{
    // companyDirectory is joined without a separator, so it must end with one. The result has no
    // extension; openOfYear() adds it.
    return context().companyDirectory + year + QStringLiteral("/FIN/") + table;
}

bool InvoicingDataModule::openOfYear(Table &table, const QString &name, const QString &year)
{
    return table.open(finPathOfYear(name, year) + QStringLiteral(".DB"));
}

void InvoicingDataModule::setUpCalculatedFields()
{
    headers.addCalculatedField({QStringLiteral("DOZAP"), FieldType::Money});
    headers.addCalculatedField({QStringLiteral("WWALUTA"), FieldType::Money});
    auto headerCalc = [this](Table &t) {
        // Set before the early return below, so the amount left to pay is there for headers in PLN
        // too: 100.00 less 30.00 paid gives 70.00.
        t.setMoney(QStringLiteral("DOZAP"), t.money(fld::KWOTA) - t.money(fld::KWOTAZ));
        const QString currency = t.string(fld::WALUTA).trimmed();
        // The currency value needs a read of the document's lines for each header calculated, so
        // it is left out unless it was asked for and the currency is a foreign one.
        if (!currencyValueShown_ || currency.isEmpty() || currency == QStringLiteral("PLN")
            || !linesLookup_.isOpen())
            return;
        // Each partial sum of the lines' values in the currency is rounded to the grosz.
        const auto lines = linesLookup_.readValues({QStringLiteral("ILOSC"), QStringLiteral("L3")},
                                                   InvoicingTables::documentKey(t).equal(QStringLiteral("AUTO"), 0),
                                                   {QStringLiteral("POZ")});
        Money sum;
        // Rounding at each step makes the result depend on the steps: three lines worth 0.004 each
        // give 0.00, while their plain sum of 0.012 would round to 0.01. A failed read counts as
        // no lines and gives zero.
        for (const QVariantList &line : lines.value_or(QList<QVariantList>()))
            sum = round2(sum.toDecimal() + Decimal::fromDouble(line.value(0).toDouble())
                                               * Money::fromUnits(line.value(1).toLongLong()).toDecimal());
        t.setMoney(QStringLiteral("WWALUTA"), sum);
    };
    headers.setCalcHandler(headerCalc);
    registerHeaders.addCalculatedField({QStringLiteral("DOZAP"), FieldType::Money});
    // This view gets only the amount left to pay and never reads lines.
    registerHeaders.setCalcHandler([](Table &t) {
        t.setMoney(QStringLiteral("DOZAP"), t.money(fld::KWOTA) - t.money(fld::KWOTAZ));
    });

    auto lineCalc = [this](Table &t) {
        // While a CalculationOffGuard lives, neither the currency value nor the margin is
        // computed.
        if (switches.isCalculationOff())
            return;
        const Decimal quantity = Decimal::fromDouble(t.number(fld::ILOSC));
        // Kept to four decimals here, unlike the header's sum, which is rounded to two.
        t.setMoney(QStringLiteral("WWALUTA"), round4(quantity * t.money(fld::L3).toDecimal()));
        const Money purchase = t.money(fld::WZAKUP);
        // Without a positive purchase value there is no margin to state, and the division below
        // would meet a zero.
        if (purchase.units() <= 0)
            return;
        bool grossMargin = false;
        // The margin is counted from the net value unless the settings are open with NETTO off and
        // the line's register is found with L3 off; then it starts from the gross value.
        if (settings.isOpen() && !settings.logical(fld::NETTO) && registerLookup_.isOpen()
            && registerLookup_.findKey({t.string(fld::RD)}))
            grossMargin = !registerLookup_.logical(fld::L3);
        Decimal base = t.money(fld::WNETTO).toDecimal();
        if (grossMargin) {
            const Decimal rate = rateOf(t.string(fld::SVAT)).value_or(Decimal::fromInt(0));
            // Takes the VAT out of the gross value: 123.00 at 23 is divided by 1.23 and gives
            // 100.00. A code without a number counts as 0, so the gross value stays as it is.
            const Decimal factor = Decimal::fromInt(1) + rate.div(Decimal::fromInt(100), 10);
            base = t.money(fld::WBRUTTO).toDecimal().div(factor, 10);
        }
        const Decimal p = purchase.toDecimal();
        // Margin as a percentage of the purchase value: base 125.00 and purchase 100.00 give
        // 25.00.
        t.setMoney(fld::MARZA, round2((base - p).div(p, 10) * Decimal::fromInt(100)));
    };
    for (Table *t : {&lines, &registerLines}) {
        t->addCalculatedField({QStringLiteral("WWALUTA"), FieldType::Money});
        t->addCalculatedField({QStringLiteral("MARZA"), FieldType::Money});
        t->setCalcHandler(lineCalc);
    }
}

void InvoicingDataModule::setUpViews()
{
    // Both cursors read the same file by the same four header fields; only the fixed value, 0 or
    // 1, tells document lines from payments.
    lines.setMasterLink(&headers, documentKeyFields(), {0});
    payments.setMasterLink(&headers, documentKeyFields(), {1});
    registerLines.setFilter([](const RecordView &r) { return r.integer(fld::AUTO) == 0; });
    warehouseCard.setFilter([](const RecordView &r) { return r.logical(fld::KARA); });
    // The two views ask the same question with opposite flags, and no line is accepted by both.
    receipts.setFilter([this](const RecordView &r) { return materialMovementAccepted(r, true); });
    issues.setFilter([this](const RecordView &r) { return materialMovementAccepted(r, false); });
    registers.setFilter([this](const RecordView &r) {
        return allRegisters_ || !DocumentKinds::isHidden(r.string(fld::RD));
    });
}

// Tells whether a document line belongs among the receipts (receiving true) or the issues of a
// material. A line whose register is blank, unknown or without effect on stock belongs to neither.
bool InvoicingDataModule::materialMovementAccepted(const RecordView &line, bool receiving)
{
    // While a new material is being entered, both lists stay empty.
    if (materials.state() == TableState::Insert || !headerLookup_.isOpen())
        return false;
    const QString rd = line.string(fld::RD);
    if (rd.isEmpty())
        return false;
    const DocumentKind *kind = DocumentKinds::of(rd);
    if (!kind)
        return false;
    const qint64 entry = line.integer(fld::AUTO);
    // The line counts only while its header exists and has a blank NRDZ2; once that is filled, the
    // line leaves the view. It is called after the direction test, so the header is looked up only
    // when the answer depends on it.
    auto notConverted = [&]() {
        if (entry != 0
            || !headerLookup_.findKey({rd, line.string(fld::ROK), line.string(fld::MC),
                                       line.integer(fld::NRD)}))
            return false;
        return headerLookup_.string(fld::NRDZ2).trimmed().isEmpty();
    };
    // A margin line or stock correction receives unless both its quantity and its value are negative.
    auto signReceives = [&]() {
        // Quantity -2 with value -10.00 is an issue; -2 with 10.00, or 0 with -10.00, is a
        // receipt.
        return line.number(fld::ILOSC) >= 0 || !line.money(fld::WNETTO).isNegative();
    };
    switch (kind->stock) {
    case StockEffect::None: return false;
    case StockEffect::Receipt: return receiving;
    case StockEffect::Issue: return !receiving;
    case StockEffect::ReceiptUntilInvoiced: return receiving && notConverted();
    case StockEffect::IssueUntilInvoiced: return !receiving && notConverted();
    // Lines with AUTO 0 are received, those with another value are issued.
    case StockEffect::Production: return receiving == (entry == 0);
    case StockEffect::BySign: return receiving == signReceives();
    }
    return false;
}

// The order of steps matters: the header layout is upgraded before the file is opened, and
// interrupted writes are recovered before old documents are completed. Errors are shown and the
// remaining tables are still opened.
void InvoicingDataModule::openYearTables()
{
    const AppContext &ctx = context();
    auto fin = [&ctx](const char *name) -> QString { return ctx.yearDirectory() + QStringLiteral("FIN/") + QLatin1String(name); };

    open(contractors, fin("KONTRAHI"), QStringLiteral("Baza kontrahentów"));
    open(contractorNotes, fin("KONTRAHO"));
    if (open(registers, fin("RD"), QStringLiteral("Baza rodzaju dokumentów"))) {
        // Every register without the VAT-per-line flag gets it.
        Table all;
        // A second cursor is used because registers carries the filter that hides some registers,
        // and those need the flag too.
        if (all.open(registers.filePath())) {
            all.beginTransaction();
            for (all.first(); !all.eof(); all.next()) {
                // Only an empty flag is filled; one set to false is kept, so running this at each
                // opening changes nothing further.
                if (!all.isNull(fld::L3))
                    continue;
                all.edit();
                all.setValue(fld::L3, true);
                all.post();
            }
            all.commitTransaction();
            // The records were changed through another cursor, so this one is read again.
            registers.refresh();
        }
        open(registerLookup_, fin("RD"));
    }
    // Headers written before the e-invoice fields get them now, before any cursor opens the file.
    for (Table *t : {&headers, &registerHeaders, &headerLookup_})
        t->close();
    // A failed upgrade is reported, but the headers are opened all the same.
    if (QString why; !LayoutUpgrade().run(fin("NAGFAKS"), InvoicingTables::headers(), &why))
        showError(why);
    if (open(headers, fin("NAGFAKS"), QStringLiteral("Baza faktur nagłówki"))) {
        open(registerHeaders, fin("NAGFAKS"));
        open(headerLookup_, fin("NAGFAKS"));
    }
    if (open(lines, fin("POZFAKS"), QStringLiteral("Baza faktur pozycje"))) {
        open(payments, fin("POZFAKS"));
        open(registerLines, fin("POZFAKS"));
        open(linesLookup_, fin("POZFAKS"));
    }
    // A document whose write was cut short is finished or taken back before anyone reads it.
    QString unfinished;
    // Needs headers and lines open, and must come before the completion of old documents, which
    // works on the same tables.
    if (!DocumentTransaction::recover(*this, &unfinished))
        showError(QStringLiteral("Nie można dokończyć przerwanego zapisu dokumentu: %1").arg(unfinished));
    OldDocumentCompletion::runIfNeeded(registers, headers, lines);
    if (open(materials, fin("INDMAT"), QStringLiteral("Baza Indeksu materiałowego"))) {
        open(warehouseCard, fin("INDMAT"));
        open(materialLookup, fin("INDMAT"));
    }
    // The second table is not tried when the first fails, so one message covers both. Index and
    // master link are set only when both are open.
    if (!open(receipts, fin("POZFAKS")) || !open(issues, fin("POZFAKS")))
        showError(QStringLiteral("Błąd otwarcia bazy : Baza Pozycji Kartoteki Materiałowej"));
    else {
        receipts.setIndex(QStringLiteral("Iinx"));
        issues.setIndex(QStringLiteral("Iinx"));
        receipts.setMasterLink(&materials, {QStringLiteral("NR")});
        issues.setMasterLink(&materials, {QStringLiteral("NR")});
    }
    open(billOfMaterials, fin("SPEC"), QStringLiteral("Specyfikacja wyrobu"));
    open(paymentMethods, fin("SZAPLAT"), QStringLiteral("Sposób zapłaty"));
    open(deliveryMethods, fin("SDOST"), QStringLiteral("Sposób dostawy"));
    open(salesMarks, fin("SPRZE"), QStringLiteral("Baza Ozn. Sprzedaży"));
    if (open(vatRates, fin("SVAT"), QStringLiteral("Słownik stawek VAT")))
        context().highestVatRate = highestVatRate(vatRates);
    open(purchaseMarks, fin("ZAKUP"), QStringLiteral("Baza Ozn. Zakupów"));
    open(currencies, fin("WALUTA"), QStringLiteral("Baza Ozn. Waluty"));
    open(exchangeRates, fin("KURSY"), QStringLiteral("Baza kursów walutowych"));
    open(interestRates, fin("ODSETKI"), QStringLiteral("Baza odsetek"));
    open(issuers, fin("WYST"), QStringLiteral("Wystawił"));

    // A selection made before the tables were opened, or before they were reopened, is applied
    // again.
    if (!selectedRegister_.isEmpty())
        selectDocuments(selectedRegister_, selectedMonth_, unsettledOnly_);
    else
        headers.setRange({QStringLiteral("\x01")}, {QStringLiteral("\x01")}); // nothing until a register is chosen
}

QString InvoicingDataModule::highestRateCode()
{
    const qint64 units = context().highestVatRate;
    // The rate is held times 10000: 230000 gives "23", and 80000 gives " 8", padded to two
    // characters.
    return units > 0 ? QString::number(units / Money::UnitsPerZloty).rightJustified(2, QLatin1Char(' ')) : QString();
}

qint64 InvoicingDataModule::highestVatRate(Table &vatRates)
{
    qint64 highest = 0;
    Table all;
    // Walks the file with its own cursor, so the position of vatRates does not move; a file that
    // cannot be opened counts as having no rate.
    if (!all.open(vatRates.filePath()))
        return 0;
    for (all.first(); !all.eof(); all.next()) {
        // Codes such as "ZW" are passed over; " 8" and "23" compare as 80000 and 230000, so the
        // result is 230000.
        const auto rate = rateOf(all.string(fld::NAZWA));
        if (!rate)
            continue;
        const Money asMoney = Money::fromDecimal(*rate); // ten-thousandths: rate × 10000
        highest = std::max<qint64>(highest, asMoney.units());
    }
    return highest;
}

QString InvoicingDataModule::indexOfOrder(DocumentOrder order)
{
    switch (order) {
    // The number order has no index name of its own; selectDocuments() counts on it being led by
    // register, year and month.
    case DocumentOrder::Number: return QString();
    case DocumentOrder::Date: return QStringLiteral("RDinx");
    case DocumentOrder::Nip: return QStringLiteral("RNinx");
    case DocumentOrder::Counterparty: return QStringLiteral("ROinx");
    case DocumentOrder::Amount: return QStringLiteral("RKinx");
    }
    return QString();
}

void InvoicingDataModule::selectDocuments(const QString &registerCode, const QString &month, bool unsettled,
                                          DocumentOrder order)
{
    // The choice is stored before the test for an open table, so openYearTables() can apply it
    // later.
    selectedRegister_ = registerCode;
    selectedMonth_ = month.isEmpty() ? QStringLiteral("13") : month;
    unsettledOnly_ = unsettled;
    documentOrder_ = order;
    if (!headers.isOpen())
        return;
    const bool allMonths = selectedMonth_ == QStringLiteral("13");
    // Every order is led by the register and year; the number order also by the month, the
    // others take the month as a condition.
    headers.disableControls();
    headers.setIndex(indexOfOrder(order));
    Condition condition;
    // For AFV, 2026 and month 05, the number order uses the key AFV, 2026, 05 and no condition;
    // the date order uses the key AFV, 2026 and the condition MC = 05.
    if (!allMonths && order != DocumentOrder::Number)
        condition.equal(QStringLiteral("MC"), selectedMonth_);
    // Any difference counts, so an overpaid document is listed as well.
    if (unsettled)
        condition.differ(QStringLiteral("KWOTA"), QStringLiteral("KWOTAZ"));
    // The condition of the previous selection must go, or it would go on hiding documents.
    if (condition.isEmpty())
        headers.clearCondition();
    else
        headers.setCondition(condition);
    if (headers.isFiltered())
        headers.clearFilter();
    QVariantList key{registerCode, context().workingYear};
    if (!allMonths && order == DocumentOrder::Number)
        key << selectedMonth_;
    // Both ends are the same leading part of the key, so the range holds every header that begins
    // with it.
    headers.setRange(key, key);
    headers.enableControls();
}

void InvoicingDataModule::showAllRegisters(bool all)
{
    allRegisters_ = all;
    // The filter set up with the views reads the flag; the view is read again.
    if (registers.isOpen())
        registers.first();
}

void InvoicingDataModule::selectRegisterHeaders(const QString &registerCode)
{
    if (!registerHeaders.isOpen())
        return;
    // The key has no month, so the view spans the whole working year.
    const QVariantList key{registerCode, context().workingYear};
    registerHeaders.setRange(key, key);
}

} // namespace qx
