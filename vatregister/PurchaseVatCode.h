#pragma once

#include <QString>
#include <QStringList>

namespace qx {

// The declaration code of a purchase line (POZFAKS.DEK): "V" + kind + purchase type +
// deduction, e.g. "VXP1". The invoicing editor offers it as three choices and writes it; the
// VAT register's import reads it back. Older documents carry the codes used before it (D.41,
// C.32 ...), which decode into the same three parts.
class PurchaseVatCode {
public:
    // The three choices as the editor lists them; the first character of each is the code's.
    static const QStringList &kinds();
    static const QStringList &types();
    static const QStringList &deductions();

    struct Decoded {
        QString kind;      // "X-Brak", "A-Wewnatrzwspólnotowe nabycie towaru", ...
        QString type;      // "S-Środki Trwałe" or "P-Pozostałe"
        QString deduction; // "0-0%", "5-50%" or "1-100%"
        QString code;      // the normalized four-character code
    };

    // The code of three choices: "VXP1" with each position replaced by the first character of
    // its choice when that character is one the position takes.
    static QString build(const QString &kind, const QString &type, const QString &deduction);
    // The three choices and the normalized code of a line's DEK in a register of the given
    // class (its first letter). Only classes C and N decode; any other class keeps the code as
    // it stands.
    static Decoded decode(QChar registerClass, const QString &code);
};

} // namespace qx
