#pragma once

#include "foundation/core/Money.h"

#include <QMap>
#include <QString>
#include <QStringList>

namespace qx {

// The declaration part of the audit file (VAT-7 monthly, VAT-7K quarterly): the positions
// taken from the records' totals, each rounded to whole złoty halves away from zero, the
// surplus carried over from the previous period, what the user states (cash registers, tax
// relief, the refund and its term, the marks of the special procedures, the reasons for a
// correction) and the results computed from them.
struct JpkV7Declaration {
    // What the user states; the rest is computed.
    struct Statement {
        Money carriedOver;   // P_39: P_62 of the previous declaration
        Money registers;     // P_49: cash registers deducted from the tax due
        Money relief;        // P_50: tax relieved from collection
        Money registersRefund; // P_52: cash registers refunded or carried on
        Money refund;        // P_54: of the surplus, to be refunded
        QString refundTerm;  // P_540, P_55, P_56, P_560 or P_58
        Money refundOffset;  // P_60 (with P_59): refund set against future tax
        QString offsetTax;   // P_61: that future tax
        QStringList marks;   // P_63..P_67 answered "tak"
        QString reasons;     // P_ORDZU: why corrected
    };

    Statement statement;
    QMap<QString, Money> positions; // "P_10" → whole złoty

    Money at(const QString &position) const { return positions.value(position); }

    // The positions from the records' K totals and the statement.
    static JpkV7Declaration compute(const QMap<QString, Money> &totals, const Statement &statement);
    // Recomputes the totals and results after a change of the statement or of a position.
    void recompute();

    // Why the declaration cannot be filed, one Polish line each.
    QStringList problems() const;

    static const QStringList &refundTerms(); // P_540, P_55, P_56, P_560, P_58
    static const QStringList &procedureMarks(); // P_63..P_67 with P_660
    // The positions from the records, in the form's order: P_10..P_36, P_360, P_40..P_47.
    static const QStringList &takenPositions();
};

} // namespace qx
