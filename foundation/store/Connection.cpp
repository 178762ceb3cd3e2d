#include "foundation/store/Connection.h"

#include "foundation/store/Backend.h"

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
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            return nullptr;
        }
    }
    std::shared_ptr<Connection> conn(new Connection(canonical, name, mode, backend));
    QSqlDatabase db = conn->database();
    QString pragmaError;
    QStringList setup = backend.connectionSetup(g_busyTimeoutMs);
    if (mode == Mode::Exclusive)
        setup += backend.exclusiveSetup();
    for (const QString &sql : setup)
        if (!exec(db, sql, &pragmaError)) {
            if (error)
                *error = pragmaError;
            return nullptr;
        }
    if (mode != Mode::Exclusive) {
        sharedConnections().insert(canonical, conn);
    }
    return conn;
}

bool Connection::begin(QString *error)
{
    if (depth_ == 0) {
        QSqlDatabase db = database();
        QSqlQuery q(db);
        if (!q.exec(backend_->beginWrite())) {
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
