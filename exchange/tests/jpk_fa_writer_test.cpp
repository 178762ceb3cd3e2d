/*
 * Checks the JPK_FA file made from one register's invoices for a period, in versions 1 and 4 of
 * its schema. Tests that need a company add documents through the clipboard routine, then call
 * write, which makes the file, validates it against the schema and returns its text for the test
 * to search. An empty text means that the writer refused, and the reason is then in lastError. The
 * rate tables and the default version are checked by calling JpkFaWriter directly, without a file.
 */
#include "exchange/JpkFaWriter.h"
#include "exchange/tests/ExchangeFixture.h"

#include "foundation/core/Progress.h"
#include "invoicing/registers/DocumentNumbering.h"

#include <QFile>
#include <QRegularExpression>

namespace qx::test {
namespace {

// Every version other than 1 gets the schema of version 4, so a further version needs a branch of
// its own here.
const char *schemaOf(int version)
{
    return version == 1 ? "jpk_fa_1/Schemat_JPK_FA(1)_v1-0.xsd" : "jpk_fa_4/Schemat_JPK_FA(4)_v1-0.xsd";
}

class JpkFaTest : public ExchangeFixture {
protected:
    // Writes the file of AFV for the period and checks it against the schema.
    QString write(int version, QDate from = QDate(2026, 1, 1), QDate to = QDate(2026, 12, 31), QString register_ = "AFV")
    {
        // The name depends on the version alone, so a second write of the same version in one test
        // reuses the path. The test of the empty period looks for this same name.
        const QString file = dir.file(QStringLiteral("JPK_FA_%1.xml").arg(version));
        NullProgress progress;
        QString error;
        const auto summary = JpkFaWriter::writeFile(*dm, {register_, from, to, version, QDateTime(QDate(2026, 7, 1), QTime(12, 0))},
                                                    file, progress, &error);
        if (!summary) {
            lastError = error;
            return {};
        }
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. The text is therefore returned even when the schema check fails.
        const QString lint = schemaErrors(file, QLatin1String(schemaOf(version)));
        EXPECT_EQ(lint, QString()) << "version " << version;
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }
    // Set when the writer refuses and not cleared by a later success, so it has a meaning only
    // after write returned an empty text.
    QString lastError;
};

// The elements of the invoice of one number, in order, with their texts.
QStringList elementsOf(const QString &xml, const QString &element)
{
    QStringList found;
    // Matches only elements that hold plain text, up to the next tag. Entities stay as written in
    // the file, so an ampersand would appear as &amp;.
    static const QRegularExpression e(QStringLiteral("<(P_[0-9A-Z_]+)>([^<]*)</"));
    // The opening tag is sought without its closing bracket because it may carry attributes. The
    // end tag is sought with the bracket, so that </FakturaWiersz> is not taken for the end of
    // Faktura.
    const int start = xml.indexOf(QStringLiteral("<") + element);
    const int end = xml.indexOf(QStringLiteral("</") + element + QLatin1Char('>'), start);
    for (auto it = e.globalMatch(xml.mid(start, end - start)); it.hasNext();) {
        const auto m = it.next();
        found << m.captured(1) + QLatin1Char('=') + m.captured(2);
    }
    return found;
}

// One invoice with four kinds of line: a fractional quantity at 23%, one at 5%, an exempt one and
// a negative one at 8%. One-digit rates are given as "_5" and "_8", which become a space and the
// digit.
TEST_F(JpkFaTest, ThreeRatesExemptLineAndSpecialCharactersValidateInBothVersions)
{
    add(QStringLiteral("DOKUMENT      RD=AFV DATA=2026.03.10 DATAS=2026.03.09 ONAZ1=Kowalski_&_<Syn>_\"Łódź\" "
                       "ONIP=7740001454 OUL=Długa_5 OKOD=90-001 OMIEJSC=Łódź\n"
                       "NAZWA=Śruba_<M8> ILOSC=1.5 CENA=10.00 SVAT=23\n"
                       "NAZWA=Książka ILOSC=2 CENA=20.00 SVAT=_5\n"
                       "NAZWA=Usługa_zw ILOSC=1 CENA=100.00 SVAT=ZW\n"
                       "NAZWA=Chleb ILOSC=1 CENA=-12.00 SVAT=_8\n"));
    for (int version : {1, 4}) {
        const QString xml = write(version);
        ASSERT_FALSE(xml.isEmpty()) << lastError.toStdString();
        const QStringList invoice = elementsOf(xml, QStringLiteral("Faktura"));
        // Groups in the schema's order, only those with lines; the exempt line sets P_19.
        QStringList groups;
        for (const QString &e : invoice)
            if (e.startsWith(QStringLiteral("P_13")) || e.startsWith(QStringLiteral("P_14")))
                groups << e.section(u'=', 0, 0);
        // The lines were entered as 23, 5, ZW, 8, yet the groups come out as 23, 8, 5, exempt.
        // P_13_7 has no P_14 partner because an exempt sale carries no tax.
        EXPECT_EQ(groups, (QStringList{"P_13_1", "P_14_1", "P_13_2", "P_14_2", "P_13_3", "P_14_3", "P_13_7"}));
        // 1.5 pieces at 10.00 give 15.00. The 8% group below consists of the single line at -12.00
        // and keeps its sign.
        EXPECT_TRUE(invoice.contains(QStringLiteral("P_13_1=15.00")));
        EXPECT_TRUE(invoice.contains(QStringLiteral("P_13_2=-12.00")));
        EXPECT_TRUE(invoice.contains(QStringLiteral("P_19=true")));
        // The sale date is written here because it differs from the issue date of 10 March; the
        // next test covers equal dates.
        EXPECT_TRUE(invoice.contains(QStringLiteral("P_6=2026-03-09")));
        EXPECT_TRUE(xml.contains(QStringLiteral("<P_12>zw</P_12>")));
        EXPECT_TRUE(xml.contains(QStringLiteral("<P_8B>1.5</P_8B>")));
        EXPECT_TRUE(xml.contains(QStringLiteral("Kowalski &amp; &lt;Syn&gt;")));
        // The bracket class ends the name at a space or ">", so longer element names with the same
        // beginning are not counted.
        EXPECT_EQ(xml.count(QRegularExpression(QStringLiteral("<FakturaWiersz[ >]"))), 4);
        EXPECT_TRUE(xml.contains(QStringLiteral("<LiczbaWierszyFaktur>4</LiczbaWierszyFaktur>")));
        EXPECT_TRUE(xml.contains(QStringLiteral("<LiczbaFaktur>1</LiczbaFaktur>")));
        EXPECT_FALSE(xml.contains(QStringLiteral("ZalPodatek")));
        EXPECT_EQ(xml.count(QRegularExpression(QStringLiteral("<Faktura[ >]"))), 1) << "the invoice element is Faktura";
        EXPECT_FALSE(QRegularExpression(QStringLiteral("<[A-Za-z_0-9:]+></")).match(xml).hasMatch()) << "an empty element";
    }
}

// Two invoices lie exactly on the first and last day of the period, one falls on the day after it,
// and one is inside it but in register RRA.
TEST_F(JpkFaTest, PeriodEndsIncludedOtherRegistersAndPaymentsLeftOut)
{
    add(QStringLiteral("DOKUMENT      RD=AFV DATA=2026.02.01 DATAS=2026.02.01 ONIP=7740001454\nNAZWA=Pierwszy ILOSC=1 CENA=10.00 SVAT=23\n"));
    add(QStringLiteral("DOKUMENT      RD=AFV DATA=2026.02.28 DATAS=2026.02.28 ONIP=7740001454\nNAZWA=Ostatni ILOSC=1 CENA=20.00 SVAT=23\n"));
    add(QStringLiteral("DOKUMENT      RD=AFV DATA=2026.03.01 ONIP=7740001454\nNAZWA=Po_okresie ILOSC=1 CENA=40.00 SVAT=23\n"));
    add(QStringLiteral("DOKUMENT      RD=RRA DATA=2026.02.10\nNAZWA=Rachunek ILOSC=1 CENA=80.00 SVAT=ZW\n"));
    // A payment entry of the first invoice: a POZFAKS record with AUTO 1.
    Table payments;
    // A second table opened on the file of dm->lines, so the entry is added without moving the
    // data module's own table.
    ASSERT_TRUE(payments.open(dm->lines.filePath()));
    payments.insert();
    payments.setValue(fld::RD, QStringLiteral("AFV"));
    payments.setValue(fld::ROK, QStringLiteral("2026"));
    payments.setValue(fld::MC, QStringLiteral("02"));
    // Together with the register, year and month above, this ties the entry to the first February
    // invoice, which is in the file; only its AUTO mark sets it apart from a line of goods.
    payments.setValue(fld::NRD, 1);
    payments.setValue(fld::AUTO, 1);
    payments.setValue(fld::POZ, 1);
    payments.setValue(fld::NAZWA, QStringLiteral("Wpłata"));
    payments.setMoney(fld::WNETTO, Money::fromUnits(5000000));
    ASSERT_TRUE(payments.post()) << payments.lastError().toStdString();
    for (int version : {1, 4}) {
        const QString xml = write(version, QDate(2026, 2, 1), QDate(2026, 2, 28));
        ASSERT_FALSE(xml.isEmpty()) << lastError.toStdString();
        EXPECT_TRUE(xml.contains(QStringLiteral("<LiczbaFaktur>2</LiczbaFaktur>")));
        EXPECT_TRUE(xml.contains(QStringLiteral("<LiczbaWierszyFaktur>2</LiczbaWierszyFaktur>")));
        // 10.00 + 20.00. The 40.00 of March, the 80.00 of RRA or the payment's amount would each
        // change this sum if it were let in.
        EXPECT_TRUE(xml.contains(QStringLiteral("<WartoscWierszyFaktur>30.00</WartoscWierszyFaktur>")));
        EXPECT_FALSE(xml.contains(QStringLiteral("Po okresie")));
        EXPECT_FALSE(xml.contains(QStringLiteral("Rachunek")));
        EXPECT_FALSE(xml.contains(QStringLiteral("Wpłata")));
        EXPECT_FALSE(xml.contains(QStringLiteral("<P_6>"))) << "sale date equal to the issue date";
    }
}

// The register does hold an invoice, in February, so it is the choice of May that leaves the file
// without any.
TEST_F(JpkFaTest, EmptyPeriodIsRefusedAndNoFileIsLeft)
{
    add(QStringLiteral("DOKUMENT      RD=AFV DATA=2026.02.01\nNAZWA=Luty ILOSC=1 CENA=10.00 SVAT=23\n"));
    for (int version : {1, 4}) {
        EXPECT_TRUE(write(version, QDate(2026, 5, 1), QDate(2026, 5, 31)).isEmpty());
        EXPECT_TRUE(lastError.contains(QStringLiteral("co najmniej jedną fakturę"))) << lastError.toStdString();
        EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("JPK_FA_%1.xml").arg(version))));
    }
}

TEST_F(JpkFaTest, CorrectionNamesTheCorrectedInvoiceAsPrinted)
{
    add(QStringLiteral("DOKUMENT      RD=AFV DATA=2026.02.01 ONIP=7740001454\nNAZWA=Towar ILOSC=3 CENA=10.00 SVAT=23\n"));
    // Taken at once, while the header table still stands on the invoice; the next add moves it to
    // the correction.
    const QString printed = DocumentNumbering(*dm).printedNumber(dm->headers);
    // NRDZ1 names the corrected invoice by year, month and number run together: 2026, 02, 1.
    // Lowering the quantity from 3 to 2 at 10.00 changes the net value by -10.00, the amount
    // expected in P_13_1.
    add(QStringLiteral("KOREKTA       RD=BFV DATA=2026.02.15 NRDZ1=2026021\nPOZ=1 ILOSC=2\n"));
    ASSERT_TRUE(dm->headers.edit());
    // The header's TYT2 is where the writer finds the reason of the correction, PrzyczynaKorekty.
    dm->headers.setValue(fld::TYT2, QStringLiteral("Zwrot towaru"));
    ASSERT_TRUE(dm->headers.post());
    for (int version : {1, 4}) {
        const QString xml = write(version, QDate(2026, 2, 1), QDate(2026, 2, 28), QStringLiteral("BFV"));
        ASSERT_FALSE(xml.isEmpty()) << lastError.toStdString();
        EXPECT_TRUE(xml.contains(QStringLiteral("<RodzajFaktury>KOREKTA</RodzajFaktury>")));
        EXPECT_TRUE(xml.contains(QStringLiteral("<PrzyczynaKorekty>Zwrot towaru</PrzyczynaKorekty>")));
        EXPECT_TRUE(xml.contains(QStringLiteral("<NrFaKorygowanej>") + printed + QStringLiteral("</NrFaKorygowanej>")))
            << "the number as printed, " << printed.toStdString();
        // The line as it was and the line as it is now, both rows; the sums are the change.
        EXPECT_TRUE(xml.contains(QStringLiteral("<P_13_1>-10.00</P_13_1>")));
        EXPECT_EQ(xml.count(QRegularExpression(QStringLiteral("<FakturaWiersz[ >]"))), 2);
    }
}

TEST_F(JpkFaTest, RateGroupsAndSchemaValuesAreTableDriven)
{
    // rate and dek go into rateGroup, which must give group; v1 and v4 are what rateValue must
    // give for the two versions. An empty v1 marks a rate for which version 1 gets no value. For
    // NP the dek decides the group: S.11 gives 4, S.00 gives 5.
    const struct {
        const char *rate, *dek;
        int group;
        const char *v1, *v4;
    } cases[] = {{"23", "", 1, "23", "23"}, {"22", "", 1, "22", "22"}, {" 8", "", 2, "8", "8"},   {"7", "", 2, "7", "7"},
                 {" 5", "", 3, "5", "5"},   {"3", "", 3, "3", "3"},     {" 0", "", 6, "0", "0"},   {"ZW", "", 7, "zw", "zw"},
                 {"NP", "S.11", 4, "", "np"}, {"NP", "S.00", 5, "", "np"}, {"OO", "S.24", 4, "", "oo"}, {"4", "", 5, "", "4"}};
    for (const auto &c : cases) {
        EXPECT_EQ(JpkFaWriter::rateGroup(QLatin1String(c.rate), QLatin1String(c.dek)), c.group) << c.rate << " " << c.dek;
        EXPECT_EQ(JpkFaWriter::rateValue(QLatin1String(c.rate), 1), QLatin1String(c.v1)) << c.rate;
        EXPECT_EQ(JpkFaWriter::rateValue(QLatin1String(c.rate), 4), QLatin1String(c.v4)) << c.rate;
    }
}

// Two company fields are cleared, and both must be named in the one message, so the check has to
// collect the gaps and not stop at the first.
TEST_F(JpkFaTest, MissingCompanyDataIsNamedBeforeAnythingIsWritten)
{
    add(QStringLiteral("DOKUMENT      RD=AFV DATA=2026.02.01\nNAZWA=Luty ILOSC=1 CENA=10.00 SVAT=23\n"));
    ASSERT_TRUE(dm->company.edit());
    dm->company.setValue(fld::GMINA, QString());
    dm->company.setValue(fld::ZAPAS1, QString());
    ASSERT_TRUE(dm->company.post());
    EXPECT_TRUE(write(4).isEmpty());
    EXPECT_TRUE(lastError.contains(QStringLiteral("gmina"))) << lastError.toStdString();
    EXPECT_TRUE(lastError.contains(QStringLiteral("numer urzędu skarbowego")));
}

TEST_F(JpkFaTest, FlagsFollowTheDocument)
{
    add(QStringLiteral("DOKUMENT      RD=AFV DATA=2026.02.01 ONIP=7740001454\nNAZWA=Kasowa ILOSC=1 CENA=10.00 SVAT=23\n"));
    ASSERT_TRUE(dm->headers.edit());
    // B2 of the header is what turns P_16 to true. P_19 stays false because the only line is taxed
    // at 23%, whereas the ZW line of the first test sets it.
    dm->headers.setValue(fld::B2, true);
    ASSERT_TRUE(dm->headers.post());
    for (int version : {1, 4}) {
        const QString xml = write(version);
        ASSERT_FALSE(xml.isEmpty()) << lastError.toStdString();
        EXPECT_TRUE(xml.contains(QStringLiteral("<P_16>true</P_16>")));
        EXPECT_TRUE(xml.contains(QStringLiteral("<P_19>false</P_19>")));
    }
}

// Checks both sides of the boundary: 31 March 2022 still gives version 1, the next day gives 4. It
// needs no company, so it runs without the fixture.
TEST(JpkFaVersion, FourFromAprilTwentyTwentyTwo)
{
    EXPECT_EQ(JpkFaWriter::defaultVersion(QDate(2022, 3, 31)), 1);
    EXPECT_EQ(JpkFaWriter::defaultVersion(QDate(2022, 4, 1)), 4);
}

} // namespace
} // namespace qx::test
