/*
 * Opens the year's VAT tables and keeps the register view narrowed to one register and one period.
 * Opening first closes the VAT tables, creates or extends their files, then applies the current
 * selection and compares the settlement method with the invoicing settings. The chosen register
 * and month are kept as members and pass through one common step, so they survive a reopening of
 * the tables. Tax and gross amounts come from rules installed on the register view at
 * construction; the working view of the same entries gets none of them here.
 */
#include "vatregister/data/VatDataModule.h"
#include "qx/VatFieldNames.h"

#include "vatregister/data/EntryAmounts.h"
#include "vatregister/data/RegisterClasses.h"
#include "vatregister/data/SummaryTable.h"
#include "vatregister/data/VatTables.h"

#include "foundation/core/Messages.h"
#include "foundation/startup/DataTree.h"
#include "foundation/startup/LayoutUpgrade.h"

namespace qx {

VatDataModule::VatDataModule(AppContext &context) : DataModule(context) { installEntryRules(); }

VatDataModule::~VatDataModule() = default;

QList<YearTable> VatDataModule::yearTables() const
{
    QList<YearTable> tables = DataModule::yearTables();
    tables += VatTables::yearTables();
    return tables;
}

VatPeriod VatDataModule::period() const { return {context().workingYear, quarterly()}; }

bool VatDataModule::quarterly() const
{
    // A closed settings table counts as monthly settlement.
    return const_cast<Table &>(settings).isOpen() && settings.logical(fld::B1);
}

bool VatDataModule::openVatTable(Table &table, const QString &relative, const TableDef &def,
                                 const QString &description, const std::optional<Moved> &moved)
{
    const QString base = yearPath(relative);
    QString why;
    QList<FieldCopy> copies;
    // Copies are needed only when the file lacks fields, and only when it has the mark field,
    // which tells the moved layout from others. Otherwise the list stays empty and the upgrade
    // runs without copies.
    if (moved && !LayoutUpgrade::missingFields(base, def).isEmpty()) {
        const auto layout = Table::describe(base + QStringLiteral(".DB"));
        if (layout && layout->fieldIndex(moved->mark) >= 0)
            copies = moved->copies;
    }
    // A missing table is made; an older one gets the fields it lacks in a new file that takes
    // its place only when every record is in it (the sums and posted marks are never lost).
    if (!DataTree::ensureTable(base, def, &why) || !LayoutUpgrade().run(base, def, copies, &why)) {
        showError(QStringLiteral("Nie mozna utworzyć tabeli") + QStringLiteral("\n") + why);
        return false;
    }
    return open(table, base, description);
}

void VatDataModule::openYearTables()
{
    const AppContext &ctx = context();
    auto fin = [&ctx](const char *name) -> QString { return ctx.yearDirectory() + QStringLiteral("FIN/") + QLatin1String(name); };

    // Closed before their files are checked, because an upgrade may put a new file in the place of
    // the old one.
    for (Table *t : {&entries, &workingEntries, &summary, &declarations, &euLines, &auditDeclarations})
        t->close();
    open(contractors, fin("KONTRAHI"), QStringLiteral("Baza kontrahentów"));
    open(contractorNotes, fin("KONTRAHO"));
    open(registers, fin("RD"), QStringLiteral("Baza rodzaju dokumentów"));
    // A second view of the same table: lookups by code go through it and leave the current record
    // of registers where it is.
    open(registersSpare, fin("RD"));
    // The working view opens only after the shared file has been created or extended.
    if (openVatTable(entries, VatTables::entriesPath(), VatTables::entries(), QStringLiteral("Revariraz IZO")))
        open(workingEntries, yearPath(VatTables::entriesPath()));
    if (openVatTable(summary, VatTables::summaryPath(), VatTables::summary(), QStringLiteral("Suma do VAT"))) {
        QString why;
        if (!SummaryTable::checkRows(summary, &why))
            showError(why);
    }
    openVatTable(declarations, VatTables::declarationsPath(), VatTables::declarations(),
                 QStringLiteral("Deklaracje VAT 7"), Moved{VatTables::olderDeclarationsMark(), VatTables::olderDeclarationsCopies()});
    openVatTable(euLines, VatTables::euLinesPath(), VatTables::euLines(), QStringLiteral("Deklaracja VAT - UE"));
    openVatTable(auditDeclarations, VatTables::auditDeclarationsPath(), VatTables::auditDeclarations(),
                 QStringLiteral("Deklaracje JPK_V7"));
    invoicingSettings.open(ctx.workingDirectory + QStringLiteral("fakturnik.DB"));
    // These two come last: the selection needs the entries open, and the check needs the invoicing
    // settings opened just above.
    applySelection();
    checkSettlementMethod();
}

// Asks in one case only: B1 is off here while B2 is on in the first invoicing record. Answering no
// changes nothing, so the question returns at the next opening.
void VatDataModule::checkSettlementMethod()
{
    if (!settings.isOpen() || settings.logical(fld::B1) || !invoicingSettings.isOpen())
        return;
    invoicingSettings.first();
    if (invoicingSettings.isEmpty() || !invoicingSettings.logical(fld::B2))
        return;
    if (!askYesNo(QStringLiteral("Błąd określenia metody rozliczenia podatku VAT.\rW programie FAKTURA wybrano "
                                 "opcję MP, to rozliczenie VAT musi być kwartalne.\rCzy oznaczyć metodę kwartalną "
                                 "automatycznie ?")))
        return;
    settings.first();
    if (settings.edit() && settings.setValue(fld::B1, true))
        saveTable(settings);
}

void VatDataModule::installEntryRules()
{
    // A net amount typed gives its tax at the column's rate; the tax stays editable.
    for (const EntryAmounts::TaxRule &rule : EntryAmounts::taxRules()) {
        // The rule is copied into the handler, which is used long after this loop. Changing the
        // net again replaces a tax corrected by hand.
        entries.addChangeRule(rule.net, [rule](Table &t, const QString &) {
            t.setMoney(rule.tax, EntryAmounts::taxOf(t.money(rule.net), rule.percent));
            return RuleOutcome::ok();
        });
    }
    // The gross value is the sum of its columns whenever an entry is written by hand.
    entries.setBeforePostHandler([](Table &t) {
        t.setMoney(fld::BRUTTO, EntryAmounts::gross([&t](const QString &f) { return t.money(f); }));
    });
}

void VatDataModule::selectRegister(const QString &registerCode)
{
    selectedRegister_ = registerCode;
    applySelection();
}

void VatDataModule::selectMonth(const QString &month)
{
    // A text that names no month becomes "13", so it widens the view to the whole year instead of
    // emptying it.
    selectedMonth_ = VatPeriod::monthOf(month) ? month : QStringLiteral("13");
    applySelection();
}

void VatDataModule::applySelection()
{
    if (!entries.isOpen())
        return;
    // Range and condition change together before the controls are enabled again; an early return
    // added in between would leave them disabled.
    entries.disableControls();
    // The register's entries; none until a register is chosen.
    const QString key = selectedRegister_.isEmpty() ? QStringLiteral("\x01") : selectedRegister_;
    entries.setRange({key}, {key});
    const int month = VatPeriod::monthOf(selectedMonth_);
    if (month == 0) {
        entries.clearCondition();
    } else {
        // By quarters a selected 4 lists "04", "05" and "06"; by months only "04".
        QVariantList months;
        for (int m : period().monthsOf(month))
            months << VatPeriod::monthText(m);
        entries.setCondition(Condition().oneOf(fld::MC, months));
    }
    entries.enableControls();
    entries.first();
}

bool VatDataModule::registerIntraCommunity(const QString &registerCode)
{
    if (!registersSpare.isOpen())
        return false;
    const auto value = registersSpare.firstValue(fld::L4, Condition().equal(fld::RD, registerCode));
    // A missing register, an empty flag and 0 all read as not intra-community.
    return value && value->toLongLong() != 0;
}

QList<QPair<QString, QString>> VatDataModule::listedRegisters()
{
    QList<QPair<QString, QString>> list;
    if (!registersSpare.isOpen())
        return list;
    const auto rows = registersSpare.readValues({fld::RD, fld::NAZWA}, Condition(), {fld::RD});
    // A failed read gives an empty list, the same as having no listed register.
    for (const QVariantList &r : rows.value_or(QList<QVariantList>()))
        if (RegisterClasses::isListed(r.value(0).toString()))
            list.append({r.value(0).toString(), r.value(1).toString()});
    return list;
}

void VatDataModule::refreshIdle()
{
    // Does nothing unless all five tables are open, for instance when one of them could not be
    // opened.
    if (!entries.isOpen() || !registers.isOpen() || !contractors.isOpen() || !summary.isOpen()
        || !declarations.isOpen())
        return;
    // Only a table in the Browse state is read again, so a record being edited is left alone.
    auto idle = [](const Table &t) { return t.state() == TableState::Browse; };
    // The registers also wait for the entries, so they are not read again while an entry is being
    // edited.
    if (idle(registers) && idle(entries))
        registers.refresh();
    for (Table *t : {&entries, &contractors, &declarations, &summary})
        if (idle(*t))
            t->refresh();
}

} // namespace qx
