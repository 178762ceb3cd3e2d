#pragma once

#include "foundation/core/RuleOutcome.h"
#include "foundation/store/Bookmark.h"
#include "foundation/store/Condition.h"
#include "foundation/store/Connection.h"
#include "foundation/store/FieldDef.h"
#include "foundation/store/Record.h"

#include <QHash>
#include <QSqlQuery>
#include <QVariant>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace qx {

class RowReader;

enum class TableState { Inactive, Browse, Edit, Insert };

// A cursor over one table file. It reads the table in small ordered batches along the current
// index (keyset paging), so moving never loads the whole table: a million-record table opens and
// goes to its last record at once. Ranges, key searches, locate, filters, master-detail links,
// bookmarks, calculated fields and per-field change hooks work as the data modules expect.
class Table {
public:
    using Filter = std::function<bool(const RecordView &)>;
    using Listener = std::function<void()>;
    using CalcHandler = std::function<void(Table &)>;
    // A field's rule: runs after the field is set and says what it made of the change.
    using ChangeRule = std::function<RuleOutcome(Table &, const QString &field)>;
    using OutcomeReporter = std::function<void(const RuleOutcome &)>;

    explicit Table(QString displayName = {});
    ~Table();
    Table(const Table &) = delete;
    Table &operator=(const Table &) = delete;

    // --- creation and opening -------------------------------------------------------------
    // Creates the file (base path + ".DB" is the caller's choice of name) from a description.
    // Fails when the file exists.
    static bool create(const QString &filePath, const TableDef &def, QString *error = nullptr);
    // Reads the description back from a table file.
    static std::optional<TableDef> describe(const QString &filePath, QString *error = nullptr);
    // Whether the table of a path is there: its file, or its table on the company's server.
    static bool tableExists(const QString &filePath);
    // Takes the table away (its file, or its table on the server).
    static bool dropTable(const QString &filePath, QString *error = nullptr);
    // Brings a table on a server to the fields of def, in one transaction: the records are set
    // aside, the table is made again as described and the records are put back field by field
    // in their order (fields def lacks are dropped, new ones stay empty; with copies, only the
    // fields they name are carried, each to its new name). Any failure leaves the table as it
    // was and gives the reason; refused while another program has the table open.
    static bool upgradeOnServer(const QString &filePath, const TableDef &def, QString *error = nullptr,
                                const QList<FieldCopy> &copies = {});
    // Whether this program may write the table (the file's permissions, the server's rights).
    static bool isWritableTable(const QString &filePath);
    // The table's place as the user is told it: the file, or the server and folder.
    static QString storeName(const QString &filePath);

    bool open(const QString &filePath, Connection::Mode mode = Connection::Mode::Shared);
    // Refuses every write to the open file for as long as this program keeps it open, through
    // any cursor (a read-only file the user chose to keep so; root could write it anyway).
    bool keepReadOnly();
    void close();
    bool isOpen() const { return state_ != TableState::Inactive; }
    bool isExclusive() const;
    TableState state() const { return state_; }
    const QString &filePath() const { return filePath_; }
    const QString &sqlName() const { return sqlName_; }
    const QString &displayName() const { return displayName_; }
    void setDisplayName(const QString &name) { displayName_ = name; }
    QString lastError() const { return lastError_; }

    // --- structure ------------------------------------------------------------------------
    const QList<FieldDef> &fields() const { return storedFields_; }
    const QList<IndexDef> &indexes() const { return indexes_; }
    TableDef definition() const;
    bool hasField(const QString &name) const { return layout_.indexOf(name) >= 0; }
    void addCalculatedField(const FieldDef &field);
    void setCalcHandler(CalcHandler handler) { calcHandler_ = std::move(handler); }

    // --- index, range, filter, master link -------------------------------------------------
    bool setIndex(const QString &indexName); // "" = primary
    QString indexName() const;
    QStringList indexFields() const;
    // Keys are prefixes of the current index's fields; both ends belong to the range.
    void setRange(const QVariantList &start, const QVariantList &end);
    void cancelRange();
    bool hasRange() const { return range_.has_value(); }
    // A condition on the stored fields, kept with the range: the view's records are those
    // inside both. Cheaper than a filter for large views, since the file answers it.
    bool setCondition(const Condition &condition);
    void clearCondition();
    void setFilter(Filter filter);
    void clearFilter();
    bool isFiltered() const { return bool(filter_); }
    // The detail shows the records whose first current-index fields equal the master's fields,
    // followed by the constant key values given (the lines of a header with entry kind 0).
    void setMasterLink(Table *master, const QStringList &masterFields,
                       const QVariantList &constantKey = {});
    void clearMasterLink();

    // --- movement ---------------------------------------------------------------------------
    void first();
    void last();
    void next();
    void prior();
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    bool isEmpty() const { return buffer_.empty(); }
    qint64 recordCount();
    bool findKey(const QVariantList &key);
    void findNearest(const QVariantList &key);
    // DigitsOnly compares a text field by its digits, whatever separators ("-", " ", ".", "/")
    // or "PL" prefix either side carries: tax and account numbers.
    enum LocateOption { CaseInsensitive = 1, PartialKey = 2, DigitsOnly = 4 };
    bool locate(const QStringList &fields, const QVariantList &values, int options = 0);
    Bookmark bookmark() const;
    bool gotoBookmark(const Bookmark &bookmark);

    // Random access for grids: up to count records starting at position offset (0-based) in the
    // current order, range and filter, without moving the cursor. Read from whichever end is
    // nearer; with a filter the records before offset are read and skipped.
    struct Page {
        QList<Bookmark> bookmarks;
        QList<QVector<QVariant>> values; // stored fields, in field order
    };
    Page readRows(qint64 offset, int count) const;
    // Position (0-based) of the current record in the current order, range and filter; -1 when
    // there is none.
    qint64 currentPosition() const;
    void refresh();

    // --- values -----------------------------------------------------------------------------
    QVariant value(const QString &field) const;
    QString string(const QString &field) const { return value(field).toString(); }
    qint64 integer(const QString &field) const { return value(field).toLongLong(); }
    double number(const QString &field) const { return value(field).toDouble(); }
    bool logical(const QString &field) const { return value(field).toLongLong() != 0; }
    Money money(const QString &field) const { return Money::fromUnits(value(field).toLongLong()); }
    bool isNull(const QString &field) const { return value(field).isNull(); }
    RecordView record() const;
    // For a long pass over many records that needs a few of their fields (a file for the tax
    // office, a register): from now on the cursor reads only these stored fields and the ones
    // its indexes need; any other reads as empty, and the cursor refuses to change records until
    // readOnlyFields({}) gives back every field. Calculated fields and filters may only use the
    // fields read. The view is read again at once. False (lastError says why) for an unknown
    // field or while a record is being changed.
    bool readOnlyFields(const QStringList &fields);

    // In edit or insert state (or for a calculated field while calculating).
    bool setValue(const QString &field, const QVariant &value);
    bool setMoney(const QString &field, Money money)
    {
        return setValue(field, QVariant(qint64(money.units())));
    }
    bool clearValue(const QString &field) { return setValue(field, QVariant()); }
    // Adds a rule to a field; a field's rules run in the order they were added, each after the
    // one before has finished, every time the field is set.
    void addChangeRule(const QString &field, ChangeRule rule);
    // Where the rules' outcomes go (the program shows them, a batch run collects them). Without
    // a reporter they wait to be taken.
    void setOutcomeReporter(OutcomeReporter reporter) { outcomeReporter_ = std::move(reporter); }
    // Passes on an outcome of a rule of this table's records, ok ones included (they are dropped).
    void report(RuleOutcome outcome);
    // The outcomes no reporter took, oldest first; the list is emptied.
    std::vector<RuleOutcome> takeOutcomes() { return std::exchange(pendingOutcomes_, {}); }
    // Runs as a pending insert or edit is about to be written, before the fields are checked;
    // it may still set fields. One per cursor; an empty handler removes it.
    void setBeforePostHandler(CalcHandler handler) { beforePostHandler_ = std::move(handler); }
    // While editing a stored record: whether a stored field differs from the record as it was
    // read (a blank text and an empty one are the same), and putting every field back as it
    // was read, without running the change handlers.
    bool isModified() const;
    void revertEdits();

    // --- editing ----------------------------------------------------------------------------
    void insert();
    void append() { insert(); }
    bool edit();
    bool post();
    void cancel();
    bool remove();
    void flush();

    // --- observers ----------------------------------------------------------------------------
    int addScrollListener(Listener listener);
    void removeScrollListener(int id);
    void disableControls() { ++controlsDisabled_; }
    void enableControls();
    bool controlsDisabled() const { return controlsDisabled_ > 0; }

    // Groups many posts into one write transaction (bulk work); nests.
    bool beginTransaction();
    bool commitTransaction();
    void rollbackTransaction();
    // Whether a transaction begun with beginTransaction is open on this table's file.
    bool inTransaction() const { return connection_ && connection_->inTransaction(); }

    // --- questions and changes over a condition -----------------------------------------------
    // None moves the cursor or looks at its range, filter or condition. Each gives nothing when
    // the file cannot be read or written or a field is unknown (lastError says why); a question
    // with no record matching gives false, 0 or a null value.
    std::optional<bool> exists(const Condition &where) const;
    std::optional<qint64> count(const Condition &where = {}) const;
    // The highest value of a field (an empty field counting as "" or 0).
    std::optional<QVariant> highest(const QString &field, const Condition &where = {}) const;
    // Sums of the fields over the matching records, with their count; an empty field adds 0.
    // Integer and money fields sum exactly.
    struct Totals {
        qint64 count = 0;
        QVariantList sums;
    };
    std::optional<Totals> totals(const QStringList &fields, const Condition &where = {}) const;
    std::optional<QVariant> sum(const QString &field, const Condition &where = {}) const;
    // The stored values of the fields of the first matching record in the order of the orderBy
    // fields (an empty field as "" or 0, ties in file order); an empty list when none matches.
    enum class Order { Ascending, Descending };
    std::optional<QVariantList> firstValues(const QStringList &fields, const Condition &where,
                                            const QStringList &orderBy = {},
                                            Order order = Order::Ascending) const;
    // One field of the first matching record (a value by key); a null value when none matches.
    std::optional<QVariant> firstValue(const QString &field, const Condition &where,
                                       const QStringList &orderBy = {},
                                       Order order = Order::Ascending) const;
    // The values of the fields of every matching record, in that order.
    std::optional<QList<QVariantList>> readValues(const QStringList &fields, const Condition &where,
                                                  const QStringList &orderBy = {},
                                                  Order order = Order::Ascending) const;
    // The values of the fields shared by two or more matching records (an empty field as "" or
    // 0); an empty list when no two records share them.
    std::optional<QVariantList> firstDuplicate(const QStringList &fields, const Condition &where = {}) const;
    // Deletes or changes the matching records at once; gives how many. The cursor's own view
    // is not re-read: refresh() it when it may show them.
    std::optional<qint64> removeWhere(const Condition &where);
    std::optional<qint64> updateWhere(const Condition &where, const QStringList &fields,
                                      const QVariantList &values);
    // The record this cursor inserted last (an invalid bookmark before its first insert).
    Bookmark lastInserted() const { return Bookmark(lastInsertedRowid_); }

private:
    friend struct StoreInternals;
    static bool createOnServer(const QString &filePath, const ServerTable &where, const TableDef &def,
                               QString *error);
    // The table a path names: its file's name without ".DB" (on a server, its table there).
    static QString tableNameOf(const QString &filePath);
    QSqlDatabase database() const;
    const Backend &backend() const;
    // Fails (lastError says why) when the table is kept read-only for this run.
    bool refusesWrites();
    // Opens a lost server connection again and lets go of statements prepared on the old one.
    void stayConnected() const;
    // Raw SQL on this table's file; the store's own code and tests only.
    std::optional<QVariant> scalar(const QString &sql, const QVariantList &binds = {}) const;
    void setSqlFilter(const QString &condition, const QVariantList &binds = {});
    void clearSqlFilter();
    // The condition in SQL over this table's columns, its values appended to binds; nothing
    // when a field is unknown.
    std::optional<QString> conditionSql(const Condition &where, QVariantList &binds) const;
    QString valueColumn(int fieldIndex) const;
    std::optional<QString> orderSql(const QStringList &orderBy, Order order) const;
    RowReader *run(const QString &sql, const QVariantList &binds) const;
    std::optional<QList<QVariantList>> readMatching(const QStringList &fields, const Condition &where,
                                                    const QStringList &orderBy, Order order, int limit) const;

    struct Row {
        qint64 rowid = 0;
        QVector<QVariant> values; // stored fields
        // Order values of the current index (rowid last), computed when first needed: most rows
        // of a scan never need theirs.
        mutable QVariantList key;
    };
    enum class Direction { Forward, Backward };

    bool loadSchema();
    void rebuildOrder();
    QString selectList() const;
    enum class RangeSide { None, Lower, Upper };
    QString rangeWhere(QVariantList &binds, RangeSide skip = RangeSide::None,
                       int *equalPrefix = nullptr) const;
    QVariantList keyOf(const QVector<QVariant> &values, qint64 rowid) const;
    const QVariantList &keyOf(const Row &row) const;
    RowReader &statement(const QString &sql) const;
    // Fills row with the reader's next record, reusing what the row held.
    bool readRow(RowReader &query, Row &row) const;
    // Rows the buffer let go of, kept to be read into again: a scan then allocates little.
    void recycle(Row &&row) const;
    void recycleBuffer();
    Row spareRow() const;
    std::vector<Row> fetch(Direction dir, const QVariantList *after, int limit,
                           const QString &extraWhere = {},
                           const QVariantList &extraBinds = {}) const;
    std::optional<Row> fetchFirstMatching(Direction dir, const QVariantList *after,
                                          const QString &extraWhere,
                                          const QVariantList &extraBinds) const;
    std::optional<Row> fetchByRowid(qint64 rowid) const;
    bool passes(const Row &row) const;
    void positionOn(const Row &row);
    void setEmpty();
    void afterScroll();
    void applyMasterRange();
    QVariant keyValue(int fieldIndex, const QVariant &value, bool caseInsensitive) const;
    QVariantList toKey(const QVariantList &values, int count) const;
    const Row *current() const;
    void ensureCalculated() const;
    bool fail(const QString &message);
    QString describeSqlError(const class QSqlError &error) const;
    QString describeError(const RowReader &reader) const;
    QString rowId() const;
    bool checkBeforePost();

    QString displayName_;
    QString filePath_;
    QString sqlName_;
    std::shared_ptr<Connection> connection_;
    bool sharedLock_ = false; // a server's shared lock on the table, held while open
    mutable int generation_ = 0; // of the connection the prepared statements belong to
    TableState state_ = TableState::Inactive;
    QString lastError_;

    QList<FieldDef> storedFields_;
    QList<int> readFields_;      // the stored fields read, in field order (every one when empty)
    QVector<bool> fieldIsRead_;  // by stored field, while readFields_ is not empty
    QList<FieldDef> calcFields_;
    QList<IndexDef> indexes_;
    FieldLayout layout_;
    int currentIndex_ = -1;
    QStringList orderExprs_;
    QList<int> orderFields_;      // field index of each order expression
    QList<bool> orderCaseFolded_; // whether that expression is a folded sort key

    struct Range {
        QVariantList start;
        QVariantList end;
        bool matchesNothing = false;
    };
    std::optional<Range> range_;
    QString sqlFilter_;
    QVariantList sqlFilterBinds_;
    Filter filter_;
    Table *master_ = nullptr;
    QStringList masterFields_;
    QVariantList masterConstantKey_;
    int masterListenerId_ = -1;

    std::deque<Row> buffer_;
    mutable std::vector<Row> spare_;
    int pos_ = -1;
    bool eof_ = true;
    bool bof_ = true;

    qint64 lastInsertedRowid_ = 0;
    QVector<QVariant> editValues_;
    QVector<QVariant> originalValues_;
    qint64 editRowid_ = 0;
    std::optional<Row> positionBeforeInsert_;

    mutable QVector<QVariant> calcValues_;
    mutable qint64 calcRowid_ = -1;
    mutable bool calculating_ = false;
    CalcHandler calcHandler_;
    QHash<QString, std::vector<ChangeRule>> changeRules_;
    OutcomeReporter outcomeReporter_;
    std::vector<RuleOutcome> pendingOutcomes_;
    CalcHandler beforePostHandler_;

    mutable QString selectList_;
    // Prepared statements by their SQL, reused while the table is open.
    mutable QHash<QString, std::shared_ptr<RowReader>> statements_;

    std::vector<std::pair<int, Listener>> listeners_;
    int nextListenerId_ = 1;
    int controlsDisabled_ = 0;
};

// The storage type written in the table file for a field, and back.
QString sqlColumnType(const FieldDef &field);
std::optional<FieldDef> fieldFromSqlColumn(const QString &name, const QString &declaredType,
                                           bool notNull);
// A description read back from a table file carries its rules in the file's own language; this
// gives it the program's rules in their structured form when they are the same ones. False
// when the file has a rule the program does not describe.
bool takeRulesFrom(TableDef &described, const TableDef *program);
// The name of the generated column holding a text field's folded sort key.
QString sortKeyColumn(const QString &field);
// The SQL index name used for an index definition of a table.
QString sqlIndexName(const QString &table, const IndexDef &index);

} // namespace qx
