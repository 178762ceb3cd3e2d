/*
 * Carries out the register's commands: adding, editing, saving and removing an entry, renumbering,
 * recomputing proportional tax and deleting a period. Commands that change entries first ask
 * isProtected, since a posted month must stay as it is. Single entries go through dm_.entries, the
 * user's current view. Bulk work goes through workingEntries or a separate table on the same file,
 * after which dm_.entries is refreshed to show the result.
 */
#include "vatregister/entries/RegisterWork.h"
#include "qx/VatFieldNames.h"

#include "vatregister/data/EntryAmounts.h"
#include "vatregister/data/PostedMonths.h"
#include "vatregister/data/VatDataModule.h"

#include "foundation/core/Messages.h"
#include "foundation/startup/Session.h"

namespace qx {

namespace {

QVariantList monthTexts(const QList<int> &months)
{
    QVariantList list;
    for (int m : months)
        list << VatPeriod::monthText(m);
    return list;
}

// Sets one field of the current record inside the working transaction; on a failure the
// transaction is rolled back and the reason said after intro.
bool setOrRollBack(Table &w, const QString &field, const QVariant &value, const QString &intro)
{
    // The steps run in order and stop at the first failure. The error text is read before cancel
    // and rollback, so neither can replace it.
    if (w.edit() && w.setValue(field, value) && w.post())
        return true;
    const QString why = w.lastError();
    w.cancel();
    w.rollbackTransaction();
    showError(intro + why);
    return false;
}

} // namespace

const QString &RegisterWork::protectedMonthText()
{
    static const QString text =
        QStringLiteral("Miesiąc zaksięgowany. Zapisy tego okresu można zmienić dopiero po odksięgowaniu.");
    return text;
}

// A text that is no month gives false, so callers that need a real month check monthOf themselves.
// With quarterly settlement the mark on the quarter's first month covers all three: May is
// protected when April is marked.
bool RegisterWork::isProtected(const QString &month) const
{
    const int m = VatPeriod::monthOf(month);
    if (m == 0)
        return false;
    PostedMonths marks(dm_.summary);
    if (marks.isProtected(m))
        return true;
    return dm_.quarterly() && marks.isProtected(VatPeriod::firstMonthOfQuarter(m));
}

// Leaves the new entry in insert state, filled but not posted; saveEntry writes it.
bool RegisterWork::newEntry()
{
    const QString month = dm_.selectedMonth();
    const QString rd = dm_.selectedRegister();
    if (VatPeriod::monthOf(month) == 0 || rd.isEmpty() || !dm_.entries.isOpen())
        return false;
    if (isProtected(month)) {
        showWarning(protectedMonthText());
        return false;
    }
    // The highest number is sought in the whole register, across all months, so a register ending
    // at 17 gives 18. No result here means the read failed, not that the register is empty.
    const auto last = dm_.workingEntries.highest(fld::LP, Condition().equal(fld::RD, rd));
    if (!last) {
        showError(dm_.workingEntries.lastError());
        return false;
    }
    Table &e = dm_.entries;
    e.insert();
    e.setValue(fld::RD, rd);
    e.setValue(fld::LP, last->toLongLong() + 1);
    e.setValue(fld::MC, month);
    e.setValue(fld::DATA, dm_.context().today);
    e.setValue(fld::DATAW, dm_.context().today);
    return true;
}

bool RegisterWork::mayEdit()
{
    Table &e = dm_.entries;
    if (!e.isOpen() || e.isEmpty())
        return false;
    if (isProtected(e.string(fld::MC))) {
        showWarning(protectedMonthText());
        return false;
    }
    // The question is whether to break off the edit, so "Yes" means no editing. It is asked only
    // for entries that carry a computer number.
    if (!e.string(fld::NRKOMP).trimmed().isEmpty()
        && askYesNo(QStringLiteral("Zmiana zapisu komputerowego powstałego z importu danych z programu FAKTURA.\r"
                                   "Uwaga przy ponownym imporcie dane zostaną zmienione na zgodne z rejestrem "
                                   "faktur.\rDodatkowe informacje pod klawiszem \"F1\"\rCzy przerwać edycję ?")))
        return false;
    return true;
}

bool RegisterWork::saveEntry()
{
    Table &e = dm_.entries;
    // Nothing being edited counts as success, so callers can save before any other step.
    if (e.state() != TableState::Edit && e.state() != TableState::Insert)
        return true;
    const QString month = e.string(fld::MC);
    if (VatPeriod::monthOf(month) == 0) {
        showWarning(QStringLiteral("Uwaga! Miesiąc źle określony :") + month);
        return false;
    }
    // mayEdit checked the month the entry had before editing. The month may have been changed
    // since, so this check stops an entry from being moved into a posted one.
    if (isProtected(month)) {
        showWarning(protectedMonthText());
        return false;
    }
    return saveTable(e);
}

bool RegisterWork::cancelEntry()
{
    Table &e = dm_.entries;
    const QString month = dm_.selectedMonth();
    if (VatPeriod::monthOf(month) == 0 || !e.isOpen() || e.isEmpty())
        return false;
    // The entry's own month is checked besides the selected one, as the two can differ.
    if (isProtected(month) || isProtected(e.string(fld::MC))) {
        showWarning(protectedMonthText());
        return false;
    }
    if (!askYesNo(QStringLiteral("Czy Anulować ?")))
        return false;
    return removeRecord(e);
}

bool RegisterWork::renumberAsking(int fromMonth)
{
    const bool yearly = askYesNo(QStringLiteral("Czy chcesz stosować numerację roczną ?\rW przypadku wcisnięcia Nie "
                                                "każdy miesiąc będzie numerowany od 1. "));
    return renumber(yearly, fromMonth);
}

bool RegisterWork::renumber(bool yearly, int fromMonth)
{
    // Every register has its own transaction. When one fails the loop stops, and the registers
    // already finished keep their new numbers. A fromMonth below 1 counts as January.
    for (const auto &r : dm_.listedRegisters())
        if (!renumberRegister(r.first, yearly, std::max(1, fromMonth)))
            return false;
    dm_.entries.refresh();
    return true;
}

bool RegisterWork::renumberRegister(const QString &rd, bool yearly, int fromMonth)
{
    // A table of its own on the same file, so the range, condition and moves below do not disturb
    // workingEntries.
    Table w;
    if (!w.open(dm_.workingEntries.filePath())) {
        showError(w.lastError());
        return false;
    }
    auto highestIn = [&](const Condition &where) -> std::optional<qint64> {
        const auto v = w.highest(fld::LP, where);
        return v ? std::optional<qint64>(v->toLongLong()) : std::nullopt;
    };
    qint64 counter = 0;
    // Yearly numbering from a later month carries on from the months before it: with 57 as the
    // highest number in January to March, April starts at 58.
    if (yearly && fromMonth > 1) {
        QList<int> before;
        for (int m = 1; m < fromMonth; ++m)
            before << m;
        const auto last = highestIn(Condition().equal(fld::RD, rd).oneOf(fld::MC, monthTexts(before)));
        if (!last) {
            showError(w.lastError());
            return false;
        }
        counter = *last;
    }
    w.setIndex(QStringLiteral("Dinx"));
    w.setRange({rd}, {rd});
    if (!w.beginTransaction()) {
        showError(w.lastError());
        return false;
    }
    for (int m = fromMonth; m <= 12; ++m) {
        const Condition inMonth = Condition().equal(fld::RD, rd).equal(fld::MC, VatPeriod::monthText(m));
        const auto any = w.exists(inMonth);
        // No value means the check itself failed; a false value means an empty month, which is
        // passed over and leaves the counter alone.
        if (!any) {
            w.rollbackTransaction();
            showError(w.lastError());
            return false;
        }
        if (!*any)
            continue;
        // With yearly numbering, a posted March ending at 40 makes April start at 41. With monthly
        // numbering the next open month resets the counter anyway.
        if (isProtected(VatPeriod::monthText(m))) {
            // A posted month keeps its numbers; the year's sequence goes on after its last.
            counter = highestIn(inMonth).value_or(counter);
            continue;
        }
        if (!yearly)
            counter = 0;
        w.setCondition(Condition().equal(fld::MC, VatPeriod::monthText(m)));
        for (w.first(); !w.eof(); w.next()) {
            ++counter;
            // Entries that already have the right number are not written, so a repeated run
            // changes nothing.
            if (w.integer(fld::LP) == counter)
                continue;
            // The helper has already rolled back and told the user, so returning is all that is
            // left.
            if (!setOrRollBack(w, fld::LP, counter, QStringLiteral("Przenumerowanie przerwane: ")))
                return false;
        }
    }
    if (!w.commitTransaction()) {
        showError(w.lastError());
        return false;
    }
    return true;
}

bool RegisterWork::recomputeProportional()
{
    const int month = VatPeriod::monthOf(dm_.selectedMonth());
    if (month == 0)
        return false;
    const QList<int> months = dm_.period().monthsOf(month);
    // All months of the period are checked before the first write, so a quarter with one posted
    // month is refused as a whole.
    for (int m : months)
        if (isProtected(VatPeriod::monthText(m))) {
            showWarning(protectedMonthText());
            return false;
        }
    const double coefficient = dm_.settings.isOpen() ? dm_.settings.number(fld::P4) : 0.0;
    Table w;
    if (!w.open(dm_.workingEntries.filePath()) || !w.beginTransaction()) {
        showError(w.lastError());
        return false;
    }
    for (const auto &r : dm_.listedRegisters()) {
        // Only registers whose name starts with C or L, in either case, are recomputed. Reading
        // the first letter needs a name that is not empty.
        const QChar letter = r.first.at(0).toUpper();
        if (letter != u'C' && letter != u'L')
            continue;
        w.setRange({r.first}, {r.first});
        w.setCondition(Condition().oneOf(fld::MC, monthTexts(months)).greater(fld::VATRP, 0));
        for (w.first(); !w.eof(); w.next()) {
            const Money part = EntryAmounts::proportionalTax(w.money(fld::VATRP), coefficient);
            if (w.money(fld::VATRPVAT) == part)
                continue;
            // One transaction spans all the registers here, so a failure undoes the changes made
            // in the earlier ones too.
            if (!setOrRollBack(w, fld::VATRPVAT, qint64(part.units()), QStringLiteral("Błąd zapisu\n")))
                return false;
        }
    }
    if (!w.commitTransaction()) {
        showError(w.lastError());
        return false;
    }
    dm_.entries.refresh();
    return true;
}

bool RegisterWork::deletePeriod()
{
    const int month = VatPeriod::monthOf(dm_.selectedMonth());
    if (month == 0)
        return false;
    const QList<int> months = dm_.period().monthsOf(month);
    for (int m : months)
        if (isProtected(VatPeriod::monthText(m))) {
            showWarning(protectedMonthText());
            return false;
        }
    if (!askYesNo(QStringLiteral("Czy chcesz usunąć wszystkie zapisy za bieżący okres?\rUwaga! Brak możliwości "
                                 "odtworzenia danych.")))
        return false;
    // The condition names only the months, so entries of every register in the period go, not just
    // those of the selected one.
    const auto removed = dm_.workingEntries.removeWhere(Condition().oneOf(fld::MC, monthTexts(months)));
    if (!removed) {
        showError(QStringLiteral("Nie można usunąć zapisów okresu: ") + dm_.workingEntries.lastError());
        return false;
    }
    dm_.entries.refresh();
    return true;
}

} // namespace qx
