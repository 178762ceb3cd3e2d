#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

#include <memory>

namespace qx {

class Backend;

// One SQLite connection to one table file. Cursors on the same file in one process share a
// connection (shared mode); an exclusive open gets its own connection that keeps the file locked.
class Connection {
public:
    enum class Mode { Shared, Exclusive };

    ~Connection();

    // Opens (or reuses) the connection for an existing file. Returns nullptr and fills error
    // when the file is missing or is not a table file.
    static std::shared_ptr<Connection> open(const QString &filePath, Mode mode, QString *error,
                                            bool create = false);

    QSqlDatabase database() const { return QSqlDatabase::database(connectionName_, false); }
    // The database the table lives in (today every table is an SQLite file).
    const Backend &backend() const { return *backend_; }
    const QString &filePath() const { return filePath_; }
    bool isExclusive() const { return mode_ == Mode::Exclusive; }

    // Write transactions nest: only the outermost begin and commit reach SQLite, so a bulk
    // operation can wrap many posts in one transaction. begin() takes the write lock at once.
    bool begin(QString *error = nullptr);
    bool commit(QString *error = nullptr);
    void rollback();
    bool inTransaction() const { return depth_ > 0; }
    QSqlError lastSqlError() const { return lastError_; }

    // Whether the database driver the tables need is installed.
    static bool isAvailable();

    // Milliseconds a statement waits for another program's lock before it reports "busy".
    static void setBusyTimeout(int milliseconds);
    static int busyTimeout();

    // Number of shared connections open in this process (tests check nothing leaks).
    static int openConnectionCount();

private:
    Connection(QString filePath, QString connectionName, Mode mode, const Backend &backend);
    const Backend *backend_;
    QString filePath_;
    QString connectionName_;
    Mode mode_;
    int depth_ = 0;
    QSqlError lastError_;
    bool failed_ = false;
};

// Whether a failed statement was refused for lack of disk space, and how that is said.
bool isDiskFull(const QSqlError &error);
const QString &diskFullText();

} // namespace qx
