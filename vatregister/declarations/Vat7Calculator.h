#pragma once

#include "vatregister/declarations/Vat7Declaration.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace qx {

// The arithmetic of the VAT-7 on plain values: the positions taken from a period's summary
// rows, the totals and the tax to pay or the surplus, in whole złoty rounded halves away
// from zero.
class Vat7Calculator {
public:
    // A position filled from the summary table: its row and whether from the tax column.
    struct SummarySource {
        int position;
        int row;
        bool tax;
    };
    static const QList<SummarySource> &summarySources();

    // A signed term of a total.
    struct Term {
        int position;
        int sign;
    };
    // The totals: P40 (tax base), P41 (tax due), P51 (deductible tax).
    static const QList<Term> &termsOf(int total);

    // Rounds to whole złoty, halves away from zero (2.5 → 3, −2.5 → −3).
    static Money whole(Money amount);
    // A whole amount as the form writes it: "2000", "-15".
    static QString wholeText(Money amount);

    // Positions the rules compute; the user does not type them.
    static bool isComputed(int position);

    // The positions of the summary rows (cell gives a row's net or tax of the period's month),
    // each rounded to whole złoty, then the totals.
    static void takeSummary(Vat7Declaration &declaration, const std::function<Money(int row, bool tax)> &cell);

    // The totals, the tax to pay P54 or the surplus P56, and the surplus carried on, P62:
    // when P41 > P51, P54 = P41 − P51 − P52 − P53 and P56 = 0; otherwise P54 = 0 and
    // P56 = P51 − P41 + P55; P62 = P56 − P57.
    static void recompute(Vat7Declaration &declaration);

    // A position typed by the user: taken in whole złoty and the totals recomputed. Gives the
    // warnings of the checks of P52 and P53 (the typed value is kept).
    static QStringList enter(Vat7Declaration &declaration, int position, Money value);
    // "Uwaga powinna być wpisana wartość ..." when P52 (P53) is more than the tax left to pay
    // allows; "" when it is right.
    static QString checkP52(const Vat7Declaration &declaration);
    static QString checkP53(const Vat7Declaration &declaration);
};

} // namespace qx
