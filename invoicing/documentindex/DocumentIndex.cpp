/*
 * Drives a browsable list of documents held in the shared tables of dm_. The chosen register,
 * month, unsettled filter and order are kept as state, and selectDocuments turns them into the
 * view on dm_.headers. A register has to be chosen first, since the key searches, totals and
 * contractor marking all build on register_. Month "13" stands for the whole year throughout, and
 * leaves the month out of range and filter conditions. Deleting works on the current header, while
 * marking and totals read the same selection without moving its cursor.
 */
#include "invoicing/documentindex/DocumentIndex.h"
#include "qx/FieldNames.h"

#include "foundation/core/TextHelpers.h"

#include "foundation/core/Messages.h"
#include "foundation/startup/Session.h"
#include "invoicing/registers/DocumentKinds.h"


namespace qx {

QList<DocumentIndex::RegisterEntry> DocumentIndex::registerEntries()
{
    QList<RegisterEntry> list;
    Table &rd = dm_.registers;
    if (!rd.isOpen())
        return list;
    // The registers table is shared, so its cursor is put back after the walk; otherwise filling a
    // list would change the current register for other users of dm_.
    const Bookmark here = rd.bookmark();
    for (rd.first(); !rd.eof(); rd.next())
        list.append({rd.string(fld::RD), rd.string(fld::NAZWA),
                     rd.logical(fld::L2)});
    rd.gotoBookmark(here);
    return list;
}

// The code is padded to four characters so that chooseRegister can cut it back out: "FV" gives "FV
// - name", and left(4).trimmed() returns "FV".
QString DocumentIndex::entryText(const QString &code, const QString &name)
{
    return code.leftJustified(4, QLatin1Char(' ')) + QStringLiteral(" - ") + name;
}

// Accepts a bare code or a whole entryText line. On failure the previous register, month and view
// stay as they were. A register not kept by month goes straight to "13".
bool DocumentIndex::chooseRegister(const QString &code)
{
    Table &rd = dm_.registers;
    if (!rd.isOpen() || !rd.locate({QStringLiteral("RD")}, {code.left(4).trimmed()}))
        return false;
    register_ = rd.string(fld::RD);
    monthly_ = rd.logical(fld::L2);
    month_ = monthly_ ? dm_.context().currentMonth : QStringLiteral("13");
    apply();
    return true;
}

void DocumentIndex::setMonth(const QString &month)
{
    month_ = month;
    apply();
}

// Keeps the view on the month of a document whose month may have changed. A whole-year view
// already covers it, so nothing moves; a blank month counts as "13". True means the view was
// reloaded and the cursor now stands on the last document.
bool DocumentIndex::followDocumentMonth(const QString &documentMonth)
{
    const QString month = documentMonth.trimmed().isEmpty() ? QStringLiteral("13") : documentMonth.trimmed();
    if (month_ == QStringLiteral("13") || month_ == month)
        return false;
    setMonth(month);
    return true;
}

void DocumentIndex::setUnsettledOnly(bool only)
{
    unsettled_ = only;
    apply();
}

void DocumentIndex::setOrder(Order order)
{
    order_ = order;
    // Unlike apply(), a change of order tries to stay on the same document, and falls back to the
    // last one only when the bookmark can't be reached.
    const Bookmark here = dm_.headers.bookmark();
    dm_.selectDocuments(register_, month_, unsettled_, order_);
    if (!dm_.headers.gotoBookmark(here))
        dm_.headers.last();
}

void DocumentIndex::apply()
{
    // Until a register is chosen the setters only store their values; the first successful
    // chooseRegister then uses them, except the month, which it sets itself.
    if (register_.isEmpty())
        return;
    dm_.selectDocuments(register_, month_, unsettled_, order_);
    dm_.headers.last();
}

bool DocumentIndex::clickColumn(int column)
{
    const auto order = orderOfColumn(column);
    if (!order)
        return false;
    // A repeated click only flips the direction flag, with no new selection. Another column starts
    // ascending again. False means the column has no order of its own.
    if (*order == order_) {
        descending_ = !descending_;
        return true;
    }
    descending_ = false;
    setOrder(*order);
    return true;
}

std::optional<DocumentIndex::Order> DocumentIndex::orderOfColumn(int column)
{
    // The position in the array is the column number, so the bound below must change together with
    // the list.
    static const Order orders[] = {Order::Number, Order::Date, Order::Nip, Order::Counterparty, Order::Amount};
    if (column < 0 || column > 4)
        return std::nullopt;
    return orders[column];
}

bool DocumentIndex::canConvert() const
{
    return DocumentKinds::is(register_, &DocumentKind::convertible);
}

bool DocumentIndex::showsInvoiceNumber() const
{
    return DocumentKinds::is(register_, &DocumentKind::invoiceColumn);
}

QString DocumentIndex::counterpartyCaption() const { return DocumentKinds::counterpartyCaption(register_); }

bool DocumentIndex::search(Order order, const QVariant &value)
{
    // The key below is laid out for the index of the requested order, so that order must be active
    // before findNearest runs.
    if (order_ != order) {
        order_ = order;
        dm_.selectDocuments(register_, month_, unsettled_, order_);
    }
    QVariantList key{register_, dm_.context().workingYear};
    // Only the number order has a month part between year and number: number 12 in month "05"
    // gives register, year, "05", 12. Elsewhere the part stays empty but still holds its place.
    if (order == Order::Number)
        key << ((monthly_ && month_ != QStringLiteral("13")) ? month_ : QString());
    key << value;
    dm_.headers.findNearest(key);
    // True means the view has documents, not that the value was matched exactly.
    return !dm_.headers.isEmpty();
}

bool DocumentIndex::searchNumber(const QString &typed)
{
    bool ok = false;
    const qint64 number = typed.trimmed().toLongLong(&ok);
    // Text that is not a number is searched as 0.
    return search(Order::Number, ok ? number : 0);
}

bool DocumentIndex::searchDate(const QString &typed) { return search(Order::Date, typed.trimmed()); }
bool DocumentIndex::searchNip(const QString &typed)
{
    const bool found = search(Order::Nip, typed.trimmed());
    // The buyer's tax number is found by its digits, however it was typed or stored.
    if (text::digitsOnly(typed).isEmpty())
        return found;
    return dm_.headers.locate({QStringLiteral("ONIP")}, {typed}, Table::PartialKey | Table::DigitsOnly) || found;
}
bool DocumentIndex::searchCounterparty(const QString &typed) { return search(Order::Counterparty, typed); }

DocumentIndex::DeleteResult DocumentIndex::deleteCurrent()
{
    Table &h = dm_.headers;
    if (!h.isOpen() || h.isEmpty())
        return DeleteResult::Nothing;
    // The closed month is checked before the question, so the user is never asked to confirm a
    // deletion that would be refused.
    if (dm_.context().isMonthClosed(h.string(fld::DATA))) {
        showWarning(QStringLiteral("Miesiąc zaksięgowany.\rBrak możliwości kasowania."));
        return DeleteResult::ClosedMonth;
    }
    if (!askYesNo(QStringLiteral("Czy Kasować ?")))
        return DeleteResult::Cancelled;
    // Lines and payments go before the header, so a failure part way never leaves entries without
    // their document. The loop has no next(): it relies on remove() bringing the following record
    // under the cursor. The break leaves only the inner loop, and the count check afterwards keeps
    // the header.
    for (Table *entries : {&dm_.lines, &dm_.payments}) {
        entries->first();
        while (!entries->isEmpty() && !entries->eof()) {
            if (!entries->remove()) {
                showSaveError(entries->lastError());
                break;
            }
        }
    }
    if (dm_.lines.recordCount() > 0 || dm_.payments.recordCount() > 0)
        return DeleteResult::LinesRemain;
    if (!h.remove()) {
        showSaveError(h.lastError());
        return DeleteResult::LinesRemain;
    }
    return DeleteResult::Deleted;
}

QList<Bookmark> DocumentIndex::markByContractorGroup(const QString &symbol, Progress *progress)
{
    NullProgress none;
    Progress &p = progress ? *progress : none;
    // Separate Table objects on the same files keep the cursors of the shared tables where the
    // user left them.
    Table notes;
    if (!dm_.contractorNotes.isOpen() || !notes.open(dm_.contractorNotes.filePath())) {
        showWarning(QStringLiteral("Baza opisu Kontrahenta jest niedostępna."));
        return {};
    }
    QSet<QString> wanted;
    p.start(QStringLiteral("Wybór kontrahentów"), int(notes.recordCount()));
    for (notes.first(); !notes.eof(); notes.next()) {
        p.step();
        // An empty symbol is a prefix of everything, so it selects every contractor.
        if (notes.string(fld::Tel2).startsWith(symbol))
            wanted.insert(QString::number(notes.integer(fld::NR)));
    }
    p.stop();
    if (wanted.isEmpty()) {
        showWarning(QStringLiteral("Nie znaleziono żadnego kontrahenta."));
        return {};
    }
    // Walk the view backwards in number order: the first document met of each contractor is
    // its last one.
    QList<Bookmark> marked;
    Table view;
    if (!view.open(dm_.headers.filePath()))
        return {};
    QVariantList key{register_, dm_.context().workingYear};
    // Without a month the range covers the register's whole year.
    if (month_ != QStringLiteral("13"))
        key << month_;
    view.setRange(key, key);
    if (unsettled_)
        view.setCondition(Condition().differ(QStringLiteral("KWOTA"), QStringLiteral("KWOTAZ")));
    p.start(QStringLiteral("Oznaczenie Faktur"), int(view.recordCount()));
    for (view.last(); !view.bof() && !view.isEmpty() && !wanted.isEmpty(); view.prior()) {
        p.step();
        // ONR holds the number as text, possibly zero-padded.
        const QString number = QString::number(view.string(fld::ONR).trimmed().toLongLong());
        // remove() succeeds once per contractor, which drops the earlier documents and lets the
        // loop end as soon as all are found. Prepending returns the bookmarks in view order
        // despite the backward walk.
        if (wanted.remove(number))
            marked.prepend(view.bookmark());
    }
    p.stop();
    return marked;
}

// Has to describe the same documents as the view selection, or the totals would disagree with the
// list on screen.
Condition DocumentIndex::conditionOfView() const
{
    // Register, year and month lead the primary index.
    Condition where = Condition::key({QStringLiteral("RD"), QStringLiteral("ROK")}, {register_, dm_.context().workingYear});
    if (month_ != QStringLiteral("13"))
        where.equal(QStringLiteral("MC"), month_);
    if (unsettled_)
        where.differ(QStringLiteral("KWOTA"), QStringLiteral("KWOTAZ"));
    return where;
}

namespace {

DocumentIndex::Totals sumQuery(const Table &headers, const Condition &where)
{
    DocumentIndex::Totals t;
    if (!headers.isOpen())
        return t;
    // Money is stored as whole ten-thousandths, so the sums are exact.
    const auto sums = headers.totals({QStringLiteral("KWOTA"), QStringLiteral("KWOTAZ"), QStringLiteral("NETTO")}, where);
    if (sums) {
        t.count = sums->count;
        t.amount = Money::fromUnits(sums->sums.value(0).toLongLong());
        t.toPay = t.amount - Money::fromUnits(sums->sums.value(1).toLongLong());
        t.net = Money::fromUnits(sums->sums.value(2).toLongLong());
    }
    return t;
}

} // namespace

DocumentIndex::Totals DocumentIndex::viewTotals() const
{
    if (register_.isEmpty())
        return {};
    return sumQuery(dm_.headers, conditionOfView());
}

DocumentIndex::Totals DocumentIndex::totalsOf(const QList<Bookmark> &marked) const
{
    Totals sum;
    // Bookmarks are queried in portions to limit the size of one condition: 1200 marked documents
    // take queries of 500, 500 and 200. An empty list runs none.
    constexpr int chunk = 500;
    for (int i = 0; i < marked.size(); i += chunk) {
        const Totals part = sumQuery(dm_.headers, Condition().records(marked.mid(i, chunk)));
        sum.count += part.count;
        sum.amount += part.amount;
        sum.toPay += part.toPay;
        sum.net += part.net;
    }
    return sum;
}

DocumentIndex::Tone DocumentIndex::toPayTone(Money toPay, const QString &dueDate, const QString &today)
{
    if (toPay.units() <= 0)
        return Tone::Normal;
    const QString due = dueDate.trimmed();
    // Dates are compared as text, so both must share a format that sorts chronologically. A
    // document due today is still Due, as is one with no due date.
    return (!due.isEmpty() && due < today) ? Tone::Overdue : Tone::Due;
}

DocumentIndex::Tone DocumentIndex::numberTone(const QString &registerCode, const QString &invoiceNumber)
{
    if (DocumentKinds::is(registerCode, &DocumentKind::convertible) && invoiceNumber.trimmed().isEmpty())
        return Tone::NotConverted;
    return Tone::Normal;
}

DocumentIndex::Tone DocumentIndex::dateTone(bool firmCashMethod, bool documentCashMethod)
{
    return (!firmCashMethod && documentCashMethod) ? Tone::CashMethod : Tone::Normal;
}

bool DocumentIndex::showFromCommandLine(const CommandLine &commandLine)
{
    if (commandLine.command() != CommandLine::CommandWord::Search)
        return false;
    const QString rd = commandLine.value(fld::RD);
    const QString mc = commandLine.value(fld::MC);
    if (!chooseRegister(rd))
        return false;
    // chooseRegister has already set the current month, so the requested one replaces it here and
    // the view is selected again. The unsettled filter is left as it was.
    month_ = monthly_ && !mc.isEmpty() ? mc : QStringLiteral("13");
    order_ = Order::Number;
    descending_ = false;
    dm_.selectDocuments(register_, month_, unsettled_, order_);
    const QString year = commandLine.value(fld::ROK).isEmpty() ? dm_.context().workingYear
                                                                             : commandLine.value(fld::ROK);
    dm_.headers.findNearest({register_, year, monthly_ ? mc : QString(),
                             commandLine.value(fld::NRD).toLongLong()});
    // findNearest may stop on a neighbour or past the end, so the number is compared before
    // reporting success. On false the view may already have changed.
    return !dm_.headers.isEmpty() && !dm_.headers.eof()
        && dm_.headers.integer(fld::NRD) == commandLine.value(fld::NRD).toLongLong();
}

} // namespace qx
