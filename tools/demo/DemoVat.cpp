/*
 * Fills a year of VAT registers on top of a demo company's documents by driving the VAT program's
 * own modules without a user. The steps build on one another: open the year, make sure the cash
 * purchase register exists, import and type entries month by month, renumber them, then post the
 * months before the last. The first failing step ends the run with a text for the caller, and
 * nothing here undoes the steps before it.
 */
#include "tools/demo/DemoVat.h"
#include "qx/VatFieldNames.h"

#include "vatregister/data/EntryAmounts.h"
#include "vatregister/data/VatDataModule.h"
#include "vatregister/entries/RegisterWork.h"
#include "vatregister/import/InvoiceImport.h"
#include "vatregister/posting/Posting.h"
#include "vatregister/registers/OwnRegisters.h"

#include "foundation/core/Messages.h"
#include "foundation/core/Progress.h"

namespace qx {

namespace {

// Collects what the VAT program would have said; an error ends the filling.
class Quiet : public MessageSink {
public:
    // Answers without waiting for a user: a question with a choice gets No, so a step that asks
    // for consent is declined.
    MessageAnswer show(const Message &message) override
    {
        if (message.icon == MessageIcon::Error && firstError.isEmpty())
            firstError = message.text;
        return message.buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::No;
    }
    QString firstError;
};

const char *const kCashSuppliers[] = {"Stacja Paliw Orlen nr 412", "Biuro Serwis Sp. z o.o.", "Poczta Polska S.A."};

} // namespace

bool DemoVat::fill(const QString &workingDirectory, const DemoOptions &options, DemoSummary &summary, QString *error)
{
    Quiet quiet;
    ScopedMessageSink sink(&quiet);
    // An error recorded by the sink wins over the caller's own text, which is used only when no
    // module reported one.
    auto fail = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("Rejestry VAT: ") + (quiet.firstError.isEmpty() ? why : quiet.firstError);
        return false;
    };
    const QString year = QString::number(options.year);
    // With today at 15 June of the working year lastMonth is 6, so months 1 to 6 are imported and
    // 1 to 5 posted; without a date it is 12 and December stays open.
    const bool thisYear = options.today.isValid() && options.today.year() == options.year;
    const int lastMonth = thisYear ? options.today.month() : 12;
    AppContext ctx = AppContext::forToday(thisYear ? options.today : QDate(options.year, 12, 31), AppContext::VatProgram);
    ctx.workingDirectory = workingDirectory;
    ctx.commandLine = CommandLine::parse({QStringLiteral("rok"), year});
    VatDataModule dm(ctx);
    if (!dm.start() || ctx.workingYear != year)
        return fail(QStringLiteral("nie można otworzyć tabel roku ") + year);

    const QString cash = QStringLiteral("LKAS");
    QString why;
    // A lookup that fails counts as "not there", so creation is tried and its result decides.
    if (!dm.registersSpare.exists(Condition().equal(fld::RD, cash)).value_or(false)
        && !OwnRegisters::create(dm.registersSpare, QStringLiteral("L"), QStringLiteral("KAS"), QStringLiteral("Zakupy kasowe"), &why))
        return fail(why.isEmpty() ? QStringLiteral("nie można założyć rejestru LKAS") : why);

    NullProgress progress;
    Table &w = dm.workingEntries;
    for (int m = 1; m <= lastMonth; ++m) {
        const QString month = VatPeriod::monthText(m);
        const auto imported = InvoiceImport(dm).run(month, progress);
        if (!imported)
            return fail(QStringLiteral("import miesiąca ") + month);
        summary.vatEntries += imported->made;
        // Receipts for fuel and services, typed by hand from the paper.
        for (int i = 0; i < 3; ++i) {
            const int day = 5 + i * 9;
            // Days run 5, 14, 23, so the first one after today ends the month's receipts.
            if (thisYear && m == lastMonth && day > options.today.day())
                break;
            // The second receipt of March comes to 120 + 35 × 3 + 17 = 242 zloty net.
            const Money net = Money::fromUnits((120 + 35 * m + 17 * i) * Money::UnitsPerZloty);
            w.insert();
            w.setValue(fld::RD, cash);
            w.setValue(fld::MC, month);
            const QString date = QStringLiteral("%1.%2.%3").arg(year, month).arg(day, 2, 10, QLatin1Char('0'));
            w.setValue(fld::DATA, date);
            w.setValue(fld::DATAW, date);
            w.setValue(fld::NUMER, QStringLiteral("PAR/%1/%2").arg(month).arg(i + 1));
            w.setValue(fld::NAZ1, QString::fromUtf8(kCashSuppliers[i]));
            w.setMoney(fld::NETTOZ, net);
            w.setMoney(fld::VATZ, EntryAmounts::taxOf(net, 23));
            // Gross is worked out from the record being edited, so net and tax must be set before
            // it.
            w.setMoney(fld::BRUTTO, EntryAmounts::gross([&w](const QString &f) { return w.money(f); }));
            if (!w.post())
                return fail(w.lastError());
            ++summary.vatEntries;
        }
    }
    if (!RegisterWork(dm).renumber(false))
        return fail(QStringLiteral("numeracja zapisów"));
    Posting posting(dm);
    for (int m = 1; m < lastMonth; ++m) {
        if (!posting.post(m))
            return fail(QStringLiteral("księgowanie miesiąca ") + VatPeriod::monthText(m));
        ++summary.vatPostedMonths;
    }
    return true;
}

} // namespace qx
