/*
 * Checks the generated demo company by reading its table files back and recomputing numbers,
 * amounts, dates and links from the stored values. The DemoDataTest cases share one company built
 * once for the suite, so a case must leave its tables as it found them; cases that need another
 * seed or date create a tree of their own. Amounts are compared as integers in ten-thousandths of
 * a unit, so no binary rounding enters. Dates are compared as yyyy.MM.dd text, whose alphabetical
 * order is the order of the dates.
 */
#include "foundation/core/Messages.h"
#include "foundation/store/Table.h"
#include "tools/demo/DemoData.h"
#include "invoicing/data/InvoicingDataModule.h"
#include "tests/support/TestSupport.h"

#include <QCryptographicHash>
#include <QDate>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace qx;

namespace {

constexpr int kDocuments = 300;
constexpr quint64 kSeed = 7;
constexpr int kYear = 2025;

// The date in today stays invalid, so documents may fill the whole of 2025 and the data does not
// change with the day the tests run.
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
    // Integer division cuts toward zero, so the rounding works on the magnitude and the sign is
    // put back at the end.
    const __int128 magnitude = (numerator < 0 ? -numerator : numerator);
    // Adds half the divisor before dividing, doubled so that it stays whole. With divisor 1, 12350
    // gives (24700 + 100) / 200 = 124 and so 12400; 12345 gives 123 and so 12300; -12350 gives
    // -12400.
    __int128 q = (magnitude * 2 + d) / (d * 2);
    return qint64(numerator < 0 ? -q : q) * 100;
}

// The weighted sum of the first nine digits modulo 11 must equal the tenth; a remainder of 10 fits
// no digit and is refused. For 123-456-32-18 the sum is 118, the remainder 8, and the last digit
// is 8.
bool polishNipValid(const QString &nip)
{
    static const int weights[] = {6, 5, 7, 2, 3, 4, 5, 6, 7};
    QString digits = nip;
    digits.remove(u'-');
    // Must come before the digits are indexed, as at(9) needs all ten to be there.
    if (!QRegularExpression(QStringLiteral("^\\d{10}$")).match(digits).hasMatch())
        return false;
    int sum = 0;
    for (int i = 0; i < 9; ++i)
        sum += digits.at(i).digitValue() * weights[i];
    return sum % 11 != 10 && sum % 11 == digits.at(9).digitValue();
}

// Takes the remainder digit by digit, as in long division, because the 30 digits checked below do
// not fit a 64-bit integer. "100" goes 1, 10, 100 % 97 = 3; the intermediate value never exceeds
// 969.
int mod97(const QString &digits)
{
    int mod = 0;
    for (QChar c : digits)
        mod = (mod * 10 + c.digitValue()) % 97;
    return mod;
}

// Holds the shared company: dir_ and summary_ are set once before the first case, and the cases
// only read them. The static helpers open a table file afresh on each call.
class DemoDataTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = std::make_unique<test::TempDir>();
        QString error;
        summary_ = DemoData::create(dir_->path(), smallDemo(), &error);
        ASSERT_TRUE(summary_) << qPrintable(error);
    }
    // Lets go of the directory when the suite ends instead of at program exit.
    static void TearDownTestSuite() { dir_.reset(); }

    // Nothing is put between the path and the year, so the directory's path has to end in a slash.
    static QString fin(const QString &table)
    {
        return dir_->path() + QString::number(kYear) + QStringLiteral("/FIN/") + table + QStringLiteral(".DB");
    }

    // The values of the fields (names separated by spaces) of the matching records of one table
    // file, in file order or by orderBy.
    static QList<QVariantList> rows(const QString &table, const QString &fields, const Condition &where = {},
                                    const QStringList &orderBy = {})
    {
        Table t;
        EXPECT_TRUE(t.open(fin(table))) << qPrintable(table);
        // A failed read is recorded as a test failure and then looks like an empty table, so a
        // caller that indexes the result must check its size first.
        const auto result = t.readValues(fields.split(u' ', Qt::SkipEmptyParts), where, orderBy);
        EXPECT_TRUE(result) << qPrintable(table + u' ' + t.lastError());
        return result.value_or(QList<QVariantList>());
    }

    // A count that fails gives -1, which no figure in the summary can equal.
    static qint64 count(const QString &table, const Condition &where = {})
    {
        Table t;
        EXPECT_TRUE(t.open(fin(table))) << qPrintable(table);
        return t.count(where).value_or(-1);
    }

    // A document's key as text, the same for a header and its lines.
    static QString keyOf(const QVariant &rd, const QVariant &year, const QVariant &month, const QVariant &number)
    {
        // The separators keep a blank month from running into the number: number 12 of a yearly
        // register gives "AFV|2025||12".
        return rd.toString() + u'|' + year.toString() + u'|' + month.toString() + u'|' + number.toString();
    }

    static inline std::unique_ptr<test::TempDir> dir_;
    static inline std::optional<DemoSummary> summary_;
};

} // namespace

TEST_F(DemoDataTest, SummaryMatchesTheTables)
{
    EXPECT_EQ(summary_->documents, kDocuments);
    EXPECT_EQ(count(QStringLiteral("NAGFAKS")), kDocuments);
    // One table holds both document lines and payment entries, so AUTO has to be part of every
    // count.
    EXPECT_EQ(count(QStringLiteral("POZFAKS"), Condition().equal(QStringLiteral("AUTO"), 0)), summary_->lines);
    EXPECT_EQ(count(QStringLiteral("POZFAKS"), Condition().equal(QStringLiteral("AUTO"), 1)), summary_->payments);
    EXPECT_EQ(count(QStringLiteral("KONTRAHI")), summary_->contractors);
    EXPECT_EQ(count(QStringLiteral("INDMAT")), summary_->materials);
    EXPECT_GE(summary_->materials, 150);
    int sum = 0;
    // Adding up the registers finds a document that was counted twice or under no register.
    for (int n : summary_->documentsByRegister)
        sum += n;
    EXPECT_EQ(sum, kDocuments);
    // Every document lies in the working year.
    static const QRegularExpression inYear(QStringLiteral("^2025\\.\\d\\d\\.\\d\\d$"));
    const auto headers = rows(QStringLiteral("NAGFAKS"), QStringLiteral("RD NRD ROK DATA DATAS"));
    EXPECT_EQ(headers.size(), kDocuments);
    for (const QVariantList &h : headers) {
        const QString where = h[0].toString() + u' ' + h[1].toString();
        EXPECT_EQ(h[2].toString(), QStringLiteral("2025")) << qPrintable(where);
        EXPECT_TRUE(inYear.match(h[3].toString()).hasMatch()) << qPrintable(where);
        EXPECT_TRUE(inYear.match(h[4].toString()).hasMatch()) << qPrintable(where);
    }
}

TEST_F(DemoDataTest, ContractorsHaveValidTaxNumbersAccountsAndPolishAddresses)
{
    const auto list = rows(QStringLiteral("KONTRAHI"), QStringLiteral("NR NIP SKROT NAZWA1 KOD MIEJSC UL NUM1 NUM2 NUM3"),
                           {}, {QStringLiteral("NR")});
    ASSERT_GE(list.size(), 300);
    ASSERT_LE(list.size(), 600);
    QSet<QString> shortNames;
    int foreign = 0, withAccount = 0, withPolishLetters = 0;
    static const QRegularExpression polishLetters(QStringLiteral("[ąćęłńóśźżĄĆĘŁŃÓŚŹŻ]"));
    static const QRegularExpression postalCode(QStringLiteral("^\\d{2}-\\d{3}$"));
    static const QRegularExpression foreignVat(QStringLiteral("^(DE|CZ|SK|LT|NL|AT|FR|CH|US|NO|UA)[0-9A-Z]{8,14}$"));
    for (int i = 0; i < list.size(); ++i) {
        const QVariantList &c = list[i];
        // The list is sorted by NR, so a gap or a repeated number shows up here and at the
        // positions after it.
        EXPECT_EQ(c[0].toInt(), i + 1) << "numbers run 1..n";
        const QString nip = c[1].toString();
        // A leading letter marks a foreign number with its country prefix. An empty number falls
        // to the Polish branch and fails there.
        if (!nip.isEmpty() && nip.at(0).isLetter()) {
            ++foreign;
            EXPECT_TRUE(foreignVat.match(nip).hasMatch()) << qPrintable(nip);
        } else {
            EXPECT_TRUE(polishNipValid(nip)) << qPrintable(nip);
            EXPECT_TRUE(postalCode.match(c[4].toString()).hasMatch()) << qPrintable(c[4].toString());
            EXPECT_FALSE(c[6].toString().isEmpty());
        }
        EXPECT_FALSE(shortNames.contains(c[2].toString())) << qPrintable(c[2].toString());
        shortNames.insert(c[2].toString());
        if (polishLetters.match(c[3].toString() + c[5].toString() + c[6].toString()).hasMatch())
            ++withPolishLetters;
        const QString num1 = c[7].toString(), num2 = c[8].toString(), num3 = c[9].toString();
        // An account is optional, and an empty NUM3 means there is none; withAccount makes sure
        // that enough contractors have one.
        if (num3.isEmpty())
            continue;
        ++withAccount;
        // The lengths are asserted, not just expected, because the digits of num2 are indexed
        // below.
        ASSERT_EQ(num2.size(), 8);
        ASSERT_EQ(num3.size(), 16);
        // The sort number's eighth digit checks the first seven.
        static const int weights[] = {3, 9, 7, 1, 3, 9, 7};
        int sum = 0;
        for (int k = 0; k < 7; ++k)
            sum += num2.at(k).digitValue() * weights[k];
        // The outer % 10 turns 10 into 0 when the sum ends in zero. For 1234567 the sum is 164, so
        // the eighth digit must be 6.
        EXPECT_EQ((10 - sum % 10) % 10, num2.at(7).digitValue()) << qPrintable(num2);
        // IBAN: number + "PL" as 2521 + check digits gives 1 modulo 97.
        EXPECT_EQ(mod97(num2 + num3 + QStringLiteral("2521") + num1), 1) << qPrintable(num1 + num2 + num3);
    }
    EXPECT_GT(foreign, 5);
    EXPECT_GT(withAccount, list.size() / 2);
    EXPECT_GT(withPolishLetters, list.size() / 2);
}

TEST_F(DemoDataTest, EveryTextFitsItsField)
{
    for (const QString &table : {QStringLiteral("NAGFAKS"), QStringLiteral("POZFAKS"), QStringLiteral("KONTRAHI"),
                                 QStringLiteral("INDMAT"), QStringLiteral("KURSY"), QStringLiteral("RD")}) {
        // Field sizes come from the table file itself, so the check follows a changed structure
        // without an edit here.
        const auto def = Table::describe(fin(table));
        ASSERT_TRUE(def) << qPrintable(table);
        QStringList texts;
        QList<int> sizes;
        // Names and sizes are collected in step, so texts[i], sizes[i] and r[i] below speak of the
        // same field.
        for (const FieldDef &f : def->fields)
            if (f.type == FieldType::Alpha) {
                texts << f.name;
                sizes << f.size;
            }
        const auto records = rows(table, texts.join(u' '));
        // Without this an empty table would pass, as the loop below would have nothing to look at.
        EXPECT_FALSE(records.isEmpty()) << qPrintable(table);
        for (const QVariantList &r : records)
            for (int i = 0; i < texts.size(); ++i)
                EXPECT_LE(r[i].toString().size(), sizes[i]) << qPrintable(table + u'.' + texts[i] + u' ' + r[i].toString());
    }
}

TEST_F(DemoDataTest, LineValuesFollowTheCalculationAndHeadersSumTheirLines)
{
    // The indexes into l follow this order of names, so a name inserted in the middle shifts those
    // after it. L1 is the price after discount, L2 the price in currency and L3 that price after
    // discount; in NAGFAKS, read next, L1 is the exchange rate instead.
    const auto lines = rows(QStringLiteral("POZFAKS"), QStringLiteral("RD ILOSC SVAT BON CENA L1 L2 L3 WNETTO VAT WBRUTTO ROK MC NRD"),
                            Condition().equal(QStringLiteral("AUTO"), 0));
    QHash<QString, QPair<QString, qint64>> currencyOf; // document key -> currency, rate
    const auto headers = rows(QStringLiteral("NAGFAKS"), QStringLiteral("RD ROK MC NRD WALUTA L1 KWOTA NETTO VAT"));
    for (const auto &h : headers)
        currencyOf.insert(keyOf(h[0], h[1], h[2], h[3]), {h[4].toString(), h[5].toLongLong()});
    ASSERT_FALSE(lines.isEmpty());
    for (const QVariantList &l : lines) {
        const QChar kind = l[0].toString().at(0);
        // Quantities become whole thousandths, 1.235 giving 1235; the assertion then proves that
        // nothing was lost in the conversion.
        const qint64 quantityMilli = std::llround(l[1].toDouble() * 1000);
        ASSERT_DOUBLE_EQ(quantityMilli / 1000.0, l[1].toDouble()) << "quantities have at most three decimals";
        const QString rateCode = l[2].toString().trimmed();
        // " 8" is trimmed to 8, while codes that do not start with a digit, such as "ZW" and "NP",
        // count as rate 0.
        const int rate = rateCode.isEmpty() || !rateCode.at(0).isDigit() ? 0 : rateCode.toInt();
        const qint64 discount = l[3].toLongLong(), price = l[4].toLongLong(), afterDiscount = l[5].toLongLong();
        const qint64 net = l[8].toLongLong(), vat = l[9].toLongLong(), gross = l[10].toLongLong();
        const auto currency = currencyOf.value(keyOf(l[0], l[11], l[12], l[13]));
        const QString where = l[0].toString() + u' ' + l[13].toString();
        // A line whose header is missing gets an empty currency and rate 0 from value(), enters
        // this branch and fails the assertion.
        if (currency.first != QLatin1String("PLN")) {
            ASSERT_GT(currency.second, 0) << qPrintable(where);
            // Price and rate are both in ten-thousandths, so one factor of 10000 is divided out.
            // 10 euro at 4.2537 is 100000 × 42537 / 10000 = 425370, which rounds to 425400, or
            // 42.54.
            EXPECT_EQ(price, toGrosz(__int128(l[6].toLongLong()) * currency.second, 10000)) << qPrintable(where);
            // The price in currency after discount keeps four decimals.
            const __int128 exact = __int128(l[6].toLongLong()) * (1000000 - discount);
            // Half the divisor takes the sign of the value, because the division cuts toward zero.
            const qint64 expected = qint64((exact + (exact < 0 ? -500000 : 500000)) / 1000000);
            EXPECT_EQ(l[7].toLongLong(), expected) << qPrintable(where);
        }
        // BON counts ten-thousandths of a percent, so 5% is 50000. A price of 19.99 becomes 199900
        // × 950000 / 1000000 = 189905, rounded to 189900.
        EXPECT_EQ(afterDiscount, toGrosz(__int128(price) * (1000000 - discount), 1000000)) << qPrintable(where);
        // In registers starting with X, quantity times price gives the gross value; they leave the
        // loop here because the checks below start from the net value.
        if (kind == u'X') {
            EXPECT_EQ(gross, toGrosz(__int128(quantityMilli) * afterDiscount, 1000)) << qPrintable(where);
            EXPECT_EQ(vat, toGrosz(__int128(gross - net) * rate, 100 + rate)) << qPrintable(where);
            continue;
        }
        // Corrections keep the line as it was with its values negated.
        EXPECT_EQ(net, toGrosz(__int128(quantityMilli) * afterDiscount, 1000)) << qPrintable(where);
        // These documents bear no tax, whatever rate code the line carries.
        if (kind == u'R' || kind == u'S') {
            EXPECT_EQ(vat, 0) << qPrintable(where);
            EXPECT_EQ(gross, net) << qPrintable(where);
            continue;
        }
        // Tax is rounded line by line: net 10.05 at 23% is 100500 × 23 / 100 = 23115, stored as
        // 23100, and the gross is then 123600.
        EXPECT_EQ(vat, toGrosz(__int128(net) * rate, 100)) << qPrintable(where);
        EXPECT_EQ(gross, net + vat) << qPrintable(where);
    }

    // Each header holds the sums of its lines.
    struct Sums {
        // The zeros matter, as a header without lines gets a default Sums. The count tells such a
        // document from one whose lines cancel out, as a correction's may.
        qint64 gross = 0, net = 0, vat = 0, lines = 0;
    };
    QHash<QString, Sums> sums;
    for (const QVariantList &l : lines) {
        Sums &s = sums[keyOf(l[0], l[11], l[12], l[13])];
        s.gross += l[10].toLongLong();
        s.net += l[8].toLongLong();
        s.vat += l[9].toLongLong();
        ++s.lines;
    }
    for (const QVariantList &h : headers) {
        const QString where = keyOf(h[0], h[1], h[2], h[3]);
        const Sums s = sums.value(where);
        EXPECT_GT(s.lines, 0) << "a document without lines: " << qPrintable(where);
        EXPECT_EQ(h[6].toLongLong(), s.gross) << qPrintable(where);
        EXPECT_EQ(h[7].toLongLong(), s.net) << qPrintable(where);
        EXPECT_EQ(h[8].toLongLong(), s.vat) << qPrintable(where);
        EXPECT_EQ(h[6].toLongLong() % 100, 0) << "totals are whole grosze: " << qPrintable(where);
    }
    EXPECT_EQ(headers.size(), kDocuments);
}

TEST_F(DemoDataTest, NumbersAreConsecutiveAndCountersHoldTheLastNumber)
{
    // The yearly counter NR lands at index 2 and the monthly ones after it, which the check of r[2
    // + m] relies on.
    const auto registers = rows(QStringLiteral("RD"), QStringLiteral("RD L2 NR NR1 NR2 NR3 NR4 NR5 NR6 NR7 NR8 NR9 NR10 NR11 NR12"));
    ASSERT_GE(registers.size(), 12);
    // Numbers and dates of each register and month, in number order.
    QHash<QString, QMap<QString, QList<QPair<qint64, QString>>>> byMonth;
    for (const QVariantList &h : rows(QStringLiteral("NAGFAKS"), QStringLiteral("RD MC NRD DATA"), {}, {QStringLiteral("NRD")}))
        byMonth[h[0].toString()][h[1].toString()] << qMakePair(h[2].toLongLong(), h[3].toString());
    int withDocuments = 0;
    for (const QVariantList &r : registers) {
        const QString code = r[0].toString();
        // L2 decides whether numbers start again each month, counted in NR1 to NR12, or run
        // through the year in NR.
        const bool monthly = r[1].toBool();
        QHash<QString, qint64> last;
        // A register without documents gets an empty map from operator[], so the loop is skipped
        // and its counters are expected to be 0.
        for (auto m = byMonth[code].cbegin(); m != byMonth[code].cend(); ++m) {
            const QString month = m.key();
            const auto &numbers = m.value();
            if (monthly)
                EXPECT_TRUE(month.size() == 2 && month.toInt() >= 1 && month.toInt() <= 12) << qPrintable(code + month);
            else
                EXPECT_EQ(month, QString()) << "a yearly register keeps MC blank: " << qPrintable(code);
            // 1..n with none twice and no gaps; numbers follow the dates, as they were given.
            for (int i = 0; i < numbers.size(); ++i) {
                EXPECT_EQ(numbers[i].first, i + 1) << qPrintable(code + month);
                if (i > 0) {
                    EXPECT_LE(numbers[i - 1].second, numbers[i].second) << qPrintable(code + month) << " " << i + 1;
                }
            }
            last.insert(month, numbers.size());
            // Counts pairs of register and month, so a monthly register used in five months adds
            // five.
            ++withDocuments;
        }
        if (monthly) {
            // May reads r[7], which is NR5, and compares it with the entry for "05". A month
            // without documents must have its counter at 0.
            for (int m = 1; m <= 12; ++m)
                EXPECT_EQ(r[2 + m].toLongLong(), last.value(QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')), 0))
                    << qPrintable(code) << " month " << m;
        } else {
            EXPECT_EQ(r[2].toLongLong(), last.value(QString(), 0)) << qPrintable(code);
        }
    }
    EXPECT_GT(withDocuments, 12);
}

TEST_F(DemoDataTest, RatesCurrenciesAndPaymentStatesAllOccur)
{
    QSet<QString> rates;
    for (const auto &r : rows(QStringLiteral("POZFAKS"), QStringLiteral("SVAT"), Condition().equal(QStringLiteral("AUTO"), 0)))
        rates.insert(r[0].toString());
    // One-digit rates are stored with a leading space, and the values are compared untrimmed.
    for (const char *rate : {"23", " 8", " 5", " 0", "ZW", "NP"})
        EXPECT_TRUE(rates.contains(QLatin1String(rate))) << "rate \"" << rate << "\" unused";

    // Foreign documents carry the rate of the last table published on or before their date.
    const auto tables = rows(QStringLiteral("KURSY"), QStringLiteral("DATA TABELA W1 W2"), {}, {QStringLiteral("DATA")});
    const auto foreign = rows(QStringLiteral("NAGFAKS"), QStringLiteral("RD NRD DATA WALUTA L1 TYT2 NRDZ1"),
                              Condition().notEqual(QStringLiteral("WALUTA"), QStringLiteral("PLN")));
    QSet<QString> currencies;
    for (const QVariantList &d : foreign) {
        currencies.insert(d[3].toString());
        if (!d[6].toString().isEmpty())
            continue; // a correction keeps the rate of the document it corrects
        const QVariantList *table = nullptr;
        // The tables are sorted by date, so the last match to overwrite the pointer is the latest
        // one not after the document.
        for (const QVariantList &t : tables)
            if (t[0].toString() <= d[2].toString())
                table = &t;
        // Fails when a foreign document is dated before the first exchange-rate table.
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(d[5].toString(), (*table)[1].toString()) << qPrintable(d[0].toString() + d[1].toString());
        // W1 is the euro rate; a document in another foreign currency is held against W2.
        EXPECT_EQ(d[4].toLongLong(), (*table)[d[3].toString() == QLatin1String("EUR") ? 2 : 3].toLongLong());
    }
    EXPECT_TRUE(currencies.contains(QStringLiteral("EUR")));
    EXPECT_TRUE(currencies.contains(QStringLiteral("USD")));
    EXPECT_EQ(count(QStringLiteral("NAGFAKS"), Condition().equal(QStringLiteral("WALUTA"), QString())), 0);

    // What was paid is what the payment entries hold; a document paid in full is dated by the
    // last of them, one paid in part has no payment date.
    QHash<QString, QPair<qint64, QString>> payments; // document key -> sum paid, last date
    for (const QVariantList &p : rows(QStringLiteral("POZFAKS"), QStringLiteral("RD ROK MC NRD WBRUTTO DATA"),
                                      Condition().equal(QStringLiteral("AUTO"), 1))) {
        auto &entry = payments[keyOf(p[0], p[1], p[2], p[3])];
        entry.first += p[4].toLongLong();
        // The latest date wins whatever order the entries are read in, and an empty text sorts
        // before any date.
        entry.second = std::max(entry.second, p[5].toString());
    }
    int paid = 0, partly = 0, unpaid = 0, overdue = 0;
    for (const QVariantList &h : rows(QStringLiteral("NAGFAKS"), QStringLiteral("RD NRD KWOTA KWOTAZ DATAZ TERMINZ DATA DATAS SPZ ROK MC"))) {
        const QString where = h[0].toString() + u' ' + h[1].toString();
        const auto payment = payments.value(keyOf(h[0], h[9], h[10], h[1]));
        const qint64 total = h[2].toLongLong(), settled = h[3].toLongLong();
        // A document without payment entries gets 0 and an empty date from value(), so its settled
        // amount must be 0 too.
        EXPECT_EQ(settled, payment.first) << qPrintable(where);
        EXPECT_EQ(h[4].toString(), settled == total ? payment.second : QString()) << qPrintable(where);
        // The due date is the date the payment terms count from plus their days.
        QString days = h[8].toString();
        // Only the digits of SPZ are kept as the number of days. Without digits toInt() gives 0,
        // and the due date is the starting date itself.
        days.remove(QRegularExpression(QStringLiteral("\\D")));
        // Registers starting with C, D, G or Z count their terms from DATAS, the others from DATA.
        const QString from = QStringLiteral("CDGZ").contains(h[0].toString().at(0)) ? h[7].toString() : h[6].toString();
        EXPECT_EQ(h[5].toString(),
                  QDate::fromString(from, QStringLiteral("yyyy.MM.dd")).addDays(days.toInt()).toString(QStringLiteral("yyyy.MM.dd")))
            << qPrintable(where);
        // A zero total would pass for paid in full, since nothing settled equals nothing due.
        if (total == 0)
            continue;
        if (settled == total)
            ++paid;
        else if (settled == 0)
            ++unpaid;
        else
            ++partly;
        // The company here covers the whole year, so its last day stands for the current date.
        if (settled == 0 && h[5].toString() < QStringLiteral("2025.12.31"))
            ++overdue;
    }
    EXPECT_GT(paid, kDocuments / 3);
    EXPECT_GT(partly, 0);
    EXPECT_GT(unpaid, 0);
    EXPECT_GT(overdue, 0);
}

TEST_F(DemoDataTest, CorrectionsAndConvertedNotesPointAtRealDocuments)
{
    Table headers;
    ASSERT_TRUE(headers.open(fin(QStringLiteral("NAGFAKS"))));
    // Gives the contractor's number and the date of one document, or nothing when the read fails
    // or no record matches.
    auto find = [&](const QString &rd, const QString &year, const QString &month, qint64 nrd) -> std::optional<QVariantList> {
        const auto found = headers.firstValues(
            {QStringLiteral("ONIP"), QStringLiteral("DATA")},
            Condition::key({QStringLiteral("RD"), QStringLiteral("ROK"), QStringLiteral("MC"), QStringLiteral("NRD")},
                           {rd, year, month, nrd}));
        if (!found || found->isEmpty())
            return std::nullopt;
        return *found;
    };
    // Maps the first letter of a correction register to that of the register it corrects. The rest
    // of the code stays the same, so BFV would lead to AFV.
    const QHash<QChar, QChar> corrected = {{u'B', u'A'}, {u'D', u'C'}, {u'S', u'R'}};
    int corrections = 0;
    const auto all = rows(QStringLiteral("NAGFAKS"), QStringLiteral("RD MC NRD NRDZ1 ONIP DATA NRDZ2"));
    for (const QVariantList &h : all) {
        const QString rd = h[0].toString();
        if (!corrected.contains(rd.at(0)))
            continue;
        ++corrections;
        const QString key = h[3].toString();
        const QString parent = corrected.value(rd.at(0)) + rd.mid(1);
        // The key is fixed in width: four characters of year, two of month, then the number. For a
        // yearly register the month is two blanks, which trimmed() turns into the empty MC that
        // such headers hold.
        const auto original = find(parent, key.left(4), key.mid(4, 2).trimmed(), key.mid(6).trimmed().toLongLong());
        ASSERT_TRUE(original) << qPrintable(rd + u' ' + key);
        EXPECT_EQ((*original)[0].toString(), h[4].toString());
        EXPECT_LT((*original)[1].toString(), h[5].toString()) << "a correction comes after its document";

        // Each corrected position: the line as it is now ("*") and the line as it was, negated.
        const auto lines = rows(QStringLiteral("POZFAKS"), QStringLiteral("POZ KOREKTA INDEKS ILOSC WNETTO"),
                                Condition::key({QStringLiteral("RD"), QStringLiteral("MC"), QStringLiteral("NRD"), QStringLiteral("AUTO")},
                                               {rd, h[1], h[2], 0}),
                                {QStringLiteral("POZ"), QStringLiteral("KOREKTA")});
        // Sorting by position and then KOREKTA puts the blank mark before "*", so lines come in
        // pairs, old state first. An odd count would make lines[i + 1] run past the end.
        ASSERT_EQ(lines.size() % 2, 0) << qPrintable(rd);
        for (int i = 0; i < lines.size(); i += 2) {
            const QVariantList &was = lines[i];
            const QVariantList &now = lines[i + 1];
            EXPECT_EQ(was[0], now[0]);
            EXPECT_EQ(was[1].toString(), QString());
            EXPECT_EQ(now[1].toString(), QStringLiteral("*"));
            EXPECT_EQ(was[2], now[2]);
            const auto source = rows(QStringLiteral("POZFAKS"), QStringLiteral("ILOSC WNETTO"),
                                     Condition::key({QStringLiteral("RD"), QStringLiteral("MC"), QStringLiteral("NRD"),
                                                     QStringLiteral("AUTO"), QStringLiteral("POZ")},
                                                    {parent, key.mid(4, 2).trimmed(), key.mid(6).trimmed().toLongLong(), 0, was[0]}));
            // Exactly one line of the corrected document may have this position; the assertion
            // also guards source[0] below.
            ASSERT_EQ(source.size(), 1);
            // A line sold as 5 pieces must come back as -5, with its net value negated in the same
            // way.
            EXPECT_DOUBLE_EQ(was[3].toDouble(), -source[0][0].toDouble());
            EXPECT_EQ(was[4].toLongLong(), -source[0][1].toLongLong());
        }
    }
    EXPECT_GT(corrections, 0);

    int converted = 0;
    for (const QVariantList &h : all) {
        // Registers starting with E, F and G can be converted, and an empty NRDZ2 means the note
        // has not been.
        if (!QStringLiteral("EFG").contains(h[0].toString().at(0)) || h[6].toString().isEmpty())
            continue;
        ++converted;
        // "AFV 2025 12": register padded to 4, year, space, number.
        const QString key = h[6].toString();
        const QString target = key.left(4).trimmed();
        // Notes from G registers turn into C documents, those from E and F into A documents.
        EXPECT_EQ(target.at(0), h[0].toString().at(0) == u'G' ? u'C' : u'A') << qPrintable(key);
        // The key names no month, so in a monthly register several documents can share the number.
        // One of them with the same contractor and a date not before the note's is enough.
        bool found = false;
        for (const QVariantList &i : rows(QStringLiteral("NAGFAKS"), QStringLiteral("ONIP DATA"),
                                          Condition::key({QStringLiteral("RD"), QStringLiteral("ROK"), QStringLiteral("NRD")},
                                                         {target, key.mid(4, 4), key.mid(8).trimmed().toLongLong()})))
            found = found || (i[0] == h[4] && i[1].toString() >= h[5].toString());
        EXPECT_TRUE(found) << qPrintable(h[0].toString() + u' ' + key);
    }
    EXPECT_GT(converted, 0);
}

TEST_F(DemoDataTest, TheSameSeedGivesTheSameDataAndAnotherSeedOtherData)
{
    // Hashes the values of every field in record order rather than the bytes of the files, so only
    // what the records say counts.
    auto checksum = [](const QString &yearDirectory) {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        for (const QString &table : {QStringLiteral("NAGFAKS"), QStringLiteral("POZFAKS"), QStringLiteral("KONTRAHI"),
                                     QStringLiteral("RD")}) {
            Table t;
            EXPECT_TRUE(t.open(yearDirectory + QStringLiteral("FIN/") + table + QStringLiteral(".DB")));
            QStringList fields;
            for (const FieldDef &f : t.fields())
                fields << f.name;
            const auto records = t.readValues(fields, {});
            EXPECT_TRUE(records && !records->isEmpty()) << qPrintable(table);
            for (const QVariantList &r : records.value_or(QList<QVariantList>()))
                for (const QVariant &v : r)
                    hash.addData((v.toString() + u'|').toUtf8());
        }
        return hash.result().toHex();
    };
    const QString year = QString::number(kYear) + u'/';
    const QByteArray first = checksum(dir_->path() + year);

    test::TempDir again, other;
    QString error;
    ASSERT_TRUE(DemoData::create(again.path(), smallDemo(), &error)) << qPrintable(error);
    ASSERT_TRUE(DemoData::create(other.path(), smallDemo(kSeed + 1), &error)) << qPrintable(error);
    // The trees lie in different directories, so a path stored in one of these tables would break
    // the equality as well.
    EXPECT_EQ(checksum(again.path() + year), first);
    EXPECT_NE(checksum(other.path() + year), first);
}

TEST_F(DemoDataTest, DataModuleStartsOnTheDemoWithoutMessages)
{
    ScriptedMessages messages;
    // The sink has to be in place before the data module starts, or messages from the start would
    // miss it.
    ScopedMessageSink sink(&messages);
    AppContext ctx = AppContext::forToday(QDate(kYear, 6, 30), AppContext::InvoicingProgram);
    ctx.workingDirectory = dir_->path();
    InvoicingDataModule dm(ctx);
    ASSERT_TRUE(dm.start());
    EXPECT_TRUE(messages.texts().isEmpty()) << qPrintable(messages.texts().join(u'|'));
    // With "13" for the month the selection must reach the register's count for the whole year;
    // the last argument, true below, leaves only unsettled documents.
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
    DemoOptions options = smallDemo();
    options.today = QDate(kYear, 6, 15);
    QString error;
    const auto summary = DemoData::create(dir.path(), options, &error);
    ASSERT_TRUE(summary) << qPrintable(error);
    // A shorter year must not mean fewer documents: all of them have to fit before 15 June.
    EXPECT_EQ(summary->documents, kDocuments);
    const QString fin = dir.path() + QString::number(kYear) + QStringLiteral("/FIN/");
    const struct {
        const char *table, *where;
    } dated[] = {{"NAGFAKS", "DATA"}, {"NAGFAKS", "DATAS"}, {"NAGFAKS", "DATAZ"}, {"POZFAKS", "DATA"}, {"KURSY", "DATA"}};
    for (const auto &d : dated) {
        Table t;
        ASSERT_TRUE(t.open(fin + QLatin1String(d.table) + QStringLiteral(".DB")));
        // If the highest value is not after today, none of the others is, so no record needs to be
        // read one by one.
        const auto latest = t.highest(QLatin1String(d.where));
        ASSERT_TRUE(latest) << d.table;
        EXPECT_LE(latest->toString(), QStringLiteral("2025.06.15")) << d.table << "." << d.where;
    }
    Table headers;
    ASSERT_TRUE(headers.open(fin + QStringLiteral("NAGFAKS.DB")));
    // The lower bound catches data that stops well before today, which the checks above would let
    // through.
    EXPECT_GE(headers.highest(QStringLiteral("DATA")).value_or(QVariant()).toString(),
              QStringLiteral("2025.06.01"))
        << "the year up to today";

    test::TempDir early;
    // Today now lies before the working year begins, so creation must be refused with exactly this
    // message.
    options.today = QDate(kYear - 1, 12, 31);
    EXPECT_FALSE(DemoData::create(early.path(), options, &error));
    EXPECT_EQ(error, QStringLiteral("Rok 2025 jeszcze się nie zaczął: nie ma z czego utworzyć dokumentów."));
}

TEST_F(DemoDataTest, RefusesATreeThatAlreadyHasACompanyOrDocuments)
{
    // Taken before the attempts, to show that neither refusal added documents to the company the
    // other cases share.
    const qint64 before = count(QStringLiteral("NAGFAKS"));
    QString error;
    EXPECT_FALSE(DemoData::create(dir_->path(), smallDemo(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("są już dane firmy"))) << qPrintable(error);
    // Emptied so that the text of the first refusal cannot stand in for the second.
    error.clear();
    // Called directly, as create() stops earlier, at the company data, and would not reach the
    // check for documents.
    EXPECT_FALSE(DemoData::fill(dir_->path(), dir_->path() + QString::number(kYear) + u'/', smallDemo(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("są już dokumenty"))) << qPrintable(error);
    EXPECT_EQ(count(QStringLiteral("NAGFAKS")), before);
}
