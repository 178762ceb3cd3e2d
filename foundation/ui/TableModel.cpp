/*
 * Presents a table's records to a view as rows and columns, reading them in pages and keeping the
 * recently used ones. Behind the stored rows there may be one more, the record being inserted,
 * whose values come straight from the table's current record. An edit passes through parse() and
 * setData(), which brings the table to the right record, writes the field and saves. Afterwards
 * the row count and pages are dropped and the view is told, in place where possible and by a reset
 * otherwise. The table's cursor and state are shared with other users of the table, so they are
 * checked again before each write.
 */
#include "foundation/ui/TableModel.h"

#include "foundation/store/FieldInput.h"

#include "foundation/core/Decimal.h"
#include "foundation/core/Messages.h"
#include "foundation/core/Money.h"
#include "foundation/core/RegionalFormats.h"
#include "foundation/core/TextHelpers.h"
#include "foundation/startup/Session.h"

#include <QScopeGuard>
#include <climits>

namespace qx {

namespace {

// The remainder is padded to four digits, which suits a UnitsPerZloty of 10000: 50012 units then
// read as 5, the decimal separator and 0012. Without the padding they would read as 5 and 12.
QString moneyWithFourDecimals(qint64 units)
{
    const RegionalFormats &formats = RegionalFormats::standard();
    // Negated as unsigned, because the smallest qint64 has no positive counterpart and negating it
    // as signed would overflow.
    const quint64 magnitude = units < 0 ? quint64(0) - quint64(units) : quint64(units);
    const QString whole =
        text::groupThousands(QString::number(magnitude / Money::UnitsPerZloty),
                             formats.thousandsSeparator);
    const QString digits = whole + formats.decimalSeparator
        + text::zeroPadded(qint64(magnitude % Money::UnitsPerZloty), 4);
    return units < 0 ? QLatin1Char('-') + digits : digits;
}

// A variant holding an empty string is not null in itself, so both forms are tested.
bool isEmptyValue(const QVariant &v)
{
    return v.isNull() || (v.metaType().id() == QMetaType::QString && v.toString().isEmpty());
}

// A null and an empty string count as the same, so closing an untouched empty cell is not taken
// for a change. An empty value and 0 remain different.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (isEmptyValue(a) || isEmptyValue(b))
        return isEmptyValue(a) && isEmptyValue(b);
    return a == b;
}

bool isNumeric(FieldType type)
{
    return type == FieldType::Integer || type == FieldType::AutoIncrement
        || type == FieldType::Money || type == FieldType::Number;
}

} // namespace

// A table already inserting when the model is made gets its extra row from the start.
TableModel::TableModel(Table &table, QList<GridColumn> columns, QObject *parent)
    : QAbstractTableModel(parent), table_(table), columns_(std::move(columns))
{
    invalidate();
    pendingInsert_ = table_.state() == TableState::Insert;
}

int TableModel::columnOf(const QString &field) const
{
    for (int c = 0; c < columns_.size(); ++c)
        if (columns_[c].field.compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

// Drops the cached count and pages and matches the columns to the table's fields again, ignoring
// case; a column without a field gets -1. It emits nothing, so the caller must tell the views with
// a reset, row signals or dataChanged.
void TableModel::invalidate()
{
    count_ = -1;
    pages_.clear();
    fieldIndexes_.clear();
    const QList<FieldDef> &fields = table_.fields();
    for (const GridColumn &def : columns_) {
        int found = -1;
        for (int i = 0; i < fields.size() && found < 0; ++i)
            if (fields[i].name.compare(def.field, Qt::CaseInsensitive) == 0)
                found = i;
        fieldIndexes_ << found;
    }
}

int TableModel::storedCount() const
{
    // A negative count means not counted yet. The result is kept until invalidate(), so rows added
    // elsewhere do not change the row count behind a view's back.
    if (count_ < 0)
        count_ = table_.isOpen() ? table_.recordCount() : 0;
    // A view counts rows in int; one row is kept for the record being inserted.
    return int(std::min<qint64>(count_, INT_MAX - 1));
}

int TableModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return storedCount() + (pendingInsert_ ? 1 : 0);
}

int TableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

// Keeps the pages ordered by last use: a hit moves to the front, and a miss is read there and
// pushes the oldest off the end. The returned pointer is good only until its page is evicted or
// invalidate() runs, so use it at once.
const TableModel::CachedPage *TableModel::page(qint64 pageIndex) const
{
    for (auto it = pages_.begin(); it != pages_.end(); ++it) {
        if (it->index == pageIndex) {
            pages_.splice(pages_.begin(), pages_, it);
            return &pages_.front();
        }
    }
    CachedPage fresh;
    fresh.index = pageIndex;
    fresh.rows = table_.readRows(pageIndex * PageSize, PageSize);
    ++pagesFetched_;
    pages_.push_front(std::move(fresh));
    while (int(pages_.size()) > CachedPages)
        pages_.pop_back();
    return &pages_.front();
}

// Cached pages are held in stored order and remain valid; only the mapping between view rows and
// stored rows changes, so a reset is enough.
void TableModel::setReversed(bool reversed)
{
    if (reversed == reversed_)
        return;
    beginResetModel();
    reversed_ = reversed;
    endResetModel();
}

// The row being inserted lies past storedCount() and has no bookmark. An invalid one also comes
// back when the page holds fewer rows than the cached count promised.
Bookmark TableModel::bookmarkAt(int row) const
{
    if (row < 0 || row >= storedCount())
        return {};
    row = storedRow(row);
    // If PageSize were 50, stored row 120 would be entry 20 of page 2.
    const CachedPage *p = page(row / PageSize);
    const int i = row % PageSize;
    return i < p->rows.bookmarks.size() ? p->rows.bookmarks[i] : Bookmark{};
}

// Returns either a cached row or liveValues_, a single buffer that the next live read overwrites.
// Callers must copy what they need before asking for another row.
const QVector<QVariant> *TableModel::recordAt(int row) const
{
    bool pending = isPendingRow(row) && table_.state() == TableState::Insert;
    if (!pending && (row < 0 || row >= storedCount()))
        return nullptr;
    if (!pending && table_.state() == TableState::Edit
        && bookmarkAt(row) == table_.bookmark()) {
        // The record being edited shows what has been typed into it.
        pending = true;
    }
    if (pending) {
        liveValues_.resize(table_.fields().size());
        for (int i = 0; i < table_.fields().size(); ++i)
            liveValues_[i] = table_.value(table_.fields()[i].name);
        return &liveValues_;
    }
    const int stored = storedRow(row);
    const CachedPage *p = page(stored / PageSize);
    const int i = stored % PageSize;
    return i < p->rows.values.size() ? &p->rows.values[i] : nullptr;
}

void TableModel::setColumnCaption(int column, const QString &caption)
{
    if (column < 0 || column >= columns_.size() || columns_[column].caption == caption)
        return;
    columns_[column].caption = caption;
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

// Searches the table's fields, not the columns, so it also reaches fields the grid does not show.
// For a record being edited or inserted it gives the current, unsaved value.
QVariant TableModel::storedValue(int row, const QString &field) const
{
    const QList<FieldDef> &fields = table_.fields();
    for (int i = 0; i < fields.size(); ++i) {
        if (fields[i].name.compare(field, Qt::CaseInsensitive) != 0)
            continue;
        const QVector<QVariant> *values = recordAt(row);
        return values ? values->value(i) : QVariant();
    }
    return {};
}

const FieldDef *TableModel::fieldOf(int column) const
{
    if (column < 0 || column >= fieldIndexes_.size() || fieldIndexes_[column] < 0)
        return nullptr;
    return &table_.fields().at(fieldIndexes_[column]);
}

QVariant TableModel::fieldValue(int row, int column) const
{
    if (column < 0 || column >= fieldIndexes_.size() || fieldIndexes_[column] < 0)
        return {};
    const QVector<QVariant> *values = recordAt(row);
    return values ? values->value(fieldIndexes_[column]) : QVariant();
}

QString TableModel::displayText(const FieldDef &field, const QVariant &value, int moneyDecimals)
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (field.type) {
    case FieldType::Alpha:
        return value.toString();
    case FieldType::Memo:
        // A grid cell is one line high: the first line stands for the text.
        return value.toString().section(QLatin1Char('\n'), 0, 0);
    case FieldType::Integer:
    case FieldType::AutoIncrement:
        return QString::number(value.toLongLong());
    case FieldType::Money:
        return moneyDecimals == 4 ? moneyWithFourDecimals(value.toLongLong())
                                  : Money::fromUnits(value.toLongLong()).format();
    case FieldType::Number:
        return Decimal::fromDouble(value.toDouble())
            .normalized()
            .toString()
            .replace(QLatin1Char('.'), RegionalFormats::standard().decimalSeparator);
    case FieldType::Logical:
        return value.toLongLong() != 0 ? QStringLiteral("Tak") : QStringLiteral("Nie");
    }
    return value.toString();
}

QVariant TableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() >= columns_.size())
        return {};
    const GridColumn &def = columns_[index.column()];
    const FieldDef *field = fieldOf(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        if (!field)
            return {};
        const QVariant value = fieldValue(index.row(), index.column());
        // The formatter serves display only. An editor gets the plain text, because what it hands
        // back has to pass parse().
        if (role == Qt::DisplayRole && def.formatter)
            return def.formatter(value);
        // An editor needs the whole memo: given just the first line, it would write that line back
        // and lose the rest.
        if (role == Qt::EditRole && field->type == FieldType::Memo)
            return value.toString();
        return displayText(*field, value, def.moneyDecimals);
    }
    case ValueRole:
        return fieldValue(index.row(), index.column());
    case Qt::TextAlignmentRole: {
        Qt::Alignment a = def.alignment;
        // Only the missing half of the alignment is filled in, so a column that sets just one
        // direction keeps it.
        if (!(a & Qt::AlignHorizontal_Mask))
            a |= field && isNumeric(field->type) ? Qt::AlignRight : Qt::AlignLeft;
        if (!(a & Qt::AlignVertical_Mask))
            a |= Qt::AlignVCenter;
        return QVariant::fromValue(a);
    }
    case Qt::BackgroundRole:
        return isLockedRow(index.row()) ? QVariant(lockedBackground_) : QVariant();
    default:
        return {};
    }
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    if (section < 0 || section >= columns_.size())
        return {};
    const GridColumn &def = columns_[section];
    if (role == Qt::DisplayRole)
        return def.caption.isEmpty() ? def.field : def.caption;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return {};
}

Qt::ItemFlags TableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    // setData() tests this same flag, so a locked row or read-only column refuses a write from
    // code as well as from an editor.
    if (!readOnly_ && !columns_[index.column()].readOnly && fieldOf(index.column()) && !isLockedRow(index.row()))
        f |= Qt::ItemIsEditable;
    return f;
}

// Turns typed text into the value to store, or returns nothing and puts the reason in message. The
// column's own check sees the raw text first, before any conversion.
std::optional<QVariant> TableModel::parse(const FieldDef &field, const GridColumn &def,
                                          const QString &text, QString *message) const
{
    if (def.check) {
        *message = def.check(text);
        if (!message->isEmpty())
            return std::nullopt;
    }
    if (field.isText())
        return QVariant(text); // the cell editor keeps to the field's size
    const FieldInput input = FieldInput::parse(field, text, def.caption.isEmpty() ? field.name : def.caption);
    if (!input.ok()) {
        *message = input.error;
        return std::nullopt;
    }
    return input.value;
}

// Runs the same parse() as setData() but writes nothing, so a delegate can learn beforehand
// whether the text would be refused. An empty result means no objection.
QString TableModel::refusalOf(const QModelIndex &index, const QString &text) const
{
    const FieldDef *field = index.isValid() ? fieldOf(index.column()) : nullptr;
    if (!field)
        return {};
    QString message;
    if (!parse(*field, columns_[index.column()], text, &message))
        return message;
    return {};
}

// Writes one cell and normally saves the record at once. The text is parsed before the table is
// touched, so a refused value leaves no half-started edit. A stored row is found through its
// bookmark, because the table's cursor may be elsewhere; the pending row is already the table's
// current record. Returns false if the value or the save is refused.
bool TableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int row = index.row();
    const FieldDef *field = fieldOf(index.column());
    QString message;
    const std::optional<QVariant> stored =
        parse(*field, columns_[index.column()], value.toString(), &message);
    if (!stored) {
        showError(message);
        return false;
    }

    // While this is set the grid ignores the cursor moves that the write itself causes. The guard
    // clears it on every early return.
    writing_ = true;
    const auto done = qScopeGuard([this] { writing_ = false; });
    const bool pending = isPendingRow(row);
    // An editor closed without a change writes nothing: no empty new record, no conflict with
    // another copy that changed the record meanwhile.
    if (sameValue(fieldValue(row, index.column()), *stored)
        && (pending || table_.state() == TableState::Browse))
        return true;
    if (pending) {
        // The insert was ended elsewhere (whoever ended it reloads the rows).
        if (table_.state() != TableState::Insert)
            return false;
    } else {
        const Bookmark target = bookmarkAt(row);
        if (!target.isValid())
            return false;
        // If this record is already in editing, its earlier unsaved values stay and are saved
        // together with this one.
        const bool editingTarget =
            table_.state() == TableState::Edit && table_.bookmark() == target;
        if (!editingTarget) {
            // Another record's pending change is saved (or refused) before this one starts.
            if (!savePending()) {
                // The cached rows may no longer match the table after a refused save, so they are
                // all read again.
                reload();
                return false;
            }
            if (!table_.gotoBookmark(target)) {
                showError(QStringLiteral("Rekord został usunięty przez inny program. Zmiana "
                                         "nie została zapisana."));
                reload();
                return false;
            }
        }
        ensureEditing(table_);
    }
    table_.setValue(field->name, *stored);
    // A new record stays unsaved while a key field is blank. Marking it modified makes
    // savePending() try to save it later instead of dropping it. With no key fields listed, the
    // first value entered is saved at once.
    if (pending && !keyFilled()) {
        currentModified_ = true;
        Q_EMIT dataChanged(index, index);
        return true;
    }
    const bool saved = saveTable(table_);
    currentModified_ = false;
    // Cleared ahead of the guard, so that the grid again follows cursor moves made while the rows
    // are being updated.
    writing_ = false;
    if (pending)
        settlePendingRow();
    else
        refreshRows();
    return saved;
}

// Works out from the new count what became of the insert. With 10 stored rows the pending row is
// row 10: a recount of 11 means it was saved, 10 that it was dropped, and anything else calls for
// a full reload.
void TableModel::settlePendingRow()
{
    // The view is committing an editor on the pending row: resetting the model would pull the
    // editor from under it, so the row is moved or removed in place instead.
    const int pendingRow = storedCount();
    invalidate();
    const int stored = storedCount();
    if (table_.state() == TableState::Insert || (stored != pendingRow && stored != pendingRow + 1)) {
        reload(); // another copy of the program changed the table meanwhile
        return;
    }
    if (stored == pendingRow) {
        // Refused and cancelled: the new row goes.
        beginRemoveRows({}, pendingRow, pendingRow);
        pendingInsert_ = false;
        endRemoveRows();
        return;
    }
    // The saved record takes its place in the table's order, which may not be last. For a move
    // upward, the destination given to beginMoveRows() is the final row itself.
    const int target = currentRow();
    if (target >= 0 && target != pendingRow) {
        beginMoveRows({}, pendingRow, pendingRow, {}, target);
        // The recount already includes the saved record, so the extra row must go between the
        // begin and end calls. In the example the total stays 11; otherwise rowCount() would say
        // 12.
        pendingInsert_ = false;
        endMoveRows();
    }
    pendingInsert_ = false;
    refreshRows();
}

// Gives the view row of the table's cursor, or -1 if it has none. storedRow() serves here in the
// opposite direction, from stored position to view row.
int TableModel::currentRow() const
{
    if (table_.state() == TableState::Insert)
        return pendingInsert_ ? storedCount() : -1;
    const qint64 position = table_.currentPosition();
    return position < 0 || position >= storedCount() ? -1 : storedRow(int(position));
}

// A key of blanks alone counts as empty.
bool TableModel::keyFilled() const
{
    for (const QString &field : keyFields_)
        if (table_.string(field).trimmed().isEmpty())
            return false;
    return true;
}

// Changes a field of the table's current record from outside the grid and leaves it unsaved until
// savePending() or a later cell edit. It refuses an empty table unless a record is being inserted
// or edited. The whole row is announced, as the field is not looked up among the columns.
bool TableModel::setCurrentValue(const QString &field, const QVariant &value)
{
    if (!table_.isOpen() || (table_.state() == TableState::Browse && table_.isEmpty()))
        return false;
    ensureEditing(table_);
    if (!table_.setValue(field, value))
        return false;
    currentModified_ = true;
    if (const int row = currentRow(); row >= 0 && !columns_.isEmpty())
        Q_EMIT dataChanged(index(row, 0), index(row, int(columns_.size()) - 1));
    return true;
}

// Ends whatever change is open. An insert nobody typed into is cancelled and counts as success;
// false means that a save was refused. The cached rows are not refreshed here, so the caller has
// to follow with reload() or refreshRows().
bool TableModel::savePending()
{
    const bool modified = currentModified_;
    currentModified_ = false;
    switch (table_.state()) {
    case TableState::Insert:
        if (!modified) {
            table_.cancel();
            return true;
        }
        return saveTable(table_);
    case TableState::Edit:
        return saveTable(table_);
    default:
        return true;
    }
}

// The cache is dropped between the begin and end calls, so views never see the old rows paired
// with the new count. A reset also clears a view's selection, which is why refreshRows() is
// preferred when the count has not changed.
void TableModel::reload()
{
    currentModified_ = false;
    beginResetModel();
    invalidate();
    pendingInsert_ = table_.state() == TableState::Insert;
    endResetModel();
}

// With an unchanged count, dataChanged lets views keep their selection and scroll position while
// the pages are read again on demand.
void TableModel::refreshRows()
{
    const int before = storedCount();
    invalidate();
    if (storedCount() != before) {
        // Another copy of the program added or removed records meanwhile.
        reload();
        return;
    }
    if (rowCount() > 0 && !columns_.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, int(columns_.size()) - 1));
}

} // namespace qx
