/*
 * Checks JpkV7Declaration::compute() with two tables of cases, without a database or a file. Each
 * case gives record totals under their K_ names and a statement; the first table compares the
 * resulting P_ positions, the second looks for the fault that problems() must report.
 */
#include "vatregister/jpkv7/JpkV7Declaration.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

// Dereferences the parse result unchecked, so the text must be a valid amount.
Money m(const char *text) { return *Money::parse(QLatin1String(text)); }

// The declaration's positions from the records' totals and what the user states, in whole
// złoty rounded halves away from zero.
TEST(JpkV7Declaration, PositionsFromTheTotalsAndTheStatement)
{
    using Statement = JpkV7Declaration::Statement;
    // Statement values are given by position, so a member added or moved in Statement shifts them
    // in both tables. The first case rounds before it subtracts: 230.49 becomes 230 and 92.50
    // becomes 93, hence 137 to pay. In the refund case 50 + 500 − 100 leaves 450, the stated 20
    // raises it to 470, and after 300 refunded 170 is carried on. In the last one 500 + 10 − 100 −
    // 20 gives 390.
    const struct Case {
        const char *name;
        QMap<QString, Money> totals;
        Statement statement;
        QMap<QString, const char *> expected;
    } cases[] = {
        {"tax to pay, each position rounded on its own",
         {{QStringLiteral("K_19"), m("1000.50")}, {QStringLiteral("K_20"), m("230.49")}, {QStringLiteral("K_42"), m("400")},
          {QStringLiteral("K_43"), m("92.50")}},
         {},
         {{"P_19", "1001"}, {"P_20", "230"}, {"P_37", "1001"}, {"P_38", "230"}, {"P_43", "93"}, {"P_48", "93"},
          {"P_51", "137"}, {"P_53", "0"}, {"P_62", "0"}}},
        {"negative halves round away from zero",
         {{QStringLiteral("K_19"), m("-2.50")}, {QStringLiteral("K_20"), m("-0.50")}}, {},
         {{"P_19", "-3"}, {"P_20", "-1"}, {"P_38", "-1"}, {"P_51", "0"}, {"P_53", "1"}}},
        {"the surplus carried over lowers the tax",
         {{QStringLiteral("K_20"), m("230")}}, Statement{m("200"), {}, {}, {}, {}, {}, {}, {}, {}, {}},
         {{"P_39", "200"}, {"P_48", "200"}, {"P_51", "30"}, {"P_62", "0"}}},
        {"cash registers and relief come off the tax to pay",
         {{QStringLiteral("K_20"), m("1000")}, {QStringLiteral("K_43"), m("300")}},
         Statement{{}, m("200"), m("100"), {}, {}, {}, {}, {}, {}, {}},
         {{"P_48", "300"}, {"P_49", "200"}, {"P_50", "100"}, {"P_51", "400"}, {"P_53", "0"}}},
        {"a surplus partly refunded, the rest carried on",
         {{QStringLiteral("K_20"), m("100")}, {QStringLiteral("K_41"), m("500")}, {QStringLiteral("K_40"), m("2173.91")}},
         Statement{m("50"), {}, {}, m("20"), m("300"), QStringLiteral("P_56"), {}, {}, {}, {}},
         {{"P_40", "2174"}, {"P_48", "550"}, {"P_51", "0"}, {"P_53", "470"}, {"P_54", "300"}, {"P_62", "170"}}},
        {"tax due lowered by the means of transport and the deposit",
         {{QStringLiteral("K_24"), m("500")}, {QStringLiteral("K_35"), m("100")}, {QStringLiteral("K_360"), m("20")},
          {QStringLiteral("K_33"), m("10")}},
         {},
         {{"P_38", "390"}, {"P_51", "390"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const JpkV7Declaration d = JpkV7Declaration::compute(c.totals, c.statement);
        // Compares just the positions a case names; others may hold values without failing it.
        for (auto it = c.expected.cbegin(); it != c.expected.cend(); ++it)
            EXPECT_EQ(d.at(it.key()), m(it.value())) << qPrintable(it.key()) << " = " << d.at(it.key()).formatPlain().toStdString();
        // These statements are all acceptable, so a fault reported here is an error even when the
        // amounts agree.
        EXPECT_TRUE(d.problems().isEmpty()) << d.problems().join(u'\n').toStdString();
    }
}

TEST(JpkV7Declaration, WhatTheFormRefuses)
{
    using Statement = JpkV7Declaration::Statement;
    // The two sets mirror each other with a difference of 200: here 300 of input tax against 100
    // due, below 300 due against 100. The limit cases therefore state 201, one złoty too much.
    const QMap<QString, Money> surplus = {{QStringLiteral("K_43"), m("300")}, {QStringLiteral("K_20"), m("100")}};
    const QMap<QString, Money> toPay = {{QStringLiteral("K_20"), m("300")}, {QStringLiteral("K_43"), m("100")}};
    const struct Case {
        const char *name;
        QMap<QString, Money> totals;
        Statement statement;
        // A fragment of the expected message, so the wording around it may change. It holds Polish
        // letters, which is why it is read as UTF-8 below.
        const char *said;
    } cases[] = {
        {"refund above the surplus", surplus, Statement{{}, {}, {}, {}, m("201"), QStringLiteral("P_55"), {}, {}, {}, {}},
         "przekracza nadwyżkę"},
        {"refund without its term", surplus, Statement{{}, {}, {}, {}, m("100"), {}, {}, {}, {}, {}}, "terminu zwrotu"},
        {"a term without a refund", surplus, Statement{{}, {}, {}, {}, {}, QStringLiteral("P_58"), {}, {}, {}, {}},
         "tylko przy kwocie do zwrotu"},
        {"offset without its tax", surplus,
         Statement{{}, {}, {}, {}, m("100"), QStringLiteral("P_55"), m("50"), {}, {}, {}}, "rodzaju zobowiązania"},
        {"cash registers above the tax to pay", toPay, Statement{{}, m("201"), {}, {}, {}, {}, {}, {}, {}, {}},
         "P_49 nie może przekraczać"},
        {"a negative surplus carried over", toPay, Statement{m("-5"), {}, {}, {}, {}, {}, {}, {}, {}, {}},
         "P_39 nie może być ujemna"},
        {"a positive art. 89b ust. 1 correction", {{QStringLiteral("K_46"), m("10")}}, {}, "P_46 nie może być dodatnia"},
        {"an unknown mark", toPay, Statement{{}, {}, {}, {}, {}, {}, {}, {}, {QStringLiteral("P_99")}, {}},
         "Nieznane oznaczenie deklaracji"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList problems = JpkV7Declaration::compute(c.totals, c.statement).problems();
        // Looks for the fragment in all the messages joined, so a case may raise further faults as
        // well.
        EXPECT_TRUE(problems.join(u'\n').contains(QString::fromUtf8(c.said))) << problems.join(u'\n').toStdString();
    }
}

} // namespace
} // namespace qx
