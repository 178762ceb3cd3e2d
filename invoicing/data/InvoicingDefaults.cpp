/*
 * Seeds the FIN tables of a year directory with their starting rows: five one-column dictionaries
 * first, then the currencies, then the registers. Each row is looked up by its key before it is
 * inserted, so a repeated run adds what is missing and leaves rows already there as they are. The
 * tables must exist beforehand, because each step starts by opening its file. A failed open, or a
 * failed post of a dictionary or currency row, ends the run with the table's message in the error
 * pointer; rows posted before that are not taken back here.
 */
#include "invoicing/data/InvoicingDefaults.h"
#include "qx/FieldNames.h"

#include "foundation/store/Table.h"
#include "invoicing/registers/RegisterCreation.h"

namespace qx {

namespace {

struct Currency {
    // Goes to the one-character KOD column; the row's key is the three-letter code below.
    const char *kod;
    const char *code;
    const char *words[6]; // one, two, ten of the unit; the same for the fractional unit
};

const Currency kCurrencies[] = {
    {"0", "PLN", {"złoty", "złote", "złotych", "grosz", "grosze", "groszy"}},
    {"1", "EUR", {"euro", "euro", "euro", "cent", "centy", "centów"}},
    {"2", "USD", {"dolar", "dolary", "dolarów", "cent", "centy", "centów"}},
    {"3", "GBP", {"funt", "funty", "funtów", "pens", "pensy", "pensów"}},
    {"4", "CHF", {"frank", "franki", "franków", "centym", "centymy", "centymów"}},
};

// Kind and symbol join into the register's key, so 'A' and "FV" give "AFV". The result must fit
// the four characters of the RD column, which "EPRO" fills completely.
const NewRegister kRegisters[] = {
    {QLatin1Char('A'), QStringLiteral("FV"), QStringLiteral("Faktury sprzedaży"), true, true},
    {QLatin1Char('C'), QStringLiteral("FZ"), QStringLiteral("Faktury zakupu"), true, true},
    {QLatin1Char('E'), QStringLiteral("PRO"), QStringLiteral("Faktury pro forma"), false, true},
    {QLatin1Char('F'), QStringLiteral("WZ"), QStringLiteral("Wydania z magazynu WZ"), true, true},
    {QLatin1Char('G'), QStringLiteral("PZ"), QStringLiteral("Przyjęcia magazynowe PZ"), true, true},
    {QLatin1Char('R'), QStringLiteral("RA"), QStringLiteral("Rachunki"), false, true},
    {QLatin1Char('X'), QStringLiteral("MA"), QStringLiteral("Faktury VAT marża"), true, true},
};

bool fillNames(const QString &file, const QStringList &names, QString *error)
{
    Table t;
    if (!t.open(file)) {
        if (error)
            *error = t.lastError();
        return false;
    }
    for (const QString &n : names) {
        // The value is the whole primary key, leading space included: " 8" and "8" would be two
        // different rates.
        if (t.findKey({n}))
            continue;
        t.insert();
        t.setValue(fld::NAZWA, n);
        if (!t.post()) {
            if (error)
                *error = t.lastError();
            return false;
        }
    }
    return true;
}

} // namespace

bool InvoicingDefaults::fill(const QString &yearDirectory, QString *error)
{
    // The directory must end with a slash, since the subdirectory is appended to it directly.
    const QString fin = yearDirectory + QStringLiteral("FIN/");
    // Rate codes are written as two characters, right-aligned.
    if (!fillNames(fin + QStringLiteral("SVAT.DB"),
                   {QStringLiteral("23"), QStringLiteral(" 8"), QStringLiteral(" 5"), QStringLiteral(" 0"),
                    QStringLiteral("ZW"), QStringLiteral("NP")}, error)
        || !fillNames(fin + QStringLiteral("SZAPLAT.DB"),
                      {QStringLiteral("gotówka"), QStringLiteral("przelew 7 dni"), QStringLiteral("przelew 14 dni"),
                       QStringLiteral("przelew 30 dni")}, error)
        || !fillNames(fin + QStringLiteral("SDOST.DB"),
                      {QStringLiteral("odbiór własny"), QStringLiteral("kurier"), QStringLiteral("poczta"),
                       QStringLiteral("transport sprzedawcy")}, error)
        || !fillNames(fin + QStringLiteral("SPRZE.DB"),
                      {QStringLiteral("kraj"), QStringLiteral("export"), QStringLiteral("usługi")}, error)
        || !fillNames(fin + QStringLiteral("ZAKUP.DB"),
                      {QStringLiteral("towary"), QStringLiteral("materiały"), QStringLiteral("koszty"),
                       QStringLiteral("śr. trwałe")}, error))
        return false;

    Table currencies;
    if (!currencies.open(fin + QStringLiteral("WALUTA.DB"))) {
        if (error)
            *error = currencies.lastError();
        return false;
    }
    // Same order as the words array: three forms of the unit, then three of the fractional unit.
    static const char *wordFields[6] = {"Z1", "Z2", "Z3", "G1", "G2", "G3"};
    for (const Currency &c : kCurrencies) {
        if (currencies.findKey({QLatin1String(c.code)}))
            continue;
        currencies.insert();
        currencies.setValue(fld::KOD, QLatin1String(c.kod));
        currencies.setValue(fld::WALUTA, QLatin1String(c.code));
        for (int i = 0; i < 6; ++i)
            currencies.setValue(QLatin1String(wordFields[i]), QString::fromUtf8(c.words[i]));
        // A new currency starts with L1 at one whole złoty, that is 10000 units, whichever
        // currency it is.
        currencies.setMoney(fld::L1, Money::fromUnits(Money::UnitsPerZloty));
        if (!currencies.post()) {
            if (error)
                *error = currencies.lastError();
            return false;
        }
    }

    Table registers;
    if (!registers.open(fin + QStringLiteral("RD.DB"))) {
        if (error)
            *error = registers.lastError();
        return false;
    }
    // The key is built in the same way as a register's code on file, so a register the firm
    // already has is not created again.
    for (const NewRegister &r : kRegisters)
        if (!registers.findKey({QString(r.kind + r.symbol)}))
            RegisterCreation::create(registers, r);
    return true;
}

} // namespace qx
