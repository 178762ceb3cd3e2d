#pragma once

#include <QChar>
#include <QList>
#include <QString>

namespace qx {

enum class EditorKind { Sales, Purchase };

// What the first letter of a register code means: the document kind and its rules.
struct DocumentKind {
    QChar letter;
    QString caption;     // as offered when creating a register ("" for companions only)
    EditorKind editor;
    bool correction;     // the editor works in correction mode
    QChar companion;     // register created with a new one (null when none)
    bool convertible;    // "Zamień na fakturę"
    bool printable;
    bool creatable;      // may be chosen in the creation window
};

class DocumentKinds {
public:
    static const QList<DocumentKind> &all();
    // The kind of a register code by its first letter; nullptr for an unknown letter.
    static const DocumentKind *of(const QString &registerCode);
    static const DocumentKind *byLetter(QChar letter);
    // Registers hidden from the main window (J, K, L, M belong to the VAT program).
    static bool isHidden(const QString &registerCode);
    // Production registers ("PW...") follow their own numbering exceptions.
    static bool isProduction(const QString &registerCode);
    // Column 3 of the main window: "DOSTAWCA" for purchase-like kinds, else "ODBIORCA".
    static QString counterpartyCaption(const QString &registerCode);
};

} // namespace qx
