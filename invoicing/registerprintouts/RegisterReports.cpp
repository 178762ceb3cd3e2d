/*
 * Reads a register's documents from its year's files and turns them into printouts or summaries.
 * The document headers are chosen first, by period, bookmarks or contractor. Their lines are then
 * read in one pass and handed to a callback, which adds them either to a document's rate table or
 * to a summary. Reading is finished before anything goes to the print module, so a failed read
 * leaves no half-written printout. Failures pass through one routine that stores and shows the
 * message, and the print and summary routines clear the stored message when they start.
 */
#include "invoicing/registerprintouts/RegisterReports.h"

#include "foundation/core/Messages.h"
#include "foundation/printing/TextPrintModule.h"
#include "invoicing/registerprintouts/RegisterPrintout.h"
#include "qx/FieldNames.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace qx {

// One header row as readHeaders keeps it: the printable document plus two values that the register
// printout's own document type has no place for.
struct RegisterReports::Header {
    RegisterDocument document;
    // Joins the document to its lines together with the number, since lines are looked up by month
    // and number.
    QString month;
    // Kept trimmed and as text, so that an empty value marks a document without a contractor
    // number.
    QString contractorNumber;
};

namespace {

// The key that joins a document's lines to it within one register and year.
QString documentKey(const QString &month, qint64 number)
{
    // The separator keeps the two parts apart: without it month "1" with number 12 and month "11"
    // with number 2 would both give "112".
    return month + QChar(0x1f) + QString::number(number);
}

} // namespace

RegisterPeriod RegisterPeriod::ofMonth(const QString &today)
{
    // The first eight characters hold the year, the month and both dots: "2024.02.17" gives
    // "2024.02.01" and "2024.02.31". The 31st serves every month because the bounds are compared
    // as text and no real day sorts after it.
    return {today.left(8) + QStringLiteral("01"), today.left(8) + QStringLiteral("31")};
}

// Checks the form of both dates first, since the comparisons after it are right only for
// zero-padded text of equal length. The first problem found is returned, and an empty text means
// the period can be used.
QString RegisterPeriod::problem() const
{
    // Compared as text, so a month's last day may be given as its 31st.
    static const QRegularExpression date(QStringLiteral("^(\\d{4})\\.(\\d{2})\\.(\\d{2})$"));
    for (const QString *d : {&from, &to}) {
        const auto m = date.match(*d);
        // Only the ranges 1 to 12 and 1 to 31 are tested, not the length of the month, so
        // "2024.02.31" passes and "2024.13.01" does not.
        if (!m.hasMatch() || m.captured(2).toInt() < 1 || m.captured(2).toInt() > 12 || m.captured(3).toInt() < 1
            || m.captured(3).toInt() > 31)
            return QStringLiteral("Niepoprawna data okresu: ") + d->left(20)
                   + QStringLiteral(" (podaj datę jako RRRR.MM.DD)");
    }
    if (from > to)
        return QStringLiteral("Początek okresu (") + from + QStringLiteral(") jest późniejszy niż jego koniec (") + to
               + QStringLiteral(")");
    // Headers and lines are kept in one file per year, and a run opens just one of them, so a
    // period may not cross the year's end.
    if (from.left(4) != to.left(4))
        return QStringLiteral("Okres musi leżeć w jednym roku: ") + from + QStringLiteral(" - ") + to;
    return {};
}

// Always returns false, so that a routine returning bool can fail in one statement; those
// returning an optional call it and then return nullopt.
bool RegisterReports::fail(const QString &message)
{
    error_ = message;
    showError(message);
    return false;
}

QString RegisterReports::registerName(const QString &registerCode)
{
    // A missing register gives a null string. Callers test isNull rather than isEmpty, which keeps
    // a register whose name is merely blank from being reported as missing.
    const auto name = dm_.registers.firstValue(fld::NAZWA, Condition().equal(fld::RD, registerCode));
    return name ? name->toString() : QString();
}

// Returns the chosen headers in printing order, or nullopt after the failure has been reported. An
// empty list is a success: the selection simply matched no document.
std::optional<QList<RegisterReports::Header>> RegisterReports::readHeaders(const Selection &s)
{
    const QString year = dm_.context().workingYear;
    const QString path = dm_.finPathOfYear(QStringLiteral("NAGFAKS"), year) + QStringLiteral(".DB");
    Table h;
    // A missing file is said, never made.
    if (!Table::tableExists(path) || !dm_.openOfYear(h, QStringLiteral("NAGFAKS"), year)) {
        fail(QStringLiteral("Błąd otwarcia bazy : Baza faktur nagłówki ") + path);
        return std::nullopt;
    }
    // Short names are loaded once into a hash instead of being looked up per document. If this
    // read fails the run goes on, and documents then print under their own names.
    QHash<qint64, QString> shortNames;
    if (const auto names = dm_.contractors.readValues({fld::NR, fld::SKROT}, Condition().notEmpty(fld::SKROT)))
        for (const QVariantList &n : *names)
            shortNames.insert(n[0].toLongLong(), n[1].toString());
    std::optional<QVariantList> contractor;
    // A negative number means no contractor filter. Otherwise the contractor must exist, because
    // its catalog name is needed to recognise documents that carry no number.
    if (s.contractorNumber >= 0) {
        contractor = dm_.contractors.firstValues({fld::NAZWA1}, Condition().equal(fld::NR, s.contractorNumber));
        if (!contractor || contractor->isEmpty()) {
            fail(QStringLiteral("Nie znaleziono kontrahenta nr ") + QString::number(s.contractorNumber));
            return std::nullopt;
        }
    }

    // The fields of a header the printouts use, in this order.
    const QStringList fields = {fld::MC, fld::ONR, fld::ONAZ1, fld::RD, fld::NRD, fld::DATA, fld::DATAS,
                                fld::ONIP, fld::ZBANK, fld::NETTO, fld::VAT, fld::KWOTA};
    QList<Header> headers;
    // Takes values by position, so the indexes 0 to 11 must follow the order of the fields list
    // above; a field added in the middle shifts all those after it. Both ways of reading below
    // feed this one routine.
    auto take = [&](const QVariantList &v) {
        Header r;
        RegisterDocument &d = r.document;
        r.month = v[0].toString();
        r.contractorNumber = v[1].toString().trimmed();
        d.name = v[2].toString();
        if (contractor) {
            // The contractor's documents: by its number, or by its name where a document has none.
            const bool same = r.contractorNumber.isEmpty() ? d.name == contractor->first().toString()
                                                           : r.contractorNumber.toLongLong() == s.contractorNumber;
            if (!same)
                return;
        }
        d.registerCode = v[3].toString();
        d.number = v[4].toLongLong();
        d.date = v[5].toString();
        d.saleDate = v[6].toString();
        d.nip = v[7].toString();
        d.supplierDocument = v[8].toString();
        d.net = Money::fromUnits(v[9].toLongLong());
        d.vat = Money::fromUnits(v[10].toLongLong());
        d.gross = Money::fromUnits(v[11].toLongLong());
        d.shortName = r.contractorNumber.isEmpty() ? QString() : shortNames.value(r.contractorNumber.toLongLong());
        // The buyer's name from the document stands in when there is no contractor number, no
        // catalog entry or a blank short name.
        if (d.shortName.trimmed().isEmpty())
            d.shortName = d.name;
        headers.append(std::move(r));
    };
    // Collects the current row in the order of the fields list, so that a row reached by moving
    // through the table looks to take like one returned by readValues.
    auto current = [&] {
        QVariantList v;
        v.reserve(fields.size());
        for (const QString &f : fields)
            v << h.value(f);
        return v;
    };
    if (s.marked) {
        // The bookmarks' order is kept. A bookmark that can't be reached, or whose row belongs to
        // another register, is passed over without a message; the period and the sort order play
        // no part here.
        for (const Bookmark &b : *s.marked)
            if (h.gotoBookmark(b) && h.string(fld::RD) == s.registerCode)
                take(current());
        return headers;
    }
    // Both ends of the period are included, and the rows must also belong to the working year
    // whose file was opened.
    const Condition inPeriod = Condition()
                                   .equal(fld::RD, s.registerCode)
                                   .equal(fld::ROK, year)
                                   .atLeast(fld::DATA, s.period.from)
                                   .atMost(fld::DATA, s.period.to);
    // The index must be set before either branch: one walks the table in its order, the other asks
    // it for its fields to sort by.
    h.setIndex(InvoicingDataModule::indexOfOrder(s.order));
    if (s.order == InvoicingDataModule::DocumentOrder::Counterparty) {
        // Names sort as the window sorts them, by the index's Polish order.
        h.setCondition(inPeriod);
        for (h.first(); !h.eof(); h.next())
            take(current());
        return headers;
    }
    // The other orders are those of the values themselves: one question reads what is printed.
    const QStringList order = h.indexFields();
    const auto rows = h.readValues(fields, inPeriod, order);
    if (!rows) {
        fail(QStringLiteral("Błąd odczytu bazy : Baza faktur nagłówki ") + h.lastError());
        return std::nullopt;
    }
    for (const QVariantList &v : *rows)
        take(v);
    return headers;
}

// Reads the lines of all given documents with one query and calls take for each line that belongs
// to one of them. The headers list must not change size meanwhile, since the lookup holds
// positions in it. With everyField false the descriptive fields of the line stay at their
// defaults.
bool RegisterReports::readLines(const QString &registerCode, QList<Header> &headers, bool everyField,
                                const std::function<void(Header &, const SummaryLine &)> &take)
{
    // Without documents there is no first element to start the month bounds from, and nothing to
    // read.
    if (headers.isEmpty())
        return true;
    const QString year = dm_.context().workingYear;
    const QString path = dm_.finPathOfYear(QStringLiteral("POZFAKS"), year) + QStringLiteral(".DB");
    Table l;
    if (!Table::tableExists(path) || !dm_.openOfYear(l, QStringLiteral("POZFAKS"), year))
        return fail(QStringLiteral("Błąd otwarcia bazy : Baza faktur pozycje ") + path);
    // The lines are read once, in key order, over the span of keys the documents take.
    QHash<QString, int> byKey;
    byKey.reserve(headers.size());
    // The pairs compare by month first, then by number: documents 03/12 and 04/2 give 03/12 as
    // lowest and 04/2 as highest, so months 03 to 04 are read.
    auto lowest = std::make_pair(headers.first().month, headers.first().document.number);
    auto highest = lowest;
    for (int i = 0; i < headers.size(); ++i) {
        const auto k = std::make_pair(headers[i].month, headers[i].document.number);
        lowest = std::min(lowest, k);
        highest = std::max(highest, k);
        byKey.insert(documentKey(k.first, k.second), i);
    }
    // The months the documents take bound the lines read; the lines come in key order, so a
    // document's rates are in the order of its lines.
    QStringList fields = {fld::MC, fld::NRD, fld::SVAT, fld::WNETTO, fld::VAT, fld::WBRUTTO, fld::ILOSC};
    // Added at the end, so that positions 0 to 6 mean the same in both cases.
    if (everyField)
        fields << fld::INDEKS << fld::NAZWA << fld::KWIU << fld::KONTO;
    const auto rows = l.readValues(fields,
                                   Condition()
                                       .equal(fld::RD, registerCode)
                                       .equal(fld::ROK, year)
                                       .equal(fld::AUTO, 0)
                                       .atLeast(fld::MC, lowest.first)
                                       .atMost(fld::MC, highest.first),
                                   {fld::RD, fld::ROK, fld::MC, fld::NRD, fld::AUTO, fld::POZ, fld::KOREKTA});
    if (!rows)
        return fail(QStringLiteral("Błąd odczytu bazy : Baza faktur pozycje ") + l.lastError());
    for (const QVariantList &v : *rows) {
        const auto at = byKey.constFind(documentKey(v[0].toString(), v[1].toLongLong()));
        // The month range also brings in lines of documents that were not selected, for instance
        // those of other contractors; they are dropped here.
        if (at == byKey.constEnd())
            continue;
        SummaryLine line;
        line.rate = v[2].toString();
        line.net = Money::fromUnits(v[3].toLongLong());
        line.vat = Money::fromUnits(v[4].toLongLong());
        line.gross = Money::fromUnits(v[5].toLongLong());
        line.quantity = v[6].toDouble();
        if (everyField) {
            line.index = v[7].toString();
            line.name = v[8].toString();
            line.pkwiu = v[9].toString();
            line.mark = v[10].toString();
        }
        take(headers[*at], line);
    }
    return true;
}

// Works in three steps whose order matters: the lines fill each document's rate table, the bounds
// are then taken over the complete documents, and only then is the printout built, because its
// column widths are set before the first row.
bool RegisterReports::printDocuments(TextPrintModule &module, const Selection &s, const QString &title)
{
    auto headers = readHeaders(s);
    if (!headers)
        return false;
    if (!readLines(s.registerCode, *headers, false, [](Header &h, const SummaryLine &l) {
            h.document.rates.add(l.rate, l.net, l.vat, l.gross);
        }))
        return false;
    RegisterPrintout::Bounds bounds;
    for (const Header &h : std::as_const(*headers))
        bounds.add(h.document);
    RegisterPrintout printout(module, RegisterPrintout::layoutOf(s.registerCode), bounds);
    printout.begin(title, int(headers->size()));
    for (const Header &h : std::as_const(*headers))
        printout.add(h.document);
    printout.end();
    return true;
}

bool RegisterReports::printRegister(TextPrintModule &module, const QString &registerCode, const RegisterPeriod &period,
                                    InvoicingDataModule::DocumentOrder order)
{
    error_.clear();
    if (const QString problem = period.problem(); !problem.isEmpty())
        return fail(problem);
    const QString name = registerName(registerCode);
    if (name.isNull())
        return fail(QStringLiteral("Nie znaleziono rejestru ") + registerCode);
    // Members of the selection not named here keep their defaults: no bookmarks and no contractor
    // filter.
    return printDocuments(module, {.registerCode = registerCode, .period = period, .order = order},
                          RegisterPrintout::periodTitle(name, period.from, period.to));
}

bool RegisterReports::printMarked(TextPrintModule &module, const QString &registerCode, const QList<Bookmark> &marked)
{
    error_.clear();
    const QString name = registerName(registerCode);
    if (name.isNull())
        return fail(QStringLiteral("Nie znaleziono rejestru ") + registerCode);
    // The selection only points to the caller's list, which is enough because it is used up before
    // this call returns.
    return printDocuments(module, {.registerCode = registerCode, .marked = &marked}, RegisterPrintout::markedTitle(name));
}

// Checks the period, then the register, then reads. The contractor summary is built from the
// header amounts alone, so the lines file is not opened for it; the other kinds are built from the
// lines with every field.
std::optional<RegisterSummary> RegisterReports::summarize(const QString &registerCode, RegisterSummary::Kind kind,
                                                          const RegisterPeriod &period, qint64 contractorNumber)
{
    error_.clear();
    if (const QString problem = period.problem(); !problem.isEmpty()) {
        fail(problem);
        return std::nullopt;
    }
    if (registerName(registerCode).isNull()) {
        fail(QStringLiteral("Nie znaleziono rejestru ") + registerCode);
        return std::nullopt;
    }
    auto headers = readHeaders({.registerCode = registerCode, .period = period, .contractorNumber = contractorNumber});
    if (!headers)
        return std::nullopt;
    RegisterSummary summary(kind);
    if (kind == RegisterSummary::Kind::Contractors) {
        for (const Header &h : std::as_const(*headers))
            summary.addDocument(h.contractorNumber, h.document.shortName, h.document.net, h.document.vat,
                                h.document.gross);
        return summary;
    }
    if (!readLines(registerCode, *headers, true, [&](Header &, const SummaryLine &l) { summary.addLine(l); }))
        return std::nullopt;
    return summary;
}

bool RegisterReports::printSummary(TextPrintModule &module, const QString &registerCode, RegisterSummary::Kind kind,
                                   const RegisterPeriod &period)
{
    // This has already checked the period and the register and reported a failure, so nothing
    // needs to be said again here.
    const auto summary = summarize(registerCode, kind, period);
    if (!summary)
        return false;
    summary->print(module, RegisterPrintout::periodTitle(registerName(registerCode) + RegisterSummary::titleSuffix(kind),
                                                         period.from, period.to));
    return true;
}

bool RegisterReports::printAssortment(TextPrintModule &module, const QString &registerCode, qint64 contractorNumber,
                                      const RegisterPeriod &period)
{
    // Passing the contractor number limits the headers, and through them the lines, to that
    // contractor; an unknown number fails inside this call.
    const auto summary = summarize(registerCode, RegisterSummary::Kind::Materials, period, contractorNumber);
    if (!summary)
        return false;
    const auto c = dm_.contractors.firstValues({fld::NIP, fld::NAZWA1, fld::NAZWA2, fld::UL, fld::KOD, fld::MIEJSC},
                                               Condition().equal(fld::NR, contractorNumber));
    QStringList above;
    // The address goes above the table only when all six values came back; postal code and town
    // share one line, which makes five lines in all.
    if (c && c->size() == 6)
        above = {(*c)[0].toString(), (*c)[1].toString(), (*c)[2].toString(), (*c)[3].toString(),
                 (*c)[4].toString() + QStringLiteral("  ") + (*c)[5].toString()};
    summary->print(module,
                   RegisterPrintout::periodTitle(QStringLiteral("Zestawienie sprzedaży wg asortymentu"), period.from,
                                                 period.to),
                   above);
    return true;
}

} // namespace qx
