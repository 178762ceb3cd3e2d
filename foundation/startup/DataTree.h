#pragma once

#include "foundation/store/ServerStore.h"

#include "foundation/startup/FoundationTables.h"

#include <QList>
#include <QString>
#include <functional>

namespace qx {

// Creates the files of a company's data tree: the working directory's company record and
// settings tables, the parameter store, and the year directories with their tables.
class DataTree {
public:
    // The year tables the foundation itself owns (the programs add theirs).
    static QList<YearTable> foundationYearTables();

    // Creates a new tree: companyDirectory may equal workingDirectory (then the company record's
    // DR stays empty). Fails without touching anything when a company record already exists.
    static bool create(const QString &workingDirectory, const QString &companyDirectory,
                       const QString &year, const QList<YearTable> &yearTables,
                       const QString &companyName, QString *error);

    // Makes the year directory and every missing year table; existing tables are left alone.
    static bool createYear(const QString &companyDirectory, const QString &year,
                           const QList<YearTable> &yearTables, QString *error);

    // Makes a whole new tree in directory, or nothing: build fills a new folder beside it
    // (same disk), which then takes the directory's place (an empty or missing directory) or
    // moves its entries in, the company record last, so that a tree that could not be finished
    // (a full disk, a killed program) never stands in the way of the next attempt. Refused when
    // the directory already holds a company record. With server settings the new company
    // keeps its tables on that server (its settings file goes last).
    static bool createWhole(const QString &directory,
                            const std::function<bool(const QString &folder, QString *error)> &build, QString *error,
                            const std::optional<ServerStore::Settings> &server = std::nullopt);

    // True when the directory holds neither a company record nor a settings table.
    static bool isEmptyWorkingDirectory(const QString &workingDirectory);

    // Creates base path + ".DB" from a description unless it exists (directories included).
    static bool ensureTable(const QString &basePath, const TableDef &definition, QString *error);
};

} // namespace qx
