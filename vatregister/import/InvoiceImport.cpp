/*
 * Copies invoices from the yearly invoicing tables into the VAT register for one month or quarter.
 * run() checks that the period is open, collects the source files, and then handles the registers
 * one after another inside a single transaction. A document is tied to its register entry by the
 * mark from markOf, so a repeated import updates entries instead of doubling them, and marks no
 * longer met are cleaned up. A failure rolls everything back and is reported to the user.
 */
#include "vatregister/import/InvoiceImport.h"
#include "qx/VatFieldNames.h"

#include "vatregister/data/PostedMonths.h"
#include "vatregister/data/RegisterClasses.h"
#include "vatregister/data/VatDataModule.h"
#include "vatregister/entries/RegisterWork.h"
#include "vatregister/import/ImportCodes.h"

#include "foundation/core/Messages.h"
#include "foundation/core/Progress.h"
#include "foundation/registers/NumberMask.h"

#include <QSet>

namespace qx {

namespace {

const QString kRefused = QStringLiteral("Okres zamknięty . BRAK mozliwości IMPORTU.");
const QString kNoInvoicing = QStringLiteral("Błąd otwarcia baz danych FAKTURY. BRAK mozliwości IMPORTU");

// The amount fields an import writes, after BRUTTO; VATB and VATS are written as 0.
const QStringList &writtenAmounts()
{
    // A column filled by ImportCodes reaches the register only if it is listed here, so a new
    // column there needs an entry in this list as well.
    static const QStringList fields = QStringLiteral(
        "BRUTTO NETTOZW NETTOP NETTO0 NETTO129 NETTO3 VAT3 NETTO7 VAT7 NETTO22 VAT22 NETTOWDT NETTOEX NETTOWNT "
        "VATWNT NETTO33 VAT33 NETTOU VATU NETTOZ17a7 NETTO100 NETTO28 VAT28 NETTOST VATST NETTOZ VATZ")
                                          .split(QLatin1Char(' '));
    return fields;
}

// "YYYY.MM" of a month counted from the working year's January (0 = December before it).
QString periodText(int year, int month)
{
    while (month < 1) {
        month += 12;
        --year;
    }
    while (month > 12) {
        month -= 12;
        ++year;
    }
    // Zero padding makes text order equal time order, "2026.09" before "2026.10", which the range
    // condition on A3 depends on. Month 13 of 2026 gives "2027.01".
    return QStringLiteral("%1.%2").arg(year, 4, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0'));
}

// One year's invoicing tables, opened for reading.
struct InvoicingFiles {
    Table headers{QStringLiteral("NAGFAKS")};
    Table lines{QStringLiteral("POZFAKS")};
    bool open(const QString &finDirectory)
    {
        return headers.open(finDirectory + QStringLiteral("NAGFAKS.DB"))
            && lines.open(finDirectory + QStringLiteral("POZFAKS.DB"));
    }
};

} // namespace

// Register "A1", year 2026, month 05 and number 12 give "A1  /202605/0012". The code is padded or
// cut to four characters, and a number above 9999 keeps its digits. Stored entries are found by
// this text, so another format would make a repeated import treat them as stale and create them
// anew.
QString InvoiceImport::markOf(const QString &registerCode, const QString &year, const QString &month, qint64 number)
{
    return registerCode.leftJustified(4, QLatin1Char(' '), true) + QLatin1Char('/') + year.trimmed()
        + month.trimmed() + QLatin1Char('/') + QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0'));
}

std::optional<InvoiceImport::Result> InvoiceImport::run(const QString &month, Progress &progress)
{
    const int selected = VatPeriod::monthOf(month);
    const VatPeriod period = dm_.period();
    // Stays empty when no month is recognised. The check below returns in that case, so
    // months.last() further down has an element to read.
    const QList<int> months = selected ? period.monthsOf(selected) : QList<int>();
    RegisterWork work(dm_);
    PostedMonths marks(dm_.summary);
    if (selected == 0 || !marks.available()
        || std::any_of(months.cbegin(), months.cend(),
                       [&](int m) { return work.isProtected(VatPeriod::monthText(m)); })) {
        showWarning(kRefused);
        return std::nullopt;
    }
    const int year = dm_.context().workingYear.toInt();
    const int periodEnd = months.last();
    // Documents qualify by their VAT period: the period's month, or by quarters any of its three.
    const QString fromPeriod = periodText(year, period.byQuarters() ? periodEnd - 2 : periodEnd);
    const QString afterPeriod = periodText(year, periodEnd + 1);
    // New entries go into the last month of the period, also when the document belongs to an
    // earlier month of the quarter.
    const QString entryMonth = VatPeriod::monthText(periodEnd);

    // The previous year's documents first when the three months before the period end reach
    // into it; the working year's always.
    std::vector<std::unique_ptr<InvoicingFiles>> passes;
    // True for a period ending in January or February. A previous year that cannot be opened is
    // skipped without a message, while the working year's tables are required.
    if (periodEnd - 2 < 1) {
        auto previous = std::make_unique<InvoicingFiles>();
        if (previous->open(dm_.context().companyDirectory + QString::number(year - 1) + QStringLiteral("/FIN/")))
            passes.push_back(std::move(previous));
    }
    auto current = std::make_unique<InvoicingFiles>();
    if (!current->open(dm_.context().yearDirectory() + QStringLiteral("FIN/"))) {
        showError(kNoInvoicing);
        return std::nullopt;
    }
    passes.push_back(std::move(current));

    // A separate table on the same file as workingEntries, with its own index, edit state and
    // transaction. The index serves the lookup by register and mark in findKey below.
    Table w(QStringLiteral("VAT"));
    if (!w.open(dm_.workingEntries.filePath()) || !w.setIndex(QStringLiteral("KOMPinx"))) {
        showError(w.lastError());
        return std::nullopt;
    }
    Result result;
    QString failure;
    // Stores the reason and returns false, so a step can fail in one statement. The message itself
    // appears after the rollback.
    auto failed = [&](const QString &why) {
        failure = why;
        return false;
    };
    QVariantList periodMonths;
    for (int m : months)
        periodMonths << VatPeriod::monthText(m);

    auto importRegister = [&](const QString &rd, const QString &name, const QString &mask) -> bool {
        // The register class is the first letter of the code, so rd must not be empty.
        const QChar cls = rd.at(0).toUpper();
        // The entries imported into the period before, by mark: those not met again are stale.
        const auto before = w.readValues({fld::NRKOMP}, Condition().equal(fld::RD, rd).oneOf(fld::MC, periodMonths).notEmpty(fld::NRKOMP));
        if (!before)
            return failed(w.lastError());
        // Starts with the marks of earlier imports and loses each one that is met again. It is
        // shared by both years' passes, so what remains is known only after the last of them.
        QSet<QString> stale;
        for (const QVariantList &v : *before)
            stale.insert(v.value(0).toString());

        for (const auto &files : passes) {
            Table &headers = files->headers;
            QStringList fields;
            // Reads the full header row, because the register's number mask may name a field that
            // is not known here.
            for (const FieldDef &f : headers.fields())
                fields << f.name;
            const auto docs = headers.readValues(
                fields, Condition().equal(fld::RD, rd).atLeast(fld::A3, fromPeriod).less(fld::A3, afterPeriod),
                {fld::RD, fld::ROK, fld::MC, fld::NRD});
            if (!docs)
                return failed(headers.lastError());
            progress.start(QStringLiteral("Import ") + name, int(docs->size()));
            QHash<QString, int> at;
            for (int i = 0; i < fields.size(); ++i)
                at.insert(fields[i].toUpper(), i);
            for (const QVariantList &doc : *docs) {
                progress.step();
                // A field missing from the header table gives position -1, for which value()
                // returns an empty QVariant instead of failing.
                auto value = [&](const QString &field) { return doc.value(at.value(field.toUpper(), -1)); };
                const QString rok = value(fld::ROK).toString(), mc = value(fld::MC).toString();
                const qint64 nrd = value(fld::NRD).toLongLong();
                const auto lines = files->lines.readValues(
                    {fld::DEK, fld::SVAT, fld::WNETTO, fld::WBRUTTO, fld::VAT},
                    Condition::key({fld::RD, fld::ROK, fld::MC, fld::NRD, fld::AUTO}, {rd, rok, mc, nrd, 0}));
                if (!lines)
                    return failed(files->lines.lastError());
                // Fresh for each document, so a document without lines is written with zero
                // amounts.
                ColumnTotals totals;
                for (const QVariantList &l : *lines)
                    ImportCodes::addLine(cls, {l.value(0).toString(), l.value(1).toString(),
                                               Money::fromUnits(l.value(2).toLongLong()),
                                               Money::fromUnits(l.value(3).toLongLong()),
                                               Money::fromUnits(l.value(4).toLongLong())},
                                         totals);

                const QString mark = markOf(rd, rok, mc, nrd);
                // Done before the protection check: a document skipped because its entry is
                // protected still exists and must not count as stale.
                stale.remove(mark);
                // The search ignores the month. An entry that the user moved to another month is
                // found there and keeps that month, since MC is set for new rows only.
                const bool found = w.findKey({rd, mark});
                if (found) {
                    if (work.isProtected(w.string(fld::MC))) {
                        ++result.skipped;
                        continue;
                    }
                    if (!w.edit())
                        return failed(w.lastError());
                } else {
                    w.insert();
                    w.setValue(fld::RD, rd);
                    w.setValue(fld::NRKOMP, mark);
                    w.setValue(fld::MC, entryMonth);
                }
                QString number;
                if (QStringLiteral("CDLMX").contains(cls))
                    number = value(fld::ZBANK).toString();
                else if (cls == u'I')
                    number = QString::number(nrd);
                else
                    number = NumberMask::decode(mask, [&](const QString &field) -> std::optional<QVariant> {
                        const int i = at.value(field.toUpper(), -1);
                        return i < 0 ? std::nullopt : std::optional<QVariant>(doc.value(i));
                    });
                const struct {
                    const QString &field;
                    QVariant value;
                } texts[] = {
                    {fld::DATA, value(fld::DATA)},     {fld::DATAW, value(fld::DATAS)},
                    {fld::DATAZ, value(fld::DATAZ)},   {fld::NUMER, number.trimmed()},
                    {fld::NR, value(fld::ONR)},        {fld::NIP, value(fld::ONIP)},
                    {fld::NAZ1, value(fld::ONAZ1)},    {fld::NAZ2, value(fld::ONAZ2)},
                    {fld::KOD, value(fld::OKOD)},      {fld::MIEJSC, value(fld::OMIEJSC)},
                    {fld::UL, value(fld::OUL)},
                };
                bool ok = true;
                // After the first failed write the remaining ones are skipped, so lastError()
                // below still describes that failure.
                for (const auto &t : texts)
                    ok = ok && w.setValue(t.field, t.value);
                // The invoice's KSeF number comes with it (a mark typed before gives way to it);
                // the other codes of the row are the user's and stay as typed.
                const QString ksef = value(fld::KSEF).toString().trimmed();
                // A document without a KSeF number leaves both fields of an existing entry
                // untouched.
                if (!ksef.isEmpty())
                    ok = ok && w.setValue(fld::KSEF, ksef) && w.setValue(fld::KSEFOZN, QString());
                // Columns the document does not feed are written as zero, so an amount left from
                // an earlier import disappears when the invoice's code has changed.
                for (const QString &f : writtenAmounts())
                    ok = ok && w.setMoney(f, totals.value(f));
                ok = ok && w.setMoney(fld::VATB, Money()) && w.setMoney(fld::VATS, Money()) && w.setValue(fld::KAS, false);
                if (!ok) {
                    // The reason is copied before cancel(), which is a further call on the same
                    // table.
                    const QString why = w.lastError();
                    w.cancel();
                    return failed(QStringLiteral("Dokument %1 nr %2: %3").arg(rd.trimmed()).arg(nrd).arg(why));
                }
                // An existing entry with nothing changed is released without a post. It counts as
                // updated but not as changed, so changed is the part of updated that was really
                // written.
                if (found && !w.isModified()) {
                    w.cancel();
                    ++result.updated;
                    continue;
                }
                if (!w.post()) {
                    const QString why = w.lastError();
                    w.cancel();
                    return failed(QStringLiteral("Dokument %1 nr %2: %3").arg(rd.trimmed()).arg(nrd).arg(why));
                }
                if (found) {
                    ++result.updated;
                    ++result.changed;
                } else {
                    ++result.made;
                }
            }
            progress.stop();
        }

        // Clean-up: imported entries of the period whose document was not met are removed.
        progress.start(QStringLiteral("Usuwanie rekordów błędnych : ") + name, 1);
        if (!stale.isEmpty()) {
            // The months in the condition keep the deletion inside the period, whose months were
            // found unprotected at the start.
            QVariantList gone(stale.cbegin(), stale.cend());
            const auto removed = w.removeWhere(
                Condition().equal(fld::RD, rd).oneOf(fld::MC, periodMonths).oneOf(fld::NRKOMP, gone));
            if (!removed)
                return failed(w.lastError());
            result.removed += int(*removed);
        }
        progress.stop();
        return true;
    };

    // One transaction spans all the registers, so an error in the last of them also undoes the
    // entries made for the first.
    if (!w.beginTransaction()) {
        showError(w.lastError());
        return std::nullopt;
    }
    Table registers;
    if (!registers.open(dm_.registersSpare.filePath())) {
        w.rollbackTransaction();
        showError(kNoInvoicing);
        return std::nullopt;
    }
    const auto rows = registers.readValues({fld::RD, fld::NAZWA, fld::WZOR}, Condition(), {fld::RD});
    bool ok = rows.has_value();
    if (!ok)
        failure = registers.lastError();
    // If the register list could not be read, the loop runs over an empty list, and ok, already
    // false, leads to the rollback.
    for (const QVariantList &r : rows.value_or(QList<QVariantList>())) {
        const QString rd = r.value(0).toString();
        if (!RegisterClasses::isListed(rd))
            continue;
        if (!importRegister(rd, r.value(1).toString(), r.value(2).toString())) {
            ok = false;
            break;
        }
    }
    // A register that fails midway returns without stopping its progress, so it is stopped here
    // for that case.
    progress.stop();
    // The commit is attempted only when the registers succeeded. If the commit itself fails, ok is
    // still true and the reason has to be fetched from the table.
    if (!ok || !w.commitTransaction()) {
        if (ok)
            failure = w.lastError();
        w.rollbackTransaction();
        showError(QStringLiteral("Import przerwany, rejestry pozostały bez zmian.\n") + failure);
        return std::nullopt;
    }
    // The rows were written through a separate table, so the module's own entries are read again
    // to show them.
    dm_.entries.refresh();
    return result;
}

} // namespace qx
