#include "foundation/store/Connection.h"

#include <QAtomicInteger>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <cerrno>

namespace qx {

namespace {

int g_busyTimeoutMs = 5000;
QAtomicInteger<quint64> g_connectionCounter;

QHash<QString, std::weak_ptr<Connection>> &sharedConnections()
{
    static QHash<QString, std::weak_ptr<Connection>> map;
    return map;
}

bool exec(QSqlDatabase &db, const QString &sql, QString *error)
{
    QSqlQuery q(db);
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
    const int code = error.nativeErrorCode().toInt() & 0xff;
    // SQLITE_FULL, or an I/O error (SQLITE_IOERR) of a write the file system refused for space.
    return code == 13 || (code == 10 && (errno == ENOSPC || errno == EDQUOT));
}

void Connection::setBusyTimeout(int milliseconds) { g_busyTimeoutMs = milliseconds; }
int Connection::busyTimeout() { return g_busyTimeoutMs; }

int Connection::openConnectionCount()
{
    int n = 0;
    for (const auto &w : sharedConnections())
        if (!w.expired())
            ++n;
    return n;
}

Connection::Connection(QString filePath, QString connectionName, Mode mode)
    : filePath_(std::move(filePath)), connectionName_(std::move(connectionName)), mode_(mode)
{
}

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
        if (it != map.end() && it->expired())
            map.erase(it);
    }
}

std::shared_ptr<Connection> Connection::open(const QString &filePath, Mode mode, QString *error,
                                             bool create)
{
    const QFileInfo info(filePath);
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

    const QString name = QStringLiteral("qx-%1-%2")
                             .arg(quintptr(QThread::currentThreadId()))
                             .arg(g_connectionCounter.fetchAndAddRelaxed(1));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(canonical);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(g_busyTimeoutMs));
        if (!db.open()) {
            if (error)
                *error = db.lastError().text();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            return nullptr;
        }
    }
    std::shared_ptr<Connection> conn(new Connection(canonical, name, mode));
    QSqlDatabase db = conn->database();
    QString pragmaError;
    // A file that is not an SQLite database fails at the first statement that reads it.
    const bool ok = exec(db, QStringLiteral("PRAGMA busy_timeout=%1").arg(g_busyTimeoutMs), &pragmaError)
        && exec(db, QStringLiteral("PRAGMA journal_mode=WAL"), &pragmaError)
        && exec(db, QStringLiteral("PRAGMA synchronous=FULL"), &pragmaError)
        && exec(db, QStringLiteral("SELECT count(*) FROM sqlite_master"), &pragmaError);
    if (!ok) {
        if (error)
            *error = pragmaError;
        return nullptr;
    }
    if (mode == Mode::Exclusive) {
        // Taking a write lock once makes the exclusive locking mode keep it until close.
        if (!exec(db, QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"), &pragmaError)
            || !exec(db, QStringLiteral("BEGIN EXCLUSIVE"), &pragmaError)
            || !exec(db, QStringLiteral("COMMIT"), &pragmaError)) {
            if (error)
                *error = pragmaError;
            return nullptr;
        }
    } else {
        sharedConnections().insert(canonical, conn);
    }
    return conn;
}

bool Connection::begin(QString *error)
{
    if (depth_ == 0) {
        QSqlDatabase db = database();
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
            if (error)
                *error = q.lastError().nativeErrorCode() + QLatin1Char('|') + q.lastError().text();
            lastError_ = q.lastError();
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
