/*
 * Keeps the company's KSeF settings, sends its documents and receives its purchase invoices.
 * Settings are handled on the newest year of the directory, while sending and receiving open the
 * year of the keys or of the period. Those two check their arguments before the module starts,
 * then open a ksef::Errand on it and let the errand do the exchange. A failure of the whole run
 * comes back as an empty result with a text in error; trouble with single documents is listed and
 * turns the exit code to 1.
 */
#include "apps/cli/KsefCommands.h"
#include "apps/cli/CliStreams.h"
#include "apps/cli/DocumentCommands.h"
#include "qx/FieldNames.h"

#include "exchange/ksef/KsefExchange.h"
#include "exchange/ksef/KsefSettings.h"
#include "foundation/core/Progress.h"

#include <QDate>
#include <QDir>
#include <QTextStream>

#include <cstdio>

namespace qx::cli {

namespace {

// The company of DIR in its newest year (the settings belong to the company, not a year).
std::unique_ptr<Started> startOnCompany(const QString &dir)
{
    QString newest = QString::number(QDate::currentDate().year());
    // Only directories named by four digits count, and for these the order by name is the order by
    // year: 2023, 2024, 2025 gives 2025. Without any, the current year is tried.
    const QStringList years = QDir(dir).entryList({QStringLiteral("[0-9][0-9][0-9][0-9]")}, QDir::Dirs, QDir::Name);
    if (!years.isEmpty())
        newest = years.last();
    return startOn(dir, newest, {});
}

} // namespace

int ksefSettings(const QStringList &args)
{
    QStringList rest = args.mid(1);
    QString environment;
    if (!takeOption(rest, QStringLiteral("--environment"), &environment))
        return 1;
    // removeAll also takes out repeats, so any word left after it is unknown. The token itself
    // comes from the standard input, not from the arguments.
    const bool tokenFromInput = rest.removeAll(QStringLiteral("--token-stdin")) > 0;
    if (!rest.isEmpty()) {
        err() << "Nieznane argumenty: " << rest.join(u' ') << Qt::endl;
        return 1;
    }
    auto s = startOnCompany(args[0]);
    if (!s)
        return 1;
    // The settings are found by the NIP in the company's record, which is why the module must be
    // started first.
    ksef::Settings settings = ksef::Settings::load(s->dataModule->company.string(fld::NIP));
    QString error;
    // Without --environment the stored environment stays as loaded.
    if (!environment.isEmpty()) {
        const auto e = ksef::Settings::environmentOf(environment);
        if (!e) {
            err() << "Nieznane środowisko KSeF: " << environment.left(20) << " (test, demo, produkcja)" << Qt::endl;
            return 1;
        }
        settings.environment = *e;
    }
    // The settings are saved on each run that gets this far, also when no option was given, and
    // before the token is written.
    if (!settings.save(&error)) {
        err() << error << Qt::endl;
        return 1;
    }
    if (tokenFromInput) {
        QTextStream in(stdin);
        const QString token = in.readLine();
        // The store is built from the settings after the environment was changed, so it works with
        // the new choice. readLine has already dropped the line end.
        if (!ksef::TokenStore(settings).write(token, &error)) {
            err() << error << Qt::endl;
            return 1;
        }
    }
    const auto &info = ksef::Settings::info(settings.environment);
    // For the token only its presence is printed.
    out() << "NIP:\t" << settings.nip << "\nŚrodowisko:\t" << QLatin1String(info.code) << "\t" << settings.apiAddress()
          << "\nToken:\t" << (ksef::TokenStore(settings).exists() ? "zapisany" : "brak") << Qt::endl;
    return 0;
}

int ksefSend(const QStringList &args)
{
    QStringList given = args.mid(1);
    // One online session, or one batch package; by default the number of documents chooses.
    const bool batch = given.removeAll(QStringLiteral("--wsadowo")) > 0;
    // Both switches are taken out before keysOf runs, as it would put them in rest and the command
    // would be refused.
    const bool online = given.removeAll(QStringLiteral("--online")) > 0;
    // Batch would win if both switches were given, but that case is refused below before mode is
    // used.
    const ksef::SendMode mode = batch ? ksef::SendMode::Batch : online ? ksef::SendMode::Online : ksef::SendMode::Auto;
    QStringList rest;
    const auto keys = keysOf(given, &rest);
    if (!keys)
        return 1;
    if (keys->isEmpty() || !rest.isEmpty() || (batch && online)) {
        err() << "Podaj dokumenty: ksef-send KATALOG [--wsadowo|--online] RD=.. ROK=.. [MC=..] NRD=.. [...]" << Qt::endl;
        return 1;
    }
    auto s = startOn(args[0], keys->first().year, {});
    if (!s)
        return 1;
    InvoicingDataModule &dm = *s->dataModule;
    // Each document in its register's view of the year, as the main window shows it.
    auto positionOn = [&](int i) {
        // Takes an index because sendEach calls it too. It leaves dm.headers on the document, or
        // returns false when the register has no such key.
        const DocumentKey &k = keys->at(i);
        dm.selectDocuments(k.registerCode, QStringLiteral("13"), false);
        return dm.headers.locate({fld::RD, fld::ROK, fld::MC, fld::NRD}, {k.registerCode, k.year, k.month, k.number});
    };
    // All documents are looked up before the errand starts, so one mistyped key stops the command
    // with nothing sent.
    for (int i = 0; i < keys->size(); ++i) {
        if (!positionOn(i)) {
            const DocumentKey &k = keys->at(i);
            err() << "Nie znaleziono dokumentu RD=" << k.registerCode << " ROK=" << k.year << " MC=" << k.month
                  << " NRD=" << k.number << Qt::endl;
            return 1;
        }
    }
    QString error;
    auto errand = ksef::Errand::start(dm, &error);
    if (!errand) {
        err() << error << Qt::endl;
        return 1;
    }
    NullProgress progress;
    // sendEach gets a count and positionOn instead of records, and so moves dm.headers to each
    // document itself.
    const auto outcomes = errand->sendEach(int(keys->size()), positionOn, progress, &error, mode);
    if (!outcomes) {
        err() << error << Qt::endl;
        return 1;
    }
    // Each outcome other than Accepted counts: three documents with one refused print three lines
    // and end with exit code 1.
    int notAccepted = 0;
    for (const ksef::SendOutcome &o : *outcomes) {
        out() << ksef::describe(o) << Qt::endl;
        notAccepted += o.result == ksef::SendOutcome::Result::Accepted ? 0 : 1;
    }
    // A text can come along with outcomes; it is printed, while the exit code follows the count
    // alone.
    if (!error.isEmpty())
        err() << error << Qt::endl;
    if (notAccepted > 0) {
        err() << "Nie przyjęto w KSeF dokumentów: " << notAccepted << Qt::endl;
        return 1;
    }
    return 0;
}

int ksefReceive(const QStringList &args)
{
    QStringList rest = args.mid(1);
    QString from, to, rd;
    if (!takeOption(rest, QStringLiteral("--from"), &from) || !takeOption(rest, QStringLiteral("--to"), &to)
        || !takeOption(rest, QStringLiteral("--register"), &rd))
        return 1;
    // Words still left after the three options are refused, since this command takes no files.
    if (rd.trimmed().isEmpty() || !rest.isEmpty()) {
        err() << "Podaj okres i rejestr: ksef-receive KATALOG --from RRRR.MM.DD --to RRRR.MM.DD --register RD" << Qt::endl;
        return 1;
    }
    const auto period = periodOf(from, to);
    if (!period)
        return 1;
    auto s = startOn(args[0], QString::number(period->first.year()), {});
    if (!s)
        return 1;
    QString error;
    auto errand = ksef::Errand::start(*s->dataModule, &error);
    if (!errand) {
        err() << error << Qt::endl;
        return 1;
    }
    NullProgress progress;
    // The register code is passed on without surrounding blanks; the test above looked at the same
    // trimmed form.
    const auto summary = errand->receive(rd.trimmed(), period->first, period->second, progress, &error);
    if (!summary) {
        err() << error << Qt::endl;
        return 1;
    }
    out() << "Faktury w KSeF:\t" << summary->listed << "\nPobrane:\t" << summary->imported << "\nJuż w rejestrze:\t"
          << summary->present << Qt::endl;
    // Problems are printed after the counts and do not hide them: what was imported is reported
    // even when the exit code is 1.
    for (const QString &p : summary->problems)
        err() << p << Qt::endl;
    return summary->problems.isEmpty() ? 0 : 1;
}

} // namespace qx::cli
