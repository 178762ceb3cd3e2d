/*
 * Checks DocumentIndex against real tables in a temporary company folder, without opening a
 * window. The fixture starts a company whose today is 15 April 2026, writes seven document headers
 * with their lines straight into the FIN tables and then starts the data module. DocumentIndex
 * holds no rows itself: it filters, orders and moves dm->headers, so the tests call the index and
 * read the outcome from that shared cursor. Questions and warnings go to a scripted message sink,
 * and an answer has to be queued before the call that asks for it.
 */
#include "foundation/core/Messages.h"
#include "qx/FieldNames.h"
#include "foundation/startup/FoundationTables.h"
#include "invoicing/documentindex/DocumentIndex.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include "invoicing/testing/TestCompany.h"

using namespace qx;

namespace {

// One document to seed. The fixture adds the year 2026, and RD, ROK, MC and NRD together make the
// key that findKey() takes further down. Amounts are multiplied by 100 on their way into Money, so
// a kwota of 10000 is stored as 1000000 units.
struct Doc {
    const char *rd;
    const char *mc;
    qint64 nrd;
    const char *data;
    const char *nip;
    const char *buyer;
    qint64 kwota; // grosze
    qint64 paid;
    // The default lets a row leave the due date out; TERMINZ is then written as an empty string.
    const char *due = "";
};

class DocumentIndexTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The helper returns an error text, so an empty string means success. A failed ASSERT in
        // SetUp keeps the test body from running on a half-made company.
        ASSERT_EQ(test::startNewCompany(dir.path(), QDate(2026, 4, 15), ctx, dm), QString());
        // The rows are picked to tell the filters and orders apart: 03/1 is the one fully paid
        // document, tax number 111 occurs twice in AFV, L and Ł both begin a buyer's name, and the
        // AFV amounts all differ. The CFZ and EPRO rows must stay out of every AFV view and total.
        const Doc docs[] = {
            {"AFV", "03", 1, "2026.03.02", "111", "Zakład Łukasiewicz", 10000, 10000},
            {"AFV", "03", 2, "2026.03.20", "333", "Alfa", 25000, 0, "2026.04.01"},
            {"AFV", "04", 1, "2026.04.01", "222", "Łąka sp.j.", 5000, 1000, "2026.05.01"},
            {"AFV", "04", 2, "2026.04.03", "111", "Zakład Łukasiewicz", 7000, 0},
            {"AFV", "04", 3, "2026.04.10", "444", "Lipa", 1000, 0},
            {"CFZ", "04", 1, "2026.04.02", "555", "Dostawca", 9900, 0},
            {"EPRO", "", 1, "2026.01.05", "111", "Zakład Łukasiewicz", 500, 0},
        };
        Table h, l;
        ASSERT_TRUE(h.open(dir.file(QStringLiteral("2026/FIN/NAGFAKS.DB"))));
        ASSERT_TRUE(l.open(dir.file(QStringLiteral("2026/FIN/POZFAKS.DB"))));
        for (const Doc &d : docs) {
            h.insert();
            h.setValue(fld::RD, QLatin1String(d.rd));
            h.setValue(fld::ROK, QStringLiteral("2026"));
            h.setValue(fld::MC, QLatin1String(d.mc));
            h.setValue(fld::NRD, d.nrd);
            h.setValue(fld::DATA, QLatin1String(d.data));
            h.setValue(fld::ONIP, QLatin1String(d.nip));
            h.setValue(fld::ONAZ1, QString::fromUtf8(d.buyer));
            h.setMoney(fld::KWOTA, Money::fromUnits(d.kwota * 100));
            h.setMoney(fld::NETTO, Money::fromUnits(d.kwota * 100));
            h.setMoney(fld::KWOTAZ, Money::fromUnits(d.paid * 100));
            h.setValue(fld::TERMINZ, QLatin1String(d.due));
            ASSERT_TRUE(h.post()) << qPrintable(h.lastError());
            // Three line rows per document, two with AUTO 0 and one with AUTO 1, give 7 x 3 = 21
            // rows. The deletion test relies on that count.
            for (int entry : {0, 0, 1}) {
                l.insert();
                l.setValue(fld::RD, QLatin1String(d.rd));
                l.setValue(fld::ROK, QStringLiteral("2026"));
                l.setValue(fld::MC, QLatin1String(d.mc));
                l.setValue(fld::NRD, d.nrd);
                l.setValue(fld::AUTO, entry);
                // Numbering by the table's row count gives each line its own POZ across the whole
                // table, not just within its document.
                l.setValue(fld::POZ, l.recordCount() + 1);
                ASSERT_TRUE(l.post());
            }
        }
        ASSERT_TRUE(dm->start());
    }
    // Walks the view from start to end and leaves the cursor past the last row, so a test must
    // move it again before calling current().
    QList<qint64> numbers()
    {
        QList<qint64> list;
        for (dm->headers.first(); !dm->headers.eof(); dm->headers.next())
            list << dm->headers.integer(fld::NRD);
        return list;
    }
    // The month is part of the text because numbers start again each month: 03/1 and 04/1 are
    // different documents.
    QString current() const
    {
        return dm->headers.string(fld::MC) + QLatin1Char('/') + QString::number(dm->headers.integer(fld::NRD));
    }

    // Members are destroyed in reverse order: the module goes before the context it was started
    // with, the sink before the messages it points to, and the folder last.
    test::TempDir dir;
    ScriptedMessages messages;
    ScopedMessageSink sink{&messages};
    AppContext ctx;
    std::unique_ptr<InvoicingDataModule> dm;
};

} // namespace

TEST_F(DocumentIndexTest, RegisterChoiceMonthsAndOrders)
{
    DocumentIndex index(*dm);
    const auto entries = index.registerEntries();
    ASSERT_FALSE(entries.isEmpty());
    EXPECT_EQ(entries.first().text(), QStringLiteral("AFV  - Faktury sprzedaży"));

    // The argument is the list's whole text, not the bare code. "AFV" padded to four characters
    // plus " - " gives the two spaces before the dash.
    ASSERT_TRUE(index.chooseRegister(QStringLiteral("AFV  - Faktury sprzedaży")));
    EXPECT_TRUE(index.isMonthly());
    EXPECT_EQ(index.month(), QStringLiteral("04")) << "today's month";
    EXPECT_EQ(current(), QStringLiteral("04/3")) << "the view goes to its last document";
    EXPECT_EQ(numbers(), (QList<qint64>{1, 2, 3}));
    index.setMonth(QStringLiteral("13"));
    EXPECT_EQ(numbers(), (QList<qint64>{1, 2, 1, 2, 3}));
    // Only 03/1 has paid equal to its amount, so the five documents of the year become four.
    index.setUnsettledOnly(true);
    EXPECT_EQ(numbers(), (QList<qint64>{2, 1, 2, 3}));
    index.setUnsettledOnly(false);

    // The texts follow from the seed rows. By tax number, 111 comes twice, then 222, 333 and 444;
    // by buyer, Alfa, Lipa, Łąka and then the two Zakład rows, so Ł sorts after L; by amount,
    // 1000, 5000, 7000, 10000 and 25000.
    struct Case {
        DocumentIndex::Order order;
        QStringList expected; // MC/NRD in view order, all months
    } cases[] = {
        {DocumentIndex::Order::Date, {"03/1", "03/2", "04/1", "04/2", "04/3"}},
        {DocumentIndex::Order::Nip, {"03/1", "04/2", "04/1", "03/2", "04/3"}},
        {DocumentIndex::Order::Counterparty, {"03/2", "04/3", "04/1", "03/1", "04/2"}},
        {DocumentIndex::Order::Amount, {"04/3", "04/1", "04/2", "03/1", "03/2"}},
    };
    for (const Case &c : cases) {
        index.setOrder(c.order);
        QStringList seen;
        for (dm->headers.first(); !dm->headers.eof(); dm->headers.next())
            seen << current();
        EXPECT_EQ(seen, c.expected) << int(c.order);
    }
    // An order other than by number keeps the month filter.
    index.setMonth(QStringLiteral("03"));
    index.setOrder(DocumentIndex::Order::Amount);
    EXPECT_EQ(dm->headers.recordCount(), 2);

    // A yearly register shows all months; the invoice-number column belongs to E, F, G.
    ASSERT_TRUE(index.chooseRegister(QStringLiteral("EPRO")));
    EXPECT_FALSE(index.isMonthly());
    EXPECT_EQ(index.month(), QStringLiteral("13"));
    EXPECT_TRUE(index.canConvert());
    EXPECT_TRUE(index.showsInvoiceNumber());
    EXPECT_EQ(dm->headers.recordCount(), 1);
    // The caption follows the kind of register, and conversion to an invoice is offered for EPRO
    // but not for CFZ.
    ASSERT_TRUE(index.chooseRegister(QStringLiteral("CFZ")));
    EXPECT_EQ(index.counterpartyCaption(), QStringLiteral("DOSTAWCA"));
    EXPECT_FALSE(index.canConvert());
}

TEST_F(DocumentIndexTest, SearchesLandOnTheNearestDocument)
{
    DocumentIndex index(*dm);
    ASSERT_TRUE(index.chooseRegister(QStringLiteral("AFV")));
    index.setMonth(QStringLiteral("13"));
    // The typed text need not match a document exactly. No AFV document is dated 2026.04.02, so
    // the search stops at 04/2 of the 3rd; "2026.03.1" sorts after 03/1 of the 2nd and lands on
    // 03/2 of the 20th.
    struct Case {
        const char *what;
        std::function<bool(DocumentIndex &)> search;
        QString expected;
    } cases[] = {
        {"number in all months (month part empty)", [](DocumentIndex &i) { return i.searchNumber(QStringLiteral("2")); }, "03/1"},
        {"date", [](DocumentIndex &i) { return i.searchDate(QStringLiteral("2026.04.02")); }, "04/2"},
        {"date prefix", [](DocumentIndex &i) { return i.searchDate(QStringLiteral("2026.03.1")); }, "03/2"},
        {"NIP", [](DocumentIndex &i) { return i.searchNip(QStringLiteral("22")); }, "04/1"},
        {"buyer, Polish letters", [](DocumentIndex &i) { return i.searchCounterparty(QStringLiteral("ł")); }, "04/1"},
        {"buyer after L", [](DocumentIndex &i) { return i.searchCounterparty(QStringLiteral("li")); }, "04/3"},
        {"buyer, case ignored", [](DocumentIndex &i) { return i.searchCounterparty(QStringLiteral("ZAKŁAD")); }, "03/1"},
    };
    for (const Case &c : cases) {
        EXPECT_TRUE(c.search(index)) << c.what;
        EXPECT_EQ(current(), c.expected) << c.what;
    }
    index.setMonth(QStringLiteral("04"));
    EXPECT_TRUE(index.searchNumber(QStringLiteral("2")));
    EXPECT_EQ(current(), QStringLiteral("04/2")) << "with a month chosen the number is looked up in it";
}

// A buyer's tax number is found by its digits, whatever dashes or spaces were typed or stored.
TEST_F(DocumentIndexTest, NipSearchComparesDigits)
{
    {
        // This block rewrites two tax numbers through a separate Table: 03/2 gets one with dashes,
        // 04/3 one without. The table goes out of scope before the index is used.
        Table h;
        ASSERT_TRUE(h.open(dir.file(QStringLiteral("2026/FIN/NAGFAKS.DB"))));
        for (h.first(); !h.eof(); h.next()) {
            const QString nip = h.string(fld::ONIP);
            if (nip != QLatin1String("333") && nip != QLatin1String("444"))
                continue;
            ASSERT_TRUE(h.edit());
            h.setValue(fld::ONIP, nip == QLatin1String("333") ? QStringLiteral("526-104-08-28")
                                                                            : QStringLiteral("5260250995"));
            ASSERT_TRUE(h.post());
        }
    }
    // The rows were changed behind the module's own headers table, so it is refreshed before the
    // index searches it.
    dm->headers.refresh();
    DocumentIndex index(*dm);
    ASSERT_TRUE(index.chooseRegister(QStringLiteral("AFV")));
    index.setMonth(QStringLiteral("13"));
    const struct {
        const char *typed;
        const char *expected;
    } cases[] = {
        {"5261040", "03/2"},        // stored with dashes, typed without
        {"526 104 08 28", "03/2"},  // typed with spaces
        {"526-025", "04/3"},        // stored without dashes, typed with
        {"5260", "04/3"},
        {"526", "03/2"},            // the first in the order whose digits begin so
        {"22", "04/1"},
    };
    for (const auto &c : cases) {
        EXPECT_TRUE(index.searchNip(QLatin1String(c.typed))) << c.typed;
        EXPECT_EQ(current(), QLatin1String(c.expected)) << c.typed;
    }
}

TEST_F(DocumentIndexTest, TotalsOfTheViewAndOfMarkedDocuments)
{
    DocumentIndex index(*dm);
    ASSERT_TRUE(index.chooseRegister(QStringLiteral("AFV")));
    // April holds 5000 + 7000 + 1000 = 13000, of which 1000 is paid on 04/1, leaving 12000 to pay.
    // March adds 10000 and 25000, which makes 48000 for the year.
    DocumentIndex::Totals all = index.viewTotals();
    EXPECT_EQ(all.count, 3);
    EXPECT_EQ(all.amount, Money::fromUnits(13000 * 100));
    EXPECT_EQ(all.toPay, Money::fromUnits(12000 * 100));
    index.setMonth(QStringLiteral("13"));
    all = index.viewTotals();
    EXPECT_EQ(all.count, 5);
    EXPECT_EQ(all.amount, Money::fromUnits(48000 * 100));
    // The first and last rows of the year are 03/1 (10000, fully paid) and 04/3 (1000, unpaid),
    // hence 11000 in amount but only 1000 to pay.
    QList<Bookmark> marked;
    dm->headers.first();
    marked << dm->headers.bookmark();
    dm->headers.last();
    marked << dm->headers.bookmark();
    const DocumentIndex::Totals some = index.totalsOf(marked);
    EXPECT_EQ(some.count, 2);
    EXPECT_EQ(some.amount, Money::fromUnits(11000 * 100));
    EXPECT_EQ(some.toPay, Money::fromUnits(1000 * 100));
}

TEST_F(DocumentIndexTest, DeletionChecksTheMonthAndAsks)
{
    // The bookkeeping program closed January to March.
    QString error;
    // Closed months are read from the SUMA table, where "*" in OZN marks a month as closed. The
    // fixture does not make this table, so the test creates it.
    ASSERT_TRUE(DataTree::ensureTable(dir.path() + QStringLiteral("2026/KSIEGA/SUMA"), FoundationTables::ledgerSums(), &error));
    {
        Table sums;
        ASSERT_TRUE(sums.open(dir.file(QStringLiteral("2026/KSIEGA/SUMA.DB"))));
        for (const char *mc : {"01", "02", "03"}) {
            sums.insert();
            sums.setValue(fld::MC, QLatin1String(mc));
            sums.setValue(fld::OZN, QStringLiteral("*"));
            ASSERT_TRUE(sums.post());
        }
    }
    // The module is started a second time so that it picks up the new SUMA rows; lastClosedMonth
    // then becomes 3.
    ASSERT_TRUE(dm->start());
    ASSERT_EQ(ctx.lastClosedMonth, 3);
    DocumentIndex index(*dm);
    ASSERT_TRUE(index.chooseRegister(QStringLiteral("AFV")));
    index.setMonth(QStringLiteral("03"));
    dm->headers.first();
    // No answer is queued here, because a closed month is refused with a message before any
    // question is asked.
    EXPECT_EQ(index.deleteCurrent(), DocumentIndex::DeleteResult::ClosedMonth);
    EXPECT_TRUE(messages.contains(QStringLiteral("Miesiąc zaksięgowany.\rBrak możliwości kasowania.")));
    EXPECT_EQ(dm->headers.recordCount(), 2);

    index.setMonth(QStringLiteral("04"));
    dm->headers.first();
    messages.queueAnswer(MessageAnswer::No);
    EXPECT_EQ(index.deleteCurrent(), DocumentIndex::DeleteResult::Cancelled);
    EXPECT_EQ(dm->headers.recordCount(), 3);
    // The cancelled deletion left the cursor on 04/1, so the second call deletes that same
    // document.
    messages.queueAnswer(MessageAnswer::Yes);
    EXPECT_EQ(index.deleteCurrent(), DocumentIndex::DeleteResult::Deleted);
    EXPECT_EQ(dm->headers.recordCount(), 2);
    Table lines;
    ASSERT_TRUE(lines.open(dir.file(QStringLiteral("2026/FIN/POZFAKS.DB"))));
    EXPECT_FALSE(lines.findKey({QStringLiteral("AFV"), QStringLiteral("2026"), QStringLiteral("04"), 1}))
        << "lines and payments go with the header";
    // Of the 21 seeded lines, only the three of 04/1 are gone.
    EXPECT_EQ(lines.recordCount(), 18);
}

TEST(DocumentIndexTones, CellColoursFollowTheDocument)
{
    using T = DocumentIndex::Tone;
    const QString today = QStringLiteral("2026.04.15");
    // An amount of zero or below is never due, however old the date. A positive amount without a
    // due date is due, on the due day itself still only due, and overdue from the next day.
    EXPECT_EQ(DocumentIndex::toPayTone(Money::fromUnits(0), QStringLiteral("2026.01.01"), today), T::Normal);
    EXPECT_EQ(DocumentIndex::toPayTone(Money::fromUnits(-100), QString(), today), T::Normal);
    EXPECT_EQ(DocumentIndex::toPayTone(Money::fromUnits(100), QString(), today), T::Due);
    EXPECT_EQ(DocumentIndex::toPayTone(Money::fromUnits(100), QStringLiteral("2026.04.15"), today), T::Due);
    EXPECT_EQ(DocumentIndex::toPayTone(Money::fromUnits(100), QStringLiteral("2026.04.14"), today), T::Overdue);
    EXPECT_EQ(DocumentIndex::numberTone(QStringLiteral("FWZ"), QString()), T::NotConverted);
    EXPECT_EQ(DocumentIndex::numberTone(QStringLiteral("FWZ"), QStringLiteral("AFV/2")), T::Normal);
    EXPECT_EQ(DocumentIndex::numberTone(QStringLiteral("AFV"), QString()), T::Normal);
    // The date cell is marked only when the document uses the cash method and the firm as a whole
    // does not.
    EXPECT_EQ(DocumentIndex::dateTone(false, true), T::CashMethod);
    EXPECT_EQ(DocumentIndex::dateTone(true, true), T::Normal);
}

TEST_F(DocumentIndexTest, CommandLineShowsTheDocument)
{
    DocumentIndex index(*dm);
    // The month in the arguments wins over today's month: the view goes to March although today is
    // in April. The second call below leaves out ROK and asks for number 9, which does not exist,
    // so it returns false.
    const CommandLine cmd = CommandLine::parse({QStringLiteral("rok"), QStringLiteral("2026"), QStringLiteral("szukaj"),
                                                QStringLiteral("RD=AFV"), QStringLiteral("ROK=2026"),
                                                QStringLiteral("MC=03"), QStringLiteral("NRD=2")});
    ASSERT_TRUE(index.showFromCommandLine(cmd));
    EXPECT_EQ(index.month(), QStringLiteral("03"));
    EXPECT_EQ(current(), QStringLiteral("03/2"));
    EXPECT_FALSE(index.showFromCommandLine(CommandLine::parse({QStringLiteral("szukaj"), QStringLiteral("RD=AFV"),
                                                               QStringLiteral("MC=03"), QStringLiteral("NRD=9")})));
}

TEST_F(DocumentIndexTest, MarkingTheLastDocumentOfEachContractorOfAGroup)
{
    // Buyers: 03/1 -> 7, 03/2 -> 8, 04/1 -> 7, 04/2 -> 9, 04/3 -> 7
    {
        Table h;
        ASSERT_TRUE(h.open(dir.file(QStringLiteral("2026/FIN/NAGFAKS.DB"))));
        const std::pair<const char *, const char *> buyers[] = {{"03", "1"}, {"03", "2"}, {"04", "1"}, {"04", "2"}, {"04", "3"}};
        // "00007" and "7" are the same contractor: numbers are matched by value, not as text. The
        // March check at the end depends on it.
        const char *numbers[] = {"00007", "8", "7", "9", "7"};
        for (int i = 0; i < 5; ++i) {
            ASSERT_TRUE(h.findKey({QStringLiteral("AFV"), QStringLiteral("2026"), QLatin1String(buyers[i].first),
                                   QString::fromLatin1(buyers[i].second).toLongLong()}));
            h.edit();
            h.setValue(fld::ONR, QLatin1String(numbers[i]));
            ASSERT_TRUE(h.post());
        }
        Table notes;
        ASSERT_TRUE(notes.open(dir.file(QStringLiteral("2026/FIN/KONTRAHO.DB"))));
        for (auto [nr, group] : {std::pair{7, "HURT-PÓŁNOC"}, std::pair{8, "DETAL"}, std::pair{9, "HURT-POŁUDNIE"}}) {
            notes.insert();
            notes.setValue(fld::NR, nr);
            notes.setValue(fld::Tel2, QString::fromUtf8(group));
            ASSERT_TRUE(notes.post());
        }
    }
    DocumentIndex index(*dm);
    ASSERT_TRUE(index.chooseRegister(QStringLiteral("AFV")));
    index.setMonth(QStringLiteral("13"));
    // Going to each bookmark moves the shared header cursor, so the lambda also changes where the
    // view stands.
    auto numbersOf = [&](const QList<Bookmark> &marks) {
        QStringList list;
        for (const Bookmark &b : marks) {
            dm->headers.gotoBookmark(b);
            list << current();
        }
        return list;
    };
    // HURT covers contractors 7 and 9, whose last documents are 04/3 and 04/2. The result comes in
    // the order of the view, not of the contractors.
    EXPECT_EQ(numbersOf(index.markByContractorGroup(QStringLiteral("HURT"))), (QStringList{"04/2", "04/3"}));
    EXPECT_EQ(numbersOf(index.markByContractorGroup(QStringLiteral("DET"))), (QStringList{"03/2"}));
    // Only documents of the current view count: in March contractor 7 has 03/1 and contractor 9
    // has none.
    index.setMonth(QStringLiteral("03"));
    EXPECT_EQ(numbersOf(index.markByContractorGroup(QStringLiteral("HURT"))), (QStringList{"03/1"}));
    EXPECT_TRUE(index.markByContractorGroup(QStringLiteral("BRAK")).isEmpty());
    EXPECT_TRUE(messages.contains(QStringLiteral("Nie znaleziono żadnego kontrahenta.")));
}
