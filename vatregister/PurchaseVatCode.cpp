/*
 * Builds the code from three captions and turns a stored one back into captions. Decoding goes
 * through one of four branches (empty, other register class, V code, older code), and all but the
 * other-class branch end in build(), so their result is normalized. Captions and code are tied
 * together only by each caption's first character, which both directions rely on.
 */
#include "vatregister/PurchaseVatCode.h"

#include <array>

namespace qx {

namespace {

// Returns an empty string when no caption starts with the code. Captions must not be empty, since
// the first character is read unchecked.
QString caption(const QStringList &list, QChar code)
{
    for (const QString &c : list)
        if (c.at(0) == code)
            return c;
    return {};
}

// The codes used before the four-character code, read by what they meant.
struct OldCode {
    const char *code;
    char kindForN;   // the kind in a register of class N ('\0': none of its own)
    char kindAlways; // the kind in any register ('\0': none)
    bool fixedAsset;
};
constexpr std::array<OldCode, 9> kOldCodes{{
    {"D.41", 'A', 0, true},
    {"D.42", 'D', 0, true},
    {"D.43", 'A', 0, false},
    {"D.44", 'D', 0, false},
    {"D.45", 'C', 'C', true},
    {"D.46", 'C', 'C', false},
    {"D.24", 0, 'E', true},
    {"D.25", 0, 'E', false},
    {"C.32", 'A', 0, false},
}};

const QString kBlankCode = QStringLiteral("VXP1");

} // namespace

// "X-Brak" has to stay first: decode() takes element 0 as the fallback for a kind it can't
// determine.
const QStringList &PurchaseVatCode::kinds()
{
    static const QStringList list{
        QStringLiteral("X-Brak"),
        QStringLiteral("A-Wewnatrzwspólnotowe nabycie towaru"),
        QStringLiteral("B-Import towarów rozliczanych wg art.33a"),
        QStringLiteral("C-Import usług"),
        QStringLiteral("D-Import usług rozliczanych wg art.28b"),
        QStringLiteral("E-Dostawa towarów i usług - podatek nabywca"),
    };
    return list;
}

const QStringList &PurchaseVatCode::types()
{
    static const QStringList list{QStringLiteral("S-Środki Trwałe"), QStringLiteral("P-Pozostałe")};
    return list;
}

const QStringList &PurchaseVatCode::deductions()
{
    static const QStringList list{QStringLiteral("0-0%"), QStringLiteral("5-50%"), QStringLiteral("1-100%")};
    return list;
}

QString PurchaseVatCode::build(const QString &kind, const QString &type, const QString &deduction)
{
    QString code = kBlankCode;
    // An empty or disallowed choice leaves the default in place, so a missing deduction stays '1'.
    auto put = [&code](int position, const QString &choice, QStringView allowed) {
        if (!choice.isEmpty() && allowed.contains(choice.at(0)))
            code[position] = choice.at(0);
    };
    put(1, kind, u"ABCDEX");
    put(2, type, u"PS");
    put(3, deduction, u"015");
    return code;
}

PurchaseVatCode::Decoded PurchaseVatCode::decode(QChar registerClass, const QString &stored)
{
    const QChar cls = registerClass.toUpper();
    QString code = stored.trimmed();
    if (code == QLatin1String("D.43"))
        code = kBlankCode;
    Decoded d;
    // Tested before the class, so an empty code becomes "VXP1" in any register.
    if (code.isEmpty()) {
        d = {kinds().at(0), caption(types(), u'P'), caption(deductions(), u'1'), {}};
    } else if (cls != u'C' && cls != u'N') {
        return {code, caption(types(), u'P'), caption(deductions(), u'1'), code};
    } else if (code.startsWith(u'V')) {
        // Positions past the end read as a null character and fall to the defaults: "VB" decodes
        // as B, P, 1 and is rebuilt as "VBP1".
        auto at = [&code](int i) { return i < code.size() ? code.at(i) : QChar(); };
        const QChar kind = at(1);
        d.kind = QStringView(u"ABCDE").contains(kind) && !kind.isNull() ? caption(kinds(), kind) : kinds().at(0);
        d.type = caption(types(), at(2) == u'S' ? u'S' : u'P');
        d.deduction = caption(deductions(), at(3) == u'0' ? u'0' : at(3) == u'5' ? u'5' : u'1');
    } else {
        const OldCode *old = nullptr;
        for (const OldCode &o : kOldCodes)
            if (code == QLatin1String(o.code))
                old = &o;
        d.type = caption(types(), old && old->fixedAsset ? u'S' : u'P');
        const bool noDeduction = code.startsWith(u'F') || code.startsWith(u'S') || code == QLatin1String("C.32");
        d.deduction = caption(deductions(), noDeduction ? u'0' : u'1');
        // The kind valid in any register wins; the class N one is consulted only without it. D.42
        // gives "VDS1" in class N but "VXS1" in class C, while D.24 gives "VES1" in both.
        char kind = old ? old->kindAlways : 0;
        if (!kind && cls == u'N')
            kind = old ? old->kindForN : (code == QLatin1String("S.21") ? 'A' : 0);
        d.kind = kind ? caption(kinds(), QLatin1Char(kind)) : kinds().at(0);
    }
    d.code = build(d.kind, d.type, d.deduction);
    return d;
}

} // namespace qx
