// The table store's cursor against plain SQL on the same file and connection: scans along the
// primary and a named index, a range, key seeks, posting, and opening a big table at its end.
// Every pair reads the same columns in the same order, so items/s of the two sides compare
// directly; run_store_bench.sh prints the ratios.

#include "bench/InvoiceHeaderTable.h"
#include "foundation/store/IndexColumns.h"
#include "foundation/store/Table.h"
#include "foundation/store/ServerStore.h"
#include "foundation/store/StoreInternals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

using namespace qx;

namespace {

QString g_path;
qint64 g_records = 0;

const QString kTable = QLatin1String(InvoiceHeaderTable::kName);
// The hidden row id: a file's own, or the column a server table keeps for it.
QString rowIdColumn() { return ServerStore::defaultServer() ? QStringLiteral("_rowid") : QStringLiteral("rowid"); }

// The ordering columns of an index of the table, then rowid, as ORDER BY text.
QString orderOf(const QString &indexName)
{
    const TableDef def = InvoiceHeaderTable::definition();
    const IndexDef *index = indexName.isEmpty() ? &def.indexes.first() : def.findIndex(indexName);
    QStringList columns;
    for (const QString &c : indexColumns(def, *index))
        columns << quotedName(c);
    return (columns << rowIdColumn()).join(QLatin1Char(','));
}
// The indexes are built over generated order columns (see IndexColumns.h): "_V_F" for the
// primary index, "_K_F" (folded sort key) for text in a named index. Plain SQL uses the same
// columns to get the indexes.
const QString kPrimaryOrder = orderOf(QString());
// The same order within one register and month.
QString rangeOrder() { return QStringLiteral("\"_V_NRD\",\"_V_AUTO\",") + rowIdColumn(); }
// The contractor-name index of the headers.
const QString kNameIndex = QStringLiteral("Oinx");
const QString kNameOrder = orderOf(kNameIndex);
const QString kReadColumns = QStringLiteral("\"NRD\",\"ONAZ1\",\"KWOTA\"");
// Every stored field, as the cursor reads a record, with the three read ones first.
const QString kAllColumns = [] {
    QStringList columns{QStringLiteral("\"NRD\""), QStringLiteral("\"ONAZ1\""), QStringLiteral("\"KWOTA\"")};
    for (const FieldDef &f : InvoiceHeaderTable::definition().fields)
        if (!columns.contains(quotedName(f.name)))
            columns << quotedName(f.name);
    return columns.join(QLatin1Char(','));
}();

// The register and month of the range benchmarks: 1/60 of the generated table.
const QVariantList kRangeKey = {QStringLiteral("AFV"), QStringLiteral("2026"), QStringLiteral("03")};

// What each scan does with a record: the three fields a list window would show.
struct Sink {
    qint64 rows = 0;
    qint64 checksum = 0;
    void take(qint64 nrd, const QString &name, Money amount)
    {
        ++rows;
        checksum += nrd + name.size() + amount.units();
    }
};

void readCursorRecord(const Table &t, Sink &sink)
{
    sink.take(t.integer(QStringLiteral("NRD")), t.string(QStringLiteral("ONAZ1")),
              t.money(QStringLiteral("KWOTA")));
}

void readQueryRecord(const QSqlQuery &q, Sink &sink)
{
    sink.take(q.value(0).toLongLong(), q.value(1).toString(), Money::fromUnits(q.value(2).toLongLong()));
}

bool openTable(benchmark::State &state, Table &t)
{
    if (t.open(g_path))
        return true;
    state.SkipWithError(qPrintable(QStringLiteral("open: ") + t.lastError()));
    return false;
}

bool runQuery(benchmark::State &state, QSqlQuery &q, const QString &sql, const QVariantList &binds = {})
{
    q.setForwardOnly(true);
    bool ok = q.prepare(sql);
    for (int i = 0; ok && i < binds.size(); ++i)
        q.bindValue(i, binds[i]);
    if (ok && q.exec())
        return true;
    state.SkipWithError(qPrintable(q.lastError().text()));
    return false;
}

// Both sides of a pair must visit the same number of records, or the ratio means nothing.
void finishScan(benchmark::State &state, const Sink &sink, qint64 expectedPerPass)
{
    const qint64 passes = state.iterations();
    if (passes > 0 && sink.rows != expectedPerPass * passes) {
        state.SkipWithError(qPrintable(QStringLiteral("visited %1 records per pass, expected %2")
                                           .arg(sink.rows / passes).arg(expectedPerPass)));
        return;
    }
    benchmark::DoNotOptimize(sink.checksum);
    state.SetItemsProcessed(sink.rows);
    state.counters["records"] = double(expectedPerPass);
}

qint64 rangeCount()
{
    Table t;
    t.open(g_path);
    const auto n = StoreInternals::scalar(t, QStringLiteral("SELECT count(*) FROM \"%1\" WHERE \"RD\"=? AND \"ROK\"=? AND \"MC\"=?").arg(kTable),
                            kRangeKey);
    return n ? n->toLongLong() : -1;
}

// --- SQLite's C interface: the floor -----------------------------------------------------------
// The same statements run through sqlite3_prepare/step/column on the connection the store has
// open: what reading these fields costs at the least. "all fields" reads every stored field as
// the cursor does (text into QString, numbers as they are), the three read ones go to the sink.

sqlite3 *handleOf(const Table &t)
{
    const QVariant handle = StoreInternals::database(t).driver()->handle();
    return handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0 ? *static_cast<sqlite3 *const *>(handle.constData())
                                                                          : nullptr;
}

struct CStatement {
    sqlite3_stmt *stmt = nullptr;
    CStatement(sqlite3 *db, const QString &sql)
    {
        const QByteArray text = sql.toUtf8();
        if (db)
            sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt, nullptr);
    }
    ~CStatement() { sqlite3_finalize(stmt); }
    void bind(const QVariantList &binds)
    {
        sqlite3_reset(stmt);
        for (int i = 0; i < binds.size(); ++i) {
            if (binds[i].typeId() == QMetaType::QString) {
                const QByteArray v = binds[i].toString().toUtf8();
                sqlite3_bind_text(stmt, i + 1, v.constData(), int(v.size()), SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_int64(stmt, i + 1, binds[i].toLongLong());
            }
        }
    }
};

QString columnText(sqlite3_stmt *stmt, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)), sqlite3_column_bytes(stmt, column));
}

// The record's fields in kAllColumns order: NRD, ONAZ1, KWOTA, then the others.
void readCRecord(sqlite3_stmt *stmt, Sink &sink, bool allFields)
{
    const qint64 nrd = sqlite3_column_int64(stmt, 0);
    const QString name = columnText(stmt, 1);
    const qint64 amount = sqlite3_column_int64(stmt, 2);
    if (allFields) {
        // Text fields become QString, as any use of them needs; numbers are read as they are.
        qint64 rest = 0;
        for (int c = 3; c < sqlite3_column_count(stmt); ++c) {
            if (sqlite3_column_type(stmt, c) == SQLITE_TEXT)
                rest += columnText(stmt, c).size();
            else
                rest += sqlite3_column_int64(stmt, c);
        }
        benchmark::DoNotOptimize(rest);
    }
    sink.take(nrd, name, Money::fromUnits(amount));
}

bool runC(benchmark::State &state, CStatement &q, Sink &sink, bool allFields, const QVariantList &binds = {})
{
    if (!q.stmt) {
        state.SkipWithError("the statement did not prepare");
        return false;
    }
    q.bind(binds);
    int rc;
    while ((rc = sqlite3_step(q.stmt)) == SQLITE_ROW)
        readCRecord(q.stmt, sink, allFields);
    if (rc != SQLITE_DONE) {
        state.SkipWithError("step failed");
        return false;
    }
    return true;
}

void scanC(benchmark::State &state, const QString &order, bool allFields, const QString &where = {},
           const QVariantList &binds = {}, qint64 expected = -1)
{
    Table t;
    if (!openTable(state, t))
        return;
    if (!handleOf(t)) {
        state.SkipWithError("SQLite's C interface reads table files only");
        return;
    }
    CStatement q(handleOf(t), QStringLiteral("SELECT %1 FROM \"%2\"%3 ORDER BY %4")
                                  .arg(allFields ? kAllColumns : kReadColumns, kTable,
                                       where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where, order));
    Sink sink;
    for (auto _ : state)
        if (!runC(state, q, sink, allFields, binds))
            return;
    finishScan(state, sink, expected < 0 ? g_records : expected);
}

// --- 1. full scan along the primary index ----------------------------------------------------

void scanPrimaryCursor(benchmark::State &state)
{
    Table t;
    if (!openTable(state, t))
        return;
    Sink sink;
    for (auto _ : state)
        for (t.first(); !t.eof(); t.next())
            readCursorRecord(t, sink);
    finishScan(state, sink, g_records);
}

void scanPrimaryPlainWith(benchmark::State &state, const QString &columns)
{
    Table t;
    if (!openTable(state, t))
        return;
    Sink sink;
    for (auto _ : state) {
        QSqlQuery q(StoreInternals::database(t));
        if (!runQuery(state, q, QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY %3").arg(columns, kTable, kPrimaryOrder)))
            return;
        while (q.next())
            readQueryRecord(q, sink);
    }
    finishScan(state, sink, g_records);
}

void scanPrimaryPlain(benchmark::State &state) { scanPrimaryPlainWith(state, kReadColumns); }

// The floor for a cursor that hands out whole records: plain SQL fetching every field.
void scanPrimaryPlainAll(benchmark::State &state) { scanPrimaryPlainWith(state, kAllColumns); }

void scanPrimaryC(benchmark::State &state) { scanC(state, kPrimaryOrder, false); }
void scanPrimaryCAll(benchmark::State &state) { scanC(state, kPrimaryOrder, true); }

// --- 2. full scan along the named index of contractor names ----------------------------------------------------

void scanNameCursor(benchmark::State &state)
{
    Table t;
    if (!openTable(state, t) || !t.setIndex(kNameIndex))
        return;
    Sink sink;
    for (auto _ : state)
        for (t.first(); !t.eof(); t.next())
            readCursorRecord(t, sink);
    finishScan(state, sink, g_records);
}

void scanNamePlain(benchmark::State &state)
{
    Table t;
    if (!openTable(state, t))
        return;
    Sink sink;
    for (auto _ : state) {
        QSqlQuery q(StoreInternals::database(t));
        if (!runQuery(state, q, QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY %3").arg(kReadColumns, kTable, kNameOrder)))
            return;
        while (q.next())
            readQueryRecord(q, sink);
    }
    finishScan(state, sink, g_records);
}

void scanNameC(benchmark::State &state) { scanC(state, kNameOrder, false); }
void scanNameCAll(benchmark::State &state) { scanC(state, kNameOrder, true); }

// --- 3. one register and month ------------------------------------------------------------------

void rangeCursor(benchmark::State &state)
{
    Table t;
    if (!openTable(state, t))
        return;
    const qint64 expected = rangeCount();
    Sink sink;
    for (auto _ : state) {
        t.setRange(kRangeKey, kRangeKey);
        for (; !t.eof(); t.next())
            readCursorRecord(t, sink);
    }
    finishScan(state, sink, expected);
}

void rangePlain(benchmark::State &state)
{
    Table t;
    if (!openTable(state, t))
        return;
    const qint64 expected = rangeCount();
    Sink sink;
    for (auto _ : state) {
        QSqlQuery q(StoreInternals::database(t));
        if (!runQuery(state, q,
                      QStringLiteral("SELECT %1 FROM \"%2\" WHERE \"_V_RD\"=? AND \"_V_ROK\"=? "
                                     "AND \"_V_MC\"=? ORDER BY %3")
                          .arg(kReadColumns, kTable, rangeOrder()),
                      kRangeKey))
            return;
        while (q.next())
            readQueryRecord(q, sink);
    }
    finishScan(state, sink, expected);
}

const QString kRangeWhere = QStringLiteral("\"_V_RD\"=? AND \"_V_ROK\"=? AND \"_V_MC\"=?");
void rangeC(benchmark::State &state) { scanC(state, rangeOrder(), false, kRangeWhere, kRangeKey, rangeCount()); }
void rangeCAll(benchmark::State &state) { scanC(state, rangeOrder(), true, kRangeWhere, kRangeKey, rangeCount()); }

// --- 4. key seek ------------------------------------------------------------------------------------

// Full primary keys of records spread over the whole table, picked the same way for both sides.
QList<QVariantList> sampleKeys(const Table &t)
{
    QList<QVariantList> keys;
    QSqlQuery q(StoreInternals::database(t));
    q.prepare(QStringLiteral("SELECT \"RD\",\"ROK\",\"MC\",\"NRD\",\"AUTO\" FROM \"%1\" WHERE %2=?").arg(kTable, rowIdColumn()));
    quint64 seed = 12345;
    for (int i = 0; i < 4096; ++i) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        q.bindValue(0, qint64(1 + (seed >> 33) % quint64(g_records)));
        if (q.exec() && q.next())
            keys.append({q.value(0), q.value(1), q.value(2), q.value(3), q.value(4)});
        q.finish();
    }
    return keys;
}

void seekCursor(benchmark::State &state)
{
    Table t;
    if (!openTable(state, t))
        return;
    const QList<QVariantList> keys = sampleKeys(t);
    Sink sink;
    int i = 0;
    for (auto _ : state) {
        if (!t.findKey(keys[i++ % keys.size()])) {
            state.SkipWithError("findKey missed an existing key");
            return;
        }
        readCursorRecord(t, sink);
    }
    finishScan(state, sink, 1);
}

void seekPlain(benchmark::State &state)
{
    Table t;
    if (!openTable(state, t))
        return;
    const QList<QVariantList> keys = sampleKeys(t);
    QSqlQuery q(StoreInternals::database(t));
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT %1 FROM \"%2\" WHERE \"_V_RD\"=? AND \"_V_ROK\"=? AND "
                             "\"_V_MC\"=? AND \"_V_NRD\"=? AND \"_V_AUTO\"=? LIMIT 1")
                  .arg(kReadColumns, kTable));
    Sink sink;
    int i = 0;
    for (auto _ : state) {
        const QVariantList &key = keys[i++ % keys.size()];
        for (int k = 0; k < key.size(); ++k)
            q.bindValue(k, key[k]);
        if (!q.exec() || !q.next()) {
            state.SkipWithError("the key query missed an existing key");
            return;
        }
        readQueryRecord(q, sink);
        q.finish();
    }
    finishScan(state, sink, 1);
}

void seekCWith(benchmark::State &state, bool allFields)
{
    Table t;
    if (!openTable(state, t))
        return;
    const QList<QVariantList> keys = sampleKeys(t);
    if (!handleOf(t)) {
        state.SkipWithError("SQLite's C interface reads table files only");
        return;
    }
    CStatement q(handleOf(t), QStringLiteral("SELECT %1 FROM \"%2\" WHERE \"_V_RD\"=? AND \"_V_ROK\"=? AND "
                                             "\"_V_MC\"=? AND \"_V_NRD\"=? AND \"_V_AUTO\"=? LIMIT 1")
                                  .arg(allFields ? kAllColumns : kReadColumns, kTable));
    Sink sink;
    int i = 0;
    for (auto _ : state) {
        q.bind(keys[i++ % keys.size()]);
        if (sqlite3_step(q.stmt) != SQLITE_ROW) {
            state.SkipWithError("the key statement missed an existing key");
            return;
        }
        readCRecord(q.stmt, sink, allFields);
    }
    finishScan(state, sink, 1);
}
void seekC(benchmark::State &state) { seekCWith(state, false); }
void seekCAll(benchmark::State &state) { seekCWith(state, true); }

// --- 5. posting one record, each its own durable transaction ---------------------------------------

// Posted records go into a month beyond the generated ones and are deleted afterwards, so the
// cached table keeps exactly its records for the next run.
const QString kPostRok = QStringLiteral("2030");

void removePosted(Table &t)
{
    QSqlQuery q(StoreInternals::database(t));
    q.prepare(QStringLiteral("DELETE FROM \"%1\" WHERE \"ROK\"=?").arg(kTable));
    q.bindValue(0, kPostRok);
    q.exec();
}

void postCursor(benchmark::State &state)
{
    Table t;
    if (!openTable(state, t))
        return;
    const TableDef def = InvoiceHeaderTable::definition();
    InvoiceHeaderTable data(g_records);
    qint64 nrd = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QVector<QVariant> values = data.extraRecord(QStringLiteral("AFV"), kPostRok, QStringLiteral("01"), ++nrd);
        state.ResumeTiming();
        t.append();
        for (int f = 0; f < def.fields.size(); ++f)
            if (def.fields[f].type != FieldType::AutoIncrement)
                t.setValue(def.fields[f].name, values[f]);
        if (!t.post()) {
            state.SkipWithError(qPrintable(t.lastError()));
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    removePosted(t);
}

void postPlain(benchmark::State &state)
{
    Table t;
    if (!openTable(state, t))
        return;
    const TableDef def = InvoiceHeaderTable::definition();
    InvoiceHeaderTable data(g_records);
    // Plain SQL has no store to number AUTO; the benchmark keeps the counter itself.
    qint64 autoNumber = StoreInternals::scalar(t, QStringLiteral("SELECT max(\"AUTO\") FROM \"%1\"").arg(kTable))->toLongLong();
    QStringList columns;
    QStringList marks;
    for (const FieldDef &f : def.fields) {
        columns << QLatin1Char('"') + f.name + QLatin1Char('"');
        marks << QStringLiteral("?");
    }
    QSqlQuery q(StoreInternals::database(t));
    q.prepare(QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)").arg(kTable, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
    qint64 nrd = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QVector<QVariant> values = data.extraRecord(QStringLiteral("AFV"), kPostRok, QStringLiteral("01"), ++nrd);
        state.ResumeTiming();
        values[InvoiceHeaderTable::at("AUTO")] = ++autoNumber;
        for (int f = 0; f < values.size(); ++f)
            q.bindValue(f, values[f]);
        if (!q.exec()) {
            state.SkipWithError(qPrintable(q.lastError().text()));
            break;
        }
    }
    q.finish();
    state.SetItemsProcessed(state.iterations());
    removePosted(t);
}

// --- 6. opening the big table at its last record -----------------------------------------------------

void openLastCursor(benchmark::State &state)
{
    qint64 checksum = 0;
    for (auto _ : state) {
        Table t; // the only cursor on the file: each pass opens the connection afresh
        if (!openTable(state, t))
            return;
        t.last();
        checksum += t.integer(QStringLiteral("AUTO"));
    }
    benchmark::DoNotOptimize(checksum);
    state.SetItemsProcessed(state.iterations());
}

struct Pair {
    const char *name;
    void (*cursor)(benchmark::State &);
    void (*plain)(benchmark::State &);
    benchmark::TimeUnit unit;
    void (*plainAllFields)(benchmark::State &) = nullptr;
    void (*c)(benchmark::State &) = nullptr;
    void (*cAllFields)(benchmark::State &) = nullptr;
};

const Pair kPairs[] = {
    {"scan_primary", scanPrimaryCursor, scanPrimaryPlain, benchmark::kMillisecond, scanPrimaryPlainAll, scanPrimaryC,
     scanPrimaryCAll},
    {"scan_name_index", scanNameCursor, scanNamePlain, benchmark::kMillisecond, nullptr, scanNameC, scanNameCAll},
    {"range_register_month", rangeCursor, rangePlain, benchmark::kMillisecond, nullptr, rangeC, rangeCAll},
    {"seek_key", seekCursor, seekPlain, benchmark::kMicrosecond, nullptr, seekC, seekCAll},
    {"post_one", postCursor, postPlain, benchmark::kMillisecond},
    {"open_last", openLastCursor, nullptr, benchmark::kMillisecond},
};

// Reads the file once so the first scan does not pay for the disk alone.
void warmUp(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    while (!f.read(1 << 20).isEmpty()) {
    }
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QCoreApplication app(argc, argv);

    g_records = qEnvironmentVariableIsSet("QX_BENCH_RECORDS")
        ? qEnvironmentVariable("QX_BENCH_RECORDS").toLongLong()
        : 1'000'000;
    if (g_records <= 0) {
        std::fprintf(stderr, "QX_BENCH_RECORDS must be a positive number of records\n");
        return 1;
    }
    const QString cacheDir = qEnvironmentVariable("QX_BENCH_CACHE", QDir::tempPath() + QStringLiteral("/qx-bench-cache"));
    QString error;
    g_path = InvoiceHeaderTable::ensureCached(cacheDir, g_records, &error);
    if (g_path.isEmpty()) {
        std::fprintf(stderr, "Cannot prepare the benchmark table: %s\n", qPrintable(error));
        return 1;
    }
    warmUp(g_path);

    for (const Pair &p : kPairs) {
        benchmark::RegisterBenchmark((std::string(p.name) + "/cursor").c_str(), p.cursor)->Unit(p.unit)->UseRealTime();
        if (p.plain)
            benchmark::RegisterBenchmark((std::string(p.name) + "/plain").c_str(), p.plain)->Unit(p.unit)->UseRealTime();
        if (p.plainAllFields)
            benchmark::RegisterBenchmark((std::string(p.name) + "/plain_all_fields").c_str(), p.plainAllFields)
                ->Unit(p.unit)
                ->UseRealTime();
        if (p.c)
            benchmark::RegisterBenchmark((std::string(p.name) + "/c_api").c_str(), p.c)->Unit(p.unit)->UseRealTime();
        if (p.cAllFields)
            benchmark::RegisterBenchmark((std::string(p.name) + "/c_api_all_fields").c_str(), p.cAllFields)
                ->Unit(p.unit)
                ->UseRealTime();
    }
    benchmark::AddCustomContext("records", std::to_string(g_records));
    benchmark::AddCustomContext("table", g_path.toStdString());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
