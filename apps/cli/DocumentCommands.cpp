/*
 * Makes new documents from existing ones and holds the helpers other commands use to read keys,
 * check periods and start the data module. convert and copy take the same path: keysOf turns the
 * words into checked keys, startOn opens the year of the first key, the conversion or copying
 * makes the documents, and printDocument finds each result in the year's table to print it. The
 * keys must share a year because one started module works on one year. Exit code 2 means too few
 * arguments, 1 a refusal or a failure.
 */
#include "apps/cli/DocumentCommands.h"
#include "apps/cli/CliStreams.h"
#include "qx/FieldNames.h"

#include "foundation/core/Messages.h"
#include "invoicing/corrections/DocumentConversion.h"
#include "invoicing/corrections/DocumentCopy.h"
#include "invoicing/data/InvoicingDataModule.h"
#include "invoicing/registers/DocumentNumbering.h"
#include "foundation/store/Table.h"

#include <QDate>
#include <QDir>
#include <QTextStream>

namespace qx::cli {

// The documents named on the command line, each by RD=.. ROK=.. [MC=..] NRD=.. (a new RD= begins
// the next); the other arguments stay in rest. Nothing, and the reason said, when a key is
// incomplete or the keys are of different years.
std::optional<QList<DocumentKey>> keysOf(const QStringList &args, QStringList *rest)
{
    QList<DocumentKey> keys;
    for (const QString &a : args) {
        // A word without '=' gives -1 here, so the eq > 0 test below sends it to rest; so does a
        // word that begins with '='.
        const int eq = a.indexOf(QLatin1Char('='));
        const QString name = a.left(eq);
        const QString value = a.mid(eq + 1);
        const bool keyField = eq > 0
                              && (name == QLatin1String("RD") || name == QLatin1String("ROK")
                                  || name == QLatin1String("MC") || name == QLatin1String("NRD"));
        if (!keyField) {
            rest->append(a);
        } else if (name == QLatin1String("RD")) {
            // The year and month start empty and the number at 0, so a part that is never given
            // shows up in the check after the loop.
            keys.append({value, {}, {}, 0});
        } else if (keys.isEmpty()) {
            err() << "Klucz dokumentu zaczyna się od RD=: " << a.left(60) << Qt::endl;
            return std::nullopt;
        } else if (name == QLatin1String("ROK")) {
            keys.last().year = value;
        } else if (name == QLatin1String("MC")) {
            keys.last().month = value;
        } else {
            bool ok = false;
            // "NRD=12a" does not convert and leaves 0, which the check below refuses just like a
            // number never given.
            keys.last().number = value.toLongLong(&ok);
            if (!ok)
                keys.last().number = 0;
        }
    }
    if (keys.isEmpty()) {
        err() << "Podaj dokument: RD=.. ROK=RRRR [MC=..] NRD=numer" << Qt::endl;
        return std::nullopt;
    }
    // Keys are checked after all words are read, because the parts that follow RD= may come in any
    // order. The month may stay empty. "ROK=24" fails on its length and "ROK=20a4" on toInt, which
    // gives 0.
    for (const DocumentKey &k : keys) {
        if (k.registerCode.isEmpty() || k.number <= 0 || k.year.size() != 4 || !k.year.toInt()) {
            err() << "Nieprawidłowy klucz dokumentu RD=" << k.registerCode << " ROK=" << k.year
                  << ": podaj RD=.. ROK=RRRR [MC=..] NRD=numer" << Qt::endl;
            return std::nullopt;
        }
        if (k.year != keys.first().year) {
            err() << "Dokumenty muszą być z jednego roku (" << keys.first().year << " i " << k.year << ")." << Qt::endl;
            return std::nullopt;
        }
    }
    return keys;
}

std::optional<std::pair<QDate, QDate>> periodOf(const QString &from, const QString &to)
{
    // The format is strict: "2024.02.30" gives an invalid date. So does the empty string of an
    // option left out, which makes both ends required.
    const QDate first = QDate::fromString(from, QStringLiteral("yyyy.MM.dd"));
    const QDate last = QDate::fromString(to, QStringLiteral("yyyy.MM.dd"));
    if (!first.isValid() || !last.isValid()) {
        err() << "Nieprawidłowa data okresu: podaj --from RRRR.MM.DD --to RRRR.MM.DD" << Qt::endl;
        return std::nullopt;
    }
    // A period of one day passes. 2023.12.01 to 2024.01.31 is in order but is refused, since
    // callers open the data of one year only.
    if (first > last || first.year() != last.year()) {
        err() << "Nieprawidłowy okres: " << from << " - " << to << " (początek nie później niż koniec, oba w jednym roku)"
              << Qt::endl;
        return std::nullopt;
    }
    return std::pair{first, last};
}

std::unique_ptr<Started> startOn(const QString &dir, const QString &year, const QStringList &others)
{
    // Started declares the context before the module built on it, so the context is destroyed
    // last.
    auto s = std::make_unique<Started>();
    s->context = AppContext::forToday(QDate::currentDate(), AppContext::InvoicingProgram);
    QString work = QDir(dir).absolutePath();
    // absolutePath ends with a slash only for the root directory, and the test keeps that from
    // becoming "//".
    if (!work.endsWith(QLatin1Char('/')))
        work += QLatin1Char('/');
    s->context.workingDirectory = work;
    s->context.commandLine = CommandLine::parse(QStringList{QStringLiteral("rok"), year} + others);
    s->dataModule = std::make_unique<InvoicingDataModule>(s->context);
    if (!s->dataModule->start())
        return nullptr;
    // A start that succeeds is not enough: the working year in the context afterwards must be the
    // one asked for.
    if (s->context.workingYear != year) {
        err() << "Brak danych roku " << year << '.' << Qt::endl;
        return nullptr;
    }
    return s;
}

namespace {

// The number and totals of a document as on file, as `add` prints them.
void printDocument(InvoicingDataModule &dm, const DocumentKey &key)
{
    // The document is looked up by all four parts of its key. A miss is only reported; the exit
    // code of the calling command does not change.
    Table header;
    if (!dm.openOfYear(header, QStringLiteral("NAGFAKS"), key.year)
        || !header.locate({fld::RD, fld::ROK, fld::MC, fld::NRD}, {key.registerCode, key.year, key.month, key.number})) {
        err() << "Nie można odczytać dokumentu " << key.registerCode << " nr " << key.number << Qt::endl;
        return;
    }
    printNumberAndTotals(dm, header);
}

} // namespace

// Reads the record the header table stands on, so the caller must position it first.
void printNumberAndTotals(InvoicingDataModule &dm, const Table &header)
{
    out() << DocumentNumbering(dm).printedNumber(header) << '\t' << header.money(fld::NETTO).formatPlain() << '\t'
          << header.money(fld::VAT).formatPlain() << '\t' << header.money(fld::KWOTA).formatPlain() << Qt::endl;
}

int convert(const QStringList &args)
{
    if (args.size() < 2)
        return 2;
    QStringList rest;
    const auto keys = keysOf(args.mid(1), &rest);
    if (!keys)
        return 1;
    // Words that are not part of a key reach the program's command line through startOn, so only
    // dr= is let through.
    for (const QString &r : rest)
        if (!r.startsWith(QLatin1String("dr="))) {
            err() << "Nieznany argument: " << r.left(60) << Qt::endl;
            return 1;
        }
    auto s = startOn(args[0], keys->first().year, rest);
    if (!s)
        return 1;
    // All the keys go into one call and one key comes back: several documents become a single
    // invoice.
    const auto made = DocumentConversion::convert(*s->dataModule, *keys);
    if (!made)
        return 1;
    printDocument(*s->dataModule, *made);
    return 0;
}

int copy(const QStringList &args)
{
    if (args.size() < 2)
        return 2;
    QStringList rest;
    const auto keys = keysOf(args.mid(1), &rest);
    if (!keys)
        return 1;
    DocumentCopy::Options options;
    QStringList others;
    for (int i = 0; i < rest.size(); ++i) {
        if (rest[i] == QLatin1String("--raise")) {
            if (i + 1 >= rest.size()) {
                err() << "Brak wartości opcji --raise" << Qt::endl;
                return 1;
            }
            options.changePrices = true;
            // The ++i steps over the percentage, so the loop does not take it for an unknown
            // argument. It stays text: "--raise 5" gives "5".
            options.percent = rest[++i];
        } else if (rest[i].startsWith(QLatin1String("dr="))) {
            others << rest[i];
        } else {
            err() << "Nieznany argument: " << rest[i].left(60) << Qt::endl;
            return 1;
        }
    }
    // The options are judged before the module starts, so a wrong percentage is refused without
    // opening the company's data.
    if (const QString refusal = DocumentCopy::optionsRefusal(options); !refusal.isEmpty()) {
        err() << refusal << Qt::endl;
        return 1;
    }
    auto s = startOn(args[0], keys->first().year, others);
    if (!s)
        return 1;
    InvoicingDataModule &dm = *s->dataModule;
    // copy asks for its options through a function; here it hands back those already read from the
    // arguments.
    const QList<DocumentKey> made = DocumentCopy::copy(dm, *keys, [&] { return std::optional(options); });
    for (const DocumentKey &key : made)
        printDocument(dm, key);
    // Copies that were made are printed even when some are missing: three keys and two copies give
    // two lines and exit code 1.
    return made.size() == keys->size() ? 0 : 1;
}

} // namespace qx::cli
