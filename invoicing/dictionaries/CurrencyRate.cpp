/*
 * Finds the exchange rate for a document's currency and date, and carries a changed rate through
 * the lines to the totals. A change of currency looks the rate up and writes the table number,
 * then the rate, into the header; writing the rate runs that field's own rule, which converts and
 * saves the lines and recomputes the totals. No state is kept here: the functions work on the
 * tables and switches of the data module, and the switches hold the field rules back while a value
 * is only being put in place.
 */
#include "invoicing/dictionaries/CurrencyRate.h"
#include "qx/FieldNames.h"

#include "foundation/core/Messages.h"
#include "foundation/startup/Session.h"
#include "invoicing/documents/DocumentTotals.h"
#include "invoicing/documents/InvoiceRules.h"
#include "invoicing/data/InvoicingDataModule.h"
#include "invoicing/documents/LineCalculator.h"

namespace qx {

bool CurrencyRate::isZloty(const QString &currency)
{
    // Spaces around the code and its case do not matter, so " pln " is złoty as well.
    const QString code = currency.trimmed();
    return code.isEmpty() || code.compare(QStringLiteral("PLN"), Qt::CaseInsensitive) == 0;
}

std::optional<CurrencyRate::Found> CurrencyRate::find(Table &currencies, Table &exchangeRates,
                                                      const QString &currency, const QString &date,
                                                      QString *error)
{
    auto refuse = [error](const QString &message) -> std::optional<Found> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    const QString code = currency.trimmed();
    if (!currencies.isOpen() || !exchangeRates.isOpen())
        return refuse(QStringLiteral("Brak tabeli walut lub kursów walutowych."));

    const auto c = currencies.firstValues({QStringLiteral("KOD"), QStringLiteral("L1")},
                                          Condition().equal(QStringLiteral("WALUTA"), code));
    if (!c || c->isEmpty())
        return refuse(QStringLiteral("Brak waluty %1 w słowniku walut.").arg(code));
    bool ok = false;
    const int column = c->value(0).toString().trimmed().toInt(&ok);
    // The number becomes part of a field name below (W1 to W10), so a blank, non-numeric or
    // out-of-range code has to stop here.
    if (!ok || column < 1 || column > 10)
        return refuse(QStringLiteral("Waluta %1 nie ma poprawnego kodu kolumny w tabeli kursów (1-10).").arg(code));
    const Money unitsField = Money::fromUnits(c->value(1).toLongLong());
    const Money units = unitsField > Money() ? unitsField : Money::fromUnits(Money::UnitsPerZloty);

    // Descending order makes the first row the latest table not after the date, and of two tables
    // on one day the one with the higher number.
    const auto k = exchangeRates.firstValues(
        {QStringLiteral("DATA"), QStringLiteral("TABELA"), QStringLiteral("W%1").arg(column)},
        Condition().notEmpty(QStringLiteral("DATA")).atMost(QStringLiteral("DATA"), date),
        {QStringLiteral("DATA"), QStringLiteral("TABELA")}, Table::Order::Descending);
    if (!k || k->isEmpty())
        return refuse(QStringLiteral("Brak tabeli kursów walut z dnia %1 lub wcześniejszej.").arg(date));
    Found found;
    found.tableDate = k->value(0).toString();
    found.tableNumber = k->value(1).toString();
    const Money columnRate = Money::fromUnits(k->value(2).toLongLong());
    // Four decimals are kept: 1.1500 for 100 units gives 0.0115. Only the latest table is
    // consulted, so an empty column there is refused even if an older table has a rate.
    const auto rate = LineCalculator::quotient(columnRate, units, 4);
    if (!rate || *rate <= Money())
        return refuse(QStringLiteral("Brak kursu waluty %1 w tabeli kursów %2 z dnia %3.")
                          .arg(code, found.tableNumber.trimmed(), found.tableDate));
    found.rate = *rate;
    return found;
}

RuleOutcome CurrencyRate::currencyChanged(InvoicingDataModule &dm)
{
    Table &header = dm.headers;
    const QString currency = header.string(fld::WALUTA);
    if (isZloty(currency))
        return RuleOutcome::ok();
    QString error;
    const auto found = find(dm.currencies, dm.exchangeRates, currency, header.string(fld::DATA), &error);
    if (!found)
        return RuleOutcome::error(error);
    // The rate is captured by value because the question may run this after the function has
    // returned.
    auto apply = [&dm, found = *found] {
        Table &h = dm.headers;
        {
            CalculationOffGuard off(dm.switches);
            h.setValue(fld::TYT2, found.tableNumber);
        }
        // Through the field's rule, so the lines follow the new rate.
        h.setMoney(fld::L1, found.rate);
    };
    // Only a header that already holds another rate asks; a first rate, with L1 still zero, is
    // applied at once.
    const Money current = header.money(fld::L1);
    if (!current.isZero() && current != found->rate)
        return RuleOutcome::question(QStringLiteral("Czy przeliczyć wartość według nowego kursu ?"), apply);
    apply();
    return RuleOutcome::ok();
}

RuleOutcome CurrencyRate::rateChanged(InvoicingDataModule &dm)
{
    Table &header = dm.headers;
    const Money rate = header.money(fld::L1);
    if (rate <= Money()) {
        if (isZloty(header.string(fld::WALUTA)) && rate.isZero())
            return RuleOutcome::ok(); // a document in złoty has no rate to apply
        // The rate the record has on disk (none for a header being inserted) comes back.
        Money previous;
        // Only a record in edit has a stored row to read back, found by its AUTO key; otherwise
        // the previous rate stays zero.
        if (header.state() == TableState::Edit) {
            const auto stored = header.firstValue(
                QStringLiteral("L1"), Condition().equal(QStringLiteral("AUTO"), header.value(fld::AUTO)));
            if (stored)
                previous = Money::fromUnits(stored->toLongLong());
        }
        // Without the guard, putting back a zero rate would run this rule again and be refused
        // again.
        CalculationOffGuard off(dm.switches);
        header.setMoney(fld::L1, previous);
        return RuleOutcome::error(QStringLiteral("Kurs waluty musi być większy od zera."));
    }

    // A refused save of a line has been said by the save routine itself.
    convertLines(dm);
    return RuleOutcome::ok();
}

bool CurrencyRate::convertLines(InvoicingDataModule &dm)
{
    Table &lines = dm.lines;
    if (!lines.isOpen())
        return true;
    // A line still being entered is saved first, since the loop below moves the cursor off it; if
    // that fails nothing has been converted yet.
    if (lines.state() != TableState::Browse && !saveTable(lines))
        return false;
    bool saved = true;
    {
        BulkGuard bulk(dm.switches);
        const Bookmark current = lines.bookmark();
        lines.disableControls();
        for (lines.first(); !lines.eof(); lines.next()) {
            // A line that cannot be edited is skipped and remembered in the result, and the
            // remaining lines are still converted.
            if (!lines.edit()) {
                saved = false;
                continue;
            }
            // At a rate of 4.3210 a currency price of 10.00 gives 43.21 złoty, while a line with
            // only 100.00 złoty gets 23.14 in currency.
            const bool fromCurrency = !lines.money(fld::L2).isZero();
            InvoiceRules::calculateLine(dm, fromCurrency ? LineField::CurrencyPrice : LineField::Price);
            // The save stands left of && so that it runs even after an earlier line has failed;
            // the same holds for the totals below.
            saved = saveTable(lines) && saved;
        }
        if (current.isValid())
            lines.gotoBookmark(current);
        lines.enableControls();
    }
    return DocumentTotals::recompute(dm) && saved;
}

} // namespace qx
