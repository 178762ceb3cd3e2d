/*
 * Runs the start-up sequence that turns the command line and the company record into a company
 * directory, a working year and a set of open tables. start() fills the shared context step by
 * step, and later steps build their paths from what earlier ones put there, so the order matters:
 * directory, then year, then the tables below the year. Failures that end the start set the
 * context's stop flag, and started_ becomes true only at the end of a complete run. Derived
 * programs hook in through authenticate(), openYearTables() and yearTables().
 */
#include "foundation/startup/DataModule.h"
#include "qx/FieldNames.h"

#include "foundation/company/CompanyUpgrade.h"
#include "foundation/core/Dates.h"
#include "foundation/core/Messages.h"
#include "foundation/core/WorkingYear.h"
#include "foundation/settings/SettingsTable.h"
#include "foundation/startup/FoundationTables.h"

#include <QDir>
#include <QFileInfo>

namespace qx {

namespace {

// Gives a path forward slashes and a closing slash, so names can be appended directly: "D:\DANE\A"
// becomes "D:/DANE/A/". An empty path stays empty, because start() uses that to mean that no
// directory was named; a lone "/" would point at the root.
QString asDirectory(QString path)
{
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

} // namespace

DataModule::DataModule(AppContext &context) : context_(context)
{
    session_.companyUpgrade = CompanyUpgrade();
}

DataModule::~DataModule() = default;

QString DataModule::settingsBasePath() const
{
    // The name is joined on directly, so workingDirectory must already end with a slash. The
    // result carries no ".DB".
    return context_.workingDirectory
        + (context_.programNumber == AppContext::VatProgram ? QStringLiteral("VAT")
                                                            : QStringLiteral("fakturnik"));
}

QString DataModule::companyBasePath() const
{
    // Asks the command line and not context_.companyDirectory: the DR field that may fill the
    // latter sits in the very record this path leads to.
    const QString dir = context_.commandLine.hasCompanyDirectory() ? context_.commandLine.companyDirectory()
                                                                   : context_.workingDirectory;
    return asDirectory(dir) + QStringLiteral("FIRMA");
}

QList<YearTable> DataModule::yearTables() const { return DataTree::foundationYearTables(); }

std::optional<TableDef> DataModule::descriptionOf(const QString &basePath) const
{
    // The match is on the exact text, case and slashes included, so the caller must build the path
    // the same way, as yearDirectory() plus relativePath.
    for (const YearTable &t : yearTables())
        if (context().yearDirectory() + t.relativePath == basePath)
            return t.definition;
    return std::nullopt;
}

bool DataModule::createTree(const QString &workingDirectory, const QString &companyDirectory,
                            const QString &year, const QString &companyName, QString *error)
{
    return DataTree::create(workingDirectory, companyDirectory, year, yearTables(), companyName, error);
}

bool DataModule::open(Table &table, const QString &basePath, const QString &description)
{
    // ruleReporter_ is looked up when an outcome arrives, not when the table is opened, so a
    // reporter installed later also serves tables that are already open. The callback holds this
    // module's address, so a table passed in must not report after the module is gone.
    table.setOutcomeReporter([this](const RuleOutcome &outcome) {
        if (ruleReporter_)
            ruleReporter_(outcome);
        else
            showOutcome(outcome);
    });
    return session_.openTable(table, basePath, description);
}

void DataModule::setRuleReporter(Table::OutcomeReporter reporter)
{
    // An empty reporter brings back the default of showing outcomes to the user.
    ruleReporter_ = std::move(reporter);
}

void DataModule::closeAll()
{
    session_.deactivate();
    started_ = false;
}

bool DataModule::changeYear(const QString &year)
{
    // Remembered in the module and not only in the context, because chooseWorkingYear() works the
    // context's year out again on each start. A later plain start() therefore keeps the user's
    // year.
    userChosenYear_ = year;
    context_.workingYear = year;
    return start();
}

bool DataModule::start()
{
    AppContext &ctx = context_;
    // Also clears started_, so a start that fails midway leaves the module marked as not started.
    closeAll();
    ctx.stopFlag = false;

    // 1-2: the opened-table list starts empty; dr= names the company directory.
    session_.resetOpenedList();
    const bool fromCommandLine = ctx.commandLine.hasCompanyDirectory();
    // Empty means not decided yet: the company record's DR may fill it below, and
    // chooseWorkingYear() falls back to the working directory.
    ctx.companyDirectory = fromCommandLine ? asDirectory(ctx.commandLine.companyDirectory()) : QString();
    // A folder named on the command line is used as it is, never made up.
    if (fromCommandLine && !QFileInfo(ctx.companyDirectory).isDir()) {
        showError(QStringLiteral("Katalog danych firmy podany w parametrze dr= nie istnieje:\n") + ctx.companyDirectory);
        ctx.stopFlag = true;
        return false;
    }

    // 3-4: the company record and the settings table.
    const bool companyOpen = open(company, companyBasePath(), QStringLiteral("Brak danych o firmie"));
    if (companyOpen && !fromCommandLine) {
        // An empty DR is accepted silently and a missing folder only with a warning; both leave
        // companyDirectory empty, which ends in the working directory.
        const QString dr = asDirectory(company.string(fld::DR).trimmed());
        if (!dr.isEmpty() && !QFileInfo(dr).isDir()) {
            showWarning(QStringLiteral("Katalog danych firmy podany w danych o firmie nie istnieje:\n")
                        + dr + QStringLiteral("\nProgram użyje katalogu roboczego."));
        } else {
            ctx.companyDirectory = dr;
        }
    }
    // Tried even when the company record failed to open, so that the checks below can tell one
    // missing table from two.
    const bool settingsOpen = open(settings, settingsBasePath());

    // 5: without both tables nothing can work.
    if (!companyOpen && !settingsOpen) {
        if (company.lastError() == diskFullText() || settings.lastError() == diskFullText()) {
            ctx.stopFlag = true; // already said: the disk is full
            return false;
        }
        showError(QStringLiteral("Błąd sterownika BDE.\nNie można otworzyć ani danych o firmie, ani "
                                 "tabeli ustawień programu w katalogu ")
                  + ctx.workingDirectory
                  + QStringLiteral(".\nSprawdź katalog danych programu lub utwórz nowe dane firmy."));
        ctx.stopFlag = true;
        return false;
    }
    // Stop with a clear message instead of running without settings.
    if (!settingsOpen) {
        showError(QStringLiteral("Nie można otworzyć tabeli ustawień programu:\n") + settingsBasePath()
                  + QStringLiteral(".DB\nProgram zostanie zamknięty."));
        ctx.stopFlag = true;
        return false;
    }

    // 6: users and rights (invoicing program only).
    if (ctx.programNumber != AppContext::VatProgram && !authenticate()) {
        ctx.stopFlag = true;
        return false;
    }

    // 7: the working year, and the month lengths of that year.
    chooseWorkingYear();

    // The VAT program ends its start here, without the in-memory settings, the ledger, the
    // descriptions or the parameter store.
    if (ctx.programNumber == AppContext::VatProgram) {
        openYearTables();
        started_ = true;
        return true;
    }

    // 8: settings kept in memory.
    readSettings();

    // 9: the year's tables.
    openYearTables();

    // 10-11: the bookkeeping program's operator and closed months.
    readLedger();

    // 12: descriptions and the parameter store, created when missing.
    if (!openOrCreate(descriptions, ctx.yearDirectory() + QStringLiteral("FIN/SOPIS"),
                      FoundationTables::descriptions(), QStringLiteral("Słownik dodatkowych opisów."))
        || !openOrCreate(parameters, ctx.companyDirectory + QStringLiteral("BAZA/PARAMETRY"),
                         FoundationTables::parameters(), QStringLiteral("Parametry programu "))) {
        ctx.stopFlag = true;
        return false;
    }

    // 13.
    SettingsTable::fillStartDefaults(settings);
    started_ = true;
    return true;
}

void DataModule::chooseWorkingYear()
{
    AppContext &ctx = context_;
    if (ctx.companyDirectory.isEmpty())
        ctx.companyDirectory = ctx.workingDirectory;
    ctx.yearList = WorkingYear::listYearDirectories(ctx.companyDirectory);

    WorkingYearInput input;
    input.today = ctx.today;
    input.yearList = ctx.yearList;
    // For a year the user chose, fiscalStart and commandLine stay at their defaults, which is how
    // the fiscal shift and the command line's year are kept out of the choice.
    if (userChosenYear_.isEmpty()) {
        input.startYear = ctx.today.left(4);
        input.fiscalStart = company.isOpen() ? company.string(fld::OBRDATA) : QString();
        input.commandLine = ctx.commandLine;
    } else {
        input.startYear = userChosenYear_;
    }
    const WorkingYearChoice choice = WorkingYear::choose(input);
    for (const QString &warning : choice.warnings)
        showWarning(warning);
    ctx.workingYear = choice.workingYear;
    // With a user's year the chooser was given no command line, so the index is taken from the
    // real one.
    ctx.commandIndex = userChosenYear_.isEmpty() ? choice.commandIndex : ctx.commandLine.commandIndex();
    // Must follow the choice of year, since February's length depends on it.
    ctx.monthLengths = Dates::monthLengths(ctx.workingYear.toInt());
}

void DataModule::readSettings()
{
    const ProgramSettingsValues values = SettingsTable::read(settings);
    context_.netPricing = values.netPricing;
}

void DataModule::readLedger()
{
    AppContext &ctx = context_;
    const QString ledger = ctx.yearDirectory() + QStringLiteral("KSIEGA/");
    ctx.userName = QStringLiteral("Brak użytkownika");
    if (open(ledgerUser, ledger + QStringLiteral("USER"))) {
        ledgerUser.first();
        if (!ledgerUser.isEmpty() && !ledgerUser.string(fld::NAZWISKO).trimmed().isEmpty())
            ctx.userName = ledgerUser.string(fld::NAZWISKO);
    }
    // Reset before the table is tried, because the context outlives a change of year: a year
    // without a ledger would otherwise keep the previous year's closed months.
    ctx.lastClosedMonth = 0;
    ctx.ledgerPresent = false;
    if (open(ledgerSums, ledger + QStringLiteral("SUMA"))) {
        ctx.ledgerPresent = true;
        for (int month = 1; month <= 12; ++month) {
            // Keys are two-digit texts, "01" to "12". The loop does not stop at a gap, so the
            // highest marked month wins: marks on 01, 02 and 05 give 5.
            const QString key = QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0'));
            if (ledgerSums.findKey({key}) && ledgerSums.string(fld::OZN) == QStringLiteral("*"))
                ctx.lastClosedMonth = month;
        }
    }
}

bool DataModule::openOrCreate(Table &table, const QString &basePath, const TableDef &def,
                              const QString &description)
{
    if (open(table, basePath))
        return true;
    QString error;
    // ensureTable() accepts a file that already exists, so a table that is there but would not
    // open is not replaced; it just gets a second attempt, this time with the description.
    if (!DataTree::ensureTable(basePath, def, &error)) {
        showError(QStringLiteral("Nie mozna utworzyć tabeli"), QStringLiteral("Błąd"));
        return false;
    }
    return open(table, basePath, description);
}

QString DataModule::readParameter(int number, const std::optional<QString> &newValue)
{
    // The store only borrows the parameters cursor, so a temporary one is enough. Before that
    // table is open, the answer is an empty text.
    ParameterStore store(parameters);
    return store.read(number, newValue);
}

} // namespace qx
