/*
 * Drives DocumentSession through the life of a document: numbering, lines, payments, date changes,
 * closing questions and discarding. The tests run on a new company tree in a temporary directory
 * with 15 April 2026 as the working date. Results are read in two ways: from the cursors of dm,
 * which show what the editor would show, and through separately opened tables, which show what has
 * reached the files. Many tests start from documentOf36_90, so the amounts 30.00, 6.90 and 36.90
 * recur.
 */
#include "invoicing/documents/DocumentSession.h"
#include "qx/FieldNames.h"

#include "invoicing/documents/tests/InvoiceRulesFixture.h"

namespace qx::test {
namespace {

// Extends the invoice rules fixture with registers that differ in kind, transfer, EU flag and
// ledger column, and with a session working on the fixture's dm.
class DocumentSessionTest : public InvoiceRulesFixture {
protected:
    void SetUp() override
    {
        // Has to come first: it creates the company, and with it the RD.DB opened below and the dm
        // the session is built on.
        InvoiceRulesFixture::SetUp();
        Table rd;
        ASSERT_TRUE(rd.open(fin(QStringLiteral("RD.DB"))));
        // code, EU register, transferred to the ledger and the declaration, ledger column
        const struct {
            const char *code;
            bool eu;
            bool transfer;
            const char *column;
        } extra[] = {{"AK", false, true, "7"}, {"AN", false, false, "7"}, {"BT", false, true, ""},
                     {"NT", false, true, ""}, {"NE", true, true, ""}, {"CT", false, true, "8"},
                     {"AM", false, true, ""}};
        for (const auto &r : extra) {
            rd.insert();
            rd.setValue(fld::RD, QLatin1String(r.code));
            rd.setValue(fld::NAZWA, QLatin1String(r.code));
            rd.setValue(fld::L1, r.transfer);
            rd.setValue(fld::L3, true);
            rd.setValue(fld::L4, r.eu);
            rd.setValue(fld::KKONTO, QLatin1String(r.column));
            rd.setValue(fld::L2, QLatin1String(r.code) == QLatin1String("AM")); // numbered by month
            ASSERT_TRUE(rd.post()) << qPrintable(rd.lastError());
        }
        session = std::make_unique<DocumentSession>(*dm);
        // Prices are net, so a price of 10.00 has its VAT added on top; with gross pricing the
        // expected amounts in the tests would not hold.
        setPricing(true);
    }

    QString header(const char *field) const { return dm->headers.string(QLatin1String(field)); }
    Money headerMoney(const char *field) const { return dm->headers.money(QLatin1String(field)); }

    // A numbered document of the register with one line: 3 × 10.00 at 23 % (36.90 gross).
    void documentOf36_90(const QString &rd = QStringLiteral("AT"))
    {
        ASSERT_TRUE(session->create(rd));
        ASSERT_TRUE(session->addLine());
        ASSERT_TRUE(session->setLineField(fld::ILOSC, 3.0));
        // 3 × 10.00 is 30.00 net, 23 % of that is 6.90, together 36.90. The rate is not set here
        // because it comes with the new line's defaults.
        ASSERT_TRUE(session->setLineMoney(fld::CENA, money("10.00")));
        ASSERT_EQ(headerMoney("KWOTA"), money("36.90"));
    }

    // As a member of the derived class it is destroyed before the dm of the base fixture that it
    // was built on.
    std::unique_ptr<DocumentSession> session;
};

TEST_F(DocumentSessionTest, NewDocumentsAreSavedAndNumberedInTurn)
{
    ASSERT_TRUE(session->create(QStringLiteral("AT")));
    EXPECT_EQ(session->number(), 1);
    EXPECT_EQ(header("DATA"), QStringLiteral("2026.04.15"));
    ASSERT_TRUE(session->create(QStringLiteral("AT")));
    EXPECT_EQ(session->number(), 2);
    // Both are on file, not only in the cursor.
    EXPECT_EQ(storedHeader(QStringLiteral("AT"), 1).gross, Money());
    // storedHeader records a failure when no header has the number, so comparing a zero gross also
    // proves that the record exists.
    EXPECT_EQ(storedHeader(QStringLiteral("AT"), 2).gross, Money());
}

// A document begun and not yet saved is numbered by whatever save comes first: its own, the
// first line's, or the one the payment window makes. No header stays behind without a number.
TEST_F(DocumentSessionTest, TheFirstSaveOfANewDocumentNumbersIt)
{
    const struct {
        const char *what;
        // A plain function pointer is enough because the lambdas below capture nothing.
        bool (*firstSave)(DocumentSession &);
    } cases[] = {
        {"saving the header", [](DocumentSession &s) { return s.saveHeader(); }},
        {"a first line", [](DocumentSession &s) { return s.addLine(); }},
        {"the payment window", [](DocumentSession &s) { return s.openPayments(); }},
        {"a payment entry", [](DocumentSession &s) { return s.addPayment(); }},
    };
    qint64 expected = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Unlike create(), begin() leaves the header unsaved, in insert state and with number 0,
        // which the next two checks confirm.
        ASSERT_TRUE(session->begin(QStringLiteral("AT")));
        EXPECT_EQ(dm->headers.state(), TableState::Insert);
        EXPECT_EQ(session->number(), 0);
        ASSERT_TRUE(c.firstSave(*session));
        // The documents share one register, so the count runs on from case to case, from 1 to 4.
        EXPECT_EQ(session->number(), ++expected);
        // A first line is left in insert state; it is dropped so that the next case begins without
        // a pending line.
        if (dm->lines.state() == TableState::Insert)
            dm->lines.cancel();
    }
    // value_or(true) makes a lookup that fails count as a header found, so a read error cannot
    // pass the test.
    EXPECT_FALSE(dm->headers.exists(Condition().equal(QStringLiteral("NRD"), 0)).value_or(true))
        << "no header without a number";
}

// Before the save that numbers it, a sales document naming neither a buyer nor a tax number
// is asked about; a named one, a purchase and a numbered document are not.
TEST_F(DocumentSessionTest, NumberingADocumentWithoutABuyerIsAskedAbout)
{
    const QString question = QStringLiteral("Dokument nie ma nabywcy ani numeru NIP.\rCzy zapisać go i nadać mu numer ?");
    const struct {
        const char *what;
        const char *rd;
        const char *field; // set before asking
        const char *value;
        // Chooses how the document is started: create() when true, so it already has its number,
        // otherwise begin().
        bool numbered;
        bool asked;
    } cases[] = {
        {"no buyer, no NIP", "AT", nullptr, nullptr, false, true},
        {"blank buyer", "AT", "ONAZ1", "   ", false, true},
        {"a buyer's name", "AT", "ONAZ1", "Jan Nowak", false, false},
        {"a NIP only", "AT", "ONIP", "5261040828", false, false},
        {"a bill without a buyer", "RT", nullptr, nullptr, false, true},
        {"a purchase", "CT", nullptr, nullptr, false, false},
        {"numbered already", "AT", nullptr, nullptr, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.numbered ? session->create(QLatin1String(c.rd)) : session->begin(QLatin1String(c.rd)));
        if (c.field) {
            ensureEditing(dm->headers);
            dm->headers.setValue(QLatin1String(c.field), QString::fromUtf8(c.value));
        }
        EXPECT_EQ(session->numberingQuestion(), c.asked ? question : QString());
        // Drops the unsaved header, so the next case does not start on top of it.
        dm->headers.cancel();
    }
}

// No register QQ is set up by either fixture, so create() has to return false and give the reason
// through the message sink.
TEST_F(DocumentSessionTest, UnknownRegisterIsRefused)
{
    EXPECT_FALSE(session->create(QStringLiteral("QQ")));
    EXPECT_TRUE(messages.contains(QStringLiteral("Nieznany rejestr dokumentów: QQ")));
}

TEST_F(DocumentSessionTest, NewLineDefaultsFollowTheRegister)
{
    // AK and AN both have ledger column 7 and differ, apart from their code, in the transfer flag
    // alone. The blank DEK and KKONTO expected for AN therefore come from that flag, not from a
    // missing column.
    const struct {
        const char *rd;
        const char *rate;
        const char *dek;
        const char *column;
        const char *correction;
    } cases[] = {
        {"AT", "23", "S.00", "", ""},
        {"AU", "", "S.11", "", ""},     // EU sales: no rate
        {"AK", "23", "S.00", "7", ""},  // the register's ledger column
        {"AN", "23", "", "", ""},       // not transferred: no codes
        {"BT", "23", "S.00", "", "*"},  // correction mode
        {"CT", "23", "VXP1", "8", ""},
        {"NT", "", "VCP1", "", ""},
        {"NE", "", "VAP1", "", ""},
        {"RT", "", "", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rd);
        ASSERT_TRUE(session->create(QLatin1String(c.rd)));
        ASSERT_TRUE(session->addLine());
        // Each case has a document of its own, so the position starts at 1 again.
        EXPECT_EQ(dm->lines.integer(fld::POZ), 1);
        EXPECT_EQ(dm->lines.string(fld::SVAT), QLatin1String(c.rate));
        EXPECT_EQ(dm->lines.string(fld::DEK), QLatin1String(c.dek));
        EXPECT_EQ(dm->lines.string(fld::KKONTO), QLatin1String(c.column));
        EXPECT_EQ(dm->lines.string(fld::KOREKTA), QLatin1String(c.correction));
        // The line was inserted just to look at its defaults; left pending, it would still be open
        // when the next document is created.
        dm->lines.cancel();
    }
}

TEST_F(DocumentSessionTest, LinesAreCalculatedSavedAndDeletedWithTheTotals)
{
    documentOf36_90();
    ASSERT_TRUE(session->addLine());
    EXPECT_EQ(dm->lines.integer(fld::POZ), 2);
    // The net value is typed directly, without a price: 23 % of 10.05 is 2.3115, rounded to 2.31.
    // The stored header has the new VAT without a call of saveLine().
    ASSERT_TRUE(session->setLineMoney(fld::WNETTO, money("10.05")));
    EXPECT_EQ(storedHeader(QStringLiteral("AT")).vat, money("9.21")); // 6.90 + 2.31
    // A field outside the calculation waits for the save.
    ASSERT_TRUE(session->setLineField(fld::NAZWA, QStringLiteral("Usługa")));
    ASSERT_TRUE(session->saveLine());
    // The second line is the current one, so its deletion takes the totals back to those of the
    // first line.
    ASSERT_TRUE(session->deleteLine());
    const Stored h = storedHeader(QStringLiteral("AT"));
    EXPECT_EQ(h.net, money("30.00"));
    EXPECT_EQ(h.vat, money("6.90"));
    EXPECT_EQ(h.gross, money("36.90"));
    EXPECT_EQ(storedLines(QStringLiteral("AT")).size(), 1);
}

TEST_F(DocumentSessionTest, PaymentsSettleTheDocumentOrAreRefusedWhenTheyExceedIt)
{
    documentOf36_90();
    ASSERT_TRUE(session->openPayments());
    ASSERT_TRUE(session->addPayment(money("10.00"), QStringLiteral("2026.04.16"), QStringLiteral("KP 1")));
    ASSERT_TRUE(session->closePayments());
    EXPECT_EQ(headerMoney("KWOTAZ"), money("10.00"));
    EXPECT_EQ(header("DATAZ"), QString()); // not fully paid

    // The default entry is what is still unpaid, dated with the working date.
    ASSERT_TRUE(session->addPayment());
    // 36.90 less the 10.00 already entered leaves 26.90.
    EXPECT_EQ(dm->payments.money(fld::WBRUTTO), money("26.90"));
    EXPECT_EQ(dm->payments.integer(fld::POZ), 2);
    ASSERT_TRUE(session->closePayments());
    EXPECT_EQ(headerMoney("KWOTAZ"), money("36.90"));
    // Now that the document is paid in full it has a payment date: 15 April, the date of the
    // default entry, although the first entry is dated the 16th.
    EXPECT_EQ(header("DATAZ"), QStringLiteral("2026.04.15"));

    // A single grosz more than the document's value, 36.91 against 36.90, is enough for a refusal.
    ASSERT_TRUE(session->addPayment(money("0.01"), QStringLiteral("2026.04.17")));
    // Cleared so that the message found below can only come from closePayments().
    messages.clear();
    EXPECT_FALSE(session->closePayments());
    EXPECT_TRUE(messages.contains(QStringLiteral("Wartość zapłat przekracza wartość faktury.")));
    EXPECT_EQ(headerMoney("KWOTAZ"), money("36.90")); // the header keeps what it had
}

TEST_F(DocumentSessionTest, AnAdvancePaidBeforeEntriesBecomesTheFirstEntry)
{
    documentOf36_90();
    ASSERT_TRUE(session->setAdvance(money("5.00")));
    EXPECT_EQ(headerMoney("KWOTAZ"), money("5.00"));
    ASSERT_TRUE(session->openPayments());
    EXPECT_EQ(session->paymentsTotal(), money("5.00"));
    // The entry made from the advance carries the sale date DATAS.
    EXPECT_EQ(dm->payments.string(fld::DATA), header("DATAS"));
    // Showing the window again adds nothing.
    ASSERT_TRUE(session->openPayments());
    EXPECT_EQ(session->paymentsTotal(), money("5.00"));
}

TEST_F(DocumentSessionTest, IssueDateChecksTheClosedMonthsAndThenTheDueDate)
{
    ASSERT_TRUE(session->create(QStringLiteral("AT")));
    ASSERT_TRUE(session->setHeaderField(fld::SPZ, QStringLiteral("przelew 14 dni")));
    // 15 April plus the 14 days named in the payment method.
    EXPECT_EQ(header("TERMINZ"), QStringLiteral("2026.04.29"));
    ASSERT_TRUE(session->setHeaderField(fld::DATA, QStringLiteral("2026.05.10")));
    EXPECT_EQ(header("TERMINZ"), QStringLiteral("2026.05.24"));

    // A date in a closed month moves to the first open day, and the due date follows the moved date.
    dm->context().ledgerPresent = true;
    // With the months up to May closed, 10 March moves to 1 June, and 14 days from there give 15
    // June.
    dm->context().lastClosedMonth = 5;
    messages.clear();
    ASSERT_TRUE(session->setHeaderField(fld::DATA, QStringLiteral("2026.03.10")));
    EXPECT_EQ(header("DATA"), QStringLiteral("2026.06.01"));
    EXPECT_EQ(header("TERMINZ"), QStringLiteral("2026.06.15"));
    const QString closedMonth = QStringLiteral("Miesiąc zaksięgowany.\rBrak możliwości poprawy.");
    // Compares the whole list: writing the moved date back must not run the date rule a second
    // time and show the warning twice.
    EXPECT_EQ(messages.texts(), QStringList{closedMonth});

    // A batch run collects what the rules say instead of showing it.
    std::vector<RuleOutcome> collected;
    dm->setRuleReporter([&collected](const RuleOutcome &o) { collected.push_back(o); });
    messages.clear();
    // DATA already holds 1 June, but the typed February date goes through the rule again and is
    // moved once more, this time with the warning sent to the reporter.
    ASSERT_TRUE(session->setHeaderField(fld::DATA, QStringLiteral("2026.02.02")));
    EXPECT_EQ(header("DATA"), QStringLiteral("2026.06.01"));
    EXPECT_TRUE(messages.messages().empty());
    // Stops the test when the list is empty, before its first element is read.
    ASSERT_EQ(collected.size(), 1u);
    EXPECT_EQ(collected[0].kind, RuleOutcome::Kind::Warning);
    EXPECT_EQ(collected[0].text, closedMonth);
}

TEST_F(DocumentSessionTest, ClosingAnUnpaidCashDocumentAsksToSettleIt)
{
    documentOf36_90();
    // The text has no digits, so it counts as 0 days and the due date falls on the issue date.
    ASSERT_TRUE(session->setHeaderField(fld::SPZ, QStringLiteral("gotówka")));
    auto questions = session->closingQuestions();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0].kind, DocumentSession::Question::SettlePayment);
    EXPECT_EQ(questions[0].text, QStringLiteral("Czy rozliczyć zapłatę "));

    // Existing entries get one for the difference.
    ASSERT_TRUE(session->addPayment(money("10.00"), QStringLiteral("2026.04.15")));
    ASSERT_TRUE(session->settlePayment());
    EXPECT_EQ(headerMoney("KWOTAZ"), money("36.90"));
    EXPECT_EQ(header("DATAZ"), header("DATA"));
    EXPECT_EQ(session->paymentsTotal(), money("36.90"));
    EXPECT_TRUE(session->closingQuestions().isEmpty());
}

TEST_F(DocumentSessionTest, ClosingWithPendingChangesAsksToSaveEach)
{
    documentOf36_90();
    // Moves the due date to 22 April, a week after the issue date, so the question about settling
    // a cash payment does not join the two expected below.
    ASSERT_TRUE(session->setHeaderField(fld::SPZ, QStringLiteral("przelew 7 dni")));
    ASSERT_TRUE(session->addLine());
    // Put into edit state by hand, so that the header and the new line both hold unsaved changes
    // when the questions are gathered.
    ASSERT_TRUE(dm->headers.edit());
    dm->headers.setValue(fld::TYT2, QStringLiteral("uwagi"));
    const auto questions = session->closingQuestions();
    ASSERT_EQ(questions.size(), 2);
    // The order is part of the check: the header's question comes before the line's.
    EXPECT_EQ(questions[0].kind, DocumentSession::Question::SaveHeader);
    EXPECT_EQ(questions[1].kind, DocumentSession::Question::SaveLine);
    EXPECT_EQ(questions[1].text, QStringLiteral("Czy zapisać zmiany ?"));
}

TEST_F(DocumentSessionTest, PurchasesCompareTheDueDateWithTheDocumentDate)
{
    documentOf36_90(QStringLiteral("CT"));
    ASSERT_TRUE(session->setHeaderField(fld::SPZ, QStringLiteral("gotówka")));
    // The receipt date moves, the due date follows it, the document date stays: no question
    // for a purchase, where a sale would ask.
    ASSERT_TRUE(session->setHeaderField(fld::DATA, QStringLiteral("2026.04.20")));
    EXPECT_TRUE(session->closingQuestions().isEmpty());
    // Sets the due date to 15 April, equal to DATAS though not to DATA, and the question appears.
    ASSERT_TRUE(session->setHeaderField(fld::TERMINZ, header("DATAS")));
    ASSERT_EQ(session->closingQuestions().size(), 1);
    ASSERT_TRUE(session->settlePayment());
    EXPECT_EQ(header("DATAZ"), QStringLiteral("2026.04.15")); // DATAS, not DATA
    EXPECT_EQ(headerMoney("KWOTAZ"), money("36.90"));
}

// AM is the one register of this fixture's own list that is numbered by month, so its document has
// a month that can disagree with the date.
TEST_F(DocumentSessionTest, BookingMonthWarningWhenTheDateLeavesTheNumberedMonth)
{
    ASSERT_TRUE(session->create(QStringLiteral("AM")));
    EXPECT_EQ(header("MC"), QStringLiteral("04"));
    EXPECT_EQ(session->bookingMonthWarning(QStringLiteral("13")), QString());
    ASSERT_TRUE(session->setHeaderField(fld::DATA, QStringLiteral("2026.05.02")));
    EXPECT_EQ(header("MC"), QStringLiteral("04")); // numbered: the month stays
    EXPECT_EQ(session->bookingMonthWarning(QStringLiteral("13")),
              QStringLiteral("Miesiąc księgowania niezgodny z datą wystawienia."));
    // The document still has month 04 and a date in May, yet with "04" passed instead of "13"
    // there is no warning.
    EXPECT_EQ(session->bookingMonthWarning(QStringLiteral("04")), QString());
}

TEST_F(DocumentSessionTest, DiscardRemovesTheDocumentWithItsLinesAndPayments)
{
    documentOf36_90();
    const Stored kept = storedHeader(QStringLiteral("AT"), 1);
    // The second document becomes the current one, and the payment and the discard below apply to
    // it; the first must come through unchanged.
    documentOf36_90();
    ASSERT_TRUE(session->addPayment());
    ASSERT_TRUE(session->discard());
    Table lines;
    ASSERT_TRUE(lines.open(fin(QStringLiteral("POZFAKS.DB"))));
    // storedLines() takes just the records whose AUTO is 0, while this count covers the whole
    // file, so a leftover record of the discarded document would show up whatever its AUTO.
    EXPECT_EQ(lines.recordCount(), 1); // the first document's line only
    Table headers;
    ASSERT_TRUE(headers.open(fin(QStringLiteral("NAGFAKS.DB"))));
    EXPECT_EQ(headers.recordCount(), 1);
    EXPECT_EQ(storedHeader(QStringLiteral("AT"), 1).gross, kept.gross);
}

} // namespace
} // namespace qx::test
