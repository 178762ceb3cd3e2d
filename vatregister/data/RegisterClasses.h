#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

namespace qx {

// Which editor opens an entry of a register.
enum class EntryEditorKind { None, Sales, Purchase };

// A register as the VAT program treats it, by the first letter of its code and, for some
// letters, its flag L4 (intra-community documents).
struct RegisterClass {
    QString name;          // "sprzedaż", "WDT", "zakupy", ...
    QStringList columns;   // the amount columns its entries use, in the grid's order
    EntryEditorKind editor = EntryEditorKind::None;
    bool correction = false; // the entry names the document it corrects (NUMERK, DATAK)
    bool purchase = false;   // dates read "Otrzymania" / "Faktury" in the grid
};

class RegisterClasses {
public:
    // Registers the program lists: A, B, C, D, I, J, K, L, M, N, O, W, X.
    static bool isListed(const QString &registerCode);
    // The class of a register; a letter the program does not know gives a class with no
    // columns and no editor.
    static const RegisterClass &of(const QString &registerCode, bool intraCommunity);
    // The registers the program makes itself (J and L with their corrections K and M): only
    // those may be deleted in the registers dialog.
    static bool isOwn(const QString &registerCode);
    // The grid's columns 0..44, by field.
    static const QStringList &gridFields();
};

} // namespace qx
