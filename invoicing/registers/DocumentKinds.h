#pragma once

#include <QChar>
#include <QList>
#include <QString>

#include <functional>

namespace qx {

enum class EditorKind { Sales, Purchase };

// How the lines of a kind move the warehouse card.
enum class StockEffect {
    None,
    Receipt,             // every line receives goods
    Issue,               // every line issues goods
    ReceiptUntilInvoiced, // a goods receipt note: its own lines, until it becomes an invoice
    IssueUntilInvoiced,   // a goods issue note: likewise
    Production,          // product lines receive, consumption lines issue
    BySign,              // margin purchases and stock corrections: the quantity's and value's signs decide
};

// What the first letter of a register code means: the document kind and its rules. Every rule
// that depends on the kind asks one of these properties instead of comparing letters.
struct DocumentKind {
    QChar letter;
    QString caption = {};                   // as offered when creating a register ("" for companions only)
    EditorKind editor = EditorKind::Sales;
    bool correction = false;              // the editor works in correction mode
    QChar companion = {};                   // register created with a new one (null when none)
    bool convertible = false;             // "Zamień na fakturę"
    bool printable = false;
    bool creatable = false;               // may be chosen in the creation window
    bool bill = false;                    // no VAT: lines without rate, net and VAT columns
    bool margin = false;                  // margin scheme: purchase and sales values per line
    bool showsInvoiceLink = false;        // the editor's "Faktura :" group with the invoice's number
    bool supplierColumn = false;          // the main window's column 3 is "DOSTAWCA"
    bool invoiceColumn = false;           // the main window shows the number of the invoice made of it
    StockEffect stock = StockEffect::None;

    bool vatPerLine() const { return bill || margin; }
    bool purchase() const { return editor == EditorKind::Purchase; }
};

class DocumentKinds {
public:
    static const QList<DocumentKind> &all();
    // The kind of a register code by its first letter; nullptr for an unknown letter.
    static const DocumentKind *of(const QString &registerCode);
    static const DocumentKind *byLetter(QChar letter);
    // A property of the register's kind, false for an unknown or empty code.
    template <typename Property>
    static bool is(const QString &registerCode, Property property)
    {
        const DocumentKind *k = of(registerCode);
        return k && std::invoke(property, *k);
    }
    // Registers hidden from the main window (J, K, L, M belong to the VAT program).
    static bool isHidden(const QString &registerCode);
    // Production registers ("PW...") follow their own numbering exceptions.
    static bool isProduction(const QString &registerCode);
    // Column 3 of the main window: "DOSTAWCA" for purchase-like kinds, else "ODBIORCA".
    static QString counterpartyCaption(const QString &registerCode);
};

} // namespace qx
