#pragma once

#include "foundation/store/Table.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QStringList>
#include <functional>
#include <list>
#include <optional>

namespace qx {

// One column of a grid: which field it shows and how.
struct GridColumn {
    QString field = {};
    QString caption = {};
    int width = 0;                 // pixels; 0 leaves the view's default
    Qt::Alignment alignment = {};  // empty: numbers to the right, text to the left
    bool readOnly = false;
    int moneyDecimals = 2;         // money fields: 2 ("1 234,50") or 4 ("4,3120")
    // Replaces the standard text of the display role (the stored value is passed in).
    std::function<QString(const QVariant &)> formatter = {};
    // A fixed list of values the editor offers instead of free text.
    QStringList choices = {};
    // A message for a value the field must not take; empty when it is acceptable.
    std::function<QString(const QString &)> check = {};
};

// A grid's view of a table. Rows are the table's records in its current order, range and
// filter; they are read a page at a time with Table::readRows into a few cached pages, so a
// table of any size shows its screen without reading what is not on it. The table cursor is
// not moved to read; it is moved only to edit a record.
//
// While the table is inserting a record (Table::insert, then reload()), that record is shown
// as an extra last row with the values typed so far. A record in edit state shows its edited
// values.
class TableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int PageSize = 128;
    static constexpr int CachedPages = 4;
    // The stored value, unformatted.
    static constexpr int ValueRole = Qt::UserRole + 1;

    TableModel(Table &table, QList<GridColumn> columns, QObject *parent = nullptr);

    Table &table() const { return table_; }
    const QList<GridColumn> &columns() const { return columns_; }
    const GridColumn &column(int column) const { return columns_.at(column); }
    // Column showing the field, -1 when none does.
    int columnOf(const QString &field) const;
    // A column's title changes with what the view shows (supplier or buyer).
    void setColumnCaption(int column, const QString &caption);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Writes the edited text into the record and saves it at once through the save routine;
    // a value of the wrong kind is refused with a message before anything is written.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    // Why the cell cannot take the text; empty when it can.
    QString refusalOf(const QModelIndex &index, const QString &text) const;

    // Rows from the view's last record to its first (a list sorted the other way); the
    // record being inserted stays the extra last row.
    void setReversed(bool reversed);
    bool isReversed() const { return reversed_; }

    // A new record is written only once these fields are filled (the fields of a unique key
    // typed by the user): written with them blank it would hold the key the next new record
    // needs. Until then what is typed waits in the record, as setCurrentValue's values do.
    void setWaitForKey(const QStringList &fields) { keyFields_ = fields; }

    // The whole grid can be made read-only (a dictionary opened only to choose from).
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool isReadOnly() const { return readOnly_; }

    // Rows the rule names are shown on the colour given and cannot be edited (a correction's
    // lines as they were before it).
    void setLockedRows(std::function<bool(int row)> locked, QColor background)
    {
        lockedRows_ = std::move(locked);
        lockedBackground_ = background;
    }
    bool isLockedRow(int row) const { return lockedRows_ && lockedRows_(row); }

    Bookmark bookmarkAt(int row) const;
    // The stored value of any field of the record shown in a row (also fields without a column).
    QVariant storedValue(int row, const QString &field) const;
    // Row of the table cursor's record: the pending row while inserting, -1 when there is none.
    int currentRow() const;
    bool isPendingRow(int row) const { return pendingInsert_ && row == storedCount(); }
    bool hasPendingRow() const { return pendingInsert_; }

    // Puts a value typed outside the grid (a memo beside it) into the cursor's record. It is
    // saved with the record: when the row is left, by the navigator or when the window closes.
    bool setCurrentValue(const QString &field, const QVariant &value);
    // Whether something was typed into the cursor's record that is not saved yet.
    bool isCurrentModified() const { return currentModified_; }
    // Ends the pending change of the cursor's record before the cursor leaves it: a new record
    // nothing was typed into is dropped, anything else is saved through the save routine.
    // Returns false when the save was refused. The rows are not re-read (see reload()).
    bool savePending();

    // Forgets the count and the pages; after inserts, deletes, a posted insert, a cancelled
    // one, or a change of index, range or filter.
    void reload();
    // Re-reads the rows after a record changed in place (its position may have moved).
    void refreshRows();

    // Pages read from the table since the model was made (tests check that a large table is
    // not read whole).
    int pagesFetched() const { return pagesFetched_; }

    // True while setData moves the cursor and saves: the cursor passes through states a view
    // should not follow until the rows are refreshed.
    bool isWriting() const { return writing_; }

    // The text a value of the field shows in the grid.
    static QString displayText(const FieldDef &field, const QVariant &value, int moneyDecimals = 2);

private:
    struct CachedPage {
        qint64 index = -1;
        Table::Page rows;
    };

    int storedCount() const;
    // Position in the table's order of the record shown in a stored row.
    int storedRow(int row) const { return reversed_ ? storedCount() - 1 - row : row; }
    const CachedPage *page(qint64 pageIndex) const;
    // The record shown in a row: stored fields in field order, or null past the end.
    const QVector<QVariant> *recordAt(int row) const;
    QVariant fieldValue(int row, int column) const;
    const FieldDef *fieldOf(int column) const;
    // The edited text converted to what the field stores; a message when it is not valid.
    std::optional<QVariant> parse(const FieldDef &field, const GridColumn &def,
                                  const QString &text, QString *message) const;
    void invalidate();
    bool keyFilled() const;
    // After the pending row was saved or refused.
    void settlePendingRow();

    Table &table_;
    QList<GridColumn> columns_;
    QList<int> fieldIndexes_; // stored-field index of each column, -1 when not a stored field
    bool readOnly_ = false;
    std::function<bool(int row)> lockedRows_;
    QColor lockedBackground_;
    QStringList keyFields_;
    bool reversed_ = false;
    bool pendingInsert_ = false;
    bool writing_ = false;
    bool currentModified_ = false;
    mutable qint64 count_ = -1;
    mutable std::list<CachedPage> pages_; // most recently used first
    mutable int pagesFetched_ = 0;
    mutable QVector<QVariant> liveValues_; // the record being edited or inserted
};

} // namespace qx
