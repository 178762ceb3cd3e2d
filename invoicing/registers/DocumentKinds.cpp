/*
 * Maps the first letter of a register code to a row of fixed rules, so callers ask for a property
 * instead of testing letters. The rows sit in one static list built on first use: of() takes the
 * code's first character, byLetter() scans the list for it, and the template is() reads a member
 * through the pointer found, giving false when there is none. The hidden and production tests look
 * at the code itself and do not consult the list.
 */
#include "invoicing/registers/DocumentKinds.h"

namespace qx {

const QList<DocumentKind> &DocumentKinds::all()
{
    // Captions are the words of the creation window's list.
    using enum StockEffect;
    // Designated initializers must follow the member order of DocumentKind, and a member left out
    // keeps its default: the row of H sets neither stock nor printable, so it moves no goods and
    // is not printable. A companion letter needs a row of its own, as B has for A, or byLetter()
    // finds no rules for the register created beside the main one.
    static const QList<DocumentKind> kinds = {
        {.letter = QLatin1Char('A'), .caption = QStringLiteral("A - Rejestr sprzedaży VAT"),
         .companion = QLatin1Char('B'), .printable = true, .creatable = true, .stock = Issue},
        {.letter = QLatin1Char('B'), .correction = true, .printable = true, .stock = Issue},
        {.letter = QLatin1Char('C'), .caption = QStringLiteral("C - Rejestr zakupów"), .editor = EditorKind::Purchase,
         .companion = QLatin1Char('D'), .creatable = true, .supplierColumn = true, .stock = Receipt},
        {.letter = QLatin1Char('D'), .editor = EditorKind::Purchase, .correction = true, .supplierColumn = true,
         .stock = Receipt},
        {.letter = QLatin1Char('E'), .caption = QStringLiteral("E - Faktura pro forma"), .convertible = true,
         .printable = true, .creatable = true, .showsInvoiceLink = true, .invoiceColumn = true},
        {.letter = QLatin1Char('F'), .caption = QStringLiteral("F - Rozchód z magazynu"), .convertible = true,
         .printable = true, .creatable = true, .showsInvoiceLink = true, .invoiceColumn = true,
         .stock = IssueUntilInvoiced},
        {.letter = QLatin1Char('G'), .caption = QStringLiteral("G - Przychód na magazyn"), .editor = EditorKind::Purchase,
         .convertible = true, .printable = true, .creatable = true, .supplierColumn = true,
         .invoiceColumn = true, .stock = ReceiptUntilInvoiced},
        {.letter = QLatin1Char('H'), .caption = QStringLiteral("H - Dokument"), .creatable = true},
        {.letter = QLatin1Char('I'), .caption = QStringLiteral("I  - Rejestr sprzedaży"), .printable = true,
         .creatable = true, .stock = Issue},
        {.letter = QLatin1Char('N'), .caption = QStringLiteral("N - Faktura wewnętrzna"), .companion = QLatin1Char('O'),
         .printable = true, .creatable = true, .supplierColumn = true},
        {.letter = QLatin1Char('O'), .printable = true, .supplierColumn = true},
        {.letter = QLatin1Char('R'), .caption = QStringLiteral("R - Rachunek"), .companion = QLatin1Char('S'),
         .printable = true, .creatable = true, .bill = true, .stock = Issue},
        {.letter = QLatin1Char('S'), .caption = QStringLiteral("S - Korekta Rachunku"), .correction = true,
         .printable = true, .bill = true, .stock = Issue},
        {.letter = QLatin1Char('W'), .caption = QStringLiteral("W - Dokument wewnętrzny"), .printable = true,
         .creatable = true},
        {.letter = QLatin1Char('X'), .caption = QStringLiteral("X - Faktura VAT marża"), .companion = QLatin1Char('Z'),
         .printable = true, .creatable = true, .margin = true, .showsInvoiceLink = true, .stock = BySign},
        {.letter = QLatin1Char('Z'), .editor = EditorKind::Purchase, .convertible = true, .supplierColumn = true},
        // Production documents and the VAT program's own registers share the register table.
        {.letter = QLatin1Char('P'), .printable = true, .stock = Production},
    };
    return kinds;
}

const DocumentKind *DocumentKinds::byLetter(QChar letter)
{
    // The list holds capitals, so 'a' finds the row of A; a null character matches no row.
    const QChar upper = letter.toUpper();
    // Iterating by reference matters: the address returned is that of the static element, not of a
    // loop copy that would be gone on return.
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
    // at(0) below needs at least one character.
    if (registerCode.isEmpty())
        return false;
    const QChar c = registerCode.at(0).toUpper();
    return c == QLatin1Char('J') || c == QLatin1Char('K') || c == QLatin1Char('L') || c == QLatin1Char('M');
}

bool DocumentKinds::isProduction(const QString &registerCode)
{
    // Two characters are compared, so PW1 and pw1 count, but PX does not, although byLetter()
    // gives it the row of P.
    return registerCode.startsWith(QStringLiteral("PW"), Qt::CaseInsensitive);
}

QString DocumentKinds::counterpartyCaption(const QString &registerCode)
{
    // An unknown or empty code makes is() false and so gets ODBIORCA.
    return is(registerCode, &DocumentKind::supplierColumn) ? QStringLiteral("DOSTAWCA") : QStringLiteral("ODBIORCA");
}

} // namespace qx
