#include "vatregister/data/VatTables.h"

namespace qx {

namespace {

const char *const kAmounts[] = {
    "BRUTTO",  "NETTOZW",  "NETTOP",   "NETTO100", "NETTO0",    "NETTO129",   "NETTO3",    "VAT3",
    "NETTO7",  "VAT7",     "NETTO22",  "VAT22",    "NETTOEX",   "NETTOWDT",   "NETTOWNT",  "VATWNT",
    "NETTOU",  "VATU",     "NETTO28",  "VAT28",    "NETTO33",   "VAT33",      "NETTOD",    "VATD",
    "NETTOZ",  "VATZ",     "NETTOST",  "VATST",    "VATB",      "VATS",
};
const char *const kAmountsAfterKas[] = {
    "NETTOZ17", "VATZ17", "NETTOZ17a7", "NETTO17a5", "VAT17a5", "BRUTTOBEZ", "VAT49", "VAT50",
    "NETTONR",  "VATNR",  "NETTORP",    "VATRP",     "VATRPVAT",
};

QString twoDigits(int month) { return QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0')); }

} // namespace

TableDef VatTables::entries()
{
    TableDef t(QStringLiteral("VAT"));
    t.alpha(QStringLiteral("RD"), 4)
        .integer(QStringLiteral("LP"))
        .autoIncrement(QStringLiteral("AUTO"))
        .alpha(QStringLiteral("MC"), 2)
        .alpha(QStringLiteral("NRKOMP"), 20)
        .alpha(QStringLiteral("NUMER"), 35) // as wide as the supplier's number it is imported from
        .alpha(QStringLiteral("DATAW"), 10)
        .alpha(QStringLiteral("DATA"), 10)
        .alpha(QStringLiteral("DATAZ"), 10)
        .alpha(QStringLiteral("DATADEK"), 10)
        .alpha(QStringLiteral("NUMERZ"), 20)
        .alpha(QStringLiteral("DATAK"), 10)
        .alpha(QStringLiteral("NUMERK"), 20)
        .alpha(QStringLiteral("NR"), 5)
        .alpha(QStringLiteral("NIP"), 20) // EU VAT numbers of foreign contractors
        .alpha(QStringLiteral("NAZ1"), 50)
        .alpha(QStringLiteral("NAZ2"), 50)
        .alpha(QStringLiteral("KOD"), 6)
        .alpha(QStringLiteral("MIEJSC"), 35)
        .alpha(QStringLiteral("UL"), 35)
        .memo(QStringLiteral("UWAGI"));
    for (const char *f : kAmounts)
        t.money(QLatin1String(f));
    t.logical(QStringLiteral("KAS"));
    for (const char *f : kAmountsAfterKas)
        t.money(QLatin1String(f));
    // The codes of the row in the audit file with the declaration, added after the original
    // layout (an older table gets them, empty, when the year is opened): the GTU groups ("01 12"),
    // the procedure and payment marks ("MPP TP IMP"), the kind of document (RO, WEW, FP for a
    // sale; MK, VAT_RR, WEW for a purchase), the invoice's KSeF number or, without one, its
    // mark OFF, BFK or DI.
    t.alpha(QStringLiteral("GTU"), 40)
        .alpha(QStringLiteral("OZNACZ"), 100)
        .alpha(QStringLiteral("TYPDOK"), 6)
        .alpha(QStringLiteral("KSEF"), 36)
        .alpha(QStringLiteral("KSEFOZN"), 3)
        // A sale's correction for a bad debt: "1" the tax base lowered after the payment term
        // TERMPL passed, "4" raised again when paid on DATAZ.
        .alpha(QStringLiteral("KOR89A"), 1)
        .alpha(QStringLiteral("TERMPL"), 10);
    t.primary(QStringLiteral("RD;LP;AUTO"))
        .index(QStringLiteral("Dinx"), QStringLiteral("RD;DATA;AUTO"))
        .index(QStringLiteral("KOMPinx"), QStringLiteral("RD;NRKOMP"))
        .index(QStringLiteral("MCinx"), QStringLiteral("RD;MC"))
        .index(QStringLiteral("Ninx"), QStringLiteral("RD;NAZ1"))
        .index(QStringLiteral("NIPinx"), QStringLiteral("RD;NIP"))
        .index(QStringLiteral("NRinx"), QStringLiteral("RD;NUMER"));
    return t;
}

TableDef VatTables::summary()
{
    TableDef t(QStringLiteral("SUMA"));
    t.integer(QStringLiteral("KOD")).alpha(QStringLiteral("NAZWA"), 50);
    for (int m = 1; m <= 12; ++m)
        t.money(netColumn(m)).money(taxColumn(m));
    t.primary(QStringLiteral("KOD"));
    return t;
}

TableDef VatTables::declarations()
{
    TableDef t(QStringLiteral("DVAT7"));
    t.alpha(QStringLiteral("MC"), 2).autoIncrement(QStringLiteral("NR")).logical(QStringLiteral("P7"));
    for (int p = 10; p <= 62; ++p)
        t.money(QStringLiteral("P%1").arg(p));
    for (int p = 63; p <= 71; ++p)
        t.logical(QStringLiteral("P%1").arg(p));
    t.alpha(QStringLiteral("P72"), 30)
        .alpha(QStringLiteral("P73"), 30)
        .alpha(QStringLiteral("P74"), 30)
        .alpha(QStringLiteral("P75"), 20)
        .alpha(QStringLiteral("P76"), 10);
    // One declaration per period: the month alone is the unique key, so a second record of a
    // period is refused by the table itself, whichever copy of the program writes it.
    t.primary(QStringLiteral("MC")).index(QStringLiteral("NRinx"), QStringLiteral("NR"));
    return t;
}

TableDef VatTables::euLines()
{
    TableDef t(QStringLiteral("VATUE"));
    t.autoIncrement(QStringLiteral("KLUCZ"))
        .integer(QStringLiteral("KWARTAL"))
        .alpha(QStringLiteral("TYP"), 1)
        .integer(QStringLiteral("POZ"))
        .alpha(QStringLiteral("KRAJ"), 2)
        .alpha(QStringLiteral("NIP"), 20)
        .money(QStringLiteral("KWOTA"))
        .logical(QStringLiteral("TROJ"))
        .alpha(QStringLiteral("KKRAJ"), 2)
        .alpha(QStringLiteral("KNIP"), 20)
        .money(QStringLiteral("KKWOTA"))
        .logical(QStringLiteral("KTROJ"))
        .primary(QStringLiteral("KLUCZ"));
    return t;
}

TableDef VatTables::auditDeclarations()
{
    TableDef t(QStringLiteral("DJPKV7"));
    // MC is the period's last month; P62 the surplus the next period carries over.
    t.alpha(QStringLiteral("MC"), 2)
        .money(QStringLiteral("P39"))
        .money(QStringLiteral("P49"))
        .money(QStringLiteral("P50"))
        .money(QStringLiteral("P52"))
        .money(QStringLiteral("P54"))
        .alpha(QStringLiteral("ZWROT"), 5)
        .money(QStringLiteral("P60"))
        .alpha(QStringLiteral("ZOBOW"), 240)
        .alpha(QStringLiteral("OZNACZ"), 40)
        .memo(QStringLiteral("ORDZU"))
        .money(QStringLiteral("P62"))
        .primary(QStringLiteral("MC"));
    return t;
}

const QList<FieldCopy> &VatTables::olderDeclarationsCopies()
{
    static const QList<FieldCopy> copies = [] {
        QList<FieldCopy> list{{QStringLiteral("MC"), QStringLiteral("MC")},
                              {QStringLiteral("NR"), QStringLiteral("NR")},
                              {QStringLiteral("P7"), QStringLiteral("P7")},
                              {QStringLiteral("P50"), olderDeclarationsMark()}};
        // Runs of positions: the first old one, the first new one, how many.
        struct Run {
            int from, to, count;
        };
        for (const Run run : {Run{10, 10, 29}, Run{39, 40, 10}, Run{49, 51, 7}, Run{56, 59, 8}, Run{65, 69, 3},
                              Run{69, 72, 2}, Run{72, 75, 2}})
            for (int i = 0; i < run.count; ++i)
                list.append({QStringLiteral("P%1").arg(run.to + i), QStringLiteral("P%1").arg(run.from + i)});
        return list;
    }();
    return copies;
}

QList<YearTable> VatTables::yearTables()
{
    return {{entriesPath(), entries()},
            {summaryPath(), summary()},
            {declarationsPath(), declarations()},
            {euLinesPath(), euLines()},
            {auditDeclarationsPath(), auditDeclarations()}};
}

const QStringList &VatTables::amountFields()
{
    static const QStringList fields = [] {
        QStringList list;
        for (const char *f : kAmounts)
            list << QLatin1String(f);
        for (const char *f : kAmountsAfterKas)
            list << QLatin1String(f);
        return list;
    }();
    return fields;
}

const QList<VatTables::SummaryRow> &VatTables::summaryRows()
{
    static const QList<SummaryRow> rows = {
        {0, QStringLiteral("Okres zamknięty")},
        {1, QStringLiteral("Dostawa krajowa zwolniona z podatku")},
        {2, QStringLiteral("Dostawa poza krajem")},
        {3, QStringLiteral("Dostawa poza krajem art.100")},
        {4, QStringLiteral("Dostawa krajowa opodatkowana 0%")},
        {5, QStringLiteral("Dostawa krajowa opodatkowana 0% art 129")},
        {6, QStringLiteral("Dostawa krajowa opodatkowana 3 lub 5%")},
        {7, QStringLiteral("Dostawa krajowa opodatkowana 7 lub 8%")},
        {8, QStringLiteral("Dostawa krajowa opodatkowana 22 lub 23%")},
        {9, QStringLiteral("Wewnątrzwpólnotowa Dostawa Towarów")},
        {10, QStringLiteral("Eksport towarów")},
        {11, QStringLiteral("Wewnątrzwspólnotowe Nabycie Towarów")},
        {12, QStringLiteral("Import towarów zgodnie z art.33a")},
        {13, QStringLiteral("Import usług ")},
        {14, QStringLiteral("Import usług art.28b")},
        {15, QStringLiteral("Dostawa towarów art.17 dostawca")},
        {16, QStringLiteral("Dostawa towarów art.17 pkt 5 nabywca")},
        {17, QStringLiteral("Dostawa towarów art.17 pkt 7 nabywca")},
        {18, QStringLiteral("RAZEM SPRZEDAŻ")},
        {19, QStringLiteral("Nabycie towarów i usług zaliczanych do ŚT")},
        {20, QStringLiteral("Nabycie towarów i usług pozostałych")},
        {21, QStringLiteral("RAZEM ZAKUPY")},
        {22, QStringLiteral("RAZEM VAT")},
        {25, QStringLiteral("Korekta podatku art. 89 ust 1")},
        {26, QStringLiteral("Korekta podatku art. 89 ust 4")},
    };
    return rows;
}

QString VatTables::netColumn(int month) { return twoDigits(month) + QLatin1Char('N'); }
QString VatTables::taxColumn(int month) { return twoDigits(month) + QLatin1Char('V'); }

} // namespace qx
