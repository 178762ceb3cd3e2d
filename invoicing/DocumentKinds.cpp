/*
 * Keeps one row of rules per register letter and answers questions about a register code from its
 * leading characters. A code goes through of(), which takes its first character, to byLetter(),
 * which scans the table; the pointer returned refers into that static table, so callers read it
 * and do not free it. The hidden, production and counterparty questions do not consult the table
 * but carry their own letters, so a kind added to the table may need a change there too.
 */
#include "invoicing/DocumentKinds.h"

namespace qx {

// The rows are built on the first call and filled by position, so their values must follow the
// field order of DocumentKind; two swapped booleans would still compile.
const QList<DocumentKind> &DocumentKinds::all()
{
    // Captions are the words of the creation window's list.
    static const QList<DocumentKind> kinds = {
        {QLatin1Char('A'), QStringLiteral("A - Rejestr sprzedaży VAT"), EditorKind::Sales, false, QLatin1Char('B'), false, true, true},
        {QLatin1Char('B'), QString(), EditorKind::Sales, true, QChar(), false, true, false},
        {QLatin1Char('C'), QStringLiteral("C - Rejestr zakupów"), EditorKind::Purchase, false, QLatin1Char('D'), false, false, true},
        {QLatin1Char('D'), QString(), EditorKind::Purchase, true, QChar(), false, false, false},
        {QLatin1Char('E'), QStringLiteral("E - Faktura pro forma"), EditorKind::Sales, false, QChar(), true, true, true},
        {QLatin1Char('F'), QStringLiteral("F - Rozchód z magazynu"), EditorKind::Sales, false, QChar(), true, true, true},
        {QLatin1Char('G'), QStringLiteral("G - Przychód na magazyn"), EditorKind::Purchase, false, QChar(), true, true, true},
        {QLatin1Char('H'), QStringLiteral("H - Dokument"), EditorKind::Sales, false, QChar(), false, false, true},
        {QLatin1Char('I'), QStringLiteral("I  - Rejestr sprzedaży"), EditorKind::Sales, false, QChar(), false, true, true},
        {QLatin1Char('N'), QStringLiteral("N - Faktura wewnętrzna"), EditorKind::Sales, false, QLatin1Char('O'), false, true, true},
        {QLatin1Char('O'), QString(), EditorKind::Sales, false, QChar(), false, true, false},
        {QLatin1Char('R'), QStringLiteral("R - Rachunek"), EditorKind::Sales, false, QLatin1Char('S'), false, true, true},
        {QLatin1Char('S'), QStringLiteral("S - Korekta Rachunku"), EditorKind::Sales, true, QChar(), false, true, false},
        {QLatin1Char('W'), QStringLiteral("W - Dokument wewnętrzny"), EditorKind::Sales, false, QChar(), false, true, true},
        {QLatin1Char('X'), QStringLiteral("X - Faktura VAT marża"), EditorKind::Sales, false, QLatin1Char('Z'), false, true, true},
        {QLatin1Char('Z'), QString(), EditorKind::Purchase, false, QChar(), true, false, false},
        // Production documents and the VAT program's own registers share the register table.
        {QLatin1Char('P'), QString(), EditorKind::Sales, false, QChar(), false, true, false},
    };
    return kinds;
}

const DocumentKind *DocumentKinds::byLetter(QChar letter)
{
    // Lower case finds the same row: "a1" reaches A. The letters J, K, L and M have no row and end
    // in nullptr.
    const QChar upper = letter.toUpper();
    for (const DocumentKind &k : all())
        if (k.letter == upper)
            return &k;
    return nullptr;
}

const DocumentKind *DocumentKinds::of(const QString &registerCode)
{
    return registerCode.isEmpty() ? nullptr : byLetter(registerCode.at(0));
}

bool DocumentKinds::isHidden(const QString &registerCode)
{
    if (registerCode.isEmpty())
        return false;
    const QChar c = registerCode.at(0).toUpper();
    // These letters have no row in the table, so of() cannot tell a hidden register from an
    // unknown one; this test can.
    return c == QLatin1Char('J') || c == QLatin1Char('K') || c == QLatin1Char('L') || c == QLatin1Char('M');
}

bool DocumentKinds::isProduction(const QString &registerCode)
{
    // Both letters count: "pw2" is production, while "P1" has kind P but is not.
    return registerCode.startsWith(QStringLiteral("PW"), Qt::CaseInsensitive);
}

QString DocumentKinds::counterpartyCaption(const QString &registerCode)
{
    // This cannot be derived from the editor kind: N and O open the sales editor, yet their
    // counterparty is the supplier.
    static const QString supplierKinds = QStringLiteral("CDGNOZ");
    if (!registerCode.isEmpty() && supplierKinds.contains(registerCode.at(0).toUpper()))
        return QStringLiteral("DOSTAWCA");
    return QStringLiteral("ODBIORCA");
}

} // namespace qx
