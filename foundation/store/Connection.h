#pragma once

#include "foundation/store/ServerStore.h"

#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

#include <memory>
#include <optional>

namespace qx {

class Backend;

// One connection to one table file, or to the server schema that keeps a folder's tables when
// the company is on a server. Cursors on the same file (or folder, on a server) in one process
// share a connection (shared mode); an exclusive open gets its own connection that keeps the
// table locked.
class Connection {
public:
    enum class Mode { Shared, Exclusive };

    ~Connection();

    // Opens (or reuses) the connection for an existing file. Returns nullptr and fills error
    // when the file is missing or is not a table file.
    static std::shared_ptr<Connection> open(const QString &filePath, Mode mode, QString *error,
                                            bool create = false);

    QSqlDatabase database() const { return QSqlDatabase::database(connectionName_, false); }
    // The database the table lives in: its file, or the company's server.
    const Backend &backend() const { return *backend_; }
    const QString &filePath() const { return filePath_; }
    bool isExclusive() const { return mode_ == Mode::Exclusive; }
    // Where the folder is when it is on a server (the table named there is the one that
    // opened the connection; the connection serves every table of the folder).
    const std::optional<ServerTable> &server() const { return server_; }
    // A table a program chose to keep read-only, where the database cannot be told so per
    // connection: every cursor of this connection refuses to write it.
    void keepReadOnly(const QString &table) { readOnly_.insert(table); }
    bool isKeptReadOnly(const QString &table) const { return readOnly_.contains(table); }

    // A server connection lost (the server restarted, the network went away) is opened again
    // at the next use: what was not committed is gone, and the caller was told so when its
    // statement failed. noteFailure marks it lost when the failure says so.
    void noteFailure(const QString &nativeCode);
    bool isLost() const { return lost_; }
    bool reopen(QString *error = nullptr);
    // Counts the reopenings: prepared statements of an earlier one are no use.
    int generation() const { return generation_; }
    // The shared locks the cursors of this connection hold on its tables (taken again when the
    // connection is reopened).
    void holdShared(const QString &table, int delta) { sharedHolds_[table] += delta; }

    // Creates a company's database on a server (UTF-8, text compared byte by byte); an existing
    // one is left as it is.
    static bool createServerDatabase(const ServerAddress &address, QString *error);
    // Removes a database from a server with everything in it, cutting its connections (a
    // throwaway run's own database); a missing one is no error.
    static bool dropServerDatabase(const ServerAddress &address, QString *error);
    // The tables a company keeps on its server, as paths relative to its folder
    // ("2026/FIN/NAGFAKS.DB"), in order; nothing (error says why) when the server cannot say.
    static std::optional<QStringList> serverTables(const ServerStore::Settings &settings, QString *error);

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
    static std::shared_ptr<Connection> openOnServer(const ServerTable &where, Mode mode, QString *error,
                                                    bool create);
    const Backend *backend_;
    std::optional<ServerTable> server_;
    QSet<QString> readOnly_;
    QHash<QString, int> sharedHolds_;
    bool lost_ = false;
    int generation_ = 0;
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
