/*
 * Computes the declaration part from the register totals and the user's statement, and checks it
 * against the form's rules. compute() copies the K_ totals into their P_ positions and then calls
 * recompute(), which writes the statement's amounts and derives the sums, the tax to pay and the
 * surplus. problems() reads the stored positions along with the statement and returns messages
 * without changing anything, so recompute() has to run after a change of the statement and before
 * problems().
 */
#include "vatregister/jpkv7/JpkV7Declaration.h"

#include "vatregister/declarations/Vat7Calculator.h"

namespace qx {

namespace {

QStringList p(std::initializer_list<const char *> names)
{
    QStringList list;
    for (const char *n : names)
        list << QLatin1String(n);
    return list;
}

// Sums of the form: the positions added and those taken off.
const QStringList kBaseTotal = p({"P_10", "P_11", "P_13", "P_15", "P_17", "P_19", "P_21", "P_22", "P_23", "P_25", "P_27",
                                  "P_29", "P_31"});
// The net positions are left out of the tax sums: P_15, for example, counts in the base total and
// P_16 here.
const QStringList kTaxDueAdded = p({"P_16", "P_18", "P_20", "P_24", "P_26", "P_28", "P_30", "P_32", "P_33", "P_34"});
const QStringList kTaxDueTaken = p({"P_35", "P_36", "P_360"});
// P_39 comes from the statement, the others from the registers. P_46 may not be positive, so
// adding it lowers the sum.
const QStringList kInputAdded = p({"P_39", "P_41", "P_43", "P_44", "P_45", "P_46", "P_47"});

Money sumOf(const QMap<QString, Money> &m, const QStringList &names)
{
    // A position absent from the map counts as zero.
    Money s;
    for (const QString &n : names)
        s += m.value(n);
    return s;
}

// Cuts a negative difference to zero, for positions and limits that cannot go below it.
Money positive(Money m) { return m.isNegative() ? Money() : m; }

QString zl(Money m) { return Vat7Calculator::wholeText(m); }

} // namespace

const QStringList &JpkV7Declaration::refundTerms()
{
    static const QStringList terms = p({"P_540", "P_55", "P_56", "P_560", "P_58"});
    return terms;
}

const QStringList &JpkV7Declaration::procedureMarks()
{
    static const QStringList marks = p({"P_63", "P_64", "P_65", "P_66", "P_660", "P_67"});
    return marks;
}

// The positions filled straight from the totals: 10 to 36, 360 and 40 to 47. P_37, P_38 and P_39
// are left out because recompute() sets them.
const QStringList &JpkV7Declaration::takenPositions()
{
    static const QStringList list = [] {
        QStringList l;
        for (int i = 10; i <= 36; ++i)
            l << QStringLiteral("P_%1").arg(i);
        l << QStringLiteral("P_360");
        for (int i = 40; i <= 47; ++i)
            l << QStringLiteral("P_%1").arg(i);
        return l;
    }();
    return list;
}

JpkV7Declaration JpkV7Declaration::compute(const QMap<QString, Money> &totals, const Statement &statement)
{
    JpkV7Declaration d;
    d.statement = statement;
    for (const QString &position : takenPositions()) {
        // Swaps the prefix: "P_10" becomes "K_10" and "P_360" becomes "K_360". A total that is
        // missing gives zero.
        const QString k = QStringLiteral("K_") + position.mid(2);
        d.positions[position] = Vat7Calculator::whole(totals.value(k));
    }
    // These two are looked up in the totals under their P_ names, with no K_ counterpart.
    for (const char *p : {"P_68", "P_69"})
        d.positions[QLatin1String(p)] = Vat7Calculator::whole(totals.value(QLatin1String(p)));
    d.recompute();
    return d;
}

// May be called again after the statement changes. Each call overwrites the positions taken from
// the statement and the derived ones, so a value put straight into them is lost, while the
// register positions stay as they are.
void JpkV7Declaration::recompute()
{
    const Statement &s = statement;
    // Must be set before P_48 is summed, as P_39 is one of its terms.
    positions[QStringLiteral("P_39")] = Vat7Calculator::whole(s.carriedOver);
    positions[QStringLiteral("P_49")] = Vat7Calculator::whole(s.registers);
    positions[QStringLiteral("P_50")] = Vat7Calculator::whole(s.relief);
    positions[QStringLiteral("P_52")] = Vat7Calculator::whole(s.registersRefund);
    positions[QStringLiteral("P_54")] = Vat7Calculator::whole(s.refund);
    positions[QStringLiteral("P_60")] = Vat7Calculator::whole(s.refundOffset);
    const Money p37 = sumOf(positions, kBaseTotal);
    const Money p38 = sumOf(positions, kTaxDueAdded) - sumOf(positions, kTaxDueTaken);
    positions[QStringLiteral("P_37")] = p37;
    positions[QStringLiteral("P_38")] = p38;
    const Money p48 = sumOf(positions, kInputAdded);
    positions[QStringLiteral("P_48")] = p48;
    const Money p49 = at(QStringLiteral("P_49")), p50 = at(QStringLiteral("P_50")), p52 = at(QStringLiteral("P_52"));
    // The tax to pay when the tax due exceeds the deductible tax, else the surplus.
    const Money p51 = p38 - p48 > Money() ? positive(p38 - p48 - p49 - p50) : Money();
    positions[QStringLiteral("P_51")] = p51;
    // At most one of P_51 and P_53 is above zero. With P_38 = 1000, P_48 = 700, P_49 = 100 and
    // P_50 = 50, P_51 is 150 and P_53 is 0. With P_38 = 100, P_48 = 130 and the rest zero, P_51 is
    // 0 and P_53 is 30.
    const Money p53 = p51 > Money() ? Money() : positive(p48 - p38 + p49 + p50 + p52);
    positions[QStringLiteral("P_53")] = p53;
    // What is left of the surplus after the refund. A refund above the surplus gives zero here and
    // is reported by problems().
    positions[QStringLiteral("P_62")] = positive(p53 - at(QStringLiteral("P_54")));
}

// Each broken rule adds its own message, so one mistake can give several: an offset with no refund
// and no kind of liability breaks three rules. An empty list means that none of these rules is
// broken.
QStringList JpkV7Declaration::problems() const
{
    QStringList list;
    const Money p38 = at(QStringLiteral("P_38")), p48 = at(QStringLiteral("P_48"));
    const Money p49 = at(QStringLiteral("P_49")), p50 = at(QStringLiteral("P_50"));
    const Money p53 = at(QStringLiteral("P_53")), p54 = at(QStringLiteral("P_54"));
    for (const QString &n : p({"P_33", "P_34", "P_35", "P_36", "P_360", "P_39", "P_47", "P_49", "P_50", "P_52", "P_54", "P_60"}))
        if (at(n).isNegative())
            list << QStringLiteral("Poz. %1 nie może być ujemna (%2).").arg(n, zl(at(n)));
    for (const char *n : {"P_68", "P_69"})
        if (at(QLatin1String(n)) > Money())
            list << QStringLiteral("Poz. %1 nie może być dodatnia (%2): korekta art. 89a ust. 1 obniża podstawę i podatek.")
                        .arg(QLatin1String(n), zl(at(QLatin1String(n))));
    if (at(QStringLiteral("P_46")) > Money())
        list << QStringLiteral("Poz. P_46 nie może być dodatnia (%1).").arg(zl(at(QStringLiteral("P_46"))));
    // With P_38 = 300 and P_48 = 200, P_49 may reach 100; if it is 60, P_50 may reach 40. When
    // P_48 is not below P_38 the limit is zero and a positive amount in either is reported.
    if (p49 > positive(p38 - p48))
        list << QStringLiteral("Poz. P_49 nie może przekraczać różnicy P_38 i P_48 (%1).").arg(zl(positive(p38 - p48)));
    if (p50 > positive(p38 - p48 - p49))
        list << QStringLiteral("Poz. P_50 nie może przekraczać różnicy P_38, P_48 i P_49 (%1).").arg(zl(positive(p38 - p48 - p49)));
    if (p54 > p53)
        list << QStringLiteral("Kwota do zwrotu (P_54 %1) przekracza nadwyżkę (P_53 %2).").arg(zl(p54), zl(p53));
    // An empty term fails this too, since it is not in the list.
    if (p54 > Money() && !refundTerms().contains(statement.refundTerm))
        list << QStringLiteral("Zwrot (P_54) wymaga wskazania terminu zwrotu.");
    if (p54.isZero() && (!statement.refundTerm.isEmpty() || !statement.refundOffset.isZero()))
        list << QStringLiteral("Termin zwrotu i zaliczenie wypełnia się tylko przy kwocie do zwrotu (P_54).");
    if (!statement.refundOffset.isZero() && statement.offsetTax.trimmed().isEmpty())
        list << QStringLiteral("Zaliczenie zwrotu (P_60) wymaga rodzaju zobowiązania (P_61).");
    if (at(QStringLiteral("P_60")) > p54)
        list << QStringLiteral("Zaliczenie zwrotu (P_60) przekracza kwotę zwrotu (P_54).");
    // Marks are compared exactly, and each unknown one gets its own message.
    for (const QString &m : statement.marks)
        if (!procedureMarks().contains(m))
            list << QStringLiteral("Nieznane oznaczenie deklaracji \"%1\".").arg(m);
    return list;
}

} // namespace qx
