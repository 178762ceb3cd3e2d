/*
 * Keeps the contractor catalog and the table of descriptions in step, working on two cursors it
 * borrows and does not own, with rows paired by an equal NR. The public operations that change the
 * catalog, apart from deletion and the short name, go through save(), which posts the pending row
 * and explains a clash of numbers. Numbers are checked by asking the file, while look-ups move the
 * shared cursors and may change their index. The document transfers copy one field list in either
 * direction, so a buyer goes into a header and back by the same pairs.
 */
#include "foundation/contractors/ContractorCatalog.h"
#include "qx/FieldNames.h"

#include "foundation/core/Messages.h"
#include "foundation/core/TextHelpers.h"
#include "foundation/startup/Session.h"
#include "foundation/store/Table.h"

namespace qx {

namespace {

const QString kNr = QStringLiteral("NR");

// Read in both directions, by indexName() and orderOfIndex(). The empty name stands for the
// primary index, so a cursor with no index set maps back to Number.
const struct {
    ContractorCatalog::Order order;
    const char *index;
} kOrders[] = {
    {ContractorCatalog::Order::Number, ""},
    {ContractorCatalog::Order::Nip, "Ninx"},
    {ContractorCatalog::Order::ShortName, "Sinx"},
    {ContractorCatalog::Order::Town, "Minx"},
};

// Catalog field -> document header field, for the take-over of a buyer.
const struct {
    const char *catalog;
    const char *header;
} kBuyerFields[] = {
    {"NAZWA1", "ONAZ1"}, {"NAZWA2", "ONAZ2"}, {"KOD", "OKOD"}, {"MIEJSC", "OMIEJSC"},
    {"UL", "OUL"},       {"NIP", "ONIP"},     {"NUM1", "ONUM1"}, {"NUM2", "ONUM2"},
    {"NUM3", "ONUM3"},   {"BANK", "OBANK"},
};

// Length limit of a text field. Zero covers both a field that is not Alpha and a name the table
// does not have, and fitted() then leaves the text whole.
int fieldSize(const Table &table, const QString &field)
{
    for (const FieldDef &f : table.fields())
        if (f.name.compare(field, Qt::CaseInsensitive) == 0)
            return f.type == FieldType::Alpha ? f.size : 0;
    return 0;
}

// A text cut to what the field holds (0: no limit).
QString fitted(const Table &table, const QString &field, const QString &text)
{
    const int size = fieldSize(table, field);
    return size > 0 ? text.left(size) : text;
}

// The typed contractor number, or 0 when the text is not one.
qint64 typedNumber(const QString &typed)
{
    // Spaces are dropped first, so "1 234" gives 1234. A typed "0" and a text such as "12a" both
    // give 0, so callers that accept zero must look at the text as well.
    bool ok = false;
    const qint64 n = text::removeSpaces(typed).toLongLong(&ok);
    return ok ? n : 0;
}

} // namespace

ContractorCatalog::ContractorCatalog(Table &catalog, Table &notes) : catalog_(catalog), notes_(notes) {}

bool ContractorCatalog::hasNotes() const { return notes_.isOpen(); }

QString ContractorCatalog::indexName(Order order)
{
    for (const auto &o : kOrders)
        if (o.order == order)
            return QString::fromLatin1(o.index);
    return {};
}

ContractorCatalog::Order ContractorCatalog::orderOfIndex(const QString &name)
{
    for (const auto &o : kOrders)
        if (name.compare(QLatin1String(o.index), Qt::CaseInsensitive) == 0)
            return o.order;
    return Order::Number;
}

const QStringList &ContractorCatalog::voivodeships()
{
    static const QStringList list = {
        QStringLiteral("DOLNOŚLĄSKIE"),   QStringLiteral("KUJAWSKO-POMORSKIE"),
        QStringLiteral("LUBELSKIE"),      QStringLiteral("LUBUSKIE"),
        QStringLiteral("ŁÓDZKIE"),        QStringLiteral("MAŁOPOLSKIE"),
        QStringLiteral("MAZOWIECKIE"),    QStringLiteral("OPOLSKIE"),
        QStringLiteral("PODKARPACKIE"),   QStringLiteral("PODLASKIE"),
        QStringLiteral("POMORSKIE"),      QStringLiteral("ŚLĄSKIE"),
        QStringLiteral("ŚWIĘTOKRZYSKIE"), QStringLiteral("WARMIŃSKO-MAZURSKIE"),
        QStringLiteral("WIELKOPOLSKIE"),  QStringLiteral("ZACHODNIO-POMORSKIE"),
    };
    return list;
}

QString ContractorCatalog::formatNumber(qint64 number) { return text::zeroPadded(number, 5); }

qint64 ContractorCatalog::nextNumber() const
{
    // An empty catalog yields no highest value, which counts as 0 and makes the first number 1.
    const auto highest = catalog_.highest(kNr);
    return (highest ? highest->toLongLong() : 0) + 1;
}

bool ContractorCatalog::numberInUse(qint64 number, const Bookmark &except) const
{
    // The excepted row lets a contractor being edited keep its own number without clashing with
    // itself.
    const auto found = catalog_.exists(Condition().equal(kNr, number).notRecord(except));
    // An unreadable file counts as taken: nothing is written on a guess.
    return found.value_or(true);
}

bool ContractorCatalog::notesRowExists(qint64 number) const
{
    if (!hasNotes())
        return false;
    // A failed look-up counts as a row found, so renumber() does not go ahead as if no description
    // were tied to the number.
    const auto found = notes_.exists(Condition().equal(kNr, number));
    return found.value_or(true);
}

bool ContractorCatalog::save()
{
    // State, number and bookmark are taken before the post, because they describe the pending row
    // that the message below is about.
    const TableState state = catalog_.state();
    if (state != TableState::Edit && state != TableState::Insert)
        return saveTable(catalog_);
    const qint64 number = catalog_.integer(kNr);
    // Only an edited row is already in the file and has to be left out of the search. For an
    // inserted row the blank bookmark excepts nothing.
    const Bookmark self = state == TableState::Edit ? catalog_.bookmark() : Bookmark();
    // The number is looked up only after a refused post, so the message appears just when a
    // duplicate can explain the refusal.
    if (!catalog_.post() && numberInUse(number, self))
        showError(QStringLiteral("Ten indeks już istnieje, wprowadź oryginalne oznaczenie."));
    // A refused post is cancelled here and reported as "Błąd zapisu".
    return saveTable(catalog_);
}

qint64 ContractorCatalog::addNew()
{
    // The pending row is saved first so that its number is in the file when nextNumber() looks for
    // the highest one.
    if (!catalog_.isOpen() || !save())
        return 0;
    const qint64 number = nextNumber();
    // With 99999 on file the next number would be 100000, which is over the limit even if lower
    // numbers are free.
    if (number > HighestNumber) {
        showError(QStringLiteral("W katalogu kontrahentów zajęty jest już najwyższy numer %1.\r"
                                 "Nowego kontrahenta nie można dodać.")
                      .arg(HighestNumber));
        return 0;
    }
    catalog_.setIndex(QString());
    catalog_.append();
    catalog_.setValue(kNr, number);
    return save() ? number : 0;
}

bool ContractorCatalog::search(Order order, const QString &typed)
{
    if (!catalog_.isOpen() || !save())
        return false;
    QVariant key;
    if (order == Order::Number) {
        // Empty text passes this check and searches for key 0, which leads to the start of the
        // number order. "12a" is refused before the index is changed.
        const QString digits = text::removeSpaces(typed);
        if (!digits.isEmpty() && typedNumber(digits) == 0 && digits != QLatin1String("0"))
            return false;
        key = typedNumber(digits);
    } else {
        key = typed;
    }
    if (!catalog_.setIndex(indexName(order)))
        return false;
    // A tax number is found by its digits, however it was typed or stored.
    if (order == Order::Nip && !text::digitsOnly(typed).isEmpty()
        && catalog_.locate({QStringLiteral("NIP")}, {typed}, Table::PartialKey | Table::DigitsOnly))
        return true;
    // Reached also when the tax number search by digits finds nothing; the typed text then decides
    // the nearest place in the index.
    catalog_.findNearest({key});
    // True says that the catalog has rows to show, not that one of them matches the typed text.
    return !catalog_.isEmpty();
}

bool ContractorCatalog::moveNotes(qint64 from, qint64 to)
{
    // The key passed to findKey() is an NR, so the primary index must be current. A missing row
    // returns false, which makes renumber() restore the old number.
    notes_.setIndex(QString());
    if (!notes_.findKey({from}))
        return false;
    ensureEditing(notes_);
    notes_.setValue(kNr, to);
    return saveTable(notes_);
}

ContractorCatalog::RenumberResult ContractorCatalog::renumber(const QString &typed)
{
    const qint64 number = typedNumber(typed);
    if (number < 1 || number > HighestNumber) {
        showError(QStringLiteral("Numer kontrahenta musi być liczbą od 1 do %1.").arg(HighestNumber));
        return RenumberResult::InvalidNumber;
    }
    // An empty catalog in Browse has no row to renumber. With a row being inserted the check
    // passes, and save() must store that row before its number can change.
    if (!catalog_.isOpen() || (catalog_.isEmpty() && catalog_.state() == TableState::Browse)
        || !save())
        return RenumberResult::Failed;
    // Asked of the file, not of the cursor: its order, range and filter stay as they are.
    if (numberInUse(number)) {
        // No row is excepted from the check, so typing the contractor's present number ends here
        // too.
        showInformation(QStringLiteral("W katalogu kontrahentów istnieje kontrahent o tym numerze\r"
                                       "Brak możliwości zmiany."));
        return RenumberResult::NumberInUse;
    }
    // The old number has to be kept before the row is overwritten: it finds the description to
    // move and is what a failed move puts back.
    const qint64 old = catalog_.integer(kNr);
    const bool carryNotes = notesRowExists(old);
    if (carryNotes && notesRowExists(number)) {
        // Two descriptions cannot share one number, and neither may be thrown away.
        showInformation(QStringLiteral("W opisach kontrahentów istnieje opis o numerze %1\r"
                                       "Brak możliwości zmiany.")
                            .arg(number));
        return RenumberResult::NumberInUse;
    }
    ensureEditing(catalog_);
    catalog_.setValue(kNr, number);
    if (!save())
        return RenumberResult::Failed;
    if (carryNotes && !moveNotes(old, number)) {
        // The two files cannot change in one transaction: put the number back so the
        // contractor and the description it already has stay together.
        ensureEditing(catalog_);
        catalog_.setValue(kNr, old);
        save();
        return RenumberResult::Failed;
    }
    return RenumberResult::Renumbered;
}

bool ContractorCatalog::removeCurrent()
{
    if (!catalog_.isOpen())
        return false;
    // A row still being inserted is not in the file yet, so cancelling it is the whole deletion
    // and no description is touched.
    if (catalog_.state() == TableState::Insert) {
        catalog_.cancel();
        return true;
    }
    if (catalog_.isEmpty())
        return false;
    // Cancelling brings back the stored NR, so the description looked up next belongs to the row
    // in the file and not to a number typed but not saved.
    if (catalog_.state() == TableState::Edit)
        catalog_.cancel();
    // The description goes first: if it cannot be deleted, the contractor stays and the two remain
    // paired.
    if (positionNotes()) {
        if (notes_.state() != TableState::Browse)
            notes_.cancel();
        if (!notes_.remove()) {
            showError(QStringLiteral("Nie można usunąć opisu kontrahenta.\n") + notes_.lastError());
            return false;
        }
        notes_.flush();
    }
    if (!catalog_.remove()) {
        showError(QStringLiteral("Nie można usunąć kontrahenta.\n") + catalog_.lastError());
        return false;
    }
    catalog_.flush();
    return true;
}

bool ContractorCatalog::completeShortName()
{
    if (!catalog_.isOpen() || (catalog_.isEmpty() && catalog_.state() == TableState::Browse))
        return false;
    if (!catalog_.string(fld::SKROT).isEmpty())
        return false;
    const QString name = catalog_.string(fld::NAZWA1);
    if (name.isEmpty())
        return false;
    // The row is only put into edit and filled; storing it is left to the caller, as saveFrom()
    // does with its save().
    ensureEditing(catalog_);
    return catalog_.setValue(fld::SKROT, fitted(catalog_, QStringLiteral("SKROT"), name));
}

bool ContractorCatalog::findByNumber(const QString &typed)
{
    if (!catalog_.isOpen() || text::removeSpaces(typed).isEmpty())
        return false;
    const qint64 number = typedNumber(typed);
    // Zero may be a failed conversion, so it is searched for only when the text really was "0".
    if (number == 0 && text::removeSpaces(typed) != QLatin1String("0"))
        return false;
    const QString order = catalog_.indexName();
    catalog_.setIndex(QString());
    const bool found = catalog_.findKey({number});
    catalog_.setIndex(order);
    return found;
}

bool ContractorCatalog::findByNip(const QString &typed)
{
    if (!catalog_.isOpen() || text::removeSpaces(typed).isEmpty())
        return false;
    const QString order = catalog_.indexName();
    // Text without a single digit cannot be compared by digits and is looked up as an exact key,
    // which needs this index to be current.
    catalog_.setIndex(indexName(Order::Nip));
    // The digits decide: "526-104-08-28" is "5261040828".
    const bool found = text::digitsOnly(typed).isEmpty()
                           ? catalog_.findKey({typed})
                           : catalog_.locate({QStringLiteral("NIP")}, {typed}, Table::DigitsOnly);
    catalog_.setIndex(order);
    return found;
}

bool ContractorCatalog::takeOver(Table &header, Document document) const
{
    if (!catalog_.isOpen() || catalog_.isEmpty() || !header.isOpen())
        return false;
    ensureEditing(header);
    // The number is written without leading zeros, so contractor 42 becomes "42" here and not the
    // "00042" of formatNumber(). The header is left in edit for the caller to save.
    header.setValue(fld::ONR, QString::number(catalog_.integer(kNr)));
    for (const auto &f : kBuyerFields)
        header.setValue(QLatin1String(f.header), catalog_.value(QLatin1String(f.catalog)));
    const QString receiver = QStringLiteral("ODBIERA");
    // A receiving person already entered is kept. The description is looked up last, so its cursor
    // moves only when the earlier conditions hold.
    if (document == Document::Sales && header.string(receiver).trimmed().isEmpty()
        && positionNotes()) {
        // The receiving person's line is shorter than the description's field.
        header.setValue(receiver, fitted(header, receiver, notes_.string(fld::OSVAT)));
    }
    return true;
}

qint64 ContractorCatalog::saveFrom(Table &header)
{
    if (!catalog_.isOpen() || !header.isOpen() || !save())
        return 0;
    const QString typed = header.string(fld::ONR);
    qint64 number = 0;
    // An empty or unreadable number finds nothing and leads to a new contractor, as does a number
    // the catalog lacks.
    if (findByNumber(typed)) {
        number = catalog_.integer(kNr);
        ensureEditing(catalog_);
    } else {
        number = addNew();
        if (number == 0)
            return 0;
        // addNew() has already saved the row to claim its number, so it must be put into edit
        // again before the fields are copied.
        ensureEditing(catalog_);
    }
    for (const auto &f : kBuyerFields)
        catalog_.setValue(QLatin1String(f.catalog),
                          fitted(catalog_, QLatin1String(f.catalog), header.string(QLatin1String(f.header))));
    // Must follow the copying, because the short name is taken from the NAZWA1 just written.
    completeShortName();
    if (!save())
        return 0;
    const QString shown = QString::number(number);
    // A header with "00042" finds contractor 42 and is rewritten to "42". When the trimmed text
    // already matches, the header is not put into edit.
    if (typed.trimmed() != shown) {
        ensureEditing(header);
        header.setValue(fld::ONR, shown);
    }
    return number;
}

bool ContractorCatalog::positionNotes() const
{
    if (!hasNotes() || !catalog_.isOpen() || catalog_.isEmpty())
        return false;
    // Leaves the description table in primary order and, on a hit, on the contractor's row, which
    // editNotes(), takeOver() and removeCurrent() then use directly.
    notes_.setIndex(QString());
    return notes_.findKey({catalog_.integer(kNr)});
}

bool ContractorCatalog::editNotes()
{
    if (!hasNotes() || !catalog_.isOpen() || catalog_.isEmpty())
        return false;
    const qint64 number = catalog_.integer(kNr);
    // A description appended earlier but not yet saved cannot be found by key, so it is recognised
    // here; otherwise a second call would go on to append another row.
    if (notes_.state() == TableState::Insert && notes_.integer(kNr) == number)
        return true;
    if (positionNotes()) {
        ensureEditing(notes_);
        return true;
    }
    notes_.append();
    return notes_.setValue(kNr, number);
}

bool ContractorCatalog::saveNotes() { return saveTable(notes_); }

} // namespace qx
