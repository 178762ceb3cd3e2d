/*
 * Writes audit and e-invoice files from the company's data and reads suppliers' e-invoices into a
 * register. Each command first takes its options or keys out of the arguments, so that what is
 * left must be file names, then starts the module through startOn and hands it to a writer or
 * reader. Those report failure by an empty or false result and a text in error, which is printed
 * before exit code 1. Results go to the standard output, messages to the standard error.
 */
#include "apps/cli/ExchangeCommands.h"
#include "apps/cli/CliStreams.h"
#include "apps/cli/DocumentCommands.h"
#include "qx/FieldNames.h"

#include "exchange/JpkFaWriter.h"
#include "exchange/KsefInvoiceReader.h"
#include "exchange/KsefInvoiceWriter.h"
#include "foundation/core/Progress.h"
#include "invoicing/documentindex/DocumentIndex.h"

#include <QDate>

namespace qx::cli {

namespace {

} // namespace

int jpkFa(const QStringList &args)
{
    QStringList rest = args.mid(1);
    QString rd, from, to, version;
    // Each call removes an option with its value from rest. An option not given is no failure
    // here; its string stays empty and is judged further down.
    if (!takeOption(rest, QStringLiteral("--register"), &rd) || !takeOption(rest, QStringLiteral("--from"), &from)
        || !takeOption(rest, QStringLiteral("--to"), &to) || !takeOption(rest, QStringLiteral("--wersja"), &version))
        return 1;
    const auto period = periodOf(from, to);
    if (!period)
        return 1;
    const auto [first, last] = *period;
    if (rd.trimmed().isEmpty()) {
        err() << "Podaj rejestr: --register RD" << Qt::endl;
        return 1;
    }
    // The first day of the period picks the version, and --wersja replaces it when given.
    int v = JpkFaWriter::defaultVersion(first);
    if (!version.isEmpty()) {
        bool ok = false;
        v = version.toInt(&ok);
        if (!ok || !JpkFaWriter::isSupportedVersion(v)) {
            err() << "Nieznana wersja pliku JPK_FA: " << version.left(10) << " (dostępne: 1, 4)" << Qt::endl;
            return 1;
        }
    }
    // With the options gone just the file may remain. A leading "--" shows a misspelt option,
    // which would otherwise become the file's name.
    if (rest.size() != 1 || rest[0].startsWith(QLatin1String("--"))) {
        err() << "Podaj jeden plik JPK_FA (ostatni argument)" << Qt::endl;
        return 1;
    }
    // periodOf has made sure both ends lie in one year, so the year of the first day is enough.
    auto s = startOn(args[0], QString::number(first.year()), {});
    if (!s)
        return 1;
    NullProgress progress;
    QString error;
    const auto summary = JpkFaWriter::writeFile(*s->dataModule, {rd, first, last, v, {}}, rest[0], progress, &error);
    if (!summary) {
        err() << error << Qt::endl;
        return 1;
    }
    out() << "JPK_FA (" << v << "): " << rest[0] << "\nFaktury: " << summary->invoices << "\t"
          << summary->invoicesGross.formatPlain() << "\nWiersze: " << summary->rows << "\t" << summary->rowsNet.formatPlain()
          << Qt::endl;
    return 0;
}

int ksefXml(const QStringList &args)
{
    QStringList rest;
    const auto keys = keysOf(args.mid(1), &rest);
    if (!keys)
        return 1;
    // keysOf leaves in rest whatever is not part of a key, and that is where the file name comes
    // from.
    if (keys->size() != 1 || rest.size() != 1) {
        err() << "Podaj jeden dokument i jeden plik: ksef-xml KATALOG RD=.. ROK=.. [MC=..] NRD=.. PLIK" << Qt::endl;
        return 1;
    }
    const DocumentKey &k = keys->first();
    // The key is passed on as a "szukaj" command line, which showFromCommandLine reads back from
    // the context once the module runs.
    auto s = startOn(args[0], k.year,
                     {QStringLiteral("szukaj"), QStringLiteral("RD=") + k.registerCode, QStringLiteral("ROK=") + k.year,
                      QStringLiteral("MC=") + k.month, QStringLiteral("NRD=") + QString::number(k.number)});
    if (!s)
        return 1;
    InvoicingDataModule &dm = *s->dataModule;
    if (!DocumentIndex(dm).showFromCommandLine(dm.context().commandLine)) {
        err() << "Nie znaleziono dokumentu RD=" << k.registerCode << " ROK=" << k.year << " MC=" << k.month
              << " NRD=" << k.number << Qt::endl;
        return 1;
    }
    QString error;
    // The writer is given no key: it works on the document that the search above has shown, so the
    // search must come first.
    const auto hash = KsefInvoiceWriter::writeFile(dm, rest[0], &error);
    if (!hash) {
        err() << error << Qt::endl;
        return 1;
    }
    out() << rest[0] << '\t' << *hash << Qt::endl;
    return 0;
}

int ksefImport(const QStringList &args)
{
    QStringList files = args.mid(1);
    QString rd;
    if (!takeOption(files, QStringLiteral("--register"), &rd))
        return 1;
    // At least one file is required, and invoices.first() below relies on it.
    if (rd.trimmed().isEmpty() || files.isEmpty()) {
        err() << "Podaj rejestr i pliki: ksef-import KATALOG --register RD PLIK..." << Qt::endl;
        return 1;
    }
    // Every file is read and checked first: one bad file leaves the register as it was.
    QList<KsefInvoice> invoices;
    for (const QString &f : std::as_const(files)) {
        QString error;
        auto invoice = KsefInvoiceReader::readFile(f, &error);
        if (!invoice) {
            err() << "Plik " << f << ": " << error << Qt::endl;
            return 1;
        }
        invoices.append(*invoice);
    }
    // The first invoice's issue date picks the year for the whole run: "2025-03-14" gives "2025".
    const QString year = QDate::fromString(invoices.first().issueDate, Qt::ISODate).toString(QStringLiteral("yyyy"));
    auto s = startOn(args[0], year, {});
    if (!s)
        return 1;
    InvoicingDataModule &dm = *s->dataModule;
    // invoices and files have the same order and length, so i also names the file in a message.
    for (int i = 0; i < invoices.size(); ++i) {
        QString error;
        if (!KsefInvoiceReader::import(dm, rd, invoices[i], &error)) {
            err() << "Plik " << files[i] << ": " << error << Qt::endl;
            return 1;
        }
        // dm.headers is read straight after the import, while it still stands where the import
        // left it.
        printNumberAndTotals(dm, dm.headers);
    }
    return 0;
}

} // namespace qx::cli
