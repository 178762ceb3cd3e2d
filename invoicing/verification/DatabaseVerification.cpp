/*
 * Checks invoice lines and headers against each other, and mends two of the three kinds of error
 * found. A run reads both files whole in key order, walks the lines to find orphans and add up
 * amounts per document, then walks the headers to check numbers and totals; the second walk
 * depends on the sums gathered by the first. Each finding carries the key of its record, and the
 * two repair methods work from those keys alone, in one transaction each. All the work goes
 * through separate cursors, so the module's own tables are refreshed after a repair.
 */
#include "invoicing/verification/DatabaseVerification.h"

#include "foundation/core/Progress.h"
#include "foundation/store/Condition.h"
#include "foundation/store/Table.h"
#include "invoicing/data/InvoicingDataModule.h"
#include "qx/FieldNames.h"

#include <QHash>
#include <QSet>

namespace qx {

namespace {

const QString kOrphanLine = QStringLiteral("Brak nagłówka dla pozycji");
// The expected number follows the colon directly, as in "numeru :3", while the place is appended
// after two spaces and in brackets.
const QString kNumbering = QStringLiteral("Błąd numeratora dla numeru :");
const QString kWrongTotal = QStringLiteral("Błąd sumy w nagłówku faktury ");

// Where a finding is: the register, year, month and number as the report shows them.
// The register, year and month (none in a yearly register): "AFV 2026.04", "AFV 2026".
QString periodPlace(const QVariantList &key)
{
    // Trimming comes before the emptiness test, so a month of blanks counts as none and no
    // dangling dot is printed.
    const QString month = key.value(2).toString().trimmed();
    return key.value(0).toString().trimmed() + QLatin1Char(' ') + key.value(1).toString().trimmed()
           + (month.isEmpty() ? QString() : QLatin1Char('.') + month);
}

// Where a finding is: the period and the number, as the report shows them.
QString documentPlace(const QVariantList &key)
{
    return periodPlace(key) + QStringLiteral(" nr ") + QString::number(key.value(3).toLongLong());
}

// Both walks build this text to match lines with headers. Trimming and the conversion to an
// integer make padding or a different stored type irrelevant: AT, 2026, no month and number 3 give
// "AT|2026||3". The bars keep neighbouring fields from running together.
QString documentOf(const QVariantList &values)
{
    // RD, ROK, MC and NRD: the fields a line shares with its header.
    return values.value(0).toString().trimmed() + QLatin1Char('|') + values.value(1).toString().trimmed()
           + QLatin1Char('|') + values.value(2).toString().trimmed() + QLatin1Char('|')
           + QString::number(values.value(3).toLongLong());
}

// Amounts are stored as whole units, so sums and comparisons are exact, with no rounding
// tolerance. A null field counts as 0.
Money moneyOf(const QVariant &v)
{
    return Money::fromUnits(v.toLongLong());
}

// Running totals of one document, compared with its header's NETTO, VAT and KWOTA.
struct Sums {
    Money net, vat, gross;
};

// Opens the file behind `like` in `table`. On failure the reason is copied to `error` if the
// caller passed one.
bool openOwn(Table &table, const Table &like, QString *error)
{
    // Cursors of its own: the windows' cursors keep their records and ranges.
    if (table.open(like.filePath()))
        return true;
    if (error)
        *error = table.lastError();
    return false;
}

} // namespace

int DatabaseVerification::Result::count(Kind kind) const
{
    return int(std::count_if(findings.cbegin(), findings.cend(), [kind](const Finding &f) { return f.kind == kind; }));
}

QStringList DatabaseVerification::Result::report() const
{
    // One pass over the findings per kind gives the grouped order. It is needed because the header
    // walk appends numbering and total findings interleaved; within a kind the order of discovery
    // stays.
    QStringList lines;
    for (const Kind kind : {Kind::OrphanLine, Kind::Numbering, Kind::WrongTotal})
        for (const Finding &f : findings)
            if (f.kind == kind)
                lines << f.text;
    return lines;
}

const QStringList &DatabaseVerification::lineKeyFields()
{
    // The order matters: run() reads these fields by position, with AUTO at 4 and POZ at 5, and
    // the repair pairs the names with the values of a finding's key. The first four must stay the
    // same as in headerKeyFields(), since documentOf() reads both kinds of row.
    static const QStringList fields = {fld::RD, fld::ROK, fld::MC, fld::NRD, fld::AUTO, fld::POZ, fld::KOREKTA};
    return fields;
}

const QStringList &DatabaseVerification::headerKeyFields()
{
    static const QStringList fields = {fld::RD, fld::ROK, fld::MC, fld::NRD, fld::AUTO};
    return fields;
}

DatabaseVerification::DatabaseVerification(InvoicingDataModule &dm) : dm_(dm) {}

std::optional<DatabaseVerification::Result> DatabaseVerification::run(Progress &progress, QString *error)
{
    Table headers(dm_.headers.displayName());
    Table lines(dm_.lines.displayName());
    // The second open is not tried when the first fails, so `error` holds the message of the table
    // that failed.
    if (!openOwn(headers, dm_.headers, error) || !openOwn(lines, dm_.lines, error))
        return std::nullopt;

    // The amounts follow the seven key fields, so they sit at positions 7, 8 and 9 of a row. In
    // the header rows, after five key fields, they are at 5, 6 and 7.
    const QStringList lineFields = lineKeyFields() + QStringList{fld::WNETTO, fld::VAT, fld::WBRUTTO};
    const auto lineRows = lines.readValues(lineFields, {}, lineKeyFields());
    const QStringList headerFields = headerKeyFields() + QStringList{fld::NETTO, fld::VAT, fld::KWOTA};
    // The numbering check needs this key order: it compares each header only with the one before
    // it, so unsorted rows would give false gaps.
    const auto headerRows = headers.readValues(headerFields, {}, headerKeyFields());
    if (!lineRows || !headerRows) {
        if (error)
            *error = !lineRows ? lines.lastError() : headers.lastError();
        return std::nullopt;
    }

    // Built before the line walk, so finding a line's document is one lookup instead of a search
    // through the headers.
    QSet<QString> documents;
    documents.reserve(headerRows->size());
    for (const QVariantList &h : *headerRows)
        documents.insert(documentOf(h));

    Result result;
    // Lines: each must have its document, except in the registers of X, whose lines are kept
    // by another rule. The sums of the document lines (entry kind 0) are gathered on the way.
    QHash<QString, Sums> sums;
    progress.start(QStringLiteral("Weryfikacja pozycji"), int(lineRows->size()));
    for (const QVariantList &l : *lineRows) {
        progress.step();
        const QString document = documentOf(l);
        const QString rd = l.value(0).toString().trimmed();
        if (!rd.startsWith(QLatin1Char('X')) && !documents.contains(document)) {
            // The whole key is kept, not just the document, because removeOrphanLines() deletes by
            // it.
            const QVariantList key = l.mid(0, lineKeyFields().size());
            result.findings.append({Kind::OrphanLine,
                                    kOrphanLine + QStringLiteral("  ") + documentPlace(key)
                                        + QStringLiteral(" poz. ") + QString::number(l.value(5).toLongLong()),
                                    key});
        }
        // Only the sums depend on the entry kind; a line of another kind has still been checked
        // for its document above. Lines of the X registers are summed too, as their headers'
        // totals are checked like the rest.
        if (l.value(4).toLongLong() == 0) {
            Sums &s = sums[document];
            s.net += moneyOf(l.value(7));
            s.vat += moneyOf(l.value(8));
            s.gross += moneyOf(l.value(9));
        }
    }
    progress.stop();

    // Headers: the numbers of a register's month run 1, 2, 3, ... and each total is the sum
    // of the document's lines.
    progress.start(QStringLiteral("Weryfikacja nagłówków"), int(headerRows->size()));
    QString run; // register, year and month of the numbers being walked
    qint64 expected = 1;
    for (const QVariantList &h : *headerRows) {
        progress.step();
        const QString here = h.value(0).toString().trimmed() + QLatin1Char('|') + h.value(1).toString().trimmed()
                             + QLatin1Char('|') + h.value(2).toString().trimmed();
        // `here` contains two bars even when its fields are empty, so it differs from the initial
        // empty `run` and the first header starts a run at 1.
        if (here != run) {
            run = here;
            expected = 1;
        }
        const qint64 number = h.value(3).toLongLong();
        // A gap gives one finding, however wide: after 1 comes 4, 2 is reported and the walk goes
        // on from 5. A repeated number is reported too: in 1, 2, 2, 3 the second 2 is found where
        // 3 was expected.
        if (number != expected)
            result.findings.append({Kind::Numbering,
                                    kNumbering + QString::number(expected) + QStringLiteral("  (")
                                        + periodPlace(h) + QLatin1Char(')'),
                                    {h.value(0), h.value(1), h.value(2), expected}});
        // Counting on from the number actually found keeps one gap from making every later header
        // an error.
        expected = number + 1;

        // A header without lines gets default sums. One difference among the three amounts is
        // enough for a finding, and three differences still give just one.
        const Sums s = sums.value(documentOf(h));
        if (s.net != moneyOf(h.value(5)) || s.vat != moneyOf(h.value(6)) || s.gross != moneyOf(h.value(7)))
            result.findings.append({Kind::WrongTotal, kWrongTotal + documentPlace(h), h.mid(0, headerKeyFields().size())});
    }
    progress.stop();
    return result;
}

std::optional<qint64> DatabaseVerification::removeOrphanLines(const Result &result, QString *error)
{
    Table lines(dm_.lines.displayName());
    if (!openOwn(lines, dm_.lines, error))
        return std::nullopt;
    // All or none: a failure half-way leaves the lines as they were.
    if (!lines.beginTransaction()) {
        if (error)
            *error = lines.lastError();
        return std::nullopt;
    }
    qint64 removed = 0;
    for (const Finding &f : result.findings) {
        if (f.kind != Kind::OrphanLine)
            continue;
        // The finding's key has the values of lineKeyFields() in the same order, so each value
        // meets its own field.
        const auto n = lines.removeWhere(Condition::key(lineKeyFields(), f.key));
        if (!n) {
            if (error)
                *error = lines.lastError();
            lines.rollbackTransaction();
            return std::nullopt;
        }
        removed += *n;
    }
    if (!lines.commitTransaction()) {
        if (error)
            *error = lines.lastError();
        return std::nullopt;
    }
    // The deletion went through another cursor, so the module's table has to read the file again.
    dm_.lines.refresh();
    return removed;
}

// The findings say only which headers are wrong. The amounts are added up afresh from the lines
// here, so the result follows the lines as they are now, not as they were during run().
std::optional<qint64> DatabaseVerification::repairTotals(const Result &result, QString *error)
{
    Table headers(dm_.headers.displayName());
    Table lines(dm_.lines.displayName());
    if (!openOwn(headers, dm_.headers, error) || !openOwn(lines, dm_.lines, error))
        return std::nullopt;
    if (!headers.beginTransaction()) {
        if (error)
            *error = headers.lastError();
        return std::nullopt;
    }
    // Shared exit for failures inside the transaction. The message is taken before the rollback,
    // so that the rollback cannot replace it, and from whichever table failed.
    auto fail = [&](const Table &t) -> std::optional<qint64> {
        if (error)
            *error = t.lastError();
        headers.rollbackTransaction();
        return std::nullopt;
    };
    qint64 repaired = 0;
    for (const Finding &f : result.findings) {
        if (f.kind != Kind::WrongTotal)
            continue;
        // The header's own AUTO is dropped from the key and 0 is asked for instead, which selects
        // the same lines that run() summed. The header itself is then updated by its full key,
        // AUTO included.
        Condition ofDocument = Condition::key({fld::RD, fld::ROK, fld::MC, fld::NRD}, f.key.mid(0, 4));
        ofDocument.equal(fld::AUTO, 0);
        const auto totals = lines.totals({fld::WNETTO, fld::VAT, fld::WBRUTTO}, ofDocument);
        if (!totals)
            return fail(lines);
        // The sums must be in the order of the fields named here: net, VAT, gross.
        const auto n = headers.updateWhere(Condition::key(headerKeyFields(), f.key), {fld::NETTO, fld::VAT, fld::KWOTA},
                                           {totals->sums.value(0).toLongLong(), totals->sums.value(1).toLongLong(),
                                            totals->sums.value(2).toLongLong()});
        if (!n)
            return fail(headers);
        repaired += *n;
    }
    if (!headers.commitTransaction()) {
        if (error)
            *error = headers.lastError();
        return std::nullopt;
    }
    dm_.headers.refresh();
    return repaired;
}

} // namespace qx
