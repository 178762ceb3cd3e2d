/*
 * Opens, shares and closes the database connections behind the tables, and runs their nested write
 * transactions. A path that ServerStore locates on a server goes to openOnServer, any other is
 * treated as a file; both ways reuse a live shared connection from one process-wide map, or
 * register a named Qt connection, open it and run its setup before handing it out. Transactions
 * share a depth counter and a failure flag, so one inner rollback dooms the whole. After a failed
 * statement noteFailure may mark a server connection lost, and the next begin then reopens it and
 * resets that state.
 */
#include "foundation/store/Connection.h"

#include "foundation/store/Backend.h"
#include "foundation/store/IndexColumns.h"

#include <QAtomicInteger>
#include <QMutex>
#include <QSet>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <cerrno>
#include <functional>

namespace qx {

// The server's pieces of SQL that are not a table's (PostgresBackend.cpp).
QStringList serverHelperSetup();
QStringList serverSchemaSetup(const QString &schema);
QString serverSearchPath(const QString &schema);

namespace {

// Read when a connection is opened or reopened, so a change does not reach connections already
// open.
int g_busyTimeoutMs = 5000;
// Makes each Qt connection name unique in the process; addDatabase would replace an existing
// connection of the same name.
QAtomicInteger<quint64> g_connectionCounter;

// Live shared connections by canonical file path, or by the "pg|" key of a server schema. The
// pointers are weak, so the cursors alone keep a connection open and the map never prolongs its
// life.
QHash<QString, std::weak_ptr<Connection>> &sharedConnections()
{
    static QHash<QString, std::weak_ptr<Connection>> map;
    return map;
}

bool exec(QSqlDatabase &db, const QString &sql, QString *error)
{
    QSqlQuery q(db);
    // Cleared so that isDiskFull, which looks at errno after a failure, does not see a value left
    // by an earlier call.
    errno = 0;
    if (!q.exec(sql)) {
        if (error)
            *error = isDiskFull(q.lastError()) ? diskFullText() : q.lastError().text();
        return false;
    }
    return true;
}

} // namespace

const QString &diskFullText()
{
    static const QString text = QStringLiteral("Brak miejsca na dysku.");
    return text;
}

bool isDiskFull(const QSqlError &error)
{
    if (error.nativeErrorCode() == QLatin1String("53100")) // a server's disk_full
        return true;
    // SQLite keeps the primary code in the low byte of an extended one: a failed write, 778, gives
    // 778 & 0xff = 10, the general I/O error. That code alone does not mean a full disk, so errno
    // has to confirm it.
    const int code = error.nativeErrorCode().toInt() & 0xff;
    // SQLITE_FULL, or an I/O error (SQLITE_IOERR) of a write the file system refused for space.
    return code == 13 || (code == 10 && (errno == ENOSPC || errno == EDQUOT));
}

void Connection::setBusyTimeout(int milliseconds) { g_busyTimeoutMs = milliseconds; }
int Connection::busyTimeout() { return g_busyTimeoutMs; }

// Looks for the file database's driver only; openOnServer checks for the server's driver itself.
bool Connection::isAvailable() { return QSqlDatabase::isDriverAvailable(Backend::sqlite().driverName()); }

int Connection::openConnectionCount()
{
    int n = 0;
    for (const auto &w : sharedConnections())
        if (!w.expired())
            ++n;
    return n;
}

Connection::Connection(QString filePath, QString connectionName, Mode mode, const Backend &backend)
    : backend_(&backend), filePath_(std::move(filePath)), connectionName_(std::move(connectionName)), mode_(mode)
{
}

// Qt wants no QSqlDatabase handle alive when a connection is removed, hence the inner block around
// db.
Connection::~Connection()
{
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(connectionName_);
    if (mode_ == Mode::Shared) {
        auto &map = sharedConnections();
        auto it = map.find(filePath_);
        // By now the last shared_ptr is gone, so this object's own entry has expired. An entry
        // that is still live belongs to a newer connection under the same key and must stay.
        if (it != map.end() && it->expired())
            map.erase(it);
    }
}

std::shared_ptr<Connection> Connection::open(const QString &filePath, Mode mode, QString *error,
                                             bool create)
{
    if (auto where = ServerStore::locate(filePath))
        return openOnServer(*where, mode, error, create);
    const QFileInfo info(filePath);
    // canonicalFilePath resolves links, so different spellings of one file find the same shared
    // connection. It returns an empty string for a missing file, so a file about to be created
    // goes by its absolute path.
    const QString canonical = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    if (!info.exists() && !create) {
        if (error)
            *error = QStringLiteral("Brak pliku %1").arg(filePath);
        return nullptr;
    }
    if (mode == Mode::Shared) {
        auto &map = sharedConnections();
        if (auto existing = map.value(canonical).lock())
            return existing;
    }

    const Backend &backend = Backend::sqlite();
    const QString name = QStringLiteral("qx-%1-%2")
                             .arg(quintptr(QThread::currentThreadId()))
                             .arg(g_connectionCounter.fetchAndAddRelaxed(1));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(backend.driverName(), name);
        db.setDatabaseName(canonical);
        db.setConnectOptions(backend.connectOptions(g_busyTimeoutMs));
        if (!db.open()) {
            if (error)
                *error = db.lastError().text();
            // The handle is emptied before removeDatabase, which expects no copy of the connection
            // in use.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            return nullptr;
        }
    }
    std::shared_ptr<Connection> conn(new Connection(canonical, name, mode, backend));
    // Declared after conn and therefore destroyed before it: on a failed setup the handle is gone
    // by the time the destructor removes the connection.
    QSqlDatabase db = conn->database();
    QString pragmaError;
    QStringList setup = backend.connectionSetup(g_busyTimeoutMs);
    if (mode == Mode::Exclusive)
        setup += backend.exclusiveSetup(QString());
    for (const QString &sql : setup)
        if (!exec(db, sql, &pragmaError)) {
            if (error)
                *error = pragmaError;
            return nullptr;
        }
    // Registered only after the whole setup has succeeded, so a half-prepared connection is never
    // shared. Exclusive ones stay out of the map, and each such open gets its own.
    if (mode != Mode::Exclusive) {
        sharedConnections().insert(canonical, conn);
    }
    return conn;
}

namespace {

// The helpers every server database needs (once per database and program run), and a folder's
// schema (when a table is created in it). Two workstations doing it at once take turns.
bool prepareServer(QSqlDatabase &db, const QString &schema, bool create, QString *error)
{
    static QMutex mutex;
    static QSet<QString> prepared;
    // The schema is not part of the key: the helpers belong to the whole database, while a schema
    // is set up whenever create is asked for.
    const QString key = db.hostName() + QLatin1Char('|') + QString::number(db.port()) + QLatin1Char('|')
        + db.databaseName() + QLatin1Char('|') + db.connectOptions();
    // Held to the end, so a second thread waits for the first one's preparation instead of
    // repeating it.
    QMutexLocker lock(&mutex);
    const bool helpers = !prepared.contains(key);
    if (!helpers && !create)
        return true;
    QSqlQuery q(db);
    q.exec(QStringLiteral("SET client_min_messages = warning"));
    if (helpers) {
        // to_regprocedure gives NULL for a missing function instead of an error, so one row tells
        // whether all three helpers exist.
        if (!q.exec(QStringLiteral("SELECT to_regprocedure('qx.otworz(text,boolean)') IS NOT NULL "
                                   "AND to_regprocedure('qx.opis(text)') IS NOT NULL "
                                   "AND to_regprocedure('qx.ifnull(anycompatible,anycompatible)') IS NOT NULL"))
            || !q.next()) {
            if (error)
                *error = q.lastError().databaseText();
            return false;
        }
    }
    QStringList statements;
    // The value is read only when the query above has run; with helpers false the query holds no
    // row.
    if (helpers && !q.value(0).toBool())
        statements += serverHelperSetup();
    if (create)
        statements += serverSchemaSetup(schema);
    q.finish();
    if (!statements.isEmpty()) {
        // Prepended before BEGIN is, so the order run is BEGIN, lock, statements, COMMIT. The
        // advisory lock lasts as long as the transaction, which makes another workstation wait
        // until these objects are committed, and COMMIT or ROLLBACK releases it.
        statements.prepend(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('qx-przygotowanie'))"));
        statements.prepend(QStringLiteral("BEGIN"));
        statements.append(QStringLiteral("COMMIT"));
        for (const QString &sql : std::as_const(statements))
            if (!q.exec(sql)) {
                if (error)
                    *error = q.lastError().databaseText();
                QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
                return false;
            }
    }
    // Reached only on success, so a failed preparation is tried again at the next open.
    prepared.insert(key);
    return true;
}

// Empty parts of the address are left unset, which lets the client library take them from the
// named service or its own defaults.
void applyAddress(QSqlDatabase &db, const ServerAddress &a, const QString &baseOptions)
{
    if (!a.host.isEmpty())
        db.setHostName(a.host);
    if (a.port > 0)
        db.setPort(a.port);
    db.setDatabaseName(a.database);
    if (!a.user.isEmpty())
        db.setUserName(a.user);
    QStringList options{baseOptions};
    if (!a.service.isEmpty())
        options << QStringLiteral("service=") + a.service;
    if (!a.sslMode.isEmpty())
        options << QStringLiteral("sslmode=") + a.sslMode;
    db.setConnectOptions(options.join(QLatin1Char(';')));
}

QString connectionFailure(const ServerAddress &a, const QSqlError &e)
{
    // Prefers the server's own words and falls back on the driver's text when there are none. Both
    // values go in through one arg call, so a percent sign in the first is not taken for a
    // placeholder.
    return QStringLiteral("Nie można połączyć się z serwerem bazy danych %1: %2")
        .arg(a.url(), e.databaseText().isEmpty() ? e.text() : e.databaseText().trimmed());
}

// A connection of its own for one errand on a server (creating a database, listing a company's
// tables): false, with the reason, when the server cannot be reached.
bool withServer(const ServerAddress &address, const std::function<void(QSqlDatabase &)> &errand, QString *error)
{
    const Backend &backend = Backend::postgres();
    const QString name = QStringLiteral("qx-errand-%1").arg(g_connectionCounter.fetchAndAddRelaxed(1));
    bool reached = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(backend.driverName(), name);
        applyAddress(db, address, backend.connectOptions(g_busyTimeoutMs));
        // The result says only whether the server was reached; an errand that fails must report it
        // through its own captured variables.
        reached = db.open();
        if (reached)
            errand(db);
        else if (error)
            *error = connectionFailure(address, db.lastError());
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return reached;
}

// What a server connection runs as it opens (and opens again): its folder's schema first.
QStringList serverSetup(const Backend &backend, const ServerTable &where, Connection::Mode mode)
{
    QStringList setup = backend.connectionSetup(g_busyTimeoutMs);
    // Put first because the statements after it may name tables without their schema.
    setup.prepend(serverSearchPath(where.schema));
    if (mode == Connection::Mode::Exclusive)
        setup += backend.exclusiveSetup(where.table);
    return setup;
}

} // namespace

std::shared_ptr<Connection> Connection::openOnServer(const ServerTable &where, Mode mode, QString *error,
                                                     bool create)
{
    const Backend &backend = Backend::postgres();
    if (!QSqlDatabase::isDriverAvailable(backend.driverName())) {
        if (error)
            *error = QStringLiteral("Brak sterownika bazy PostgreSQL (pakiet libqt6sql6-psql).");
        return nullptr;
    }
    // The table is left out, so all tables of one folder on one server share a connection. An
    // absolute file path cannot begin with "pg|", so the two kinds of key do not meet.
    const QString key = QStringLiteral("pg|") + where.server.url() + QLatin1Char('|') + where.schema;
    if (mode == Mode::Shared) {
        if (auto existing = sharedConnections().value(key).lock()) {
            QString why;
            QSqlDatabase db = existing->database();
            // The connection may have been opened without create, so the schema is set up now. On
            // failure the caller gets nothing, but the connection stays open for its other
            // holders.
            if (create && !prepareServer(db, where.schema, true, &why)) {
                if (error)
                    *error = why;
                return nullptr;
            }
            return existing;
        }
    }
    const QString name = QStringLiteral("qx-%1-%2")
                             .arg(quintptr(QThread::currentThreadId()))
                             .arg(g_connectionCounter.fetchAndAddRelaxed(1));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(backend.driverName(), name);
        applyAddress(db, where.server, backend.connectOptions(g_busyTimeoutMs));
        if (!db.open()) {
            if (error)
                *error = connectionFailure(where.server, db.lastError());
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            return nullptr;
        }
    }
    std::shared_ptr<Connection> conn(new Connection(key, name, mode, backend));
    conn->server_ = where;
    QString why;
    bool ready = true;
    {
        QSqlDatabase db = conn->database();
        // Runs before the search path is set, since it may be what creates the schema.
        ready = prepareServer(db, where.schema, create, &why);
        for (const QString &sql : serverSetup(backend, where, mode))
            ready = ready && exec(db, sql, &why);
    }
    if (!ready) {
        if (error)
            *error = why;
        return nullptr;
    }
    if (mode == Mode::Shared)
        sharedConnections().insert(key, conn);
    return conn;
}

bool Connection::createServerDatabase(const ServerAddress &address, QString *error)
{
    // The company's own database first: it may be there already (made by the server's keeper).
    QString refused;
    // An empty errand: reaching the database proves that it exists.
    if (withServer(address, [](QSqlDatabase &) {}, &refused))
        return true;
    bool made = false;
    // A database cannot be created from inside itself, so the errand connects to the server's
    // standard postgres database. template0 is needed because the encoding and collation may
    // differ from those of the default template.
    const bool reached = withServer(address.withDatabase(QStringLiteral("postgres")), [&](QSqlDatabase &db) {
        QSqlQuery q(db);
        made = q.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'")
                          .arg(quotedName(address.database)));
        if (!made && error)
            *error = QStringLiteral("Nie można utworzyć bazy %1 na serwerze: %2")
                         .arg(address.database, q.lastError().databaseText().trimmed());
    }, nullptr);
    // When the postgres database cannot be reached either, the first refusal is reported, as it
    // concerns the address the caller gave.
    if (!reached && error)
        *error = refused;
    return made;
}

bool Connection::dropServerDatabase(const ServerAddress &address, QString *error)
{
    bool dropped = false;
    const bool reached = withServer(address.withDatabase(QStringLiteral("postgres")), [&](QSqlDatabase &db) {
        QSqlQuery q(db);
        // FORCE ends other sessions on the database, which would otherwise block the drop. IF
        // EXISTS makes a missing database count as dropped.
        dropped = q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(quotedName(address.database)));
        if (!dropped && error)
            *error = QStringLiteral("Nie można usunąć bazy %1 z serwera: %2")
                         .arg(address.database, q.lastError().databaseText().trimmed());
    }, error);
    return reached && dropped;
}

std::optional<QStringList> Connection::serverTables(const ServerStore::Settings &settings, QString *error)
{
    std::optional<QStringList> found;
    withServer(settings.address, [&](QSqlDatabase &db) {
        QSqlQuery q(db);
        // A schema counts as a folder when it holds the table _qx_opisy; to_regclass gives NULL
        // where there is none. The names are collected first because the same query object is
        // reused below, which discards its rows.
        if (!q.exec(QStringLiteral("SELECT nspname FROM pg_namespace WHERE to_regclass(quote_ident(nspname) || "
                                   "'._qx_opisy') IS NOT NULL ORDER BY nspname COLLATE \"C\""))) {
            if (error)
                *error = q.lastError().databaseText();
            return;
        }
        QStringList schemas;
        while (q.next())
            schemas << q.value(0).toString();
        QStringList tables;
        for (const QString &schema : std::as_const(schemas)) {
            const auto folder = ServerStore::folderOf(settings, schema);
            // A schema that maps to no folder under these settings is passed over.
            if (!folder)
                continue;
            if (!q.exec(QStringLiteral("SELECT tabela FROM %1._qx_opisy ORDER BY tabela").arg(quotedName(schema)))) {
                if (error)
                    *error = q.lastError().databaseText();
                return;
            }
            while (q.next())
                tables << (folder->isEmpty() ? QString() : *folder + QLatin1Char('/')) + q.value(0).toString()
                              + QStringLiteral(".DB");
        }
        // Set only after every schema has been read, so a failure halfway gives nothing instead of
        // a partial list. A server with no tables gives an empty list, which is a different
        // answer.
        found = tables;
    }, error);
    return found;
}

void Connection::noteFailure(const QString &nativeCode)
{
    // A server that went away leaves no code, or one of the connection's own classes.
    if (server_ && (nativeCode.isEmpty() || nativeCode.startsWith(QLatin1String("08"))
                    || nativeCode.startsWith(QLatin1String("57P")))) {
        // The code only raises the suspicion; a trivial query decides. If it succeeds, the
        // connection is not marked lost.
        QSqlQuery probe(database());
        lost_ = !probe.exec(QStringLiteral("SELECT 1"));
    }
}

bool Connection::reopen(QString *error)
{
    if (!server_)
        return true;
    QSqlDatabase db = database();
    db.close();
    // The server dropped the open transaction together with the session, so the nesting starts
    // again from zero.
    depth_ = 0;
    failed_ = false;
    // Counted before the attempt to open, since closing has already made the prepared statements
    // useless even if opening fails.
    ++generation_;
    if (!db.open()) {
        if (error)
            *error = connectionFailure(server_->server, db.lastError());
        return false;
    }
    QStringList setup = serverSetup(*backend_, *server_, mode_);
    for (auto it = sharedHolds_.cbegin(); it != sharedHolds_.cend(); ++it)
        for (int i = 0; i < it.value(); ++i)
            setup << backend_->sharedOpen(it.key());
    QString why;
    for (const QString &sql : std::as_const(setup))
        if (!exec(db, sql, &why)) {
            if (error)
                *error = why;
            db.close();
            return false;
        }
    // Cleared only when the setup is complete; if a lost connection fails to reopen, the next
    // begin tries again.
    lost_ = false;
    return true;
}

bool Connection::begin(QString *error)
{
    // Must come before the depth test: reopening sets the depth to zero, so this begin becomes an
    // outermost one and really starts a transaction.
    if (lost_ && !reopen(error))
        return false;
    if (depth_ == 0) {
        QSqlDatabase db = database();
        QSqlQuery q(db);
        const QStringList statements = backend_->beginWrite();
        for (int i = 0; i < statements.size(); ++i)
            if (!q.exec(statements[i])) {
                // The text here is the native code, a bar and the message, whereas commit gives
                // the message alone.
                if (error)
                    *error = q.lastError().nativeErrorCode() + QLatin1Char('|') + q.lastError().text();
                lastError_ = q.lastError();
                // A failure after the first statement may leave a transaction open, which has to
                // be ended because the depth is still zero.
                if (i > 0)
                    QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
                return false;
            }
        failed_ = false;
    }
    ++depth_;
    return true;
}

bool Connection::commit(QString *error)
{
    if (depth_ <= 0)
        return false;
    // An inner commit reports success even after an inner rollback; only the outermost one tells.
    // With begin, begin, rollback, commit the depth goes 1, 2, 1, 0, and the last call rolls back
    // and returns false.
    if (--depth_ > 0)
        return true;
    QSqlDatabase db = database();
    QSqlQuery q(db);
    if (failed_) {
        q.exec(QStringLiteral("ROLLBACK"));
        if (error)
            *error = QStringLiteral("rolled back");
        return false;
    }
    if (!q.exec(QStringLiteral("COMMIT"))) {
        // Kept before the ROLLBACK below, which ends the transaction a refused COMMIT can leave
        // open, as SQLite does when busy.
        lastError_ = q.lastError();
        if (error)
            *error = q.lastError().text();
        QSqlQuery r(db);
        r.exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    return true;
}

void Connection::rollback()
{
    if (depth_ <= 0)
        return;
    if (--depth_ > 0) {
        failed_ = true; // the outermost commit becomes a rollback
        return;
    }
    QSqlQuery q(database());
    q.exec(QStringLiteral("ROLLBACK"));
    failed_ = false;
}

} // namespace qx
