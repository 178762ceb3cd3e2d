/*
 * Pins down how purchase VAT codes are put together from three choices and taken apart again.
 * Tables of cases drive build() and decode(), covering unknown, blank and older codes, and a last
 * test sends the class's own lists of choices through both. A code is V followed by one character
 * each for kind, type and deduction, and X, P and 1 stand in where a choice is missing or unknown.
 */
#include "vatregister/PurchaseVatCode.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

// "A-...", "S-..." and "5-50%" give V + A + S + 5 = "VAS5". The last case passes bare letters,
// which shows that the text after the first character does not matter. Each position falls back by
// itself, so "Q-cokolwiek" becomes X whatever the other two are.
TEST(PurchaseVatCode, BuildsFromTheFirstCharacterOfEachChoice)
{
    const struct {
        const char *kind, *type, *deduction, *code;
    } cases[] = {
        {"A-Wewnatrzwspólnotowe nabycie towaru", "S-Środki Trwałe", "5-50%", "VAS5"},
        {"X-Brak", "P-Pozostałe", "0-0%", "VXP0"},
        {"E-Dostawa towarów i usług - podatek nabywca", "P-Pozostałe", "1-100%", "VEP1"},
        // Choices the code does not know keep the blank code's character.
        {"Q-cokolwiek", "Z-zły", "7-70%", "VXP1"},
        {"", "", "", "VXP1"},
        {"D", "S", "0", "VDS0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PurchaseVatCode::build(QString::fromUtf8(c.kind), QString::fromUtf8(c.type),
                                         QString::fromUtf8(c.deduction)),
                  QLatin1String(c.code))
            << c.kind << " / " << c.type << " / " << c.deduction;
}

// The class letter decides how a stored code is read. Under C and N, in either case as the 'c' row
// shows, the positions are decoded and unknown ones replaced: "VQZ9" comes back as "VXP1". Under D
// and Z a code that is not blank is returned unchanged as both kind and code, with the default
// type and deduction. Some old codes depend on the class as well: D.41 gives kind X under C but A
// under N, while the type is S in both.
TEST(PurchaseVatCode, DecodesByClassAndCode)
{
    const struct {
        char cls;
        const char *stored, *kind, *type, *deduction, *code;
    } cases[] = {
        // Four-character codes, read position by position.
        {'C', "VAS5", "A-Wewnatrzwspólnotowe nabycie towaru", "S-Środki Trwałe", "5-50%", "VAS5"},
        {'C', "VBP0", "B-Import towarów rozliczanych wg art.33a", "P-Pozostałe", "0-0%", "VBP0"},
        {'N', "VCS1", "C-Import usług", "S-Środki Trwałe", "1-100%", "VCS1"},
        {'C', "VQZ9", "X-Brak", "P-Pozostałe", "1-100%", "VXP1"},
        {'C', "V", "X-Brak", "P-Pozostałe", "1-100%", "VXP1"},
        {'c', "VEP0", "E-Dostawa towarów i usług - podatek nabywca", "P-Pozostałe", "0-0%", "VEP0"},
        // Blank and the old "D.43".
        {'C', "", "X-Brak", "P-Pozostałe", "1-100%", "VXP1"},
        {'C', "   ", "X-Brak", "P-Pozostałe", "1-100%", "VXP1"},
        {'N', "D.43", "X-Brak", "P-Pozostałe", "1-100%", "VXP1"},
        // Other classes keep the code as it stands.
        {'D', "VAS5", "VAS5", "P-Pozostałe", "1-100%", "VAS5"},
        {'Z', "S.00", "S.00", "P-Pozostałe", "1-100%", "S.00"},
        {'D', "", "X-Brak", "P-Pozostałe", "1-100%", "VXP1"},
        // Old codes: fixed assets, no deduction, and kinds of class N only.
        {'C', "D.41", "X-Brak", "S-Środki Trwałe", "1-100%", "VXS1"},
        {'N', "D.41", "A-Wewnatrzwspólnotowe nabycie towaru", "S-Środki Trwałe", "1-100%", "VAS1"},
        {'N', "D.42", "D-Import usług rozliczanych wg art.28b", "S-Środki Trwałe", "1-100%", "VDS1"},
        {'N', "D.44", "D-Import usług rozliczanych wg art.28b", "P-Pozostałe", "1-100%", "VDP1"},
        {'C', "D.45", "C-Import usług", "S-Środki Trwałe", "1-100%", "VCS1"},
        {'C', "D.46", "C-Import usług", "P-Pozostałe", "1-100%", "VCP1"},
        {'C', "D.24", "E-Dostawa towarów i usług - podatek nabywca", "S-Środki Trwałe", "1-100%", "VES1"},
        {'N', "D.25", "E-Dostawa towarów i usług - podatek nabywca", "P-Pozostałe", "1-100%", "VEP1"},
        {'N', "C.32", "A-Wewnatrzwspólnotowe nabycie towaru", "P-Pozostałe", "0-0%", "VAP0"},
        {'C', "C.32", "X-Brak", "P-Pozostałe", "0-0%", "VXP0"},
        {'N', "S.21", "A-Wewnatrzwspólnotowe nabycie towaru", "P-Pozostałe", "0-0%", "VAP0"},
        {'C', "F.10", "X-Brak", "P-Pozostałe", "0-0%", "VXP0"},
        {'C', "D.30", "X-Brak", "P-Pozostałe", "1-100%", "VXP1"},
    };
    for (const auto &c : cases) {
        const auto d = PurchaseVatCode::decode(QLatin1Char(c.cls), QString::fromUtf8(c.stored));
        // Names the failing row in the output. The class is made a std::string first, because
        // adding a char to a literal would move a pointer instead of joining text.
        SCOPED_TRACE(std::string(1, c.cls) + " " + c.stored);
        EXPECT_EQ(d.kind, QString::fromUtf8(c.kind));
        EXPECT_EQ(d.type, QString::fromUtf8(c.type));
        EXPECT_EQ(d.deduction, QString::fromUtf8(c.deduction));
        EXPECT_EQ(d.code, QLatin1String(c.code));
    }
}

// Choices are told apart by their first character alone. If two entries of one list began alike,
// or decode() did not know an entry's character, the text coming back would differ from the one
// sent in and this test would fail.
TEST(PurchaseVatCode, EveryChoiceCombinationSurvivesBuildAndDecode)
{
    for (const QString &kind : PurchaseVatCode::kinds())
        for (const QString &type : PurchaseVatCode::types())
            for (const QString &deduction : PurchaseVatCode::deductions()) {
                const QString code = PurchaseVatCode::build(kind, type, deduction);
                // Class C reads four-character codes by position; a class such as D would hand the
                // whole code back as the kind.
                const auto d = PurchaseVatCode::decode(u'C', code);
                EXPECT_EQ(d.kind, kind);
                EXPECT_EQ(d.type, type);
                EXPECT_EQ(d.deduction, deduction);
                EXPECT_EQ(d.code, code);
            }
}

} // namespace
} // namespace qx
