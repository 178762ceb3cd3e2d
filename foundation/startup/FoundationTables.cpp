/*
 * Describes, field by field, the tables the foundation creates, upgrades or reads. Each method
 * builds a new TableDef and returns it by value, touching no disk and sharing no state; a
 * description takes effect when it is handed to code such as DataTree::ensureTable or
 * LayoutUpgrade::run. Names, types and widths must therefore match files already written: a field
 * added here is one that LayoutUpgrade::missingFields reports for an older file, and a renamed
 * field needs a FieldCopy to keep its values.
 */
#include "foundation/startup/FoundationTables.h"

namespace qx {

TableDef FoundationTables::company()
{
    // The fields in the order of the company window's pages; spare fields A1..A12 bring the
    // record to its 69 fields.
    TableDef t(QStringLiteral("FIRMA"));
    // The ten fields from ULICA to MIEJSCOWOSC return with a leading Z in the same order and
    // widths, so a value fits equally in either group; a width changed in one has to change in the
    // other. The first bank group is BANK, ADRES1, NUM1: BANK alone has no digit, so its name
    // cannot be built from a number as the others can.
    t.integer(QStringLiteral("NR"))
        .alpha(QStringLiteral("NIP"), 13)
        .alpha(QStringLiteral("REGON"), 14)
        .alpha(QStringLiteral("SKROT"), 40)
        .alpha(QStringLiteral("RHB"), 100)
        .alpha(QStringLiteral("NAZWA1"), 60)
        .alpha(QStringLiteral("NAZWA2"), 60)
        .alpha(QStringLiteral("RP"), 1)
        .alpha(QStringLiteral("NAZWISKO"), 40)
        .alpha(QStringLiteral("IMIE"), 30)
        .alpha(QStringLiteral("PESEL"), 11)
        .alpha(QStringLiteral("DATAUR"), 10)
        .alpha(QStringLiteral("RD"), 30)
        .alpha(QStringLiteral("NRD"), 30)
        .alpha(QStringLiteral("ULICA"), 40)
        .alpha(QStringLiteral("NUMER"), 10)
        .alpha(QStringLiteral("LOKAL"), 10)
        .alpha(QStringLiteral("KOD"), 6)
        .alpha(QStringLiteral("POCZTA"), 40)
        .alpha(QStringLiteral("KRAJ"), 40)
        .alpha(QStringLiteral("WOJEWODZTWO"), 40)
        .alpha(QStringLiteral("POWIAT"), 40)
        .alpha(QStringLiteral("GMINA"), 40)
        .alpha(QStringLiteral("MIEJSCOWOSC"), 40)
        .alpha(QStringLiteral("EMAIL"), 60)
        .alpha(QStringLiteral("WWW"), 60)
        .alpha(QStringLiteral("ZULICA"), 40)
        .alpha(QStringLiteral("ZNUMER"), 10)
        .alpha(QStringLiteral("ZLOKAL"), 10)
        .alpha(QStringLiteral("ZKOD"), 6)
        .alpha(QStringLiteral("ZPOCZTA"), 40)
        .alpha(QStringLiteral("ZKRAJ"), 40)
        .alpha(QStringLiteral("ZWOJEWODZTWO"), 40)
        .alpha(QStringLiteral("ZPOWIAT"), 40)
        .alpha(QStringLiteral("ZGMINA"), 40)
        .alpha(QStringLiteral("ZMIEJSCOWOSC"), 40)
        .alpha(QStringLiteral("BANK"), 60)
        .alpha(QStringLiteral("ADRES1"), 60)
        .alpha(QStringLiteral("NUM1"), 40)
        .alpha(QStringLiteral("BANK2"), 60)
        .alpha(QStringLiteral("ADRES2"), 60)
        .alpha(QStringLiteral("NUM2"), 40)
        .alpha(QStringLiteral("BANK3"), 60)
        .alpha(QStringLiteral("ADRES3"), 60)
        .alpha(QStringLiteral("NUM3"), 40)
        .alpha(QStringLiteral("Urzad"), 80)
        .alpha(QStringLiteral("ZAPAS1"), 40)
        .alpha(QStringLiteral("ZAPAS2"), 40)
        .alpha(QStringLiteral("ZAPAS3"), 40)
        .alpha(QStringLiteral("ARCHDATA"), 10)
        .integer(QStringLiteral("ARCHDNI"))
        .alpha(QStringLiteral("OBRDATA"), 5)
        .alpha(QStringLiteral("DR"), 200)
        .logical(QStringLiteral("LOGO"))
        .integer(QStringLiteral("DRLEWY"))
        .integer(QStringLiteral("DRGORA"))
        .alpha(QStringLiteral("KAPITAL"), 40);
    // The chain above names 57 fields and this loop adds 12, which gives the 69. The number is not
    // padded, so the names run A1, A2 up to A12, not A01.
    for (int i = 1; i <= 12; ++i)
        t.alpha(QStringLiteral("A%1").arg(i), 60);
    // Index names belong to their own table: Ninx orders by SKROT here but by NIP and NR in
    // contractors(), so code that sets an index by name must know which table it holds.
    t.primary(QStringLiteral("NR")).index(QStringLiteral("Ninx"), QStringLiteral("SKROT"));
    return t;
}

// The name given to TableDef is not a path: the caller passes the file's base path separately, as
// DataTree::ensureTable shows.
TableDef FoundationTables::invoicingSettings()
{
    TableDef t(QStringLiteral("fakturnik"));
    t.integer(QStringLiteral("NR"))
        .logical(QStringLiteral("NETTO"))
        .logical(QStringLiteral("B1"))
        .logical(QStringLiteral("B2"))
        .logical(QStringLiteral("B3"))
        .integer(QStringLiteral("L1"))
        .integer(QStringLiteral("L2"))
        .integer(QStringLiteral("L3"))
        .integer(QStringLiteral("L4"))
        .integer(QStringLiteral("L5"))
        .integer(QStringLiteral("L6"))
        .alpha(QStringLiteral("P0"), 60)
        .alpha(QStringLiteral("P1"), 60)
        .alpha(QStringLiteral("P2"), 60)
        .alpha(QStringLiteral("P3"), 60)
        .alpha(QStringLiteral("P4"), 60)
        .alpha(QStringLiteral("P5"), 60)
        .alpha(QStringLiteral("OSOBA"), 60)
        .memo(QStringLiteral("TEKST"), 240)
        .integer(QStringLiteral("ILOSCKOPI"))
        .logical(QStringLiteral("ZL2"))
        .primary(QStringLiteral("NR"));
    return t;
}

// P2, P3, P4 and L4 are numbers here, while invoicingSettings() has P2 to P4 as text and L4 as an
// integer. The two records cannot be read by common code that goes by field name alone.
TableDef FoundationTables::vatSettings()
{
    TableDef t(QStringLiteral("VAT"));
    t.integer(QStringLiteral("NR"))
        .logical(QStringLiteral("B1"))
        .logical(QStringLiteral("B2"))
        .logical(QStringLiteral("B3"))
        .alpha(QStringLiteral("P1"), 120)
        .number(QStringLiteral("P2"))
        .number(QStringLiteral("P3"))
        .number(QStringLiteral("P4"))
        .number(QStringLiteral("ML"))
        .number(QStringLiteral("MG"))
        .number(QStringLiteral("L4"))
        .primary(QStringLiteral("NR"));
    return t;
}

// Every value is kept as text of up to 500 characters, so a reader converts it itself. Only PAR_ID
// is the key; PAR_NAZWA has no index, and the description does not stop two rows from sharing a
// name.
TableDef FoundationTables::parameters()
{
    return TableDef(QStringLiteral("PARAMETRY"))
        .integer(QStringLiteral("PAR_ID"))
        .alpha(QStringLiteral("PAR_NAZWA"), 50)
        .alpha(QStringLiteral("PAR_WARTOSC"), 500)
        .primary(QStringLiteral("PAR_ID"));
}

// The name itself is the key, so a description is found without a number, no two rows can share a
// name, and names have to fit in 20 characters.
TableDef FoundationTables::descriptions()
{
    return TableDef(QStringLiteral("SOPIS"))
        .alpha(QStringLiteral("NAZWA"), 20)
        .memo(QStringLiteral("OPIS"))
        .primary(QStringLiteral("NAZWA"));
}

TableDef FoundationTables::ledgerUser()
{
    return TableDef(QStringLiteral("USER"))
        .integer(QStringLiteral("NR"))
        .alpha(QStringLiteral("NAZWISKO"), 60)
        .primary(QStringLiteral("NR"));
}

// MC alone is the key, which leaves room for one row per MC value; OZN cannot tell two rows apart.
TableDef FoundationTables::ledgerSums()
{
    return TableDef(QStringLiteral("SUMA"))
        .alpha(QStringLiteral("MC"), 2)
        .alpha(QStringLiteral("OZN"), 1)
        .primary(QStringLiteral("MC"));
}

// Several widths differ from the company record's fields of the same name: SKROT holds 20
// characters here and 40 there, NAZWA1 50 against 60. NUM1, NUM2 and NUM3 take 2, 8 and 30
// characters, where each of the company's NUM fields takes 40. Each index ends in NR, so
// contractors with an equal NIP, SKROT or MIEJSC still come in a fixed order, by number.
TableDef FoundationTables::contractors()
{
    return TableDef(QStringLiteral("KONTRAHI"))
        .integer(QStringLiteral("NR"))
        .alpha(QStringLiteral("NIP"), 20)
        .alpha(QStringLiteral("SKROT"), 20)
        .alpha(QStringLiteral("NAZWA1"), 50)
        .alpha(QStringLiteral("NAZWA2"), 50)
        .alpha(QStringLiteral("KOD"), 6)
        .alpha(QStringLiteral("MIEJSC"), 35)
        .alpha(QStringLiteral("UL"), 35)
        .alpha(QStringLiteral("BANK"), 35)
        .alpha(QStringLiteral("NUM1"), 2)
        .alpha(QStringLiteral("NUM2"), 8)
        .alpha(QStringLiteral("NUM3"), 30)
        .memo(QStringLiteral("ff"))
        .primary(QStringLiteral("NR"))
        .index(QStringLiteral("Ninx"), QStringLiteral("NIP;NR"))
        .index(QStringLiteral("Sinx"), QStringLiteral("SKROT;NR"))
        .index(QStringLiteral("Minx"), QStringLiteral("MIEJSC;NR"));
}

TableDef FoundationTables::contractorNotes()
{
    TableDef t(QStringLiteral("KONTRAHO"));
    t.integer(QStringLiteral("NR"));
    // Ten text fields of one width, added in the order listed. The mixed case of Tel1 or Wojew
    // does no harm to an upgrade, since LayoutUpgrade::missingFields compares names without regard
    // to case.
    for (const char *f : {"Tel2", "REGPES", "Tel1", "FAX", "EMAIL", "WWW", "OSKONT", "OSVAT", "OSODP", "Wojew"})
        t.alpha(QLatin1String(f), 50);
    t.number(QStringLiteral("SALDO")).memo(QStringLiteral("OPIS")).primary(QStringLiteral("NR"));
    return t;
}

// The contractor tables are described above but not listed, so DataTree does not make them from
// this list either. An entry's path has no extension, because ensureTable adds .DB to the base
// path.
QList<YearTable> FoundationTables::yearTables()
{
    // The bookkeeping program's KSIEGA tables are its own: a new tree does not make them, so
    // their absence keeps meaning "no bookkeeping program".
    return {{QStringLiteral("FIN/SOPIS"), descriptions()}};
}

} // namespace qx
