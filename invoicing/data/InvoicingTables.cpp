/*
 * Builds the table descriptions from which a year's FIN files are created and checked: columns
 * with types and widths, the primary key, the named indexes and, for document headers, a
 * uniqueness rule. Each function returns a fresh description by value and shares no state with the
 * others. yearTables gathers them behind the foundation's own tables and gives each one its path,
 * so a new table also needs an entry there. Keys are joined between tables by equal columns, which
 * is why widths such as those of RD, ROK and MC have to stay the same in each table that carries
 * them.
 */
#include "invoicing/data/InvoicingTables.h"

#include "foundation/startup/FoundationTables.h"

namespace qx {

namespace {

// The single column is also the primary key, so a dictionary cannot hold the same entry twice. The
// width is the only limit on what may be entered.
TableDef oneColumnDictionary(const QString &name, int width)
{
    return TableDef(name).alpha(QStringLiteral("NAZWA"), width).primary(QStringLiteral("NAZWA"));
}

} // namespace

// One record per document. The key ends with the auto-incremented AUTO so that several headers not
// numbered yet, with NRD 0, can stand side by side in one register and month. For the same reason
// the key alone would let a number through twice, as AUTO would differ; the unique number rule at
// the end closes that gap and leaves the unnumbered headers out.
TableDef InvoicingTables::headers()
{
    TableDef t(QStringLiteral("NAGFAKS"));
    // Dates are ten-character text with the year first, so sorting them as text sorts them by
    // time, and the indexes on DATA depend on that. Column order and widths are part of the
    // layout: the data model test compares them as one string.
    t.alpha(QStringLiteral("RD"), 4)
        .alpha(QStringLiteral("ROK"), 4)
        .alpha(QStringLiteral("MC"), 2)
        .integer(QStringLiteral("NRD"))
        .autoIncrement(QStringLiteral("AUTO"))
        .alpha(QStringLiteral("DATA"), 10)
        .money(QStringLiteral("KWOTA"))
        .money(QStringLiteral("NETTO"))
        .money(QStringLiteral("VAT"))
        .alpha(QStringLiteral("ZNR"), 5)
        .alpha(QStringLiteral("ZNAZ1"), 50)
        .alpha(QStringLiteral("ZNAZ2"), 50)
        .alpha(QStringLiteral("ZKOD"), 6)
        .alpha(QStringLiteral("ZMIEJSC"), 35)
        .alpha(QStringLiteral("ZUL"), 35)
        .alpha(QStringLiteral("ZNIP"), 13)
        .alpha(QStringLiteral("ZNUM1"), 2)
        .alpha(QStringLiteral("ZNUM2"), 8)
        .alpha(QStringLiteral("ZNUM3"), 30)
        .alpha(QStringLiteral("ZBANK"), 35)
        .alpha(QStringLiteral("ONR"), 5)
        .alpha(QStringLiteral("ONAZ1"), 50)
        .alpha(QStringLiteral("ONAZ2"), 50)
        .alpha(QStringLiteral("OKOD"), 6)
        .alpha(QStringLiteral("OMIEJSC"), 35)
        .alpha(QStringLiteral("OUL"), 35)
        .alpha(QStringLiteral("ONIP"), 20)
        .alpha(QStringLiteral("ONUM1"), 2)
        .alpha(QStringLiteral("ONUM2"), 8)
        .alpha(QStringLiteral("ONUM3"), 30)
        .alpha(QStringLiteral("OBANK"), 35)
        .alpha(QStringLiteral("TYT1"), 50)
        .alpha(QStringLiteral("TYT2"), 255) // the widest text field the original format allowed
        .alpha(QStringLiteral("SPZ"), 30)
        .alpha(QStringLiteral("TERMINZ"), 10)
        .alpha(QStringLiteral("NRDZ1"), 12)
        .alpha(QStringLiteral("NRDZ2"), 12)
        .alpha(QStringLiteral("NRDZ3"), 12)
        .alpha(QStringLiteral("DATAZ"), 10)
        .money(QStringLiteral("KWOTAZ"))
        .alpha(QStringLiteral("DATAS"), 10)
        .alpha(QStringLiteral("NRK"), 12)
        .alpha(QStringLiteral("SREJ"), 10)
        .alpha(QStringLiteral("KONTO"), 10)
        .alpha(QStringLiteral("NRZAM"), 20)
        .alpha(QStringLiteral("ODBIERA"), 25)
        .memo(QStringLiteral("Ff"))
        .money(QStringLiteral("Kwotazal"))
        .alpha(QStringLiteral("KRAJ"), 3)
        .alpha(QStringLiteral("WALUTA"), 3)
        .memo(QStringLiteral("UWAGI"))
        .alpha(QStringLiteral("ZBANK2"), 35);
    // Six columns, P0 to P5; the numbering starts at zero, unlike the numbered columns of the
    // other tables.
    for (int i = 0; i <= 5; ++i)
        t.alpha(QStringLiteral("P%1").arg(i), 5);
    t.alpha(QStringLiteral("WYSTAWIA"), 25)
        .money(QStringLiteral("L1"))
        .money(QStringLiteral("L2"))
        .money(QStringLiteral("L3"))
        .alpha(QStringLiteral("A1"), 50)
        .alpha(QStringLiteral("A2"), 10)
        .alpha(QStringLiteral("A3"), 10)
        .logical(QStringLiteral("B1"))
        .logical(QStringLiteral("B2"))
        .logical(QStringLiteral("B3"))
        // The e-invoice: its KSeF number and the date it was given, the state of its sending
        // (KsefState) and the SHA-256 (Base64URL) of the XML file sent or received, which the
        // verification link on the printout names. Added after the original layout: an older
        // file gets them through LayoutUpgrade when the year is opened.
        .alpha(QStringLiteral("KSEF"), 35)
        .alpha(QStringLiteral("DATAKSEF"), 10)
        .alpha(QStringLiteral("STANKSEF"), 1)
        .alpha(QStringLiteral("SKROTKSEF"), 44);
    // The secondary indexes continue with the document key so that equal leading values keep
    // the registers' order.
    t.primary(QStringLiteral("RD;ROK;MC;NRD;AUTO"))
        .index(QStringLiteral("Dinx"), QStringLiteral("DATA;RD;ROK;MC;NRD"))
        .index(QStringLiteral("Ninx"), QStringLiteral("ONIP;RD;ROK;MC;NRD"))
        .index(QStringLiteral("Oinx"), QStringLiteral("ONAZ1;RD;ROK;MC;NRD"))
        .index(QStringLiteral("Kinx"), QStringLiteral("KWOTA;RD;ROK;MC;NRD"))
        // The document index window sorts one register's year by these orders.
        .index(QStringLiteral("RDinx"), QStringLiteral("RD;ROK;DATA;NRD"))
        .index(QStringLiteral("RNinx"), QStringLiteral("RD;ROK;ONIP;NRD"))
        .index(QStringLiteral("ROinx"), QStringLiteral("RD;ROK;ONAZ1;NRD"))
        .index(QStringLiteral("RKinx"), QStringLiteral("RD;ROK;KWOTA;NRD"));
    // A document number is given once: the store refuses a second numbered header with the same
    // register, year, month and number, whichever program writes it.
    t.uniqueNumber(QStringLiteral("nagfaks_number"), {QStringLiteral("RD"), QStringLiteral("ROK"), QStringLiteral("MC")},
                   QStringLiteral("NRD"), QStringLiteral("AUTO"), QStringLiteral("numer dokumentu jest zajęty"));
    return t;
}

// Holds both the lines and the payment entries of a document, joined to the header by RD, ROK, MC
// and NRD. AUTO is a plain integer here and not the header's counter: lines carry 0 and payments
// another value, which lets one range on the key separate the two.
TableDef InvoicingTables::lines()
{
    TableDef t(QStringLiteral("POZFAKS"));
    // POZ numbers the entries within a document and KOREKTA closes the key, so two records may
    // share a position when their KOREKTA differs. Iinx leads with INDEKS and then DATA, giving
    // one material's movements in order of date.
    t.alpha(QStringLiteral("RD"), 4)
        .alpha(QStringLiteral("ROK"), 4)
        .alpha(QStringLiteral("MC"), 2)
        .integer(QStringLiteral("NRD"))
        .integer(QStringLiteral("AUTO"))
        .integer(QStringLiteral("POZ"))
        .alpha(QStringLiteral("KOREKTA"), 1)
        .alpha(QStringLiteral("INDEKS"), 20)
        .alpha(QStringLiteral("NAZWA"), 40)
        .alpha(QStringLiteral("JM"), 4)
        .alpha(QStringLiteral("KWIU"), 14)
        .number(QStringLiteral("ILOSC"))
        .alpha(QStringLiteral("SVAT"), 2)
        .alpha(QStringLiteral("DATA"), 10)
        .alpha(QStringLiteral("KNR"), 8)
        .alpha(QStringLiteral("KDATA"), 10)
        .alpha(QStringLiteral("KKONTO"), 12)
        .alpha(QStringLiteral("OZN"), 1)
        .alpha(QStringLiteral("KONTO"), 12)
        .memo(QStringLiteral("FF"))
        .alpha(QStringLiteral("DEK"), 4)
        .money(QStringLiteral("BON"))
        .money(QStringLiteral("CENA"))
        .money(QStringLiteral("VAT"))
        .money(QStringLiteral("WNETTO"))
        .money(QStringLiteral("WBRUTTO"))
        .money(QStringLiteral("L1"))
        .money(QStringLiteral("L2"))
        .money(QStringLiteral("L3"))
        .money(QStringLiteral("WZAKUP"))
        .alpha(QStringLiteral("A1"), 50)
        .alpha(QStringLiteral("A2"), 10)
        .alpha(QStringLiteral("A3"), 10)
        .logical(QStringLiteral("B1"))
        .logical(QStringLiteral("B2"))
        .logical(QStringLiteral("B3"))
        .primary(QStringLiteral("RD;ROK;MC;NRD;AUTO;POZ;KOREKTA"))
        .index(QStringLiteral("Iinx"), QStringLiteral("INDEKS;DATA"));
    return t;
}

// One record per register, keyed by the same four-character code that starts the keys of headers
// and lines. Completion of old documents reads two of the flags: L1 as transferred to the ledger
// and L4 as an EU register.
TableDef InvoicingTables::registers()
{
    TableDef t(QStringLiteral("RD"));
    t.alpha(QStringLiteral("RD"), 4)
        .alpha(QStringLiteral("NAZWA"), 25)
        .alpha(QStringLiteral("WZOR"), 30)
        .alpha(QStringLiteral("POWIAZANIE"), 4)
        .integer(QStringLiteral("NR"))
        .alpha(QStringLiteral("KKONTO"), 12);
    // Twelve counters, NR1 to NR12, numbered like the months, beside the single NR declared above.
    for (int m = 1; m <= 12; ++m)
        t.integer(QStringLiteral("NR%1").arg(m));
    // These L columns are logical, while L1 to L3 of the headers and lines are money, so the field
    // names alone don't tell the type.
    t.logical(QStringLiteral("L1"))
        .logical(QStringLiteral("L2"))
        .logical(QStringLiteral("L3"))
        .logical(QStringLiteral("L4"))
        .alpha(QStringLiteral("Z1"), 50)
        .alpha(QStringLiteral("Z2"), 10)
        .integer(QStringLiteral("Z3"))
        .number(QStringLiteral("Z4"))
        .primary(QStringLiteral("RD"));
    return t;
}

// The key NR has the width of INDEKS in the document lines, and NAZWA, JM, KWIU and SVAT also
// match their columns there, so a material's values fit into a line without being cut. Ginx sorts
// by group and then by name inside the group.
TableDef InvoicingTables::materials()
{
    return TableDef(QStringLiteral("INDMAT"))
        .alpha(QStringLiteral("NR"), 20)
        .alpha(QStringLiteral("NAZWA"), 40)
        .alpha(QStringLiteral("JM"), 4)
        .alpha(QStringLiteral("KWIU"), 14)
        .alpha(QStringLiteral("SVAT"), 2)
        .alpha(QStringLiteral("GRUPA"), 20)
        .number(QStringLiteral("MARZA"))
        .number(QStringLiteral("MARZAP"))
        .money(QStringLiteral("CENAZ"))
        .money(QStringLiteral("CENA"))
        .number(QStringLiteral("ILOSC"))
        .money(QStringLiteral("WARTOSC"))
        .number(QStringLiteral("BOILOSC"))
        .money(QStringLiteral("BOWARTOSC"))
        .logical(QStringLiteral("KARA"))
        .number(QStringLiteral("STANMIN"))
        .logical(QStringLiteral("B1"))
        .money(QStringLiteral("CENAE"))
        .memo(QStringLiteral("FF"))
        .primary(QStringLiteral("NR"))
        .index(QStringLiteral("Ninx"), QStringLiteral("NAZWA"))
        .index(QStringLiteral("Ginx"), QStringLiteral("GRUPA;NAZWA"));
}

// Both columns are as wide as the key of INDMAT. A component can stand only once under a product,
// so a larger need is a larger ILOSC and not a second record.
TableDef InvoicingTables::billOfMaterials()
{
    // A product has many components: the key is product and component.
    return TableDef(QStringLiteral("SPEC"))
        .alpha(QStringLiteral("NR"), 20)
        .alpha(QStringLiteral("NR1"), 20)
        .number(QStringLiteral("ILOSC"))
        .primary(QStringLiteral("NR;NR1"));
}

// Two characters hold codes such as "23", " 8" and "ZW", and equal the width of SVAT in lines and
// materials.
TableDef InvoicingTables::vatRates() { return oneColumnDictionary(QStringLiteral("SVAT"), 2); }
TableDef InvoicingTables::paymentMethods() { return oneColumnDictionary(QStringLiteral("SZAPLAT"), 30); }
TableDef InvoicingTables::deliveryMethods() { return oneColumnDictionary(QStringLiteral("SDOST"), 50); }
// The width equals that of KONTO in the lines, the column whose value is passed as the sales mark
// when old documents are completed.
TableDef InvoicingTables::salesMarks() { return oneColumnDictionary(QStringLiteral("SPRZE"), 12); }
TableDef InvoicingTables::purchaseMarks() { return oneColumnDictionary(QStringLiteral("ZAKUP"), 12); }
// As wide as WYSTAWIA in the document header.
TableDef InvoicingTables::issuers() { return oneColumnDictionary(QStringLiteral("WYST"), 25); }

// The key is the three-letter code in WALUTA, not the one-character KOD, so lookups go by "EUR"
// and not by its digit.
TableDef InvoicingTables::currencies()
{
    TableDef t(QStringLiteral("WALUTA"));
    t.alpha(QStringLiteral("KOD"), 1).alpha(QStringLiteral("WALUTA"), 3);
    // The names must agree with those InvoicingDefaults uses to fill in the words. The longest
    // starting word, "centymów", takes eight of the ten characters.
    for (const char *f : {"Z1", "Z2", "Z3", "G1", "G2", "G3"})
        t.alpha(QLatin1String(f), 10);
    t.money(QStringLiteral("L1")).primary(QStringLiteral("WALUTA"));
    return t;
}

// The key is date and table name together, so one day can have several rate tables, each with ten
// values, W1 to W10.
TableDef InvoicingTables::exchangeRates()
{
    TableDef t(QStringLiteral("KURSY"));
    t.alpha(QStringLiteral("DATA"), 10).alpha(QStringLiteral("TABELA"), 50);
    for (int i = 1; i <= 10; ++i)
        t.money(QStringLiteral("W%1").arg(i));
    t.primary(QStringLiteral("DATA;TABELA"));
    return t;
}

// Keyed by date alone: a day has at most one rate.
TableDef InvoicingTables::interestRates()
{
    return TableDef(QStringLiteral("ODSETKI"))
        .alpha(QStringLiteral("DATA"), 10)
        .number(QStringLiteral("PROC1"))
        .primary(QStringLiteral("DATA"));
}

// The foundation's tables come first and the FIN tables follow in the order written here. Index
// repair also finds a description by its path, so a table left out of this list would have none.
QList<YearTable> InvoicingTables::yearTables()
{
    QList<YearTable> list = FoundationTables::yearTables();
    // The text in each pair becomes the file name and should equal the name inside the
    // description.
    const QList<std::pair<const char *, TableDef>> fin = {
        {"KONTRAHI", FoundationTables::contractors()}, {"KONTRAHO", FoundationTables::contractorNotes()}, {"RD", registers()},
        {"NAGFAKS", headers()},        {"POZFAKS", lines()},            {"INDMAT", materials()},
        {"SPEC", billOfMaterials()},    {"SZAPLAT", paymentMethods()},   {"SDOST", deliveryMethods()},
        {"SPRZE", salesMarks()},       {"SVAT", vatRates()},            {"ZAKUP", purchaseMarks()},
        {"WALUTA", currencies()},      {"KURSY", exchangeRates()},      {"ODSETKI", interestRates()},
        {"WYST", issuers()},
    };
    // "NAGFAKS" becomes "FIN/NAGFAKS", relative to the year directory and without the .DB
    // extension.
    for (const auto &[name, def] : fin)
        list.append({QStringLiteral("FIN/") + QLatin1String(name), def});
    return list;
}

} // namespace qx
