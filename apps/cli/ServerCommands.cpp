/*
 * Moves a company's tables to a database server or back to files, and reads the server option.
 * migrate picks the direction from its second argument and leaves the work to TreeMigration,
 * giving it a function that finds a table's definition by path and another that reports each
 * table. Both directions yield the same kind of report, so printing is shared. Exit code 2 stands
 * for wrong usage, 1 for a bad address or a failed move.
 */
#include "apps/cli/ServerCommands.h"

#include "apps/cli/CliStreams.h"
#include "foundation/core/AppContext.h"
#include "foundation/startup/TreeMigration.h"
#include "invoicing/data/InvoicingDataModule.h"

#include <QDate>
#include <QDir>

namespace qx::cli {

namespace {

// The program's descriptions of the year tables, found by a table's place below any year.
TreeMigration::Description programDescriptions()
{
    // The list is shared because the returned function outlives this call and its copies can all
    // use one list. The module and its context live only in the inner block; the module is built
    // but not started, so no company directory is needed.
    auto tables = std::make_shared<QList<YearTable>>();
    {
        AppContext ctx = AppContext::forToday(QDate::currentDate(), AppContext::InvoicingProgram);
        InvoicingDataModule dm(ctx);
        *tables = dm.yearTables();
    }
    return [tables](const QString &filePath) -> std::optional<TableDef> {
        const QString path = QDir::cleanPath(filePath);
        for (const YearTable &t : std::as_const(*tables))
            if (path.endsWith(QLatin1Char('/') + t.relativePath + QStringLiteral(".DB")))
                return t.definition;
        // A file the program does not describe gets no definition.
        return std::nullopt;
    };
}

} // namespace

int migrate(const QStringList &args)
{
    if (args.size() < 2) {
        err() << "Użycie: fakturnik-cli migrate KATALOG --to-server postgresql://... | --to-files" << Qt::endl;
        return 2;
    }
    const QString dir = QDir(args[0]).absolutePath();
    const QString mode = args[1];
    QString error;
    std::optional<TreeMigration::Report> report;
    // Progress goes to the standard error, so the standard output holds only the results.
    auto progress = [](const QString &table) { err() << "Przenoszenie " << table << Qt::endl; };
    if (mode == QLatin1String("--to-server")) {
        if (args.size() < 3) {
            err() << "Brak adresu serwera po --to-server" << Qt::endl;
            return 2;
        }
        const auto address = ServerAddress::fromUrl(args[2], &error);
        // An address can be well formed and still name no database. error is empty then, so a text
        // of its own is used.
        if (!address || address->database.isEmpty()) {
            err() << (error.isEmpty() ? QStringLiteral("W adresie serwera brak nazwy bazy.") : error) << Qt::endl;
            return 1;
        }
        report = TreeMigration::toServer(dir, *address, programDescriptions(), progress, &error);
    } else if (mode == QLatin1String("--to-files")) {
        report = TreeMigration::toFiles(dir, programDescriptions(), progress, &error);
    } else {
        err() << "Nieznana opcja: " << mode << Qt::endl;
        return 2;
    }
    if (!report) {
        err() << "Nie przeniesiono danych firmy: " << error << Qt::endl;
        return 1;
    }
    // A 64-bit sum, as it adds up the records of all tables.
    qint64 records = 0;
    for (const auto &t : std::as_const(report->tables)) {
        out() << t.path << '\t' << t.records << '\t' << t.checksum << '\n';
        records += t.records;
    }
    out() << "Przeniesiono tabele: " << report->tables.size() << ", rekordy: " << records
          << " (liczby rekordów i sumy kontrolne zgodne)" << Qt::endl;
    if (!report->movedAside.isEmpty())
        out() << "Dawne pliki tabel przeniesiono do " << report->movedAside << Qt::endl;
    return 0;
}

// Unlike takeOption this leaves the arguments as they are. A missing option also returns true and
// does not touch *url, so the caller tells the cases apart by the content of *url.
bool serverOption(const QStringList &args, QString *url)
{
    const int at = args.indexOf(QStringLiteral("--server"));
    if (at < 0)
        return true;
    if (at + 1 >= args.size()) {
        err() << "Brak adresu serwera po --server" << Qt::endl;
        return false;
    }
    *url = args[at + 1];
    return true;
}

} // namespace qx::cli
