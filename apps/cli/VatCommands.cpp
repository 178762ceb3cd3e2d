/*
 * Runs the VAT program's work for one month or its period: importing invoices, posting,
 * declarations, audit files and printouts. Commands with valued options or a file name take these
 * out first, because startVat refuses any word it does not know; startVat then checks --okres,
 * starts the module on that year and returns the month. The calculators and writers work on that
 * module and give back a result, or nothing and a reason. Results go to the standard output, while
 * warnings and most notes of success go to the standard error.
 */
#include "apps/cli/VatCommands.h"
#include "apps/cli/CliStreams.h"

#include "vatregister/data/VatDataModule.h"
#include "vatregister/entries/RegisterWork.h"
#include "vatregister/import/InvoiceImport.h"
#include "vatregister/declarations/Vat7Calculator.h"
#include "vatregister/declarations/Vat7Records.h"
#include "vatregister/declarations/Vat7Xml.h"
#include "vatregister/euvat/EuVatLines.h"
#include "vatregister/euvat/EuVatPrintout.h"
#include "vatregister/jpkvat/JpkVatWriter.h"
#include "vatregister/jpkv7/JpkV7Records.h"
#include "vatregister/jpkv7/JpkV7Writer.h"
#include "vatregister/posting/Posting.h"
#include "vatregister/printouts/RegisterPrintout.h"
#include "vatregister/printouts/SummaryPrintout.h"

#include "foundation/core/Messages.h"
#include "foundation/core/Progress.h"

#include <QDate>
#include <QHash>
#include <QDir>
#include <QRegularExpression>

namespace qx::cli {

namespace {

// The context comes before the module built on it, so it is destroyed after it. month is the
// two-digit text from --okres, such as "03".
struct VatStarted {
    AppContext context;
    std::unique_ptr<VatDataModule> dataModule;
    QString month;
};

// The VAT program's data module on DIR in the year of --okres YYYY.MM; the flags given are
// taken out of the arguments. Nothing, and the reason said, on a wrong period or a missing year.
std::unique_ptr<VatStarted> startVat(const QStringList &args, const QStringList &flags, QStringList *found)
{
    QStringList rest = args.mid(1);
    // A flag is reported once however often it was given, and all its repeats are removed. found
    // may be null when the caller has no flags.
    for (const QString &f : flags)
        if (rest.removeAll(f) > 0 && found)
            found->append(f);
    const int at = rest.indexOf(QStringLiteral("--okres"));
    // The emptiness test must come before args[0] is read. A first word beginning with "--" means
    // the directory was left out.
    if (args.isEmpty() || args[0].startsWith(QLatin1String("--")) || at < 0 || at + 1 >= rest.size()) {
        err() << "Podaj katalog i okres: KATALOG --okres RRRR.MM" << Qt::endl;
        return nullptr;
    }
    const QString period = rest[at + 1];
    // "2024.03" matches and gives "2024" and "03"; "2024.3" and "2024.13" do not. The expression
    // is static, so it is built once.
    static const QRegularExpression form(QStringLiteral("^(\\d{4})\\.(0[1-9]|1[0-2])$"));
    const auto match = form.match(period);
    if (!match.hasMatch()) {
        err() << "Nieprawidłowy okres: " << period.left(20) << " (oczekiwano RRRR.MM)" << Qt::endl;
        return nullptr;
    }
    rest.remove(at, 2);
    // The directory, flags and period are gone by now, so anything left is unknown to the command.
    if (!rest.isEmpty()) {
        err() << "Nieznany argument: " << rest.first().left(40) << Qt::endl;
        return nullptr;
    }
    auto s = std::make_unique<VatStarted>();
    s->context = AppContext::forToday(QDate::currentDate(), AppContext::VatProgram);
    QString work = QDir(args[0]).absolutePath();
    if (!work.endsWith(QLatin1Char('/')))
        work += QLatin1Char('/');
    s->context.workingDirectory = work;
    const QString year = match.captured(1);
    s->context.commandLine = CommandLine::parse({QStringLiteral("rok"), year});
    s->dataModule = std::make_unique<VatDataModule>(s->context);
    if (!s->dataModule->start())
        return nullptr;
    // As in startOn, a started module may stand on another year, and work on that would be wrong.
    if (s->context.workingYear != year) {
        err() << "Brak danych roku " << year << '.' << Qt::endl;
        return nullptr;
    }
    // Kept as text because selectMonth takes it so; where a number is needed, VatPeriod::monthOf
    // converts it.
    s->month = match.captured(2);
    return s;
}

} // namespace

int vatImport(const QStringList &args)
{
    const QString yearly = QStringLiteral("--numeracja-roczna");
    QStringList flags;
    auto s = startVat(args, {yearly}, &flags);
    if (!s)
        return 1;
    VatDataModule &dm = *s->dataModule;
    NullProgress progress;
    const auto result = InvoiceImport(dm).run(s->month, progress);
    if (!result)
        return 1;
    // Numbering follows the import because the import can add and remove entries. The flag chooses
    // numbering through the year.
    if (!RegisterWork(dm).renumber(flags.contains(yearly), VatPeriod::monthOf(s->month)))
        return 1;
    out() << "Dodane: " << result->made << '\n'
          << "Zaktualizowane: " << result->updated << " (zmienione: " << result->changed << ")\n"
          << "Usunięte: " << result->removed << '\n';
    // The line on skipped entries appears only when there are some, so a reader of the output
    // cannot count on it.
    if (result->skipped > 0)
        out() << "Pominięte (miesiąc zaksięgowany): " << result->skipped << '\n';
    // '\n' leaves text in the stream's buffer, unlike Qt::endl, so the output is pushed out here.
    out().flush();
    return 0;
}

int vatPost(const QStringList &args)
{
    const QString unpost = QStringLiteral("--unpost");
    QStringList flags;
    auto s = startVat(args, {unpost}, &flags);
    if (!s)
        return 1;
    Posting posting(*s->dataModule);
    const int month = VatPeriod::monthOf(s->month);
    const bool back = flags.contains(unpost);
    // One of the two runs, for the same month; false from either ends the command before the
    // message.
    if (!(back ? posting.unpost(month) : posting.post(month)))
        return 1;
    out() << (back ? "Odksięgowano " : "Zaksięgowano ") << s->context.workingYear << '.' << s->month << Qt::endl;
    return 0;
}

int vat7(const QStringList &args)
{
    QStringList rest = args;
    QString xmlFile;
    // --xml is taken out first, since startVat would refuse it as unknown.
    if (!takeOption(rest, QStringLiteral("--xml"), &xmlFile))
        return 1;
    auto s = startVat(rest, {}, nullptr);
    if (!s)
        return 1;
    VatDataModule &dm = *s->dataModule;
    const int month = VatPeriod::monthOf(s->month);
    // Integer division gives the quarter: May is (5 - 1) / 3 + 1 = 2, December (12 - 1) / 3 + 1 =
    // 4. With monthly settlement the period is the month itself.
    const int period = dm.quarterly() ? (month - 1) / 3 + 1 : month;
    Vat7Records records(dm);
    QStringList warnings;
    const auto d = records.sum(period, QDate::currentDate(), &warnings);
    // Warnings are shown before the result is tested, so they also appear when the sum fails.
    for (const QString &w : warnings)
        showWarning(w);
    if (!d) {
        err() << records.lastError() << Qt::endl;
        return 1;
    }
    // Both bounds are included, and each amount is printed on a line of its own whatever its
    // value.
    for (int p = Vat7Declaration::FirstAmount; p <= Vat7Declaration::LastAmount; ++p)
        out() << "P" << p << '\t' << Vat7Calculator::wholeText(d->amount(p)) << '\n';
    for (int p = Vat7Declaration::FirstFlag; p <= Vat7Declaration::LastFlag; ++p) {
        // A flag has three states: "1", "0", or an empty field when it was not set.
        const auto f = d->flag(p);
        out() << "P" << p << '\t' << (f ? (*f ? "1" : "0") : "") << '\n';
    }
    out() << "P72\t" << d->firstName << "\nP73\t" << d->surname << "\nP74\t" << d->contact << "\nP75\t" << d->phone
          << "\nP76\t" << d->filledOn << '\n';
    out().flush();
    // Without --xml the command ends with the printed declaration.
    if (xmlFile.isEmpty())
        return 0;
    // The company table is put on its first record, because the taxpayer is read from it in the
    // next step.
    dm.company.first();
    const Vat7Xml::Input input{*d, Vat7Taxpayer::read(dm.company), s->context.workingYear, dm.quarterly(),
                               QDate::currentDate()};
    QString why;
    if (!Vat7Xml::writeFile(input, xmlFile, &why)) {
        err() << why << Qt::endl;
        return 1;
    }
    // Written to the standard error so that the standard output holds only the P lines.
    err() << "Zapis pliku zakończony powodzeniem: " << xmlFile << Qt::endl;
    return 0;
}

int jpkVat(const QStringList &args)
{
    // Four words are the least: directory, --okres, period and file. A last word beginning with
    // "--" means the file was left out.
    if (args.size() < 4 || args.last().startsWith(QLatin1String("--"))) {
        err() << "Podaj katalog, okres i plik: KATALOG --okres RRRR.MM PLIK" << Qt::endl;
        return 1;
    }
    const QString file = args.last();
    // The file name is cut off, as startVat would take it for an unknown argument.
    auto s = startVat(args.mid(0, args.size() - 1), {}, nullptr);
    if (!s)
        return 1;
    JpkVatWriter::Options options;
    options.month = VatPeriod::monthOf(s->month);
    QString why;
    const auto summary = JpkVatWriter::writeFile(*s->dataModule, options, file, &why);
    if (!summary) {
        err() << why << Qt::endl;
        return 1;
    }
    out() << "Sprzedaż: " << summary->salesRows << " wierszy, podatek należny " << summary->taxDue.formatPlain() << '\n'
          << "Zakupy: " << summary->purchaseRows << " wierszy, podatek naliczony " << summary->taxInput.formatPlain() << '\n';
    out().flush();
    return 0;
}

int jpkV7(const QStringList &args)
{
    // The file must be the last word, so the switches have to stand before it.
    if (args.size() < 4 || args.last().startsWith(QLatin1String("--"))) {
        err() << "Podaj katalog, okres i plik: KATALOG --okres RRRR.MM [--kwartalnie] [--korekta] PLIK" << Qt::endl;
        return 1;
    }
    const QString file = args.last();
    const QString quarterly = QStringLiteral("--kwartalnie");
    const QString correction = QStringLiteral("--korekta");
    QStringList flags;
    auto s = startVat(args.mid(0, args.size() - 1), {quarterly, correction}, &flags);
    if (!s)
        return 1;
    JpkV7Writer::Options options;
    options.month = VatPeriod::monthOf(s->month);
    // The switch can turn quarterly filing on for a company that settles monthly, but cannot turn
    // it off for one set to quarters.
    options.quarterly = flags.contains(quarterly) || s->dataModule->quarterly();
    options.correction = flags.contains(correction);
    JpkV7Records records(*s->dataModule);
    // The statement is made before the file and handed to the writer in the options; when it
    // fails, no file is written.
    const auto statement = records.statement(options.month, options.quarterly);
    if (!statement) {
        err() << records.lastError() << Qt::endl;
        return 1;
    }
    options.statement = *statement;
    QString why;
    const auto summary = JpkV7Writer::writeFile(*s->dataModule, options, file, &why);
    if (!summary) {
        err() << why << Qt::endl;
        return 1;
    }
    // The period's declaration is kept: the next period carries its surplus over.
    if (summary->declaration && !records.save(options.month, options.quarterly, *summary->declaration)) {
        // The file has been written by now, so this exit code 1 concerns only the keeping of the
        // declaration.
        err() << records.lastError() << Qt::endl;
        return 1;
    }
    out() << "Sprzedaż: " << summary->salesRows << " wierszy, podatek należny " << summary->taxDue.formatPlain() << '\n'
          << "Zakupy: " << summary->purchaseRows << " wierszy, podatek naliczony " << summary->taxInput.formatPlain() << '\n';
    // The chosen fields are printed only when the summary holds a declaration; otherwise the
    // output ends with the two lines of sums.
    if (summary->declaration)
        for (const char *p : {"P_37", "P_38", "P_39", "P_48", "P_51", "P_53", "P_54", "P_62"})
            out() << p << '\t' << Vat7Calculator::wholeText(summary->declaration->at(QLatin1String(p))) << '\n';
    out().flush();
    return 0;
}

int vatUe(const QStringList &args)
{
    const QString replace = QStringLiteral("--zastap");
    // --pdf FILE and --data DD-MM-RRRR are taken out before the common arguments.
    QStringList rest = args;
    QHash<QString, QString> valued;
    for (const QString &option : {QStringLiteral("--pdf"), QStringLiteral("--data")}) {
        const int at = rest.indexOf(option);
        if (at < 0)
            continue;
        // A following word with "--" counts as a missing value here, which takeOption does not do:
        // "--pdf --zastap" is refused instead of naming a file "--zastap".
        if (at + 1 >= rest.size() || rest[at + 1].startsWith(QLatin1String("--"))) {
            err() << "Brak wartości opcji " << option << Qt::endl;
            return 1;
        }
        valued.insert(option, rest[at + 1]);
        rest.remove(at, 2);
    }
    // Today is the default. A given date is parsed and written out again, so the form gets the
    // same dd-MM-yyyy layout either way.
    QString filledOn = QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"));
    if (valued.contains(QStringLiteral("--data"))) {
        const auto date = EuVatPrintout::parseFilledOn(valued.value(QStringLiteral("--data")));
        if (!date) {
            err() << "Nieprawidłowa data wypełnienia deklaracji: " << valued.value(QStringLiteral("--data")).left(20)
                  << " (oczekiwano DD-MM-RRRR)" << Qt::endl;
            return 1;
        }
        filledOn = date->toString(QStringLiteral("dd-MM-yyyy"));
    }
    QStringList flags;
    auto s = startVat(rest, {replace}, &flags);
    if (!s)
        return 1;
    EuVatLines lines(*s->dataModule);
    // The month is turned into the period by the rule that lines holds, and the same number serves
    // the sum, the listing and the form.
    const int period = lines.period().ofMonth(VatPeriod::monthOf(s->month));
    const auto report = lines.sum(period, flags.contains(replace));
    if (!report) {
        err() << lines.lastError() << Qt::endl;
        return 1;
    }
    // Problems and kept lines are only reported; the command goes on and its exit code is
    // unaffected.
    for (const QString &p : report->problems)
        err() << p << Qt::endl;
    for (const EuVatLine &l : report->kept)
        err() << "Pozycja bez zapisów w rejestrze pozostawiona (" << euVatPart(l.part).letter << ' ' << l.country
              << l.vatNumber << "); --zastap ją usuwa." << Qt::endl;
    // Read after sum, so the listing shows the period's lines as the sum left them.
    const auto all = lines.lines(period);
    if (!all) {
        err() << lines.lastError() << Qt::endl;
        return 1;
    }
    // Going through the parts on the outside groups the lines by part, in the order of euVatParts,
    // whatever order the lines came in.
    for (const auto &part : euVatParts())
        for (const EuVatLine &l : *all)
            if (l.part == part.part)
                out() << part.letter << '\t' << l.country << '\t' << l.vatNumber << '\t'
                      << Vat7Calculator::wholeText(l.amount) << '\t' << (l.triangular ? "1" : "0") << '\n';
    out().flush();
    if (!valued.contains(QStringLiteral("--pdf")))
        return 0;
    // "Wszystko" as one file: the odd sides, then the even ones.
    const auto counts = lines.number(period);
    // The form is asked for only when numbering succeeded, so the one test of form covers both
    // failures and *counts below has a value.
    const auto form = counts ? lines.form(period, filledOn) : std::nullopt;
    if (!form) {
        err() << lines.lastError() << Qt::endl;
        return 1;
    }
    // Overflow gives a message but does not stop the printout.
    if (const QString over = EuVatPages::overflow(*counts); !over.isEmpty())
        err() << over << Qt::endl;
    // The settings table must stand on its record before the print options are read from it.
    s->dataModule->settings.first();
    const auto batches = EuVatPrintout::everything(*form, EuVatPrintout::options(s->dataModule->settings));
    const report::Report whole = EuVatPrintout::joined({batches.odd, batches.even}, batches.odd.title);
    QString why;
    if (!whole.writePdf(valued.value(QStringLiteral("--pdf")), &why)) {
        err() << why << Qt::endl;
        return 1;
    }
    out() << "Zapisano " << whole.layout().size() << " stron: " << valued.value(QStringLiteral("--pdf")) << '\n';
    out().flush();
    return 0;
}

int vatReport(const QStringList &args)
{
    QStringList rest = args;
    QString registerCode, pdf;
    const QString summary = QStringLiteral("--zestawienie");
    // Both valued options go before startVat sees the words; whether they were needed is judged
    // once the flags are known.
    if (!takeOption(rest, QStringLiteral("--register"), &registerCode) || !takeOption(rest, QStringLiteral("--pdf"), &pdf))
        return 1;
    QStringList flags;
    auto s = startVat(rest, {summary}, &flags);
    if (!s)
        return 1;
    const bool wholeYear = flags.contains(summary);
    // --zestawienie makes the register unnecessary, and when both are given the summary is
    // printed.
    if (pdf.isEmpty() || (registerCode.isEmpty() && !wholeYear)) {
        err() << "Podaj rejestr i plik: KATALOG --register RD --okres RRRR.MM --pdf PLIK"
                 " (albo --zestawienie zamiast --register)" << Qt::endl;
        return 1;
    }
    VatDataModule &dm = *s->dataModule;
    QString why;
    report::Report r;
    // -1 means that entries are not counted, as for the summary. A register without entries still
    // prints "Zapisy: 0".
    int entries = -1;
    if (wholeYear) {
        // The summary does not use the month; --okres is still required, because startVat takes
        // the year from it.
        const auto input = SummaryPrintout::read(dm, VatDataModule::programTitle(), QDate::currentDate(), &why);
        if (!input) {
            err() << why << Qt::endl;
            return 1;
        }
        r = SummaryPrintout::build(*input);
    } else {
        const auto listed = dm.listedRegisters();
        // The code is compared exactly with the listed registers, so an unknown one is refused
        // before anything is selected.
        const bool known = std::any_of(listed.begin(), listed.end(), [&](const auto &l) { return l.first == registerCode; });
        if (!known) {
            err() << "Brak rejestru " << registerCode.left(10) << " w programie VAT." << Qt::endl;
            return 1;
        }
        // The register and month are selected first because read is given only the module, not the
        // code or the month.
        dm.selectRegister(registerCode);
        dm.selectMonth(s->month);
        const auto input = RegisterPrintout::read(dm, VatDataModule::programTitle(), QDate::currentDate(),
                                                  PrintoutFontFile::defaultPath(), &why);
        if (!input) {
            err() << why << Qt::endl;
            return 1;
        }
        // A register can exist and be readable yet have no printed layout, and then there is
        // nothing to build.
        if (input->layout == RegisterLayout::None) {
            err() << "Rejestr " << registerCode << " nie ma wydruku ewidencji VAT." << Qt::endl;
            return 1;
        }
        r = RegisterPrintout::build(*input);
        entries = int(input->entries.size());
    }
    // Both branches leave their report in r, so writing the file and counting the pages are
    // shared.
    if (!r.writePdf(pdf, &why)) {
        err() << why << Qt::endl;
        return 1;
    }
    if (entries >= 0)
        out() << "Zapisy: " << entries << '\n';
    out() << "Strony: " << r.layout().size() << '\n';
    out().flush();
    err() << "Zapis pliku zakończony powodzeniem: " << pdf << Qt::endl;
    return 0;
}

} // namespace qx::cli
