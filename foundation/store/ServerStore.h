#pragma once

#include <QString>

#include <optional>

namespace qx {

// A database server that keeps a company's tables instead of the files of its tree (several
// workstations share one company through it). Only the address is kept: the password comes
// from the server's own password file (~/.pgpass, PGPASSFILE) or its connection service file
// (service=...), never from us.
struct ServerAddress {
    QString host;     // a name, an address, or the folder of a local Unix socket
    int port = 0;     // 0: the server's default
    QString database; // one company, one database
    QString user;
    QString service;  // a section of the connection service file
    QString sslMode;

    bool isValid() const { return !database.isEmpty() || !service.isEmpty(); }
    // postgresql://user@host:port/database?service=..&sslmode=.. (a socket folder as ?host=).
    QString url() const;
    // Parses such an address; a password in it is refused (error says why).
    static std::optional<ServerAddress> fromUrl(const QString &url, QString *error = nullptr);
    // The same server, another database.
    ServerAddress withDatabase(const QString &name) const;
    bool operator==(const ServerAddress &) const = default;
};

// Where a table of the tree lives when its company is kept on a server: the server, the
// schema (the table's folder below the company folder: "." for the company folder itself,
// "2026/FIN" for a year's folder, each with the company's prefix when several companies share
// one database) and the table's name (the file's name without ".DB").
struct ServerTable {
    ServerAddress server;
    QString companyFolder;
    QString schema;
    QString table;
};

class ServerStore {
public:
    // The settings file of a company folder that names its server.
    static QString settingsFileName();
    // Reads a folder's server settings; nothing when the folder keeps its tables in files.
    struct Settings {
        ServerAddress address;
        QString prefix; // schemas' prefix: several companies in one database
    };
    static std::optional<Settings> settingsOf(const QString &folder, QString *error = nullptr);
    static bool writeSettings(const QString &folder, const Settings &settings, QString *error = nullptr);

    // The schema that keeps a folder of the company (its path below the company folder, "" for
    // the company folder itself), and back: the folder a schema keeps, nothing for a schema
    // that is not this company's.
    static QString schemaOf(const Settings &settings, const QString &folder);
    static std::optional<QString> folderOf(const Settings &settings, const QString &schema);

    // The server table behind a table file's path: the nearest folder above it (itself
    // included, at most four levels up) whose settings name a server; nothing for a file.
    static std::optional<ServerTable> locate(const QString &filePath);

    // A server for every tree that names none (QX_SERWER): each folder is then kept in its own
    // schema, named by the folder's place. Used to run a whole test suite on a server; a new
    // company created so gets its own settings at once.
    static std::optional<ServerAddress> defaultServer();

    // The company folder's settings were written or removed: forget what was read of them.
    static void forgetSettings();
};

} // namespace qx
