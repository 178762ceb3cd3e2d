/*
 * Runs JpkVatWriter against a test company and checks the written file by element path. The
 * fixture sets up the company, entry posts register rows for March with complete default data, and
 * a test changes just the fields it is about. Written files are read back into a map from path to
 * text, and two tests also check them against the schema. The cases cover a full month, an empty
 * month and rows with missing data.
 */
#include "vatregister/data/tests/VatTestCompany.h"

#include "vatregister/jpkvat/JpkVatWriter.h"
#include "vatregister/jpkvat/tests/WrittenElements.h"

#include <QFile>
#include <QTimeZone>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace qx {
namespace {

class JpkVatWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal assertion in SetUp keeps the test body from running on a company that did not
        // start.
        ASSERT_TRUE(c.start()) << qPrintable(c.error());
        ASSERT_TRUE(c.setCompany({{fld::NIP, QStringLiteral("123-456-32-18")},
                                  {fld::RP, QStringLiteral("P")},
                                  {fld::NAZWA1, QStringLiteral("Przykład")},
                                  {fld::NAZWA2, QStringLiteral("sp. z o.o.")},
                                  {fld::EMAIL, QString()}}));
    }
    // An entry of March with a contractor, its amounts (field, amount) and changes.
    void entry(const char *rd, const QList<QPair<QString, const char *>> &amounts,
               const QList<QPair<QString, QString>> &texts = {})
    {
        // The assertion at the end returns from this helper alone; the test that called it goes
        // on, marked as failed.
        Table &w = c.dm->workingEntries;
        w.insert();
        w.setValue(fld::RD, QLatin1String(rd));
        w.setValue(fld::MC, QStringLiteral("03"));
        // One counter serves the registers together, so an entry's Lp. and its default number FV/n
        // follow the order of the calls: the third call gives Lp. 3 in whichever register.
        w.setValue(fld::LP, ++lp_);
        w.setValue(fld::NUMER, QStringLiteral("FV/%1").arg(lp_));
        // DATA and DATAW differ on purpose of the checks below: a swap of the two dates, or a sale
        // date left out, shows in the result.
        w.setValue(fld::DATA, QStringLiteral("2026.03.10"));
        w.setValue(fld::DATAW, QStringLiteral("2026.03.08"));
        w.setValue(fld::NIP, QStringLiteral("526-025-02-74"));
        w.setValue(fld::NAZ1, QStringLiteral("Kontrahent"));
        w.setValue(fld::UL, QStringLiteral("Długa 1"));
        w.setValue(fld::KOD, QStringLiteral("90-001"));
        w.setValue(fld::MIEJSC, QStringLiteral("Łódź"));
        // Set after the defaults, so a text given here replaces one of them and an empty string
        // clears it.
        for (const auto &t : texts)
            w.setValue(t.first, t.second);
        // The amount text must parse, because the result is dereferenced without a test.
        for (const auto &a : amounts)
            w.setMoney(a.first, *Money::parse(QLatin1String(a.second)));
        ASSERT_TRUE(w.post()) << qPrintable(w.lastError());
    }
    QMap<QString, QString> written(const QString &file) { return test::writtenElements(file); }
    test::VatTestCompany c;
    test::TempDir dir;
    // GoogleTest makes a new fixture for each test, so the numbers start again from 1.
    qint64 lp_ = 0;
};

TEST_F(JpkVatWriterTest, RowsFromEveryRegisterWithControlSumsOfTheWrittenValues)
{
    entry("AFV", {{fld::NETTO22, "1000.00"}, {fld::VAT22, "230.00"}});
    // The third decimals test the rounding: VAT7 0.805 must be written and summed as 0.81. The tax
    // number is cleared but the name stays, so "brak" may replace the number alone.
    entry("AFV", {{fld::NETTO7, "10.005"}, {fld::VAT7, "0.805"}}, {{fld::NIP, QString()}});
    // Its own number is FV/3; with NUMERK set the row must show FV/1 instead.
    entry("KFV", {{fld::NETTO22, "-100"}, {fld::VAT22, "-23"}}, {{fld::NUMERK, QStringLiteral("FV/1")}});
    // Import of services under art. 28b: counted once.
    entry("NW", {{fld::NETTOU, "500"}, {fld::VATU, "115"}, {fld::NETTO28, "500"}, {fld::VAT28, "115"}});
    // Two pairs of fields share a column: 100 + 50 = 150.00 in K_45 and 23 + 5.75 = 28.75 in K_46.
    entry("CZ", {{fld::NETTOZ, "100"}, {fld::NETTORP, "50"}, {fld::VATZ, "23"}, {fld::VATRPVAT, "5.75"}});
    const QString file = dir.file(JpkVatWriter::proposedFileName(3, QStringLiteral("2026")));
    EXPECT_TRUE(file.endsWith(QStringLiteral("JPK_VAT_03_2026.xml")));
    JpkVatWriter::Options o;
    o.month = 3;
    // The offset is 3600 seconds, so 12:30:05 local time must come out as 11:30:05Z.
    o.created = QDateTime(QDate(2026, 4, 2), QTime(12, 30, 5), QTimeZone(3600));
    QString why;
    const auto sum = JpkVatWriter::writeFile(*c.dm, o, file, &why);
    ASSERT_TRUE(sum) << why.toStdString();
    EXPECT_EQ(test::schemaErrors(file, QStringLiteral("jpk_vat_3/Schemat_JPK_VAT(3)_v1-1.xsd")), QString());
    const auto v = written(file);
    EXPECT_EQ(v.value(QStringLiteral("Naglowek/DataWytworzeniaJPK")), QStringLiteral("2026-04-02T11:30:05Z"));
    EXPECT_EQ(v.value(QStringLiteral("Naglowek/DataOd")), QStringLiteral("2026-03-01"));
    EXPECT_EQ(v.value(QStringLiteral("Naglowek/DataDo")), QStringLiteral("2026-03-31"));
    EXPECT_EQ(v.value(QStringLiteral("Podmiot1/PelnaNazwa")), QStringLiteral("PRZYKŁAD  SP. Z O.O."));
    EXPECT_FALSE(v.contains(QStringLiteral("Podmiot1/Email")));
    // Rows are numbered in the order written, by register code and then Lp.: AFV 1, AFV 2, KFV 3,
    // NW 4. The CZ entry has no sales amounts and takes no number here.
    EXPECT_EQ(v.value(QStringLiteral("SprzedazWiersz[1]/K_19")), QStringLiteral("1000.00"));
    EXPECT_EQ(v.value(QStringLiteral("SprzedazWiersz[1]/K_20")), QStringLiteral("230.00"));
    // A column without an amount is present as 0.00, not left out.
    EXPECT_EQ(v.value(QStringLiteral("SprzedazWiersz[1]/K_10")), QStringLiteral("0.00"));
    EXPECT_EQ(v.value(QStringLiteral("SprzedazWiersz[1]/NrKontrahenta")), QStringLiteral("5260250274"));
    // Written because DATAW, 8 March, differs from the issue date of 10 March.
    EXPECT_EQ(v.value(QStringLiteral("SprzedazWiersz[1]/DataSprzedazy")), QStringLiteral("2026-03-08"));
    EXPECT_EQ(v.value(QStringLiteral("SprzedazWiersz[2]/NrKontrahenta")), QStringLiteral("brak"));
    EXPECT_EQ(v.value(QStringLiteral("SprzedazWiersz[2]/NazwaKontrahenta")), QStringLiteral("Kontrahent"));
    EXPECT_EQ(v.value(QStringLiteral("SprzedazWiersz[2]/K_18")), QStringLiteral("0.81"));
    EXPECT_EQ(v.value(QStringLiteral("SprzedazWiersz[3]/DowodSprzedazy")), QStringLiteral("FV/1"));
    // 500 - 500 and 115 - 115 leave zero, yet the row exists because the stored fields are not
    // zero.
    EXPECT_EQ(v.value(QStringLiteral("SprzedazWiersz[4]/K_27")), QStringLiteral("0.00"));
    EXPECT_EQ(v.value(QStringLiteral("SprzedazWiersz[4]/K_28")), QStringLiteral("0.00"));
    EXPECT_EQ(v.value(QStringLiteral("SprzedazWiersz[4]/K_29")), QStringLiteral("500.00"));
    EXPECT_EQ(v.value(QStringLiteral("SprzedazWiersz[4]/K_30")), QStringLiteral("115.00"));
    // 230 + 0.81 − 23 + 115: the written values, the art. 28b tax once.
    EXPECT_EQ(v.value(QStringLiteral("SprzedazCtrl/LiczbaWierszySprzedazy")), QStringLiteral("4"));
    EXPECT_EQ(v.value(QStringLiteral("SprzedazCtrl/PodatekNalezny")), QStringLiteral("322.81"));
    EXPECT_EQ(v.value(QStringLiteral("ZakupWiersz[1]/K_45")), QStringLiteral("150.00"));
    EXPECT_EQ(v.value(QStringLiteral("ZakupWiersz[1]/K_46")), QStringLiteral("28.75"));
    // The dates stand the other way round from a sale: DATAW is the purchase date and DATA the
    // date in DataWplywu.
    EXPECT_EQ(v.value(QStringLiteral("ZakupWiersz[1]/DataZakupu")), QStringLiteral("2026-03-08"));
    EXPECT_EQ(v.value(QStringLiteral("ZakupWiersz[1]/DataWplywu")), QStringLiteral("2026-03-10"));
    EXPECT_EQ(v.value(QStringLiteral("ZakupCtrl/PodatekNaliczony")), QStringLiteral("28.75"));
    EXPECT_EQ(sum->salesRows, 4);
    EXPECT_EQ(sum->purchaseRows, 1);
}

TEST_F(JpkVatWriterTest, AMonthWithoutEntriesHasNoControlRecords)
{
    const QString file = dir.file(QStringLiteral("pusty.xml"));
    QString why;
    JpkVatWriter::Options o;
    // No entry is posted, so both sides have zero rows, and created is left unset to take the
    // current time.
    o.month = 2;
    ASSERT_TRUE(JpkVatWriter::writeFile(*c.dm, o, file, &why)) << why.toStdString();
    EXPECT_EQ(test::schemaErrors(file, QStringLiteral("jpk_vat_3/Schemat_JPK_VAT(3)_v1-1.xsd")), QString());
    const auto v = written(file);
    EXPECT_FALSE(v.contains(QStringLiteral("SprzedazCtrl/PodatekNalezny")));
    EXPECT_FALSE(v.contains(QStringLiteral("ZakupCtrl/PodatekNaliczony")));
    EXPECT_TRUE(v.value(QStringLiteral("Naglowek/DataWytworzeniaJPK")).endsWith(u'Z'));
}

TEST_F(JpkVatWriterTest, RowsLackingDataAreListedOnceAndNothingIsWritten)
{
    // The tax number stays, which makes the missing name and address faults; the LKAS entry below
    // lacks the same data without a tax number and passes.
    entry("AFV", {{fld::NETTO22, "100"}, {fld::VAT22, "23"}}, {{fld::NAZ1, QString()}, {fld::UL, QString()},
                                                                {fld::KOD, QString()}, {fld::MIEJSC, QString()}});
    entry("AFV", {{fld::NETTO22, "100"}, {fld::VAT22, "23"}});
    // A purchase needs DATAW, so clearing it is a fault although DATA is still set. The empty
    // number also gives the heading its "(bez numeru)".
    entry("CZ", {{fld::NETTOZ, "100"}, {fld::VATZ, "23"}}, {{fld::DATAW, QString()}, {fld::NUMER, QString()}});
    // A receipts summary without a buyer is complete: its buyer is "brak".
    entry("LKAS", {{fld::NETTO22, "100"}, {fld::VAT22, "23"}},
          {{fld::NIP, QString()}, {fld::NAZ1, QString()}, {fld::UL, QString()}, {fld::KOD, QString()}, {fld::MIEJSC, QString()}});
    const QString file = dir.file(QStringLiteral("JPK_VAT_03_2026.xml"));
    {
        // The inner block closes this file before the writer runs, so its content is on disk and
        // no handle is left open.
        QFile before(file);
        ASSERT_TRUE(before.open(QIODevice::WriteOnly));
        before.write("earlier");
    }
    QString why;
    JpkVatWriter::Options o;
    o.month = 3;
    EXPECT_FALSE(JpkVatWriter::writeFile(*c.dm, o, file, &why));
    EXPECT_TRUE(why.contains(QStringLiteral("AFV Lp. 1 FV/1: brak nazwy kontrahenta, adresu kontrahenta"))) << why.toStdString();
    EXPECT_TRUE(why.contains(QStringLiteral("CZ Lp. 3 (bez numeru): brak numeru dokumentu, daty zakupu"))) << why.toStdString();
    // The complete entry must not be named, although it stands between two faulty ones.
    EXPECT_FALSE(why.contains(QStringLiteral("Lp. 2"))) << why.toStdString();
    // A heading holds "Lp. " once, so two matches mean two reported rows, and the LKAS entry is
    // not among them.
    EXPECT_EQ(why.count(QStringLiteral("Lp. ")), 2);
    QFile after(file);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    // The earlier content must survive, since document fails before save is called.
    EXPECT_EQ(after.readAll(), QByteArray("earlier"));
}

} // namespace
} // namespace qx
