#pragma once

#include "foundation/core/AppContext.h"
#include "foundation/settings/ParameterStore.h"
#include "foundation/startup/DataTree.h"
#include "foundation/startup/Session.h"
#include "foundation/store/Table.h"

namespace qx {

// Owns every table cursor of a program and runs the start-up sequence that finds the company
// directory and the working year and opens the tables. The programs' data modules derive from
// it and add their own tables in openYearTables(). The sequence is repeated on a change of year
// and after index repair; every table is then reopened under the chosen year.
class DataModule {
public:
    explicit DataModule(AppContext &context);
    virtual ~DataModule();
    DataModule(const DataModule &) = delete;
    DataModule &operator=(const DataModule &) = delete;

    // Runs the sequence. False when the program must not go on (the stop flag is set).
    bool start();
    // Changes the working year to one the user chose and repeats the sequence. The user's
    // choice stands: the fiscal-year shift and the command line's year are not applied again.
    bool changeYear(const QString &year);
    bool isStarted() const { return started_; }
    // Closes every table (before index repair and other file work).
    void closeAll();

    AppContext &context() { return context_; }
    const AppContext &context() const { return context_; }
    Session &session() { return session_; }

    // Base path of the settings table in the working directory ("fakturnik" or "VAT").
    QString settingsBasePath() const;
    // Base path of the company record, as step 3 finds it.
    QString companyBasePath() const;
    // Every table of a year directory this program needs (for new trees and new years).
    virtual QList<YearTable> yearTables() const;
    // The program's own description of one of its year tables, by base path (the year
    // directory + the table's path below it); none for a table it does not describe. Index
    // repair takes the rules a structure file does not hold (triggers) from here.
    std::optional<TableDef> descriptionOf(const QString &basePath) const;
    // Creates a new company data tree with this program's tables (and their starting content).
    virtual bool createTree(const QString &workingDirectory, const QString &companyDirectory,
                            const QString &year, const QString &companyName, QString *error);

    // Where the tables' field rules send what they have to say: shown to the user by default,
    // collected by a batch run that installs its own reporter.
    void setRuleReporter(Table::OutcomeReporter reporter);

    QString readParameter(int number, const std::optional<QString> &newValue = std::nullopt);

    Table company{QStringLiteral("FIRMA")};
    Table settings{QStringLiteral("Ustawienia")};
    Table descriptions{QStringLiteral("SOPIS")};
    Table parameters{QStringLiteral("PARAMETRY")};
    Table ledgerUser{QStringLiteral("KSIEGA USER")};
    Table ledgerSums{QStringLiteral("KSIEGA SUMA")};

protected:
    // Step 6: the user's identity (users and rights); true lets the start go on.
    virtual bool authenticate() { return true; }
    // Step 9: the program's tables of the working year, in their fixed order.
    virtual void openYearTables() {}
    // Opens base path with the session's routine.
    bool open(Table &table, const QString &basePath, const QString &description = {});

private:
    void chooseWorkingYear();
    void readSettings();
    void readLedger();
    bool openOrCreate(Table &table, const QString &basePath, const TableDef &def,
                      const QString &description);

    AppContext &context_;
    Session session_;
    bool started_ = false;
    QString userChosenYear_;
    Table::OutcomeReporter ruleReporter_;
};

} // namespace qx
