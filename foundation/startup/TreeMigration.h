#pragma once

#include "foundation/store/FieldDef.h"
#include "foundation/store/ServerStore.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace qx {

// Moves a company's tables between its files and a server, and back. The source is never
// changed: the tables are copied, each copy is checked against its source (the number of
// records and a checksum of every stored value, in the order of the primary index), and only
// then does the company folder change where it keeps its tables. The files of the tree that
// are not tables (structure files, printouts, the logo, archives) stay where they are.
class TreeMigration {
public:
    struct TableCheck {
        QString path; // relative to the company folder, "2026/FIN/NAGFAKS.DB"
        qint64 records = 0;
        QByteArray checksum;
    };
    struct Report {
        QList<TableCheck> tables;
        QString movedAside; // the folder the files from before were put in (to files)
    };
    using Progress = std::function<void(const QString &line)>;
    // The program's own description of a table (its rules), by the table's path.
    using Description = std::function<std::optional<TableDef>(const QString &filePath)>;

    // The company in folder (its tables in files) onto the server: a new database unless one
    // is there, refused when it already holds a company. On success the folder names the
    // server; its table files stay as they were.
    static std::optional<Report> toServer(const QString &folder, const ServerAddress &server,
                                          const Description &description, const Progress &progress,
                                          QString *error);
    // The company in folder (on its server) into table files in the folder. Table files left
    // there from before are first moved into a folder of their own; the server keeps its copy.
    static std::optional<Report> toFiles(const QString &folder, const Description &description,
                                         const Progress &progress, QString *error);

    // The tables of a tree kept in files, relative to its folder, in order.
    static QStringList tableFiles(const QString &folder);
    // The number of records and the checksum of a table.
    static std::optional<TableCheck> check(const QString &filePath, QString *error);
};

} // namespace qx
