/*
 * Checks how a new document header gets its defaults, how its issue date reacts to closed months,
 * and what is completed just before saving. The tests work on the shared data module dm of the
 * numbering fixture: they prepare company, settings and registers, insert a header, then read its
 * fields back. Most headers are cancelled after their checks so that the next insert starts
 * afresh; the tests on long values and on numbered documents save theirs. Messages are collected
 * by the fixture, which lets a test prove that nothing was shown as well as that something was.
 */
#include "invoicing/registers/tests/NumberingFixture.h"
#include "qx/FieldNames.h"
#include "invoicing/documents/DocumentSession.h"

using namespace qx;

namespace {

// Compared in full with the text of the rule, so the carriage return between the sentences counts
// too.
const QString kClosedMonth = QStringLiteral("Miesiąc zaksięgowany.\rBrak możliwości poprawy.");

// Adds sample company data and a short way to read header fields to the numbering fixture.
class NewDocumentTest : public test::NumberingFixture {
protected:
    // Has to return void because it uses ASSERT_TRUE; a failed save leaves this helper, not the
    // test that called it.
    void fillCompanyAndSettings()
    {
        dm->company.first();
        ensureEditing(dm->company);
        const std::pair<const char *, const char *> company[] = {
            {"NAZWA1", "Hurtownia Pod Lipami"}, {"NAZWA2", "sp. z o.o."}, {"KOD", "30-001"},
            {"POCZTA", "Kraków"},              {"ULICA", "Długa"},        {"NUMER", "12"},
            {"LOKAL", "3"},                    {"NIP", "6761234567"},     {"BANK", "Bank Spółdzielczy"},
            {"ADRES1", "ul. Rynek 1, Kraków"}, {"NUM1", "12 3456 7890 1234 5678 9012 3456"},
        };
        // Values go through UTF-8 for the Polish letters; field names are plain Latin-1.
        for (const auto &[field, value] : company)
            dm->company.setValue(QLatin1String(field), QString::fromUtf8(value));
        ASSERT_TRUE(saveTable(dm->company));
        dm->settings.first();
        ensureEditing(dm->settings);
        // These two settings reappear in new headers: B2 as the mark expected under cashMark,
        // OSOBA as the issuer in WYSTAWIA.
        dm->settings.setValue(fld::B2, true);
        dm->settings.setValue(fld::OSOBA, QStringLiteral("Jan Kowalski"));
        ASSERT_TRUE(saveTable(dm->settings));
    }

    // Reads the header record that is current at the moment of the call, so it must be used before
    // cancel().
    QString field(const char *name) const { return dm->headers.string(QLatin1String(name)); }
};

} // namespace

TEST_F(NewDocumentTest, NewHeaderDefaultsByKind)
{
    fillCompanyAndSettings();
    // For the registers added here, true as the second argument goes with a month in the header
    // and false with a blank one. NUE and AUE, with true as the last argument, are the ones that
    // expect a date in NRDZ3.
    addRegister(QStringLiteral("WWE"), false);
    addRegister(QStringLiteral("ISP"), true);
    addRegister(QStringLiteral("NUE"), true, true, true);
    addRegister(QStringLiteral("AUE"), false, true, true);
    const struct {
        const char *code;
        // Each flag stands for a group of fields that is either filled from its source or left
        // blank. The flags are independent: CFZ takes the mark without the bank, BFV the bank
        // without the mark, and AUE takes both and the EU date.
        bool cashMark;     // B2 from the settings
        bool sellerBank;   // A1, ZBANK, ZBANK2 from the company
        bool ownCompany;   // the buyer is the company itself
        bool eu;           // NRDZ3 = today
        const char *month;
    } cases[] = {
        {"AFV", true, true, false, false, "04"},  {"BFV", false, true, false, false, "04"},
        {"CFZ", true, false, false, false, "04"}, {"DFZ", false, false, false, false, "04"},
        {"EPRO", false, true, false, false, ""},  {"FWZ", false, false, false, false, "04"},
        {"GPZ", false, false, false, false, "04"}, {"ISP", false, true, false, false, "04"},
        {"NUE", false, false, false, true, "04"}, {"AUE", true, true, false, true, ""},
        {"RRA", false, true, false, false, ""},   {"SRA", false, true, false, false, ""},
        {"WWE", false, false, true, false, ""},   {"XMA", false, true, false, false, "04"},
        {"ZMA", false, false, false, false, "04"},
    };
    // Setting the two dates apart shows which one a field uses: DATA, DATAS and TERMINZ take the
    // 20th, NRDZ3 the 15th.
    dm->context().workingDate = QStringLiteral("2026.04.20"); // today stays 2026.04.15
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        ASSERT_TRUE(NewDocument::insertHeader(*dm, QString::fromLatin1(c.code)));
        EXPECT_EQ(dm->headers.state(), TableState::Insert);
        EXPECT_EQ(field("RD"), QString::fromLatin1(c.code));
        EXPECT_EQ(field("ROK"), QStringLiteral("2026"));
        EXPECT_EQ(field("MC"), QString::fromLatin1(c.month));
        // A fresh header has no number yet; 0 marks that state.
        EXPECT_EQ(dm->headers.integer(fld::NRD), 0);
        for (const char *date : {"DATA", "DATAS", "TERMINZ"})
            EXPECT_EQ(field(date), QStringLiteral("2026.04.20")) << date;
        EXPECT_EQ(field("WALUTA"), QStringLiteral("PLN"));
        EXPECT_EQ(field("SPZ"), QStringLiteral("gotówka"));
        EXPECT_EQ(field("WYSTAWIA"), QStringLiteral("Jan Kowalski"));
        EXPECT_FALSE(dm->headers.logical(fld::B1));
        EXPECT_EQ(dm->headers.logical(fld::B2), c.cashMark);
        // A null QString equals an empty one, so QString() here means that the field is blank.
        EXPECT_EQ(field("A1"), c.sellerBank ? QStringLiteral("12 3456 7890 1234 5678 9012 3456") : QString());
        EXPECT_EQ(field("ZBANK"), c.sellerBank ? QStringLiteral("Bank Spółdzielczy") : QString());
        EXPECT_EQ(field("ZBANK2"), c.sellerBank ? QStringLiteral("ul. Rynek 1, Kraków") : QString());
        EXPECT_EQ(field("ONAZ1"), c.ownCompany ? QStringLiteral("Hurtownia Pod Lipami") : QString());
        EXPECT_EQ(field("ONAZ2"), c.ownCompany ? QStringLiteral("sp. z o.o.") : QString());
        EXPECT_EQ(field("OKOD"), c.ownCompany ? QStringLiteral("30-001") : QString());
        EXPECT_EQ(field("OMIEJSC"), c.ownCompany ? QStringLiteral("Kraków") : QString());
        // One field takes street, house number and flat, joined by spaces.
        EXPECT_EQ(field("OUL"), c.ownCompany ? QStringLiteral("Długa 12 3") : QString());
        EXPECT_EQ(field("ONIP"), c.ownCompany ? QStringLiteral("6761234567") : QString());
        EXPECT_EQ(field("NRDZ3"), c.eu ? QStringLiteral("2026.04.15") : QString());
        // Drops the unsaved header, so the next code starts from a new one.
        dm->headers.cancel();
    }
    // An unknown code is refused through the return value, and no message is shown for it.
    EXPECT_FALSE(NewDocument::insertHeader(*dm, QStringLiteral("QQQ")));
    EXPECT_TRUE(messages.messages().empty()) << qPrintable(messages.texts().join(QLatin1Char('|')));
}

// Company values and the issuer longer than the header's fields: every new document is still
// saved and numbered, each value shortened to its field at a word boundary.
TEST_F(NewDocumentTest, LongCompanyValuesAreShortenedAndTheDocumentIsSaved)
{
    // WWE is the register whose buyer is the company itself, so it carries the name and address
    // cases below; AFV carries the bank and issuer.
    addRegister(QStringLiteral("WWE"), false);
    dm->company.first();
    ensureEditing(dm->company);
    const std::pair<const char *, const char *> company[] = {
        {"BANK", "Powszechna Kasa Oszczędności Bank Polski SA"},
        {"ADRES1", "ul. Marszałkowska 142 lokal użytkowy nr 7, 00-061 Warszawa"},
        {"NAZWA1", "Przedsiębiorstwo Handlowo-Usługowe Pod Złotym Kłosem s.c."},
        {"ULICA", "Aleja Marszałka Józefa Piłsudskiego"}, {"NUMER", "112"}, {"LOKAL", "4"},
        {"POCZTA", "Kędzierzyn-Koźle Przedmieście Zachodnie"},
    };
    for (const auto &[field, value] : company)
        dm->company.setValue(QLatin1String(field), QString::fromUtf8(value));
    ASSERT_TRUE(saveTable(dm->company));
    ensureEditing(dm->settings);
    dm->settings.setValue(fld::OSOBA, QStringLiteral("Katarzyna Brzęczyszczykiewicz-Wójcik"));
    ASSERT_TRUE(saveTable(dm->settings));

    // The cut falls between words. "Powszechna Kasa Oszczędności Bank" has 33 characters, and
    // adding "Polski" would make 40, over the width of 35. The issuer's surname does not fit into
    // 25, so the first name is left alone. In OUL the house number and flat are lost, as they come
    // after the long street.
    const struct {
        const char *code;
        const char *field;
        const char *expected;
    } cases[] = {
        {"AFV", "ZBANK", "Powszechna Kasa Oszczędności Bank"},
        {"AFV", "ZBANK2", "ul. Marszałkowska 142 lokal"},
        {"AFV", "WYSTAWIA", "Katarzyna"},
        {"WWE", "ONAZ1", "Przedsiębiorstwo Handlowo-Usługowe Pod Złotym"},
        {"WWE", "OUL", "Aleja Marszałka Józefa Piłsudskiego"},
        {"WWE", "OMIEJSC", "Kędzierzyn-Koźle Przedmieście"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.field);
        // Emptied for each case, so that the check at the end sees messages of this document
        // alone.
        messages.clear();
        DocumentSession session(*dm);
        // Creating the session saves and numbers the header, which the positive number below
        // confirms; the field is then read from that record.
        ASSERT_TRUE(session.create(QLatin1String(c.code))) << qPrintable(messages.texts().join(QLatin1Char('|')));
        EXPECT_GT(session.number(), 0);
        EXPECT_EQ(field(c.field), QString::fromUtf8(c.expected));
        EXPECT_TRUE(messages.messages().empty()) << qPrintable(messages.texts().join(QLatin1Char('|')));
    }

    // The windows of the company record and the settings are told the widths to warn about.
    bool bankListed = false;
    // Looks for the entry made from BANK alone; copies joined from several fields do not match.
    // The flag ends up true just when such an entry exists and its width is 35, so a missing entry
    // fails as well.
    for (const CompanyRecord::DocumentCopy &copy : NewDocument::companyCopies(dm->headers))
        if (copy.fields == QStringList{QStringLiteral("BANK")})
            bankListed = copy.width == 35;
    EXPECT_TRUE(bankListed);
    // The same width that shortens the issuer to "Katarzyna" above.
    EXPECT_EQ(NewDocument::issuerWidth(dm->headers), 25);
}

TEST_F(NewDocumentTest, IssueDateInAClosedMonth)
{
    // The longer text for a year without an open month; it starts with the usual message and adds
    // that the date stays unchanged.
    const QString kClosedYear = QStringLiteral("Miesiąc zaksięgowany.\rBrak możliwości poprawy.\rWszystkie miesiące "
                                               "roku 2026 są zaksięgowane - data wystawienia pozostaje bez zmian.");
    // A date in a closed month moves to the first day of the first open month, not of the month
    // after the date: with March closed, 2026.01.31 becomes 2026.04.01. With December closed there
    // is nowhere to move to, so the previous date 2026.04.15 returns and the change is refused. In
    // a yearly register the date moves in the same way but MC stays blank. An unfinished date such
    // as "2026." is left alone with the old month.
    const struct {
        const char *name;
        const char *code;
        bool ledger;
        int lastClosed;
        const char *date;
        const char *expectedDate;
        const char *expectedMonth;
        bool accepted;
        // nullptr means that the outcome must carry no text.
        const QString *message;
    } cases[] = {
        {"no ledger: months are not closed", "AFV", false, 5, "2026.03.10", "2026.03.10", "03", true, nullptr},
        {"open month", "AFV", true, 3, "2026.05.10", "2026.05.10", "05", true, nullptr},
        {"closed month", "AFV", true, 3, "2026.03.10", "2026.04.01", "04", true, &kClosedMonth},
        {"earlier closed month", "AFV", true, 3, "2026.01.31", "2026.04.01", "04", true, &kClosedMonth},
        {"November closed", "AFV", true, 11, "2026.06.10", "2026.12.01", "12", true, &kClosedMonth},
        {"whole year closed: the date is kept", "AFV", true, 12, "2026.06.10", "2026.04.15", "04", false, &kClosedYear},
        {"whole year closed, December date", "AFV", true, 12, "2026.12.31", "2026.04.15", "04", false, &kClosedYear},
        {"yearly register has no month", "EPRO", true, 3, "2026.02.10", "2026.04.01", "", true, &kClosedMonth},
        {"not a date yet", "AFV", true, 3, "2026.", "2026.", "04", true, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The ledger is off during the insert, because insertHeader checks for closed months too
        // and would move the starting date, for instance when lastClosed is 5.
        dm->context().ledgerPresent = false;
        ASSERT_TRUE(NewDocument::insertHeader(*dm, QString::fromLatin1(c.code)));
        dm->context().ledgerPresent = c.ledger;
        dm->context().lastClosedMonth = c.lastClosed;
        messages.clear();
        // Taken before the change, since the rule needs the old date to put back when the whole
        // year is closed.
        const QString previous = field("DATA");
        {
            // The guard lasts for this block, so the date is written under it and the rule is then
            // called directly, after the guard has gone.
            CalculationOffGuard quiet(dm->switches);
            dm->headers.setValue(fld::DATA, QString::fromLatin1(c.date));
        }
        const RuleOutcome outcome = NewDocument::issueDateChanged(*dm, dm->headers, previous);
        // A moved date still counts as accepted although the outcome carries a message; an error
        // is reported for the fully closed year.
        EXPECT_EQ(!outcome.isError(), c.accepted);
        EXPECT_EQ(field("DATA"), QString::fromLatin1(c.expectedDate));
        EXPECT_EQ(field("MC"), QString::fromLatin1(c.expectedMonth));
        EXPECT_EQ(outcome.text, c.message ? *c.message : QString());
        // The rule says, the caller shows.
        EXPECT_TRUE(messages.messages().empty()) << qPrintable(messages.texts().join(QLatin1Char('|')));
        dm->headers.cancel();
    }
}

TEST_F(NewDocumentTest, NewDocumentDatedInAClosedMonth)
{
    // Here the ledger is present from the start, so the insert itself has to deal with the closed
    // month: April is closed, and the header opens on 2026.05.01. Unlike the bare rule,
    // insertHeader shows the message.
    dm->context().ledgerPresent = true;
    dm->context().lastClosedMonth = 4; // the working date 2026.04.15 is closed
    ASSERT_TRUE(NewDocument::insertHeader(*dm, QStringLiteral("AFV")));
    EXPECT_EQ(field("DATA"), QStringLiteral("2026.05.01"));
    EXPECT_EQ(field("MC"), QStringLiteral("05"));
    EXPECT_EQ(messages.texts(), QStringList{kClosedMonth});
    dm->headers.cancel();

    messages.clear();
    // With no open month left the insert still succeeds: the header keeps the working date and one
    // message is shown.
    dm->context().lastClosedMonth = 12;
    ASSERT_TRUE(NewDocument::insertHeader(*dm, QStringLiteral("AFV")));
    EXPECT_EQ(field("DATA"), QStringLiteral("2026.04.15"));
    EXPECT_EQ(field("MC"), QStringLiteral("04"));
    EXPECT_EQ(messages.messages().size(), 1u);
    dm->headers.cancel();
}

TEST_F(NewDocumentTest, NumberedDocumentKeepsItsMonth)
{
    // The document is saved and numbered first, as the number is what ties it to its month.
    saveNewDocument(QStringLiteral("AFV"), QStringLiteral("2026.04.03"));
    ASSERT_EQ(numbering->assign(dm->headers), 1);
    ensureEditing(dm->headers);
    // July would give an unnumbered header MC 07; the numbered one must stay at 04, and the rule
    // still reports success.
    dm->headers.setValue(fld::DATA, QStringLiteral("2026.07.03"));
    EXPECT_TRUE(NewDocument::issueDateChanged(*dm, dm->headers, QStringLiteral("2026.04.03")).isOk());
    EXPECT_EQ(field("MC"), QStringLiteral("04"));
    dm->headers.cancel();
}

TEST_F(NewDocumentTest, BeforeSavePostingPeriodsAndMonthFilter)
{
    addRegister(QStringLiteral("INT"), true, false); // not transferred to VAT and the ledger
    // Blank periods A2 and A3 are filled with the month of DATAS, separately, so a period typed by
    // hand survives: "2026.02" stays while the other becomes "2026.03". Registers that are not
    // transferred have both blanked, even the value typed for INT. The filter is the month of the
    // header, or "13" for the yearly registers RRA and EPRO, which have none.
    const struct {
        const char *code;
        const char *a2;
        const char *a3;
        const char *expectedA2;
        const char *expectedA3;
        const char *filter;
    } cases[] = {
        {"AFV", "", "", "2026.03", "2026.03", "04"},
        {"AFV", "2026.02", "", "2026.02", "2026.03", "04"},
        {"AFV", "", "2026.05", "2026.03", "2026.05", "04"},
        {"RRA", "", "", "2026.03", "2026.03", "13"},
        {"EPRO", "", "", "", "", "13"}, // pro forma invoices are not transferred
        {"INT", "2026.02", "", "", "", "04"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << '/' << c.a2 << '/' << c.a3);
        ASSERT_TRUE(NewDocument::insertHeader(*dm, QString::fromLatin1(c.code)));
        // March differs from the April issue month, so the periods and the filter cannot be
        // mistaken for one another.
        dm->headers.setValue(fld::DATAS, QStringLiteral("2026.03.31"));
        dm->headers.setValue(fld::A2, QString::fromLatin1(c.a2));
        dm->headers.setValue(fld::A3, QString::fromLatin1(c.a3));
        // Fills the periods in the open header and returns the filter, so it has to run before A2
        // and A3 are read. Nothing is saved here.
        EXPECT_EQ(NewDocument::beforeSave(*dm, dm->headers), QString::fromLatin1(c.filter));
        EXPECT_EQ(field("A2"), QString::fromLatin1(c.expectedA2));
        EXPECT_EQ(field("A3"), QString::fromLatin1(c.expectedA3));
        dm->headers.cancel();
    }
}
