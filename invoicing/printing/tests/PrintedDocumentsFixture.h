/*
 * Prepares a company's data for printout tests and enters documents into it as a user of the
 * editor would. SetUp changes the register, VAT rate and exchange rate tables through Table
 * objects of its own, refreshes the matching parts of dm, edits the company and settings through
 * dm, and then opens the session. A test calls session->create, fills the header with header() or
 * buyer(), and adds lines with line() or correctionLine(). These helpers act on whatever document
 * is current in the session, so creating another document redirects them. The printouts then read
 * the finished document from dm.
 */
#pragma once

#include "qx/FieldNames.h"

#include "invoicing/documents/DocumentSession.h"
#include "invoicing/documents/tests/InvoiceRulesFixture.h"
#include "invoicing/printing/TextInvoicePrintout.h"

namespace qx::test {

// Documents made through the editor's rules in a company of our own, for the printouts: a
// company with Polish letters in its name and address, registers with number masks (AT, BT for
// corrections, RT bills, XT margin invoices), the "NV" rate and a euro rate.
class PrintedDocumentsFixture : public InvoiceRulesFixture {
protected:
    // The base SetUp has to come first, because dm and the table paths used here are not made in
    // this class. A failed ASSERT leaves the function at once, and GoogleTest then skips the test
    // body, so no test runs on half a company.
    void SetUp() override
    {
        InvoiceRulesFixture::SetUp();
        Table rd;
        ASSERT_TRUE(rd.open(fin(QStringLiteral("RD.DB"))));
        rd.insert();
        rd.setValue(fld::RD, QStringLiteral("BT"));
        rd.setValue(fld::NAZWA, QStringLiteral("BT"));
        rd.setValue(fld::L3, true);
        ASSERT_TRUE(rd.post()) << qPrintable(rd.lastError());
        const struct {
            const char *code, *mask;
        } masks[] = {{"AT", "[NRD]/[mc]/[ROK]"}, {"BT", "K/[NRD]/[ROK]"}, {"RT", "R/[NRD]/[ROK]"}, {"XT", "M/[NRD]/[ROK]"}};
        // Of the four registers only BT is inserted above; the others have to exist already, or
        // findKey fails. Under these masks the first AT document of April 2026 prints as 1/04/2026
        // and the first BT one as K/1/2026.
        for (const auto &m : masks) {
            ASSERT_TRUE(rd.findKey({QLatin1String(m.code)}));
            rd.edit();
            rd.setValue(fld::WZOR, QLatin1String(m.mask));
            ASSERT_TRUE(rd.post()) << qPrintable(rd.lastError());
        }
        // The rows were written through a separate Table, so the module's registers are refreshed
        // before anything relies on the new masks. The rates below follow the same pattern.
        dm->registers.refresh();

        Table svat;
        ASSERT_TRUE(svat.open(fin(QStringLiteral("SVAT.DB"))));
        svat.insert();
        svat.setValue(fld::NAZWA, QStringLiteral("NV"));
        ASSERT_TRUE(svat.post());
        dm->vatRates.refresh();

        Table k;
        ASSERT_TRUE(k.open(fin(QStringLiteral("KURSY.DB"))));
        k.insert();
        k.setValue(fld::DATA, QStringLiteral("2026.04.14"));
        k.setValue(fld::TABELA, QStringLiteral("072/A/NBP/2026"));
        // The rate is dated one day before the 2026.04.15 that the tests expect on their
        // documents. The currency invoice test asserts that this 4.3210 arrives in the document's
        // L1.
        k.setMoney(fld::W1, money("4.3210"));
        ASSERT_TRUE(k.post());
        dm->exchangeRates.refresh();

        ASSERT_TRUE(dm->company.edit());
        const struct {
            const char *field, *value;
        } company[] = {
            {"NAZWA1", "Przedsiębiorstwo Handlowe Żuraw"}, {"NAZWA2", "spółka z o.o."}, {"NIP", "PL5260250274"},
            {"REGON", "012345678"}, {"ULICA", "ul. Świętokrzyska"}, {"NUMER", "12"}, {"LOKAL", "4"},
            {"KOD", "00-950"}, {"POCZTA", "Warszawa"}, {"MIEJSCOWOSC", "Warszawa"},
        };
        // The values hold Polish letters and go through fromUtf8; as QLatin1String each byte of
        // "Ż" would become a character of its own. The field names are plain ASCII.
        for (const auto &c : company)
            dm->company.setValue(QLatin1String(c.field), QString::fromUtf8(c.value));
        ASSERT_TRUE(dm->company.post()) << qPrintable(dm->company.lastError());

        dm->settings.edit();
        dm->settings.setValue(fld::NETTO, true);
        dm->settings.setValue(fld::L3, TextInvoicePrintout::PrintIndex | TextInvoicePrintout::DiscountColumn
                                                        | TextInvoicePrintout::DiscountSummary);
        dm->settings.setValue(fld::OSOBA, QStringLiteral("Anna Wiśniewska"));
        ASSERT_TRUE(dm->settings.post());

        // Made last, so the session starts from the finished registers, rates, company and
        // settings.
        session = std::make_unique<DocumentSession>(*dm);
    }

    // A failed ASSERT returns from this helper only: the failure is recorded, but the calling test
    // carries on. The streamed field name tells which call it was.
    void header(const char *field, const QString &value)
    {
        ASSERT_TRUE(session->setHeaderField(QLatin1String(field), value)) << field;
    }

    // Needs a document already created. A test may set a field again afterwards, as the margin
    // invoice test does with SPZ.
    void buyer()
    {
        header("ONAZ1", QStringLiteral("Zakład Usług Ogólnych Łukasz Nowak"));
        header("ONIP", QStringLiteral("951-123-45-67"));
        header("OUL", QStringLiteral("ul. Źródlana 7"));
        header("OKOD", QStringLiteral("30-001"));
        header("OMIEJSC", QStringLiteral("Kraków"));
        header("SPZ", QStringLiteral("przelew 14 dni"));
        header("DATAS", QStringLiteral("2026.04.15"));
        header("A1", QStringLiteral("12 1020 1026 0000 1102 0000 1234"));
    }

    // A null pointer in an optional member means that the field is not touched, which differs from
    // setting it to an empty text. One-digit rates carry a leading space, as in " 8".
    struct LineInput {
        const char *name, *unit, *rate;
        double quantity;
        const char *price; // net price, or the currency price with inCurrency
        const char *discount = nullptr;
        const char *pkwiu = nullptr;
        const char *description = nullptr;
    };
    // With inCurrency the price goes into L2 instead of CENA, and the printout's currency value is
    // then read from the line's WWALUTA. The line is saved here, so the caller has nothing left to
    // post.
    void line(const LineInput &in, bool inCurrency = false)
    {
        ASSERT_TRUE(session->addLine());
        ASSERT_TRUE(session->setLineField(fld::NAZWA, QString::fromUtf8(in.name)));
        ASSERT_TRUE(session->setLineField(fld::JM, QString::fromUtf8(in.unit)));
        if (in.pkwiu) {
            ASSERT_TRUE(session->setLineField(fld::KWIU, QLatin1String(in.pkwiu)));
        }
        if (in.description) {
            ASSERT_TRUE(session->setLineField(fld::FF, QString::fromUtf8(in.description)));
        }
        if (in.rate) { // a bill keeps the register's blank rate
            ASSERT_TRUE(session->setLineField(fld::SVAT, QLatin1String(in.rate)));
        }
        ASSERT_TRUE(session->setLineField(fld::ILOSC, in.quantity));
        if (in.discount) {
            ASSERT_TRUE(session->setLineMoney(fld::BON, money(in.discount)));
        }
        ASSERT_TRUE(session->setLineMoney(inCurrency ? QStringLiteral("L2") : QStringLiteral("CENA"), money(in.price)));
        ASSERT_TRUE(session->saveLine());
    }
    // The mark is set after line() has saved, so this relies on that line still being the current
    // one, and saves it a second time. The line as it was carries a negative quantity: -3 followed
    // by 1 records a return of two pieces.
    void correctionLine(bool before, const LineInput &in)
    {
        line(in);
        ASSERT_TRUE(session->setLineField(fld::KOREKTA, before ? QStringLiteral("*") : QString()));
        ASSERT_TRUE(session->saveLine());
    }

    // Null until SetUp has passed its assertions.
    std::unique_ptr<DocumentSession> session;
};

} // namespace qx::test
