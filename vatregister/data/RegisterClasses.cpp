/*
 * Maps a register code to a shared, constant description of its amount columns, editor and flags.
 * The first letter of the code, in either case, picks the class, and for some letters the
 * intra-community flag switches it to another one. Each description is a function-local static
 * built on first use, so callers receive references that stay valid and nothing is rebuilt per
 * lookup.
 */
#include "vatregister/data/RegisterClasses.h"

#include <QHash>

namespace qx {

namespace {

// Empty parts are kept, so a double space inside a list would produce an empty field name.
QStringList split(const char *fields) { return QString::fromLatin1(fields).split(QLatin1Char(' ')); }

const RegisterClass &sales()
{
    static const RegisterClass c{QStringLiteral("sprzedaż"),
                                 split("NETTOZW NETTOP NETTO100 NETTO0 NETTO129 NETTO3 VAT3 NETTO7 VAT7 "
                                       "NETTO22 VAT22 NETTOEX BRUTTOBEZ"),
                                 EntryEditorKind::Sales, false, false};
    return c;
}

const RegisterClass &salesCorrection()
{
    // Copied from the sales class, so a column added there reaches the corrections too.
    static const RegisterClass c = [] {
        RegisterClass r = sales();
        r.correction = true;
        return r;
    }();
    return c;
}

const RegisterClass &intraCommunitySupply(bool correction)
{
    static const RegisterClass plain{QStringLiteral("WDT"), split("NETTOWDT"), EntryEditorKind::Sales, false, false};
    static const RegisterClass corr{QStringLiteral("WDT"), split("NETTOWDT"), EntryEditorKind::Sales, true, false};
    return correction ? corr : plain;
}

const RegisterClass &purchases(bool correction)
{
    // One list serves both variants and has to be declared before them, as they copy it.
    static const QStringList columns =
        split("NETTOZ VATZ NETTOST VATST VATB VATS NETTONR VATNR NETTORP VATRP");
    static const RegisterClass plain{QStringLiteral("zakupy"), columns, EntryEditorKind::Purchase, false, true};
    static const RegisterClass corr{QStringLiteral("zakupy"), columns, EntryEditorKind::Purchase, true, true};
    return correction ? corr : plain;
}

const RegisterClass &internal(bool intraCommunity, bool correction)
{
    static const QStringList wnt = split("NETTOWNT VATWNT");
    static const QStringList imports = split("NETTO33 VAT33 NETTOU VATU NETTO28 VAT28 NETTOD VATD");
    // The first index is the intra-community flag, the second the correction flag: N with the flag
    // set takes classes[1][0], the plain WNT class.
    static const RegisterClass classes[2][2] = {
        {{QStringLiteral("import"), imports, EntryEditorKind::Sales, false, true},
         {QStringLiteral("import"), imports, EntryEditorKind::Sales, true, true}},
        {{QStringLiteral("WNT"), wnt, EntryEditorKind::Sales, false, true},
         {QStringLiteral("WNT"), wnt, EntryEditorKind::Sales, true, true}},
    };
    return classes[intraCommunity ? 1 : 0][correction ? 1 : 0];
}

const RegisterClass &noColumns()
{
    static const RegisterClass c{QStringLiteral("brak"), {}, EntryEditorKind::None, false, false};
    return c;
}

// The null QChar of an empty code has the value 0, matches no case in of() and so ends at the
// class without columns.
QChar letterOf(const QString &code) { return code.isEmpty() ? QChar() : code.at(0).toUpper(); }

} // namespace

bool RegisterClasses::isListed(const QString &registerCode)
{
    return !registerCode.isEmpty() && QStringLiteral("ABCDIJKLMNOWX").contains(letterOf(registerCode));
}

bool RegisterClasses::isOwn(const QString &registerCode)
{
    return !registerCode.isEmpty() && QStringLiteral("JKLM").contains(letterOf(registerCode));
}

const RegisterClass &RegisterClasses::of(const QString &registerCode, bool intraCommunity)
{
    // Sales-like letters with L4 become intra-community supply; N and O read L4 as acquisition.
    switch (letterOf(registerCode).unicode()) {
    case 'A':
    case 'J':
        return intraCommunity ? intraCommunitySupply(false) : sales();
    case 'B':
    case 'K':
        return intraCommunity ? intraCommunitySupply(true) : salesCorrection();
    case 'I':
    case 'X': return sales();
    case 'C':
    case 'L': return purchases(false);
    case 'D':
    case 'M': return purchases(true);
    case 'N': return internal(intraCommunity, false);
    case 'O': return internal(intraCommunity, true);
    default: return noColumns();
    }
}

const QStringList &RegisterClasses::gridFields()
{
    // The position in this list is the grid's column number: LP is 0, BRUTTO 10, VATRP 44. A field
    // inserted in the middle shifts the numbers of those after it.
    static const QStringList fields = split(
        "LP NUMER DATA DATAW DATAZ NUMERK DATAK NIP NAZ1 MIEJSC BRUTTO "
        "NETTOZW NETTOP NETTO100 NETTO0 NETTO129 NETTO3 VAT3 NETTO7 VAT7 NETTO22 VAT22 NETTOEX NETTOWDT "
        "NETTOWNT VATWNT NETTO33 VAT33 NETTOU VATU NETTO28 VAT28 NETTOD VATD NETTOZ VATZ NETTOST VATST "
        "VATB VATS BRUTTOBEZ NETTONR VATNR NETTORP VATRP");
    return fields;
}

} // namespace qx
