// fakturnik-cli: the invoicing program's work without windows, for scripts and benchmarks.
//   fakturnik-cli init DIR [--nazwa NAZWA]     new working directory = company directory
//   fakturnik-cli demo DIR [--documents N] [--seed S] [--rok YYYY] [--nazwa NAZWA]
//                                               the same, filled with a demo company
//   fakturnik-cli info DIR [dr=...] [rok YYYY]   what the programs would open
//   fakturnik-cli naprawa DIR [...]             index repair of every described table
//   fakturnik-cli parametr DIR NUMER [WARTOSC]  read (and write) a shared parameter
//   fakturnik-cli add DIR FILE [...] [--encoding 1250]
//                                               new document from a file in the clipboard's
//                                               format (UTF-8, or Windows-1250 when asked);
//                                               prints number, net, VAT and gross
//   fakturnik-cli weryfikacja DIR [--usun] [--napraw]
//                                               the database verification report; mends
//                                               lines without a document and wrong totals
//   fakturnik-cli print DIR RD=.. ROK=.. [MC=..] NRD=.. --text FILE [--encoding none|mazovia|852|1250]
//                                               the document's text printout as the uncut
//                                               text file (Windows-1250 unless asked)
//   fakturnik-cli print DIR RD=.. ROK=.. [MC=..] NRD=.. --pdf FILE
//                                               the document's graphic printout as a PDF
//   fakturnik-cli print DIR --from YYYY.MM.DD --to YYYY.MM.DD --register RD --pdf FOLDER
//                                               one PDF per document of the register dated
//                                               within the period, named by its number
//   fakturnik-cli convert DIR RD=.. ROK=.. [MC=..] NRD=.. [RD=.. ...]
//                                               "Zamień na fakturę"; prints the invoice's
//                                               number, net, VAT and gross
//   fakturnik-cli copy DIR RD=.. ROK=.. [MC=..] NRD=.. [RD=.. ...] [--raise PERCENT]
//                                               "Kopiuj"; prints each copy likewise
//   fakturnik-cli report DIR --register RD --from YYYY.MM.DD --to YYYY.MM.DD
//                        --kind rejestr|kontrahenci|material|pkwiu|oznaczenie|stawki --text FILE [--encoding ...]
//                                               the register or a summary of the register's
//                                               documents of the period as the uncut text file
//   fakturnik-cli jpk-fa DIR --register RD --from YYYY.MM.DD --to YYYY.MM.DD [--wersja 1|4] FILE
//                                               the audit file JPK_FA of a register's period
//   fakturnik-cli ksef-xml DIR RD=.. ROK=.. [MC=..] NRD=.. FILE
//                                               the document's e-invoice (FA(3))
//   fakturnik-cli ksef-import DIR --register RD FILE...
//                                               suppliers' e-invoices as purchase documents
//   fakturnik-cli vat-import DIR --okres YYYY.MM [--numeracja-roczna]
//                                               the period's documents into the VAT registers
//   fakturnik-cli vat-post DIR --okres YYYY.MM [--unpost]
//                                               posts (or unposts) a month of the VAT registers
//   fakturnik-cli vat7 DIR --okres YYYY.MM [--xml FILE]
//                                               the VAT-7 of the month (quarter) summed and
//                                               saved; prints P10 .. P76, writes its XML
//   fakturnik-cli jpk-vat DIR --okres YYYY.MM FILE
//                                               the audit file JPK_VAT (3) of the month
//   fakturnik-cli jpk-v7 DIR --okres YYYY.MM [--kwartalnie] [--korekta] FILE
//                                               the audit file with the declaration,
//                                               JPK_V7M (3) or JPK_V7K (3), of the month
//   fakturnik-cli vat-ue DIR --okres YYYY.MM [--zastap] [--pdf FILE [--data DD-MM-YYYY]]
//                                               the VAT-UE lines of the month's period summed
//                                               and printed, one line per contractor and part;
//                                               --pdf writes the whole paper form as one PDF
//   fakturnik-cli vat-report DIR --register RD|--zestawienie --okres YYYY.MM --pdf FILE
//                                               the register printout of the month (or the
//                                               year's summary) as a PDF
//   fakturnik-cli ksef-settings DIR [--environment test|demo|produkcja] [--token-stdin]
//                                               the e-invoice service's environment and token
//   fakturnik-cli ksef-send DIR [--wsadowo|--online] RD=.. ROK=.. [MC=..] NRD=.. [...]
//                                               documents sent to the e-invoice service
//   fakturnik-cli ksef-receive DIR --from YYYY.MM.DD --to YYYY.MM.DD --register RD
//                                               purchase invoices received from it
// A command that failed, or reported an error on its way, exits non-zero.
#include "apps/cli/CliStreams.h"
#include "apps/cli/DocumentCommands.h"
#include "apps/cli/ExchangeCommands.h"
#include "apps/cli/KsefCommands.h"
#include "exchange/ksef/KsefExchange.h"
#include "apps/cli/ServerCommands.h"
#include "apps/cli/VatCommands.h"
#include "foundation/core/Messages.h"
#include "qx/FieldNames.h"
#include "foundation/core/RegionalFormats.h"
#include "foundation/core/TextEncoding.h"
#include "foundation/printing/TextPrintModule.h"
#include "foundation/startup/DataModule.h"
#include "foundation/startup/DataTree.h"
#include "foundation/store/Connection.h"
#include "foundation/store/IndexRepair.h"
#include "invoicing/documents/ClipboardDocument.h"
#include "invoicing/documents/DocumentSession.h"
#include "tools/demo/DemoData.h"
#include "invoicing/registers/DocumentNumbering.h"
#include "invoicing/data/InvoicingDataModule.h"
#include "invoicing/data/InvoicingTables.h"
#include "invoicing/documentindex/DocumentIndex.h"
#include "invoicing/printing/GraphicInvoicePrintout.h"
#include "invoicing/printing/TextInvoicePrintout.h"
#include "invoicing/registerprintouts/RegisterReports.h"
#include "invoicing/verification/DatabaseVerification.h"
#include "foundation/core/Progress.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSet>
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <algorithm>

namespace {

using qx::cli::err;
using qx::cli::out;


// Passes every message on to the standard error stream and counts the errors among them.
class CountingSink : public qx::MessageSink {
public:
    explicit CountingSink(qx::MessageSink *next) : next_(next) {}
    qx::MessageAnswer show(const qx::Message &message) override
    {
        if (message.icon == qx::MessageIcon::Error)
            ++errors;
        return next_->show(message);
    }
    int errors = 0;

private:
    qx::MessageSink *next_;
};

int usage()
{
    err() << "Użycie:\n"
             "  fakturnik-cli init KATALOG [--nazwa NAZWA] [--server postgresql://UŻYTKOWNIK@HOST:PORT/BAZA]\n"
             "  fakturnik-cli migrate KATALOG --to-server postgresql://... | --to-files\n"
             "  fakturnik-cli demo KATALOG [--documents N] [--seed S] [--rok RRRR] [--nazwa NAZWA] [--server postgresql://...]\n"
             "  fakturnik-cli info KATALOG [dr=KATALOG_FIRMY] [rok RRRR]\n"
             "  fakturnik-cli naprawa KATALOG [dr=...] [rok RRRR]\n"
             "  fakturnik-cli parametr KATALOG NUMER [WARTOSC]\n"
             "  fakturnik-cli add KATALOG PLIK [dr=...] [rok RRRR] [--encoding 1250]\n"
             "  fakturnik-cli print KATALOG RD=.. ROK=.. [MC=..] NRD=.. --text PLIK [--encoding none|mazovia|852|1250]\n"
             "  fakturnik-cli print KATALOG RD=.. ROK=.. [MC=..] NRD=.. --pdf PLIK\n"
             "  fakturnik-cli print KATALOG --from RRRR.MM.DD --to RRRR.MM.DD --register RD --pdf KATALOG\n"
             "  fakturnik-cli weryfikacja KATALOG [--usun] [--napraw] [dr=...] [rok RRRR]\n"
             "  fakturnik-cli convert KATALOG RD=.. ROK=.. [MC=..] NRD=.. [RD=.. ROK=.. NRD=.. ...]\n"
             "  fakturnik-cli copy KATALOG RD=.. ROK=.. [MC=..] NRD=.. [...] [--raise PROCENT]\n"
             "  fakturnik-cli report KATALOG --register RD --from RRRR.MM.DD --to RRRR.MM.DD\n"
             "      --kind rejestr|kontrahenci|material|pkwiu|oznaczenie|stawki --text PLIK [--encoding none|mazovia|852|1250]\n"
             "  fakturnik-cli jpk-fa KATALOG --register RD --from RRRR.MM.DD --to RRRR.MM.DD [--wersja 1|4] PLIK\n"
             "  fakturnik-cli ksef-xml KATALOG RD=.. ROK=.. [MC=..] NRD=.. PLIK\n"
             "  fakturnik-cli ksef-import KATALOG --register RD PLIK...\n"
             "  fakturnik-cli vat-import KATALOG --okres RRRR.MM [--numeracja-roczna]\n"
             "  fakturnik-cli vat-post KATALOG --okres RRRR.MM [--unpost]\n"
             "  fakturnik-cli vat7 KATALOG --okres RRRR.MM [--xml PLIK]\n"
             "  fakturnik-cli jpk-vat KATALOG --okres RRRR.MM PLIK\n"
             "  fakturnik-cli jpk-v7 KATALOG --okres RRRR.MM [--kwartalnie] [--korekta] PLIK\n"
             "  fakturnik-cli vat-ue KATALOG --okres RRRR.MM [--zastap] [--pdf PLIK [--data DD-MM-RRRR]]\n"
             "  fakturnik-cli vat-report KATALOG --register RD|--zestawienie --okres RRRR.MM --pdf PLIK\n"
             "  fakturnik-cli ksef-settings KATALOG [--environment test|demo|produkcja] [--token-stdin]\n"
             "  fakturnik-cli ksef-send KATALOG [--wsadowo|--online] RD=.. ROK=.. [MC=..] NRD=.. [...]\n"
             "  fakturnik-cli ksef-receive KATALOG --from RRRR.MM.DD --to RRRR.MM.DD --register RD\n";
    err().flush();
    return 2;
}

QString directoryArgument(const QString &arg)
{
    QString dir = QDir(arg).absolutePath();
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

// Starts the data module on DIR with the rest of the arguments as the program's command line.
struct Started {
    qx::AppContext context;
    std::unique_ptr<qx::InvoicingDataModule> dataModule;
};

std::unique_ptr<Started> startOn(const QString &dir, const QStringList &commandLine)
{
    auto s = std::make_unique<Started>();
    s->context = qx::AppContext::forToday(QDate::currentDate(), qx::AppContext::InvoicingProgram);
    s->context.workingDirectory = directoryArgument(dir);
    s->context.commandLine = qx::CommandLine::parse(commandLine);
    s->dataModule = std::make_unique<qx::InvoicingDataModule>(s->context);
    if (!s->dataModule->start())
        return nullptr;
    qx::ksef::useCompanyEnvironment(*s->dataModule);
    return s;
}

// The server a new company is made on (its database created when missing); nothing for a
// company in files, and nothing with error set when the address is wrong.
std::optional<qx::ServerStore::Settings> serverSettings(const QString &url, QString *error)
{
    if (url.isEmpty())
        return std::nullopt;
    const auto address = qx::ServerAddress::fromUrl(url, error);
    if (!address || address->database.isEmpty()) {
        if (error->isEmpty())
            *error = QStringLiteral("W adresie serwera brak nazwy bazy.");
        return std::nullopt;
    }
    if (!qx::Connection::createServerDatabase(*address, error))
        return std::nullopt;
    return qx::ServerStore::Settings{*address, QString()};
}

int init(const QStringList &args)
{
    if (args.isEmpty())
        return usage();
    const QString dir = directoryArgument(args[0]);
    QString name = QStringLiteral("Nowa firma");
    const int nameAt = args.indexOf(QStringLiteral("--nazwa"));
    if (nameAt > 0 && nameAt + 1 < args.size())
        name = args[nameAt + 1];
    QString serverUrl;
    if (!qx::cli::serverOption(args, &serverUrl))
        return 2;
    QString error;
    const auto server = serverSettings(serverUrl, &error);
    if (!error.isEmpty()) {
        err() << error << Qt::endl;
        return 1;
    }
    qx::AppContext ctx = qx::AppContext::forToday(QDate::currentDate(), qx::AppContext::InvoicingProgram);
    const bool made = qx::DataTree::createWhole(
        dir,
        [&](const QString &folder, QString *why) {
            if (server && qx::Table::tableExists(folder + QStringLiteral("FIRMA.DB"))) {
                *why = QStringLiteral("Baza %1 na serwerze zawiera już dane firmy.").arg(server->address.database);
                return false;
            }
            qx::AppContext here = ctx;
            here.workingDirectory = folder;
            qx::InvoicingDataModule dm(here);
            return dm.createTree(folder, folder, here.workingYear, name, why);
        },
        &error, server);
    if (!made) {
        err() << "Nie można utworzyć danych firmy: " << error << Qt::endl;
        return 1;
    }
    out() << "Utworzono dane firmy w " << dir << " (rok " << ctx.workingYear << ")";
    if (server)
        out() << ", tabele na serwerze " << server->address.url();
    out() << Qt::endl;
    return 0;
}

int demo(const QStringList &args)
{
    if (args.isEmpty() || args[0].startsWith(QLatin1String("--")))
        return usage();
    const QString dir = directoryArgument(args[0]);
    QString serverUrl;
    qx::DemoOptions options;
    options.year = QDate::currentDate().year();
    options.today = QDate::currentDate();
    for (int i = 1; i < args.size(); ++i) {
        const QString option = args[i];
        if (i + 1 >= args.size()) {
            err() << "Brak wartości opcji " << option << Qt::endl;
            return 2;
        }
        const QString value = args[++i];
        bool ok = false;
        if (option == QLatin1String("--documents")) {
            options.documents = value.toInt(&ok);
            if (!ok || options.documents < 0) {
                err() << "Nieprawidłowa liczba dokumentów: " << value << Qt::endl;
                return 2;
            }
        } else if (option == QLatin1String("--seed")) {
            options.seed = value.toULongLong(&ok);
            if (!ok) {
                err() << "Nieprawidłowy zarodek losowania: " << value << Qt::endl;
                return 2;
            }
        } else if (option == QLatin1String("--rok")) {
            options.year = value.toInt(&ok);
            if (!ok || value.size() != 4 || options.year < 1900) {
                err() << "Nieprawidłowy rok: " << value << Qt::endl;
                return 2;
            }
        } else if (option == QLatin1String("--nazwa")) {
            options.companyName = value;
        } else if (option == QLatin1String("--server")) {
            serverUrl = value;
        } else {
            err() << "Nieznana opcja: " << option << Qt::endl;
            return usage();
        }
    }
    QString error;
    const auto server = serverSettings(serverUrl, &error);
    if (!error.isEmpty()) {
        err() << error << Qt::endl;
        return 1;
    }
    std::optional<qx::DemoSummary> summary;
    if (!qx::DataTree::createWhole(
            dir,
            [&](const QString &folder, QString *why) {
                if (server && qx::Table::tableExists(folder + QStringLiteral("FIRMA.DB"))) {
                    *why = QStringLiteral("Baza %1 na serwerze zawiera już dane firmy.").arg(server->address.database);
                    return false;
                }
                summary = qx::DemoData::create(folder, options, why);
                return summary.has_value();
            },
            &error, server))
        summary.reset();
    if (!summary) {
        err() << "Nie można utworzyć danych demonstracyjnych: " << error << Qt::endl;
        return 1;
    }
    out() << "Utworzono firmę demonstracyjną w " << dir << " (rok " << options.year << ")\n"
          << "Kontrahenci: " << summary->contractors << '\n'
          << "Indeks materiałowy: " << summary->materials << '\n'
          << "Tabele kursów: " << summary->exchangeTables << '\n'
          << "Dokumenty: " << summary->documents << " (pozycje: " << summary->lines
          << ", wpłaty: " << summary->payments << ")\n";
    for (auto it = summary->documentsByRegister.cbegin(); it != summary->documentsByRegister.cend(); ++it)
        out() << "  " << it.key().leftJustified(5) << it.value() << '\n';
    out() << "Rejestry VAT: " << summary->vatEntries << " zapisów, zaksięgowane miesiące: " << summary->vatPostedMonths
          << '\n';
    out() << "Czas: " << QString::number(summary->milliseconds / 1000.0, 'f', 2).replace(u'.', u',') << " s"
          << Qt::endl;
    return 0;
}

int info(const QStringList &args)
{
    auto s = startOn(args[0], args.mid(1));
    if (!s)
        return 1;
    const qx::AppContext &c = s->context;
    out() << "Katalog roboczy: " << c.workingDirectory << '\n'
          << "Katalog firmy: " << c.companyDirectory << '\n'
          << "Firma: "
          << (s->dataModule->company.isOpen() ? s->dataModule->company.string(qx::fld::SKROT)
                                               : QStringLiteral("(brak danych o firmie)"))
          << '\n'
          << "Rok: " << c.workingYear << '\n'
          << "Lata: " << c.yearList.join(QLatin1Char(' ')) << '\n'
          << "Użytkownik: " << c.userName << '\n'
          << "Ostatni zamknięty miesiąc: " << c.lastClosedMonth << '\n'
          << "Otwarte tabele: " << s->dataModule->session().openedCountText() << Qt::endl;
    for (const QString &t : s->dataModule->session().openedTables())
        out() << "  " << t << '\n';
    // Every table file through SQLite's integrity check: damage is reported, not passed over.
    const QStringList tables = s->dataModule->session().openedTables();
    s->dataModule->closeAll();
    int damaged = 0;
    for (const QString &t : tables) {
        const QStringList problems = qx::IndexRepair::checkIntegrity(t);
        if (problems.isEmpty())
            continue;
        ++damaged;
        err() << "Tabela " << t << ".DB jest uszkodzona:\n";
        for (const QString &p : problems)
            err() << "  " << p << '\n';
    }
    out() << "Sprawdzenie tabel: " << (damaged ? QStringLiteral("uszkodzone %1 z %2").arg(damaged).arg(tables.size())
                                               : QStringLiteral("wszystkie poprawne"))
          << Qt::endl;
    err().flush();
    return damaged ? 1 : 0;
}

int repair(const QStringList &args)
{
    auto s = startOn(args[0], args.mid(1));
    if (!s)
        return 1;
    const QStringList tables = s->dataModule->session().openedTables();
    s->dataModule->closeAll();
    bool allRepaired = true;
    QStringList lines;
    qx::IndexRepair::run(
        tables, [&](const QString &l) { lines << l; },
        [&](const QString &l) {
            lines.last() = l;
            allRepaired = allRepaired && !l.endsWith(QStringLiteral(" nienaprawiono."));
        },
        // The program's descriptions hold what the structure files do not (triggers).
        [&](const QString &basePath) { return s->dataModule->descriptionOf(basePath); });
    for (const QString &l : lines)
        out() << l << '\n';
    out().flush();
    return allRepaired ? 0 : 1;
}

// "Weryfikacja błędów": the report on stdout; --usun deletes the lines without a document,
// --napraw recomputes the wrong totals. Exits 1 while errors remain (numbering errors are only
// reported, so they always remain).
int verify(const QStringList &args)
{
    QStringList commandLine = args.mid(1);
    const bool remove = commandLine.removeAll(QStringLiteral("--usun")) > 0;
    const bool repairTotals = commandLine.removeAll(QStringLiteral("--napraw")) > 0;
    auto s = startOn(args[0], commandLine);
    if (!s)
        return 1;
    qx::DatabaseVerification verification(*s->dataModule);
    qx::NullProgress progress;
    QString error;
    const auto found = verification.run(progress, &error);
    if (!found) {
        err() << "Weryfikacja nie jest możliwa: " << error << Qt::endl;
        return 1;
    }
    for (const QString &line : found->report())
        out() << line << '\n';
    using Kind = qx::DatabaseVerification::Kind;
    int remaining = int(found->findings.size());
    if (remove && found->has(Kind::OrphanLine)) {
        const auto n = verification.removeOrphanLines(*found, &error);
        if (!n) {
            err() << "Nie usunięto pozycji: " << error << Qt::endl;
            return 1;
        }
        out() << "Usunięto pozycji: " << *n << '\n';
        remaining -= found->count(Kind::OrphanLine);
    }
    if (repairTotals && found->has(Kind::WrongTotal)) {
        const auto n = verification.repairTotals(*found, &error);
        if (!n) {
            err() << "Nie naprawiono nagłówków: " << error << Qt::endl;
            return 1;
        }
        out() << "Naprawiono nagłówków: " << *n << '\n';
        remaining -= found->count(Kind::WrongTotal);
    }
    out().flush();
    if (remaining > 0) {
        err() << "Błędów w bazie: " << remaining << Qt::endl;
        return 1;
    }
    return 0;
}

int parameter(const QStringList &args)
{
    if (args.size() < 2)
        return usage();
    bool ok = false;
    const int number = args[1].toInt(&ok);
    if (!ok || !qx::ParameterStore::defaultFor(number)) {
        err() << "Nieprawidłowy numer parametru: " << args[1] << Qt::endl;
        return 2;
    }
    auto s = startOn(args[0], {});
    if (!s)
        return 1;
    const std::optional<QString> value = args.size() > 2 ? std::optional<QString>(args[2]) : std::nullopt;
    out() << s->dataModule->readParameter(number, value) << Qt::endl;
    return 0;
}

// A document from a file written as the clipboard's text, made with the editor's rules and
// checks; nothing stays on file when it is refused.
int add(const QStringList &args)
{
    if (args.size() < 2)
        return usage();
    QStringList commandLine = args.mid(2);
    qx::TextEncoding::Kind encoding = qx::TextEncoding::Kind::Utf8;
    if (const int at = commandLine.indexOf(QStringLiteral("--encoding")); at >= 0) {
        const QString name = commandLine.value(at + 1);
        if (name == QLatin1String("1250") || name.compare(QLatin1String("windows-1250"), Qt::CaseInsensitive) == 0)
            encoding = qx::TextEncoding::Kind::Windows1250;
        else if (name.compare(QLatin1String("utf-8"), Qt::CaseInsensitive) != 0
                 && name.compare(QLatin1String("utf8"), Qt::CaseInsensitive) != 0) {
            err() << "Nieznane kodowanie: " << name.left(40) << " (dostępne: utf-8, 1250)" << Qt::endl;
            return 2;
        }
        commandLine.remove(at, std::min<qsizetype>(2, commandLine.size() - at));
    }
    QFile file(args[1]);
    if (!file.open(QIODevice::ReadOnly)) {
        err() << "Nie można odczytać pliku " << args[1] << ": " << file.errorString() << Qt::endl;
        return 1;
    }
    auto s = startOn(args[0], commandLine);
    if (!s)
        return 1;
    qx::InvoicingDataModule &dm = *s->dataModule;
    QString error;
    if (!qx::ClipboardDocument::createFrom(dm, file, encoding, &error)) {
        err() << "Plik " << args[1] << ": " << error << Qt::endl;
        return 1;
    }
    // Closed as the editor closes it; the questions are answered "No" here.
    const auto closed = qx::DocumentSession(dm).close(
        {.ask = [](const qx::DocumentSession::ClosingQuestion &q) { return qx::askYesNo(q.text); }});
    if (!closed.warning.isEmpty())
        err() << closed.warning << Qt::endl;
    qx::cli::printNumberAndTotals(dm, dm.headers);
    return 0;
}

// The PDFs of every document of one register dated within a period, one file per document in
// the folder, named by the printed number.
int printPeriod(const QString &dir, const QString &from, const QString &to, const QString &rd, const QString &folder,
                const QStringList &others)
{
    const auto period = qx::cli::periodOf(from, to);
    if (!period)
        return 1;
    const QDate first = period->first;
    if (rd.trimmed().isEmpty()) {
        err() << "Podaj rejestr: --register RD" << Qt::endl;
        return 1;
    }
    const QString year = QString::number(first.year());
    auto s = startOn(dir, QStringList{QStringLiteral("rok"), year} + others);
    if (!s)
        return 1;
    qx::InvoicingDataModule &dm = *s->dataModule;
    if (dm.context().workingYear != year || !dm.registers.findKey({rd})) {
        err() << "Nie znaleziono rejestru " << rd << " w roku " << year << Qt::endl;
        return 1;
    }
    if (!QDir().mkpath(folder)) {
        err() << "Nie można utworzyć katalogu " << QDir::toNativeSeparators(folder) << Qt::endl;
        return 1;
    }
    const QDir target(folder);
    dm.selectDocuments(rd, QStringLiteral("13"), false);
    auto inPeriod = [&]() {
        const QString date = dm.headers.string(qx::fld::DATA);
        return date >= from && date <= to;
    };
    int total = 0;
    for (dm.headers.first(); !dm.headers.eof(); dm.headers.next())
        total += inPeriod() ? 1 : 0;
    int written = 0;
    QSet<QString> names;
    qx::DocumentNumbering numbering(dm);
    for (dm.headers.first(); !dm.headers.eof(); dm.headers.next()) {
        if (!inPeriod())
            continue;
        QString name = qx::GraphicInvoicePrintout::fileNameFor(numbering.printedNumber(dm.headers));
        // Two documents printed with the same number keep both files.
        for (int n = 2; names.contains(name); ++n)
            name = qx::GraphicInvoicePrintout::fileNameFor(numbering.printedNumber(dm.headers) + QStringLiteral(" (%1)").arg(n));
        names.insert(name);
        QString error;
        if (!qx::GraphicInvoicePrintout::writePdf(dm, target.filePath(name), {}, &error)) {
            err() << Qt::endl << error << Qt::endl;
            return 1;
        }
        ++written;
        if (total >= 50 && (written % 50 == 0 || written == total))
            err() << "\rZapisano " << written << " z " << total << " dokumentów" << (written == total ? "\n" : "") << Qt::flush;
    }
    out() << "Dokumenty: " << written << " w " << QDir::toNativeSeparators(target.absolutePath()) << Qt::endl;
    return 0;
}

// The Polish letters of a text file named by --encoding; says what is wrong otherwise.
std::optional<qx::PrintSettings::Pl> encodingOption(const QString &value)
{
    const struct {
        const char *name;
        qx::PrintSettings::Pl pl;
    } encodings[] = {{"none", qx::PrintSettings::drBRAK},
                     {"mazovia", qx::PrintSettings::drMAZOWIA},
                     {"852", qx::PrintSettings::drLATIN},
                     {"1250", qx::PrintSettings::drLATIN852}};
    const auto *e = std::find_if(std::begin(encodings), std::end(encodings),
                                 [&](const auto &e) { return value.compare(QLatin1String(e.name), Qt::CaseInsensitive) == 0; });
    if (e == std::end(encodings)) {
        err() << "Nieznane kodowanie: " << value.left(40) << " (dostępne: none, mazovia, 852, 1250)" << Qt::endl;
        return std::nullopt;
    }
    return e->pl;
}

// The print module writing the uncut text file, as a text printout's file output does.
void textFileOutput(qx::TextPrintModule &module, const QString &file, qx::PrintSettings::Pl letters)
{
    module.settings = qx::PrintSettings::loadUserSettings();
    module.settings.typWydruku = qx::PrintSettings::drBW;
    module.settings.bufor = false;
    module.settings.pl = letters;
    module.exportFileName = file;
}

// The printout of one document, found by the szukaj keys: the text printout as the uncut text
// file, or the graphic printout as a PDF; or the PDFs of a register's documents of a period.
int print(const QStringList &args)
{
    QStringList rest = args.mid(1);
    QString file, pdf, from, to, rd;
    qx::PrintSettings::Pl letters = qx::PrintSettings::drLATIN852;
    static const QStringList valued = {QStringLiteral("--text"), QStringLiteral("--encoding"), QStringLiteral("--pdf"),
                                       QStringLiteral("--from"), QStringLiteral("--to"), QStringLiteral("--register")};
    for (int i = 0; i < rest.size();) {
        const QString option = rest[i];
        if (!valued.contains(option)) {
            ++i;
            continue;
        }
        if (i + 1 >= rest.size()) {
            err() << "Brak wartości opcji " << option << Qt::endl;
            return 1;
        }
        const QString value = rest[i + 1];
        rest.remove(i, 2);
        if (option == QLatin1String("--text")) {
            file = value;
            continue;
        }
        if (option == QLatin1String("--pdf")) {
            pdf = value;
            continue;
        }
        if (option == QLatin1String("--from") || option == QLatin1String("--to") || option == QLatin1String("--register")) {
            (option == QLatin1String("--from") ? from : option == QLatin1String("--to") ? to : rd) = value;
            continue;
        }
        const auto pl = encodingOption(value);
        if (!pl)
            return 1;
        letters = *pl;
    }
    if (!file.isEmpty() && !pdf.isEmpty()) {
        err() << "Podaj jeden plik wydruku: --text PLIK albo --pdf PLIK" << Qt::endl;
        return 1;
    }
    if (file.isEmpty() && pdf.isEmpty()) {
        err() << "Podaj plik wydruku: --text PLIK albo --pdf PLIK" << Qt::endl;
        return 1;
    }
    // The keys of the szukaj command word, and nothing else.
    QMap<QString, QString> key;
    QStringList others;
    for (const QString &a : rest) {
        const int eq = a.indexOf(QLatin1Char('='));
        const QString name = a.left(eq);
        if (eq > 0 && (name == QLatin1String("RD") || name == QLatin1String("ROK") || name == QLatin1String("MC")
                       || name == QLatin1String("NRD")))
            key[name] = a.mid(eq + 1);
        else if (name == QLatin1String("dr"))
            others << a;
        else {
            err() << "Nieznany argument: " << a.left(60) << " (klucz dokumentu: RD=.. ROK=.. MC=.. NRD=..)" << Qt::endl;
            return 1;
        }
    }
    const bool period = !from.isEmpty() || !to.isEmpty() || !rd.isEmpty();
    if (period) {
        if (!key.isEmpty() || pdf.isEmpty()) {
            err() << "Okres drukuje się do katalogu PDF: --from RRRR.MM.DD --to RRRR.MM.DD --register RD --pdf KATALOG, bez klucza dokumentu"
                  << Qt::endl;
            return 1;
        }
        return printPeriod(args[0], from, to, rd, pdf, others);
    }
    bool numberOk = false;
    key.value(qx::fld::NRD).toLongLong(&numberOk);
    const QString year = key.value(qx::fld::ROK);
    if (key.value(qx::fld::RD).isEmpty() || !numberOk || year.size() != 4 || !year.toInt()) {
        err() << "Nieprawidłowy klucz dokumentu: podaj RD=.. ROK=RRRR [MC=..] NRD=numer" << Qt::endl;
        return 1;
    }
    QStringList commandLine = {QStringLiteral("rok"), year, QStringLiteral("szukaj")};
    for (auto it = key.cbegin(); it != key.cend(); ++it)
        commandLine << it.key() + QLatin1Char('=') + it.value();
    auto s = startOn(args[0], commandLine + others);
    if (!s)
        return 1;
    qx::InvoicingDataModule &dm = *s->dataModule;
    if (dm.context().workingYear != year || !qx::DocumentIndex(dm).showFromCommandLine(dm.context().commandLine)) {
        err() << "Nie znaleziono dokumentu RD=" << key.value(qx::fld::RD) << " ROK=" << year
              << " MC=" << key.value(qx::fld::MC) << " NRD=" << key.value(qx::fld::NRD) << Qt::endl;
        return 1;
    }
    if (!pdf.isEmpty()) {
        QString error;
        if (!qx::GraphicInvoicePrintout::writePdf(dm, pdf, {}, &error)) {
            err() << error << Qt::endl;
            return 1;
        }
        out() << pdf << Qt::endl;
        return 0;
    }
    qx::TextPrintModule module;
    textFileOutput(module, file, letters);
    if (!qx::TextInvoicePrintout::print(dm, module, false))
        return 1;
    out() << file << Qt::endl;
    return 0;
}

// A register or a summary of a register's documents of a period, as the uncut text file.
int report(const QStringList &args)
{
    static const QStringList valued = {QStringLiteral("--register"), QStringLiteral("--from"), QStringLiteral("--to"),
                                       QStringLiteral("--kind"), QStringLiteral("--text"), QStringLiteral("--encoding")};
    QMap<QString, QString> options;
    QStringList others;
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        if (valued.contains(a)) {
            if (i + 1 >= args.size()) {
                err() << "Brak wartości opcji " << a << Qt::endl;
                return 1;
            }
            options[a] = args[++i];
        } else if (a.startsWith(QLatin1String("dr=")))
            others << a;
        else {
            err() << "Nieznany argument: " << a.left(60) << Qt::endl;
            return 1;
        }
    }
    const QString rd = options.value(QStringLiteral("--register")).trimmed();
    const QString file = options.value(QStringLiteral("--text"));
    if (rd.isEmpty() || file.isEmpty()) {
        err() << "Podaj rejestr i plik: --register RD --text PLIK" << Qt::endl;
        return 1;
    }
    qx::PrintSettings::Pl letters = qx::PrintSettings::drLATIN852;
    if (options.contains(QStringLiteral("--encoding"))) {
        const auto pl = encodingOption(options.value(QStringLiteral("--encoding")));
        if (!pl)
            return 1;
        letters = *pl;
    }
    using Kind = qx::RegisterSummary::Kind;
    const struct {
        const char *name;
        std::optional<Kind> kind; // none: the register itself
    } kinds[] = {{"rejestr", std::nullopt},       {"kontrahenci", Kind::Contractors}, {"material", Kind::Materials},
                 {"pkwiu", Kind::Pkwiu},          {"oznaczenie", Kind::Marks},        {"stawki", Kind::Rates}};
    const QString kindName = options.value(QStringLiteral("--kind"), QStringLiteral("rejestr"));
    const auto *kind = std::find_if(std::begin(kinds), std::end(kinds),
                                    [&](const auto &k) { return kindName == QLatin1String(k.name); });
    if (kind == std::end(kinds)) {
        err() << "Nieznany rodzaj zestawienia: " << kindName.left(40)
              << " (dostępne: rejestr, kontrahenci, material, pkwiu, oznaczenie, stawki)" << Qt::endl;
        return 1;
    }
    const qx::RegisterPeriod period{options.value(QStringLiteral("--from")), options.value(QStringLiteral("--to"))};
    if (const QString problem = period.problem(); !problem.isEmpty()) {
        err() << problem << Qt::endl;
        return 1;
    }
    const QString year = period.from.left(4);
    auto s = startOn(args[0], QStringList{QStringLiteral("rok"), year} + others);
    if (!s)
        return 1;
    qx::InvoicingDataModule &dm = *s->dataModule;
    if (dm.context().workingYear != year) {
        err() << "Brak danych roku " << year << Qt::endl;
        return 1;
    }
    qx::TextPrintModule module;
    textFileOutput(module, file, letters);
    // Straight into the file as the lines come: a register of a year is not held in memory.
    module.settings.bufor = true;
    qx::RegisterReports reports(dm);
    const bool ok = kind->kind ? reports.printSummary(module, rd, *kind->kind, period)
                               : reports.printRegister(module, rd, period);
    if (!ok)
        return 1;
    out() << file << Qt::endl;
    return 0;
}

} // namespace

// The commands that draw printouts.
const char *const kPrintingCommands[] = {"print", "vat-report", "vat-ue"};

int main(int argc, char **argv)
{
    // The graphic printout measures and draws text with fonts: printing gets a GUI application
    // with no window system unless one is asked for.
    const bool printing = argc > 1
        && std::any_of(std::begin(kPrintingCommands), std::end(kPrintingCommands),
                       [&](const char *c) { return qstrcmp(argv[1], c) == 0; });
    if (printing && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> application =
        printing ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    qx::RegionalFormats::standard().apply();
    const QStringList args = application->arguments().mid(1);
    if (args.size() < 2)
        return usage();
    const QString command = args[0];
    const QStringList rest = args.mid(1);
    const struct {
        const char *name;
        int (*run)(const QStringList &);
    } commands[] = {{"init", init},       {"demo", demo},           {"info", info},
                    {"naprawa", repair},  {"parametr", parameter},  {"add", add},
                    {"print", print},     {"weryfikacja", verify},
                    {"convert", qx::cli::convert}, {"copy", qx::cli::copy}, {"report", report},
                    {"jpk-fa", qx::cli::jpkFa},     {"ksef-xml", qx::cli::ksefXml},
                    {"ksef-import", qx::cli::ksefImport}, {"migrate", qx::cli::migrate},
                    {"vat-import", qx::cli::vatImport}, {"vat-post", qx::cli::vatPost},
                    {"vat7", qx::cli::vat7}, {"jpk-vat", qx::cli::jpkVat}, {"jpk-v7", qx::cli::jpkV7},
                    {"vat-ue", qx::cli::vatUe}, {"vat-report", qx::cli::vatReport},
                    {"ksef-settings", qx::cli::ksefSettings}, {"ksef-send", qx::cli::ksefSend},
                    {"ksef-receive", qx::cli::ksefReceive}};
    CountingSink sink(qx::messageSink());
    qx::ScopedMessageSink counting(&sink);
    for (const auto &c : commands) {
        if (command != QLatin1String(c.name))
            continue;
        const int code = c.run(rest);
        out().flush();
        // An error reported on the way is a failure, even when the command went on.
        return code == 0 && sink.errors > 0 ? 1 : code;
    }
    return usage();
}
