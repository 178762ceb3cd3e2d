/*
 * Generates a small demo company in a temporary folder and checks the stored tables against rules
 * worked out again here: check digits, rounding, line and header sums, numbering, exchange rates,
 * payments and links between documents. One tree and its summary are built once for the
 * DemoDataTest suite and shared by its tests, which read them through the fixture's query helpers.
 * Tests that need another seed, or a day on which the data must end, generate trees of their own.
 * Amounts are compared as integers in ten-thousandths of a złoty, and dates as yyyy.MM.dd text,
 * whose alphabetical order is also the order of time.
 */
#include "foundation/core/Messages.h"
#include "foundation/store/Table.h"
#include "invoicing/DemoData.h"
#include "invoicing/InvoicingDataModule.h"
#include "tests/support/TestSupport.h"

#include <QCryptographicHash>
#include <QDate>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace qx;

namespace {

constexpr int kDocuments = 300;
constexpr quint64 kSeed = 7;
// The year is also written out as text in several queries, date limits and the expected Polish
// message below, so a change here has to be made there too.
constexpr int kYear = 2025;

// Options shared by the fixture and by the tests that generate their own trees. Two calls with the
// same seed must give equal options, because the reproducibility test compares their results.
DemoOptions smallDemo(quint64 seed = kSeed)
{
    DemoOptions o;
    o.documents = kDocuments;
    o.seed = seed;
    o.year = kYear;
    return o;
}

// Rounding of a count of ten-thousandths × factor / divisor to the grosz, halves away from
// zero, in plain integers: an independent check of the generator's decimal arithmetic.
qint64 toGrosz(__int128 numerator, __int128 divisor)
{
    // numerator / divisor is in ten-thousandths; a grosz is 100 of them.
    const __int128 d = divisor * 100;
    // Rounding works on the magnitude and puts the sign back at the end, so that -12350 becomes
    // -12400 just as 12350 becomes 12400.
    const __int128 magnitude = (numerator < 0 ? -numerator : numerator);
    // Adding half the divisor before a truncating division rounds halves up; both sides are
    // doubled so that the half stays whole for an odd divisor. For 12350 over 1, d is 100 and
    // (24700 + 100) / 200 = 124 grosze, returned as 12400; 12349 gives 123 and returns 12300.
    __int128 q = (magnitude * 2 + d) / (d * 2);
    return qint64(numerator < 0 ? -q : q) * 100;
}

// Checks a Polish tax number by its last digit: the first nine digits are weighted and summed, and
// the sum modulo 11 must equal the tenth. For 1234563218 the sum is 118, and 118 % 11 = 8 matches
// the final 8. Dashes are dropped first; an empty text or one of another length is refused before
// a digit is read.
bool polishNipValid(const QString &nip)
{
    static const int weights[] = {6, 5, 7, 2, 3, 4, 5, 6, 7};
    QString digits = nip;
    digits.remove(u'-');
    if (!QRegularExpression(QStringLiteral("^\\d{10}$")).match(digits).hasMatch())
        return false;
    int sum = 0;
    for (int i = 0; i < 9; ++i)
        sum += digits.at(i).digitValue() * weights[i];
    // A remainder of 10 cannot be written as one digit, so such a number is invalid whatever its
    // last digit is.
    return sum % 11 != 10 && sum % 11 == digits.at(9).digitValue();
}

// Remainder of a long decimal number modulo 97, taken digit by digit because the 30 digits of an
// account check do not fit in 64 bits. The running value stays below 970: "2521" goes 2, 25, 252 %
// 97 = 58, 581 % 97 = 96.
int mod97(const QString &digits)
{
    int mod = 0;
    for (QChar c : digits)
        mod = (mod * 10 + c.digitValue()) % 97;
    return mod;
}

// Holds the generated tree for the whole suite, since making it for each test would repeat the
// same work. The tests rely on its rows staying as generated: a test that changed them would upset
// the counts and sums expected by others.
class DemoDataTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. The summary is kept along with the tree so
    // that the generator's own account can be compared with what it stored.
    static void SetUpTestSuite()
    {
        dir_ = std::make_unique<test::TempDir>();
        QString error;
        summary_ = DemoData::create(dir_->path(), smallDemo(), &error);
        ASSERT_TRUE(summary_) << qPrintable(error);
    }
    static void TearDownTestSuite() { dir_.reset(); }

    // Path of a table in the year's FIN folder, for example "2025/FIN/NAGFAKS.DB" under the
    // temporary folder. The year is appended directly, so the folder's path has to end with a
    // slash.
    static QString fin(const QString &table)
    {
        return dir_->path() + QString::number(kYear) + QStringLiteral("/FIN/") + table + QStringLiteral(".DB");
    }

    // Rows of a query on one table file, each as a list of values.
    static QList<QVariantList> rows(const QString &table, const QString &sql)
    {
        Table t;
        // The non-fatal EXPECT is needed here because gtest's ASSERT macros return without a value
        // and do not compile in a function that returns a list. After a failure the test goes on
        // with whatever rows were read, possibly none.
        EXPECT_TRUE(t.open(fin(table))) << qPrintable(table);
        QList<QVariantList> result;
        QSqlQuery q(t.database());
        EXPECT_TRUE(q.exec(sql)) << qPrintable(sql);
        while (q.next()) {
            QVariantList row;
            // Values are stored in the order of the SELECT list, so the tests address columns by
            // position; a column added in the middle of a query shifts the indexes used after it.
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i);
            result << row;
        }
        return result;
    }

    // First value of the first row as an integer, or 0 if there is no row. A failed query
    // therefore also reads as 0, but rows() has by then recorded the failure.
    static qint64 number(const QString &table, const QString &sql) { return rows(table, sql).value(0).value(0).toLongLong(); }

    static inline std::unique_ptr<test::TempDir> dir_;
    // Filled by SetUpTestSuite and dereferenced by tests without a check, which is why the suite's
    // set-up asserts that it has a value.
    static inline std::optional<DemoSummary> summary_;
};

} // namespace

// Recounts the tables and compares them with the summary. POZFAKS holds two kinds of rows, told
// apart by AUTO: 0 for document lines and 1 for payment entries, so each count needs its own
// condition.
TEST_F(DemoDataTest, SummaryMatchesTheTables)
{
    EXPECT_EQ(summary_->documents, kDocuments);
    EXPECT_EQ(number(QStringLiteral("NAGFAKS"), QStringLiteral("SELECT count(*) FROM NAGFAKS")), kDocuments);
    EXPECT_EQ(number(QStringLiteral("POZFAKS"), QStringLiteral("SELECT count(*) FROM POZFAKS WHERE AUTO = 0")), summary_->lines);
    EXPECT_EQ(number(QStringLiteral("POZFAKS"), QStringLiteral("SELECT count(*) FROM POZFAKS WHERE AUTO = 1")), summary_->payments);
    EXPECT_EQ(number(QStringLiteral("KONTRAHI"), QStringLiteral("SELECT count(*) FROM KONTRAHI")), summary_->contractors);
    EXPECT_EQ(number(QStringLiteral("INDMAT"), QStringLiteral("SELECT count(*) FROM INDMAT")), summary_->materials);
    EXPECT_GE(summary_->materials, 150);
    // The counts per register have to add up to the total, so a document missing from the
    // summary's breakdown shows here.
    int sum = 0;
    for (int n : summary_->documentsByRegister)
        sum += n;
    EXPECT_EQ(sum, kDocuments);
    // Every document lies in the working year.
    EXPECT_EQ(number(QStringLiteral("NAGFAKS"),
                     QStringLiteral("SELECT count(*) FROM NAGFAKS WHERE ROK <> '2025' OR DATA NOT LIKE '2025.__.__' "
                                    "OR DATAS NOT LIKE '2025.__.__'")),
              0);
}

TEST_F(DemoDataTest, ContractorsHaveValidTaxNumbersAccountsAndPolishAddresses)
{
    const auto list = rows(QStringLiteral("KONTRAHI"),
                           QStringLiteral("SELECT NR, NIP, SKROT, NAZWA1, KOD, MIEJSC, UL, NUM1, NUM2, NUM3 "
                                          "FROM KONTRAHI ORDER BY NR"));
    ASSERT_GE(list.size(), 300);
    ASSERT_LE(list.size(), 600);
    QSet<QString> shortNames;
    int foreign = 0, withAccount = 0, withPolishLetters = 0;
    static const QRegularExpression polishLetters(QStringLiteral("[ąćęłńóśźżĄĆĘŁŃÓŚŹŻ]"));
    static const QRegularExpression postalCode(QStringLiteral("^\\d{2}-\\d{3}$"));
    static const QRegularExpression foreignVat(QStringLiteral("^(DE|CZ|SK|LT|NL|AT|FR|CH|US|NO|UA)[0-9A-Z]{8,14}$"));
    for (int i = 0; i < list.size(); ++i) {
        const QVariantList &c = list[i];
        // The rows are sorted by NR, so comparing each with its position finds a gap, a repeat or
        // a start other than 1.
        EXPECT_EQ(c[0].toInt(), i + 1) << "numbers run 1..n";
        const QString nip = c[1].toString();
        // A leading letter marks a foreign tax number, which is matched against a country prefix
        // and a length. An empty number takes the Polish branch and fails there, because ten
        // digits are required.
        if (!nip.isEmpty() && nip.at(0).isLetter()) {
            ++foreign;
            EXPECT_TRUE(foreignVat.match(nip).hasMatch()) << qPrintable(nip);
        } else {
            EXPECT_TRUE(polishNipValid(nip)) << qPrintable(nip);
            EXPECT_TRUE(postalCode.match(c[4].toString()).hasMatch()) << qPrintable(c[4].toString());
            EXPECT_FALSE(c[6].toString().isEmpty());
        }
        // Short names must be unique; each is looked up before it is inserted, so the second
        // holder of a name is the one reported.
        EXPECT_FALSE(shortNames.contains(c[2].toString())) << qPrintable(c[2].toString());
        shortNames.insert(c[2].toString());
        if (polishLetters.match(c[3].toString() + c[5].toString() + c[6].toString()).hasMatch())
            ++withPolishLetters;
        const QString num1 = c[7].toString(), num2 = c[8].toString(), num3 = c[9].toString();
        // An account is optional. This skips the rest of the loop body, so a check meant for
        // contractors without an account too has to stand above it.
        if (num3.isEmpty())
            continue;
        ++withAccount;
        // The lengths are asserted before single digits are read by index below; a shorter text
        // would be read past its end.
        ASSERT_EQ(num2.size(), 8);
        ASSERT_EQ(num3.size(), 16);
        // The sort number's eighth digit checks the first seven.
        static const int weights[] = {3, 9, 7, 1, 3, 9, 7};
        int sum = 0;
        for (int k = 0; k < 7; ++k)
            sum += num2.at(k).digitValue() * weights[k];
        // The check digit brings the weighted sum up to a multiple of ten. For 1234567 the sum is
        // 3 + 18 + 21 + 4 + 15 + 54 + 49 = 164, so the digit is 10 - 4 = 6. The outer modulo turns
        // 10 into 0 when the sum already ends in 0.
        EXPECT_EQ((10 - sum % 10) % 10, num2.at(7).digitValue()) << qPrintable(num2);
        // IBAN: number + "PL" as 2521 + check digits gives 1 modulo 97.
        EXPECT_EQ(mod97(num2 + num3 + QStringLiteral("2521") + num1), 1) << qPrintable(num1 + num2 + num3);
    }
    // These minimums show that the conditional checks above really ran: without foreign
    // contractors or accounts the loop would pass and prove nothing about them.
    EXPECT_GT(foreign, 5);
    EXPECT_GT(withAccount, list.size() / 2);
    EXPECT_GT(withPolishLetters, list.size() / 2);
}

// SQLite does not enforce a declared text length, so an overlong value would be stored without an
// error. The longest value of each text column is therefore compared with the size in the table's
// description.
TEST_F(DemoDataTest, EveryTextFitsItsField)
{
    for (const QString &table : {QStringLiteral("NAGFAKS"), QStringLiteral("POZFAKS"), QStringLiteral("KONTRAHI"),
                                 QStringLiteral("INDMAT"), QStringLiteral("KURSY"), QStringLiteral("RD")}) {
        const auto def = Table::describe(fin(table));
        ASSERT_TRUE(def) << qPrintable(table);
        for (const FieldDef &f : def->fields) {
            if (f.type != FieldType::Alpha)
                continue;
            // length() counts characters rather than bytes, so a Polish letter counts as one. On
            // an empty table max() gives NULL, which becomes 0 and fits. The names are quoted in
            // case one is also an SQL keyword.
            const qint64 longest =
                number(table, QStringLiteral("SELECT ifnull(max(length(\"%1\")), 0) FROM \"%2\"").arg(f.name, table));
            EXPECT_LE(longest, f.size) << qPrintable(table + u'.' + f.name);
        }
    }
}

// Recalculates each line from its quantity, price, discount and rate, then checks that headers
// hold the sums of their lines. The order of rounding matters: the discounted price is rounded to
// the grosz first, and the rounded price is multiplied by the quantity.
TEST_F(DemoDataTest, LineValuesFollowTheCalculationAndHeadersSumTheirLines)
{
    const auto lines = rows(QStringLiteral("POZFAKS"),
                            QStringLiteral("SELECT RD, ILOSC, SVAT, BON, CENA, L1, L2, L3, WNETTO, VAT, WBRUTTO, ROK, MC, NRD "
                                           "FROM POZFAKS WHERE AUTO = 0"));
    // The key joins register, year, month and number with no separator, and the lookup for a line
    // below must build it in the same order. A missing month becomes an empty text on both sides.
    QHash<QString, QPair<QString, qint64>> currencyOf; // document key -> currency, rate
    for (const auto &h :
         rows(QStringLiteral("NAGFAKS"), QStringLiteral("SELECT RD, ROK, MC, NRD, WALUTA, ifnull(L1, 0) FROM NAGFAKS")))
        currencyOf.insert(h[0].toString() + h[1].toString() + h[2].toString() + h[3].toString(),
                          {h[4].toString(), h[5].toLongLong()});
    ASSERT_FALSE(lines.isEmpty());
    for (const QVariantList &l : lines) {
        // The first letter of the register code selects how the line's values are calculated.
        const QChar kind = l[0].toString().at(0);
        // The quantity is turned into whole thousandths so that the sums below stay in integers;
        // the next check confirms that nothing was lost, so 2.5 becomes 2500 and 2.5 again.
        const qint64 quantityMilli = std::llround(l[1].toDouble() * 1000);
        ASSERT_DOUBLE_EQ(quantityMilli / 1000.0, l[1].toDouble()) << "quantities have at most three decimals";
        const QString rateCode = l[2].toString().trimmed();
        // Codes that do not start with a digit, such as "ZW" and "NP", carry no VAT and count as
        // rate 0; " 8" is trimmed and read as 8.
        const int rate = rateCode.isEmpty() || !rateCode.at(0).isDigit() ? 0 : rateCode.toInt();
        const qint64 discount = l[3].toLongLong(), price = l[4].toLongLong(), afterDiscount = l[5].toLongLong();
        const qint64 net = l[8].toLongLong(), vat = l[9].toLongLong(), gross = l[10].toLongLong();
        const auto currency = currencyOf.value(l[0].toString() + l[11].toString() + l[12].toString() + l[13].toString());
        const QString where = l[0].toString() + u' ' + l[13].toString();
        // A line whose header is missing gets an empty currency and rate 0 from the lookup, so it
        // also enters this branch and stops at the assertion.
        if (currency.first != QLatin1String("PLN")) {
            ASSERT_GT(currency.second, 0) << qPrintable(where);
            // Both the price in currency and the exchange rate are in ten-thousandths, so one
            // factor of 10000 is divided out: 10.00 at 4.25 is 100000 × 42500 / 10000 = 425000, or
            // 42.50 zł.
            EXPECT_EQ(price, toGrosz(__int128(l[6].toLongLong()) * currency.second, 10000)) << qPrintable(where);
            // The price in currency after discount keeps four decimals.
            const __int128 exact = __int128(l[6].toLongLong()) * (1000000 - discount);
            // Half the divisor is added with the sign of the value, because integer division cuts
            // towards zero: 1500000 gives 2 and -1500000 gives -2.
            const qint64 expected = qint64((exact + (exact < 0 ? -500000 : 500000)) / 1000000);
            EXPECT_EQ(l[7].toLongLong(), expected) << qPrintable(where);
        }
        // The discount is in millionths of the price, so 50000 means 5%. A price of 12.34 gives
        // 123400 × 950000 / 1000000 = 117230, rounded to 117200, or 11.72.
        EXPECT_EQ(afterDiscount, toGrosz(__int128(price) * (1000000 - discount), 1000000)) << qPrintable(where);
        // In these registers quantity times price gives the gross value, and VAT is contained in
        // the difference between gross and WNETTO. At 23%, a difference of 123.00 holds 1230000 ×
        // 23 / 123 = 230000, or 23.00. The rules below start from net, so the line is finished
        // here.
        if (kind == u'X') {
            EXPECT_EQ(gross, toGrosz(__int128(quantityMilli) * afterDiscount, 1000)) << qPrintable(where);
            EXPECT_EQ(vat, toGrosz(__int128(gross - net) * rate, 100 + rate)) << qPrintable(where);
            continue;
        }
        // Corrections keep the line as it was with its values negated.
        EXPECT_EQ(net, toGrosz(__int128(quantityMilli) * afterDiscount, 1000)) << qPrintable(where);
        // These registers carry no VAT whatever rate code the line has, so gross must equal net.
        if (kind == u'R' || kind == u'S') {
            EXPECT_EQ(vat, 0) << qPrintable(where);
            EXPECT_EQ(gross, net) << qPrintable(where);
            continue;
        }
        // VAT is rounded for each line, not on the document's total. With 2.5 units at 11.72, net
        // is 293000; 23% of it is 67390, rounded to 67400, and gross is 360400.
        EXPECT_EQ(vat, toGrosz(__int128(net) * rate, 100)) << qPrintable(where);
        EXPECT_EQ(gross, net + vat) << qPrintable(where);
    }

    // Attached as one database so that a header and its lines meet in one query.
    Table headers;
    ASSERT_TRUE(headers.open(fin(QStringLiteral("NAGFAKS"))));
    QSqlQuery q(headers.database());
    ASSERT_TRUE(q.exec(QStringLiteral("ATTACH DATABASE '%1' AS p").arg(fin(QStringLiteral("POZFAKS")))));
    // Lines are summed per document before the join, so each header meets one row of sums. The
    // LEFT JOIN keeps headers without lines, whose count then reads as 0 and fails below. A blank
    // month is turned into '' on both sides because NULL never equals NULL in SQL.
    ASSERT_TRUE(q.exec(QStringLiteral(
        "SELECT h.RD, h.MC, h.NRD, h.KWOTA, h.NETTO, h.VAT, s.gross, s.net, s.vat, s.n FROM NAGFAKS h LEFT JOIN "
        "(SELECT RD, ROK, ifnull(MC,'') AS MC, NRD, sum(WBRUTTO) AS gross, sum(WNETTO) AS net, sum(VAT) AS vat, "
        "count(*) AS n FROM p.POZFAKS WHERE AUTO = 0 GROUP BY RD, ROK, ifnull(MC,''), NRD) s "
        "ON s.RD = h.RD AND s.ROK = h.ROK AND s.MC = ifnull(h.MC,'') AND s.NRD = h.NRD")));
    int documents = 0;
    while (q.next()) {
        ++documents;
        const QString where = q.value(0).toString() + u' ' + q.value(1).toString() + u' ' + q.value(2).toString();
        EXPECT_GT(q.value(9).toInt(), 0) << "a document without lines: " << qPrintable(where);
        EXPECT_EQ(q.value(3).toLongLong(), q.value(6).toLongLong()) << qPrintable(where);
        EXPECT_EQ(q.value(4).toLongLong(), q.value(7).toLongLong()) << qPrintable(where);
        EXPECT_EQ(q.value(5).toLongLong(), q.value(8).toLongLong()) << qPrintable(where);
        EXPECT_EQ(q.value(3).toLongLong() % 100, 0) << "totals are whole grosze: " << qPrintable(where);
    }
    // The query must be finished first: SQLite refuses to detach a database that a statement is
    // still reading.
    q.finish();
    q.exec(QStringLiteral("DETACH DATABASE p"));
    // Shows that the join neither lost a header nor returned one twice.
    EXPECT_EQ(documents, kDocuments);
}

// Checks numbering per register, and per month where the register is monthly. No repeats, a lowest
// number of 1 and a highest equal to the count together mean 1 to n without gaps: 1, 2, 4 fails
// because its highest is 4 and its count 3.
TEST_F(DemoDataTest, NumbersAreConsecutiveAndCountersHoldTheLastNumber)
{
    const auto registers = rows(QStringLiteral("RD"),
                                QStringLiteral("SELECT RD, L2, NR, NR1, NR2, NR3, NR4, NR5, NR6, NR7, NR8, NR9, NR10, "
                                               "NR11, NR12 FROM RD"));
    ASSERT_GE(registers.size(), 12);
    int withDocuments = 0;
    for (const QVariantList &r : registers) {
        const QString code = r[0].toString();
        // L2 decides where the counter lives: a monthly register uses NR1 to NR12, one for each
        // month, and a yearly one uses NR.
        const bool monthly = r[1].toBool();
        const auto numbers = rows(QStringLiteral("NAGFAKS"),
                                  QStringLiteral("SELECT ifnull(MC,''), count(*), count(DISTINCT NRD), min(NRD), max(NRD) "
                                                 "FROM NAGFAKS WHERE RD = '%1' GROUP BY ifnull(MC,'')").arg(code));
        // Highest number found for each month, under an empty key for a yearly register. Months
        // without documents are absent, and their counter is expected to be 0.
        QHash<QString, qint64> last;
        for (const QVariantList &n : numbers) {
            const QString month = n[0].toString();
            if (monthly)
                EXPECT_TRUE(month.size() == 2 && month.toInt() >= 1 && month.toInt() <= 12) << qPrintable(code + month);
            else
                EXPECT_EQ(month, QString()) << "a yearly register keeps MC blank: " << qPrintable(code);
            EXPECT_EQ(n[1].toLongLong(), n[2].toLongLong()) << "no number twice: " << qPrintable(code + month);
            EXPECT_EQ(n[3].toLongLong(), 1) << qPrintable(code + month);
            EXPECT_EQ(n[4].toLongLong(), n[1].toLongLong()) << "no gaps: " << qPrintable(code + month);
            last.insert(month, n[4].toLongLong());
            // Counts register and month pairs, so one monthly register can add up to twelve.
            ++withDocuments;
        }
        if (monthly) {
            // NR1 stands at index 3 of the row, hence 2 + m. The month is padded to two digits to
            // match the stored text: 3 is looked up as "03".
            for (int m = 1; m <= 12; ++m)
                EXPECT_EQ(r[2 + m].toLongLong(), last.value(QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')), 0))
                    << qPrintable(code) << " month " << m;
        } else {
            EXPECT_EQ(r[2].toLongLong(), last.value(QString(), 0)) << qPrintable(code);
        }
    }
    EXPECT_GT(withDocuments, 12);
    // Numbers follow the dates within a register and month, as they were given.
    EXPECT_EQ(number(QStringLiteral("NAGFAKS"),
                     QStringLiteral("SELECT count(*) FROM NAGFAKS a JOIN NAGFAKS b ON a.RD = b.RD AND ifnull(a.MC,'') = "
                                    "ifnull(b.MC,'') AND a.NRD < b.NRD AND a.DATA > b.DATA")),
              0);
}

TEST_F(DemoDataTest, RatesCurrenciesAndPaymentStatesAllOccur)
{
    QSet<QString> rates;
    for (const auto &r : rows(QStringLiteral("POZFAKS"), QStringLiteral("SELECT DISTINCT SVAT FROM POZFAKS WHERE AUTO = 0")))
        rates.insert(r[0].toString());
    // Codes are compared as stored, with one-digit rates padded by a space, so "8" without the
    // space would not count.
    for (const char *rate : {"23", " 8", " 5", " 0", "ZW", "NP"})
        EXPECT_TRUE(rates.contains(QLatin1String(rate))) << "rate \"" << rate << "\" unused";

    // Foreign documents carry the rate of the last table published on or before their date.
    const auto tables = rows(QStringLiteral("KURSY"), QStringLiteral("SELECT DATA, TABELA, W1, W2 FROM KURSY ORDER BY DATA"));
    const auto foreign = rows(QStringLiteral("NAGFAKS"),
                              QStringLiteral("SELECT RD, NRD, DATA, WALUTA, L1, TYT2, NRDZ1 FROM NAGFAKS WHERE WALUTA <> 'PLN'"));
    QSet<QString> currencies;
    for (const QVariantList &d : foreign) {
        currencies.insert(d[3].toString());
        if (!d[6].toString().isEmpty())
            continue; // a correction keeps the rate of the document it corrects
        // The tables are sorted by date, so the last one that passes the test is the newest not
        // later than the document. With tables of 2025.03.07 and 2025.03.10, a document of
        // 2025.03.09 takes the first. The pointer stays null if the document is older than them
        // all.
        const QVariantList *table = nullptr;
        for (const QVariantList &t : tables)
            if (t[0].toString() <= d[2].toString())
                table = &t;
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(d[5].toString(), (*table)[1].toString()) << qPrintable(d[0].toString() + d[1].toString());
        // W1 holds the euro rate and W2 the other one, so a third currency among the documents
        // would be compared with W2 and needs a case of its own.
        EXPECT_EQ(d[4].toLongLong(), (*table)[d[3].toString() == QLatin1String("EUR") ? 2 : 3].toLongLong());
    }
    EXPECT_TRUE(currencies.contains(QStringLiteral("EUR")));
    EXPECT_TRUE(currencies.contains(QStringLiteral("USD")));
    EXPECT_EQ(number(QStringLiteral("NAGFAKS"), QStringLiteral("SELECT count(*) FROM NAGFAKS WHERE WALUTA IS NULL OR WALUTA = ''")), 0);

    // What was paid is what the payment entries hold; a document paid in full is dated by the
    // last of them, one paid in part has no payment date.
    Table headers;
    ASSERT_TRUE(headers.open(fin(QStringLiteral("NAGFAKS"))));
    QSqlQuery q(headers.database());
    ASSERT_TRUE(q.exec(QStringLiteral("ATTACH DATABASE '%1' AS p").arg(fin(QStringLiteral("POZFAKS")))));
    ASSERT_TRUE(q.exec(QStringLiteral(
        "SELECT h.RD, h.NRD, h.KWOTA, h.KWOTAZ, ifnull(h.DATAZ,''), ifnull(s.paid, 0), ifnull(s.last, ''), h.TERMINZ, "
        "h.DATA, h.DATAS, h.SPZ FROM NAGFAKS h LEFT JOIN (SELECT RD, ROK, ifnull(MC,'') AS MC, NRD, sum(WBRUTTO) AS paid, "
        "max(DATA) AS last FROM p.POZFAKS WHERE AUTO = 1 GROUP BY RD, ROK, ifnull(MC,''), NRD) s "
        "ON s.RD = h.RD AND s.ROK = h.ROK AND s.MC = ifnull(h.MC,'') AND s.NRD = h.NRD")));
    int paid = 0, partly = 0, unpaid = 0, overdue = 0;
    while (q.next()) {
        const QString where = q.value(0).toString() + u' ' + q.value(1).toString();
        const qint64 total = q.value(2).toLongLong(), settled = q.value(3).toLongLong();
        EXPECT_EQ(settled, q.value(5).toLongLong()) << qPrintable(where);
        // A document with a total of 0 and no payments counts as settled, and its payment date is
        // still blank because the latest payment is blank too.
        EXPECT_EQ(q.value(4).toString(), settled == total ? q.value(6).toString() : QString()) << qPrintable(where);
        // The due date is the date the payment terms count from plus their days.
        QString days = q.value(10).toString();
        // The days are the digits left in the payment terms: "14 dni" leaves 14, and a text
        // without digits gives 0, so payment is due on the starting date.
        days.remove(QRegularExpression(QStringLiteral("\\D")));
        // Registers starting with C, D, G or Z count the terms from DATAS, the others from DATA.
        // From 2025.01.20, 14 days lead to 2025.02.03.
        const QString from = QStringLiteral("CDGZ").contains(q.value(0).toString().at(0)) ? q.value(9).toString()
                                                                                          : q.value(8).toString();
        EXPECT_EQ(q.value(7).toString(),
                  QDate::fromString(from, QStringLiteral("yyyy.MM.dd")).addDays(days.toInt()).toString(QStringLiteral("yyyy.MM.dd")))
            << qPrintable(where);
        // A zero total would otherwise be counted as paid, since nothing settled equals nothing
        // due.
        if (total == 0)
            continue;
        if (settled == total)
            ++paid;
        else if (settled == 0)
            ++unpaid;
        else
            ++partly;
        if (settled == 0 && q.value(7).toString() < QStringLiteral("2025.12.31"))
            ++overdue;
    }
    q.finish();
    q.exec(QStringLiteral("DETACH DATABASE p"));
    EXPECT_GT(paid, kDocuments / 3);
    EXPECT_GT(partly, 0);
    EXPECT_GT(unpaid, 0);
    EXPECT_GT(overdue, 0);
}

// Follows the references stored in headers back to the documents they name. Corrections are
// compared with their originals line by line; converted notes need a target with the same
// contractor and a date not before their own.
TEST_F(DemoDataTest, CorrectionsAndConvertedNotesPointAtRealDocuments)
{
    Table headers;
    ASSERT_TRUE(headers.open(fin(QStringLiteral("NAGFAKS"))));
    // Looks up one document by its full key and returns its contractor and date. A failed query
    // and a missing row both give nullopt, which the caller reports as a missing original.
    auto find = [&](const QString &rd, const QString &year, const QString &month, qint64 nrd) -> std::optional<QVariantList> {
        QSqlQuery q(headers.database());
        q.prepare(QStringLiteral("SELECT ONIP, DATA FROM NAGFAKS WHERE RD = ? AND ROK = ? AND ifnull(MC,'') = ? AND NRD = ?"));
        q.addBindValue(rd);
        q.addBindValue(year);
        q.addBindValue(month);
        q.addBindValue(nrd);
        if (!q.exec() || !q.next())
            return std::nullopt;
        return QVariantList{q.value(0), q.value(1)};
    };
    // Correcting register letter to corrected one; the rest of the code is the same in both, so
    // "BFV" corrects "AFV".
    const QHash<QChar, QChar> corrected = {{u'B', u'A'}, {u'D', u'C'}, {u'S', u'R'}};
    int corrections = 0;
    for (const QVariantList &h : rows(QStringLiteral("NAGFAKS"),
                                      QStringLiteral("SELECT RD, ifnull(MC,''), NRD, NRDZ1, ONIP, DATA FROM NAGFAKS "
                                                     "WHERE substr(RD,1,1) IN ('B','D','S')"))) {
        ++corrections;
        const QString rd = h[0].toString();
        // Laid out as year in four characters, month in two, then the number. "202503 12" reads as
        // 2025, 03 and 12; a yearly register leaves the month as two spaces, which trimming turns
        // into the blank month used in the lookup.
        const QString key = h[3].toString();
        const QString parent = corrected.value(rd.at(0)) + rd.mid(1);
        const auto original = find(parent, key.left(4), key.mid(4, 2).trimmed(), key.mid(6).trimmed().toLongLong());
        ASSERT_TRUE(original) << qPrintable(rd + u' ' + key);
        EXPECT_EQ((*original)[0].toString(), h[4].toString());
        EXPECT_LT((*original)[1].toString(), h[5].toString()) << "a correction comes after its document";

        // Each corrected position: the line as it is now ("*") and the line as it was, negated.
        const auto lines = rows(QStringLiteral("POZFAKS"),
                                QStringLiteral("SELECT POZ, ifnull(KOREKTA,''), INDEKS, ILOSC, WNETTO FROM POZFAKS WHERE RD = '%1' "
                                               "AND ifnull(MC,'') = '%2' AND NRD = %3 AND AUTO = 0 ORDER BY POZ, KOREKTA")
                                    .arg(rd, h[1].toString(), h[2].toString()));
        // Lines come in pairs for each position, and a blank KOREKTA sorts before "*", so the old
        // line is at the even index and the new one after it. An odd count would make the loop
        // read past the end.
        ASSERT_EQ(lines.size() % 2, 0) << qPrintable(rd);
        for (int i = 0; i < lines.size(); i += 2) {
            const QVariantList &was = lines[i];
            const QVariantList &now = lines[i + 1];
            EXPECT_EQ(was[0], now[0]);
            EXPECT_EQ(was[1].toString(), QString());
            EXPECT_EQ(now[1].toString(), QStringLiteral("*"));
            EXPECT_EQ(was[2], now[2]);
            const auto source = rows(QStringLiteral("POZFAKS"),
                                     QStringLiteral("SELECT ILOSC, WNETTO FROM POZFAKS WHERE RD = '%1' AND ifnull(MC,'') = '%2' "
                                                    "AND NRD = %3 AND AUTO = 0 AND POZ = %4")
                                         .arg(parent, key.mid(4, 2).trimmed(), key.mid(6).trimmed(), was[0].toString()));
            // The position must exist exactly once in the original before its values are read.
            ASSERT_EQ(source.size(), 1);
            EXPECT_DOUBLE_EQ(was[3].toDouble(), -source[0][0].toDouble());
            EXPECT_EQ(was[4].toLongLong(), -source[0][1].toLongLong());
        }
    }
    // Without at least one correction the loop above would have checked nothing.
    EXPECT_GT(corrections, 0);

    int converted = 0;
    for (const QVariantList &h : rows(QStringLiteral("NAGFAKS"),
                                      QStringLiteral("SELECT RD, NRDZ2, ONIP, DATA FROM NAGFAKS WHERE substr(RD,1,1) IN ('E','F','G') "
                                                     "AND ifnull(NRDZ2,'') <> ''"))) {
        ++converted;
        // "AFV 2025 12": register padded to 4, year, space, number.
        const QString key = h[1].toString();
        const QString target = key.left(4).trimmed();
        // Notes from a G register are converted into a C document, those from E and F into an A
        // document.
        EXPECT_EQ(target.at(0), h[0].toString().at(0) == u'G' ? u'C' : u'A') << qPrintable(key);
        // The reference holds no month, so in a monthly register several documents can share the
        // year and number. One match on contractor and date is enough.
        bool found = false;
        for (const QVariantList &i : rows(QStringLiteral("NAGFAKS"),
                                          QStringLiteral("SELECT ONIP, DATA FROM NAGFAKS WHERE RD = '%1' AND ROK = '%2' AND NRD = %3")
                                              .arg(target, key.mid(4, 4), key.mid(8).trimmed())))
            found = found || (i[0] == h[2] && i[1].toString() >= h[3].toString());
        EXPECT_TRUE(found) << qPrintable(h[0].toString() + u' ' + key);
    }
    EXPECT_GT(converted, 0);
}

// The data must depend on the seed alone for equal options. A fresh tree with the fixture's seed
// has to give the same checksum, and the next seed a different one.
TEST_F(DemoDataTest, TheSameSeedGivesTheSameDataAndAnotherSeedOtherData)
{
    // Hashes the stored values instead of the file bytes, so the layout of the database file does
    // not matter. Reading by rowid makes the order of the rows part of the comparison.
    auto checksum = [](const QString &yearDirectory) {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        for (const QString &table : {QStringLiteral("NAGFAKS"), QStringLiteral("POZFAKS"), QStringLiteral("KONTRAHI"),
                                     QStringLiteral("RD")}) {
            Table t;
            EXPECT_TRUE(t.open(yearDirectory + QStringLiteral("FIN/") + table + QStringLiteral(".DB")));
            QStringList columns;
            for (const FieldDef &f : t.fields())
                columns << QLatin1Char('"') + f.name + QLatin1Char('"');
            QSqlQuery q(t.database());
            EXPECT_TRUE(q.exec(QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY rowid").arg(columns.join(u','), table)));
            while (q.next())
                for (int i = 0; i < columns.size(); ++i)
                    hash.addData((q.value(i).toString() + u'|').toUtf8());
        }
        return hash.result().toHex();
    };
    const QString year = QString::number(kYear) + u'/';
    const QByteArray first = checksum(dir_->path() + year);

    test::TempDir again, other;
    QString error;
    ASSERT_TRUE(DemoData::create(again.path(), smallDemo(), &error)) << qPrintable(error);
    ASSERT_TRUE(DemoData::create(other.path(), smallDemo(kSeed + 1), &error)) << qPrintable(error);
    EXPECT_EQ(checksum(again.path() + year), first);
    EXPECT_NE(checksum(other.path() + year), first);
}

// Starts the real data module on the generated tree. A message during the start would mean that
// the program finds something to ask or complain about in the demo data.
TEST_F(DemoDataTest, DataModuleStartsOnTheDemoWithoutMessages)
{
    ScriptedMessages messages;
    // The sink has to be in place before the module is created and started, so that messages from
    // the start are captured.
    ScopedMessageSink sink(&messages);
    AppContext ctx = AppContext::forToday(QDate(kYear, 6, 30), AppContext::InvoicingProgram);
    ctx.workingDirectory = dir_->path();
    InvoicingDataModule dm(ctx);
    ASSERT_TRUE(dm.start());
    EXPECT_TRUE(messages.texts().isEmpty()) << qPrintable(messages.texts().join(u'|'));
    // With the last argument false the selection must hold as many documents as the summary gives
    // for the register; with true, below, fewer but not none, so both settled and unsettled
    // invoices occur.
    dm.selectDocuments(QStringLiteral("AFV"), QStringLiteral("13"), false);
    EXPECT_EQ(dm.headers.recordCount(), summary_->documentsByRegister.value(QStringLiteral("AFV")));
    dm.selectDocuments(QStringLiteral("AFV"), QStringLiteral("13"), true);
    EXPECT_GT(dm.headers.recordCount(), 0) << "some invoices are not settled";
    EXPECT_LT(dm.headers.recordCount(), summary_->documentsByRegister.value(QStringLiteral("AFV")));
}

// A company's data ends today: no document, payment or exchange-rate table is dated after it,
// and a year that has not begun has nothing to make.
TEST(DemoDataUpToToday, NothingIsDatedAfterToday)
{
    test::TempDir dir;
    // The number of documents is not reduced for the shorter period: the same 300 must fit between
    // the start of the year and 15 June.
    DemoOptions options = smallDemo();
    options.today = QDate(kYear, 6, 15);
    QString error;
    const auto summary = DemoData::create(dir.path(), options, &error);
    ASSERT_TRUE(summary) << qPrintable(error);
    EXPECT_EQ(summary->documents, kDocuments);
    const QString fin = dir.path() + QString::number(kYear) + QStringLiteral("/FIN/");
    const struct {
        const char *table, *where;
    } dated[] = {{"NAGFAKS", "DATA"}, {"NAGFAKS", "DATAS"}, {"NAGFAKS", "DATAZ"}, {"POZFAKS", "DATA"}, {"KURSY", "DATA"}};
    for (const auto &d : dated) {
        Table t;
        ASSERT_TRUE(t.open(fin + QLatin1String(d.table) + QStringLiteral(".DB")));
        // Blank dates are left out, as DATAZ stays empty on documents that are not paid in full.
        const auto latest = t.scalar(QStringLiteral("SELECT max(%1) FROM %2 WHERE ifnull(%1, '') <> ''")
                                         .arg(QLatin1String(d.where), QLatin1String(d.table)));
        ASSERT_TRUE(latest) << d.table;
        EXPECT_LE(latest->toString(), QStringLiteral("2025.06.15")) << d.table << "." << d.where;
    }
    Table headers;
    ASSERT_TRUE(headers.open(fin + QStringLiteral("NAGFAKS.DB")));
    // The upper limit alone would also accept data that stops in January, so the newest document
    // must fall in June.
    EXPECT_GE(headers.scalar(QStringLiteral("SELECT max(DATA) FROM NAGFAKS")).value_or(QVariant()).toString(),
              QStringLiteral("2025.06.01"))
        << "the year up to today";

    test::TempDir early;
    // On the last day before the working year the generator must refuse and explain why; the whole
    // message is compared, so a change of its wording has to be repeated here.
    options.today = QDate(kYear - 1, 12, 31);
    EXPECT_FALSE(DemoData::create(early.path(), options, &error));
    EXPECT_EQ(error, QStringLiteral("Rok 2025 jeszcze się nie zaczął: nie ma z czego utworzyć dokumentów."));
}

// Runs both ways of generating data against the filled tree of the suite: create() must stop at
// the existing company and fill() at the existing documents. The count taken before and after
// shows that neither refusal added or removed a header.
TEST_F(DemoDataTest, RefusesATreeThatAlreadyHasACompanyOrDocuments)
{
    const qint64 before = number(QStringLiteral("NAGFAKS"), QStringLiteral("SELECT count(*) FROM NAGFAKS"));
    QString error;
    EXPECT_FALSE(DemoData::create(dir_->path(), smallDemo(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("są już dane firmy"))) << qPrintable(error);
    // Cleared so that the next text can only come from fill().
    error.clear();
    EXPECT_FALSE(DemoData::fill(dir_->path(), dir_->path() + QString::number(kYear) + u'/', smallDemo(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("są już dokumenty"))) << qPrintable(error);
    EXPECT_EQ(number(QStringLiteral("NAGFAKS"), QStringLiteral("SELECT count(*) FROM NAGFAKS")), before);
}
