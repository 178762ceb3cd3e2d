#include "invoicing/documents/ClipboardDocument.h"
#include "qx/FieldNames.h"
#include "invoicing/registers/RegisterMaintenance.h"

#include "invoicing/documents/tests/InvoiceRulesFixture.h"

namespace qx::test {
namespace {

class ClipboardDocumentTest : public InvoiceRulesFixture {
protected:
    // Creates the document from the text; the reason of a refusal, "" when made.
    QString create(const char *text)
    {
        QString error;
        const auto doc = ClipboardDocument::parse(QString::fromUtf8(text), &error);
        if (!doc)
            return error;
        return doc->create(*dm, &error) ? QString() : error;
    }

    int storedCount(const char *table) const
    {
        Table t;
        t.open(fin(QLatin1String(table)));
        return int(t.recordCount());
    }
};

TEST(ClipboardRegister, IsTheTextRightAfterTheFirstRdFromTheSecondCharacter)
{
    const struct {
        const char *line;
        const char *code;
    } cases[] = {
        {"DOKUMENT      RD=AT ONAZ1=X", "AT"},
        {"DOKUMENT      RD=AT", "AT"},
        {"RD=AT", ""},             // at the first character it does not count
        {"RDX RD=AG DATA=x", "AG"},
        {"NRD=5 RD=AT", "5"},      // the first "RD" wins, even inside another key
        {"DOKUMENT", ""},
        {"FAKTURA RDFV ONAZ1=X", "FV"},          // the code right after "RD"
        {"DOKUMENT RDAFV 2026 ONAZ1=X", "AFV"},
        {"DOKUMENT RD=AFV 2026", "AFV"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ClipboardDocument::registerOf(QLatin1String(c.line)), QLatin1String(c.code)) << c.line;
}

TEST(ClipboardParse, ReadsHeaderPairsFromThe15thCharacterAndOneLinePerRow)
{
    QString error;
    const auto doc = ClipboardDocument::parse(
        QStringLiteral("FAKTURA RD=AT  ONAZ1=Firma_X SPZ=gotówka\r\nILOSC=3 CENA=10,00\r\n\r\nNAZWA=Usługa_B\r\n"), &error);
    ASSERT_TRUE(doc) << qPrintable(error);
    EXPECT_EQ(doc->registerCode, QStringLiteral("AT"));
    // The prefix (and the register token in it) is not a header pair.
    const ClipboardDocument::Fields header{{QStringLiteral("ONAZ1"), QStringLiteral("Firma X")},
                                           {QStringLiteral("SPZ"), QStringLiteral("gotówka")}};
    EXPECT_EQ(doc->header, header);
    ASSERT_EQ(doc->lines.size(), 2);
    EXPECT_EQ(doc->lines[1].first().second, QStringLiteral("Usługa B"));

    EXPECT_FALSE(ClipboardDocument::parse(QStringLiteral("DOKUMENT      RD=AT\nILOSC3"), &error));
    EXPECT_EQ(error, QStringLiteral("Wiersz 2: Niepoprawny zapis: \"ILOSC3\" (oczekiwano POLE=wartość)."));
}

TEST_F(ClipboardDocumentTest, DocumentsAreCalculatedAsInTheEditor)
{
    const struct {
        const char *text;
        bool netPricing;
        const char *net, *vat, *gross;
    } cases[] = {
        {"DOKUMENT      RD=AT\nILOSC=3 CENA=10.00 SVAT=23", true, "30.00", "6.90", "36.90"},
        {"DOKUMENT      RD=AT\nCENA=123,00 SVAT=23", false, "100.00", "23.00", "123.00"},
        {"DOKUMENT      RD=AT\nWNETTO=10.05 SVAT=23", true, "10.05", "2.31", "12.36"},
        // quantity 1 unless given; "8" is the dictionary's " 8"; a discount on the price
        {"DOKUMENT      RD=AT\nCENA=10.00 SVAT=23\nILOSC=2 CENA=5.50 SVAT=8 BON=10", true, "19.90", "3.09", "22.99"},
        // whole-document VAT: two lines of 0.05 give 0.02, not 0.01 + 0.01
        {"DOKUMENT      RD=AG\nWNETTO=0.05 SVAT=23\nWNETTO=0.05 SVAT=23", true, "0.10", "0.02", "0.12"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        setPricing(c.netPricing);
        ASSERT_EQ(create(c.text), QString());
        const QString rd = dm->headers.string(fld::RD);
        const Stored h = storedHeader(rd, dm->headers.integer(fld::NRD));
        EXPECT_EQ(h.net, money(c.net));
        EXPECT_EQ(h.vat, money(c.vat));
        EXPECT_EQ(h.gross, money(c.gross));
    }
}

TEST_F(ClipboardDocumentTest, HeaderFieldsAreSetAndTheDueDateFollows)
{
    ASSERT_EQ(create("DOKUMENT      RD=AT ONAZ1=Firma_X DATA=2026.05.04 SPZ=przelew_14_dni Kwotazal=0,50\n"
                     "CENA=1 SVAT=ZW"),
              QString());
    // The advance runs its rule as if typed.
    EXPECT_EQ(dm->headers.money(fld::KWOTAZ), money("0.50"));
    EXPECT_EQ(dm->headers.integer(fld::NRD), 1);
    EXPECT_EQ(dm->headers.string(fld::ONAZ1), QStringLiteral("Firma X"));
    EXPECT_EQ(dm->headers.string(fld::TERMINZ), QStringLiteral("2026.05.18"));
    EXPECT_EQ(dm->lines.string(fld::SVAT), QStringLiteral("ZW"));
}

// The number is given at the first save, once the document's own date is set: a monthly
// register numbers it in the month of that date, under that month's counter, and a date in a
// closed month is moved before the document is numbered.
TEST_F(ClipboardDocumentTest, TheDocumentIsNumberedInTheMonthOfItsOwnDate)
{
    const struct {
        const char *text;
        int lastClosedMonth; // 0: no ledger
        const char *date, *month;
        qint64 number;
    } cases[] = {
        {"DOKUMENT      RD=AFV DATA=2026.02.20\nCENA=1 SVAT=23", 0, "2026.02.20", "02", 1},
        {"DOKUMENT      RD=AFV DATA=2026.02.21\nCENA=1 SVAT=23", 0, "2026.02.21", "02", 2},
        {"DOKUMENT      RD=AFV\nCENA=1 SVAT=23", 0, "2026.04.15", "04", 1},
        {"DOKUMENT      RD=AFV DATA=2026.02.22\nCENA=1 SVAT=23", 2, "2026.03.01", "03", 1},
        {"DOKUMENT      RD=EPRO DATA=2026.02.20\nCENA=1 SVAT=23", 0, "2026.02.20", "", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        dm->context().ledgerPresent = c.lastClosedMonth > 0;
        dm->context().lastClosedMonth = c.lastClosedMonth;
        ASSERT_EQ(create(c.text), QString());
        const Table &h = dm->headers;
        EXPECT_EQ(h.string(fld::DATA), QLatin1String(c.date));
        EXPECT_EQ(h.string(fld::MC), QLatin1String(c.month));
        EXPECT_EQ(h.integer(fld::NRD), c.number);
        const QString rd = h.string(fld::RD);
        const QString counter = *c.month ? QStringLiteral("NR%1").arg(QString::fromLatin1(c.month).toInt()) : QStringLiteral("NR");
        EXPECT_EQ(dm->registers.firstValue(counter, Condition().equal(QStringLiteral("RD"), rd))
                      .value_or(QVariant())
                      .toLongLong(),
                  c.number)
            << qPrintable(counter);
    }
    // Nothing was numbered in the working date's month on the way.
    EXPECT_EQ(dm->registers.firstValue(QStringLiteral("NR4"), Condition().equal(QStringLiteral("RD"), QStringLiteral("AFV")))
                  .value_or(QVariant())
                  .toLongLong(),
              1);
}

TEST_F(ClipboardDocumentTest, FaultsAreRefusedAndNothingIsSaved)
{
    const struct {
        const char *text;
        const char *message;
    } cases[] = {
        {"DOKUMENT      RD=QQ\nCENA=1", "Nieznany rejestr dokumentów: QQ"},
        {"DOKUMENT\nCENA=1", "Brak kodu rejestru (RD=...) w pierwszym wierszu dokumentu."},
        {"DOKUMENT      RD=AT FOO=1", "Nieznane pole nagłówka: FOO"},
        {"DOKUMENT      RD=AT NRD=7", "Pola NRD nie można podać w dokumencie - ustala je program."},
        {"DOKUMENT      RD=AT RD=AG", "Pola RD nie można podać w dokumencie - ustala je program."},
        {"DOKUMENT      RD=AT KWOTA=100", "Pola KWOTA nie można podać w dokumencie - ustala je program."},
        {"DOKUMENT      RD=AT DATA=2026.13.01", "Niepoprawna data w polu DATA: 2026.13.01 (RRRR.MM.DD)"},
        {"DOKUMENT      RD=AT\nCENA=1 POZ=4", "Pozycja 1: Pola POZ nie można podać w dokumencie - ustala je program."},
        {"DOKUMENT      RD=AT\nCENA=1\nILOSC=3x CENA=1", "Pozycja 2: Niepoprawna liczba w polu ILOSC: 3x"},
        {"DOKUMENT      RD=AT\nCENA=1O.00", "Pozycja 1: Pole CENA: Niepoprawna kwota: 1O.00"},
        {"DOKUMENT      RD=AT\nCENA=1 SVAT=17", "Pozycja 1: Nieznana stawka VAT: 17"},
        {"DOKUMENT      RD=AT\nCENA=1 XYZ=1", "Pozycja 1: Nieznane pole pozycji: XYZ"},
        {"DOKUMENT      RD=AT WALUTA=XYZ", "Nieznana waluta: XYZ"},
        // a currency without an exchange-rate table on the date: found only after numbering
        {"DOKUMENT      RD=AT WALUTA=EUR DATA=2026.04.20\nCENA=1",
         "Dokument nie został zapisany: Brak kursu waluty EUR na dzień 2026.04.20."},
        {"DOKUMENT      RD=AT\nJM=sztuki", "Pozycja 1: Wartość pola JM jest za długa: 6 znaków, najwyżej 4."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(create(c.text), QString::fromUtf8(c.message));
        EXPECT_EQ(storedCount("NAGFAKS.DB"), 0);
        EXPECT_EQ(storedCount("POZFAKS.DB"), 0);
    }
}

// Amounts and results the money type does not hold, quantities and discounts out of their
// range: refused with a reason, never saved wrapped or as zero.
TEST_F(ClipboardDocumentTest, AmountsOutOfRangeAreRefused)
{
    const struct {
        const char *text;
        const char *messagePart;
    } cases[] = {
        {"DOKUMENT      RD=AT\nILOSC=10 CENA=900000000000000", "poza zakresem"},
        {"DOKUMENT      RD=AT\nCENA=922337203685477", "poza zakresem"},
        {"DOKUMENT      RD=AT\nILOSC=1e20 CENA=1", "Niepoprawna liczba w polu ILOSC"},
        {"DOKUMENT      RD=AT\nILOSC=100000000000000000000 CENA=1", "Ilość"},
        {"DOKUMENT      RD=AT\nILOSC=1000000000 CENA=1", "Ilość"},
        {"DOKUMENT      RD=AT\nCENA=10 BON=100,01", "Rabat nie może przekraczać 100 %."},
        {"DOKUMENT      RD=AT\nCENA=0,00001", "najmniejsza"},
        // each line fits, their values do not: the quantity times the price
        {"DOKUMENT      RD=AT\nILOSC=999999999 CENA=99999999999999 SVAT=23", "poza zakresem"},
        // each line fits, the document's total does not
        {"DOKUMENT      RD=AT\nWNETTO=60000000000000 SVAT=ZW\nWNETTO=60000000000000 SVAT=ZW", "poza zakresem"},
        // the net fits, the gross with its VAT does not
        {"DOKUMENT      RD=AT\nWNETTO=90000000000000 SVAT=23", "poza zakresem"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const QString error = create(c.text);
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.messagePart))) << qPrintable(error);
        EXPECT_EQ(storedCount("NAGFAKS.DB"), 0);
        EXPECT_EQ(storedCount("POZFAKS.DB"), 0);
    }
    // At the edges of the ranges a document is made.
    ASSERT_EQ(create("DOKUMENT      RD=AT\nILOSC=999999999 CENA=0,0001 SVAT=ZW BON=100\nWNETTO=99999999999999,99 SVAT=ZW"),
              QString());
    EXPECT_EQ(storedHeader(QStringLiteral("AT"), 1).net, money("99999999999999.99"));
}

TEST_F(ClipboardDocumentTest, ARefusedDocumentGivesItsNumberBack)
{
    ASSERT_EQ(create("DOKUMENT      RD=AT\nCENA=1 SVAT=23"), QString());
    // Refused after it was numbered: its total is too large.
    EXPECT_FALSE(create("DOKUMENT      RD=AT\nWNETTO=90000000000000 SVAT=23").isEmpty());
    ASSERT_EQ(create("DOKUMENT      RD=AT\nCENA=3 SVAT=23"), QString());
    EXPECT_EQ(dm->headers.integer(fld::NRD), 2);
    EXPECT_EQ(storedCount("NAGFAKS.DB"), 2);
    EXPECT_EQ(storedHeader(QStringLiteral("AT"), 2).gross, money("3.69"));
    // The counter follows the numbers on file: nothing asks whether it is wrong.
    Table registers;
    ASSERT_TRUE(registers.open(fin(QStringLiteral("RD.DB"))));
    ASSERT_TRUE(registers.locate({QStringLiteral("RD")}, {QStringLiteral("AT")}));
    EXPECT_EQ(registers.integer(RegisterMaintenance::counterField(dm->headers.string(fld::MC))), 2);
}

TEST_F(ClipboardDocumentTest, AFailureWhileFillingRemovesTheNumberedDocument)
{
    // Every month of the year is closed: the document's date is refused after it was numbered.
    ASSERT_EQ(create("DOKUMENT      RD=AT\nCENA=1 SVAT=23"), QString());
    dm->context().ledgerPresent = true;
    dm->context().lastClosedMonth = 12;
    const QString error = create("DOKUMENT      RD=AT DATA=2026.05.01\nCENA=2 SVAT=23");
    EXPECT_TRUE(error.startsWith(QStringLiteral("Dokument nie został zapisany"))) << qPrintable(error);
    EXPECT_EQ(storedCount("NAGFAKS.DB"), 1);
    EXPECT_EQ(storedCount("POZFAKS.DB"), 1);
    EXPECT_EQ(storedHeader(QStringLiteral("AT"), 1).gross, money("1.23"));
}

} // namespace
} // namespace qx::test
