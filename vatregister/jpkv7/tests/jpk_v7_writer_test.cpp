/*
 * Runs the writer and the kept declarations against a test company with real tables. The writer
 * tests post entries through the fixture, write a file, validate it against the monthly schema and
 * compare its elements by path; others check that faults and unsupported periods yield no file.
 * The tests of JpkV7Records at the end need no file: they save declarations, or build a table for
 * the year before, and check which surplus the next period takes over. Entry numbers come from a
 * counter in the fixture, so expected texts such as "FV/2" depend on the order of the entries.
 */
#include "vatregister/data/tests/VatTestCompany.h"

#include "vatregister/data/VatTables.h"
#include "vatregister/jpkv7/JpkV7Records.h"
#include "vatregister/jpkv7/JpkV7Writer.h"
#include "vatregister/jpkvat/tests/WrittenElements.h"

#include <QDir>
#include <QFile>
#include <QTimeZone>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace qx {
namespace {

// The monthly schema; the quarterly test renames its output to fit it.
const QString kSchema = QStringLiteral("jpk_v7m_3/Schemat_JPK_V7M(3)_v1-0E.xsd");
// Has the form RowCodes::validKsefNumber() accepts: ten digits, a date, twelve hex digits without
// the optional dash in the middle, and two more at the end.
const char *const kKsef = "5260250274-20260310-0A1B2C3D4E5F-7A";

using Texts = QList<QPair<QString, QString>>;
using Amounts = QList<QPair<QString, const char *>>;

// Element paths of a written file with their texts, the records without their wrapper.
QMap<QString, QString> written(const QString &file) { return test::writtenElements(file, {QStringLiteral("Ewidencja")}); }

// GoogleTest builds a new fixture for each test, so lp_ starts again at 0 and the first entry of a
// test is FV/1. The helpers use ASSERT macros, which leave the helper alone; the calling test runs
// on after such a failure, though it is marked as failed.
class JpkV7WriterTest : public ::testing::Test {
protected:
    // The company must be started before its data can be set, so a failed start returns before
    // company() is called.
    void SetUp() override
    {
        ASSERT_TRUE(c.start()) << qPrintable(c.error());
        company();
    }
    // The flag changes just the RP field. Both the company name and the personal data are set each
    // time, so the writer has to choose by RP and not by which fields are filled.
    void company(bool person = false)
    {
        ASSERT_TRUE(c.setCompany({{fld::NIP, QStringLiteral("123-456-32-18")},
                                  {fld::RP, person ? QStringLiteral("F") : QStringLiteral("P")},
                                  {fld::NAZWA1, QStringLiteral("Przykład")},
                                  {fld::NAZWA2, QStringLiteral("sp. z o.o.")},
                                  {fld::IMIE, QStringLiteral("Jan")},
                                  {fld::NAZWISKO, QStringLiteral("Kowalski")},
                                  {fld::DATAUR, QStringLiteral("05.11.1970")},
                                  {fld::ZAPAS1, QStringLiteral("1008")},
                                  {fld::EMAIL, QStringLiteral("biuro@przyklad.pl")}}));
    }
    // An entry of a month with a contractor, its amounts and changed texts.
    void entry(const char *rd, const Amounts &amounts, const Texts &texts = {}, const char *month = "03")
    {
        // Entries go into the working table of the company, the one clear() empties.
        Table &w = c.dm->workingEntries;
        w.insert();
        w.setValue(fld::RD, QLatin1String(rd));
        w.setValue(fld::MC, QLatin1String(month));
        // Raised before use, so the position and the number in the next line agree: the second
        // entry has position 2 and number FV/2.
        w.setValue(fld::LP, ++lp_);
        w.setValue(fld::NUMER, QStringLiteral("FV/%1").arg(lp_));
        // The two dates differ on purpose of checking: the 10th comes out as DataWplywu of a
        // purchase, the 8th as DataSprzedazy or DataZakupu. Were they equal, a mix-up of the
        // fields would go unseen.
        w.setValue(fld::DATA, QStringLiteral("2026.%1.10").arg(QLatin1String(month)));
        w.setValue(fld::DATAW, QStringLiteral("2026.%1.08").arg(QLatin1String(month)));
        // Stored with dashes and without a country prefix; cases with a foreign contractor replace
        // it, for example by DE123456789, which the file splits into DE and 123456789.
        w.setValue(fld::NIP, QStringLiteral("526-025-02-74"));
        w.setValue(fld::NAZ1, QStringLiteral("Kontrahent"));
        w.setValue(fld::MIEJSC, QStringLiteral("Łódź"));
        // Applied after the defaults above, so a case can replace any of them or blank it with an
        // empty text, as the receipts case does with the contractor.
        for (const auto &t : texts)
            ASSERT_TRUE(w.setValue(t.first, t.second)) << qPrintable(t.first);
        // Amounts are parsed from text, so that values such as 10.005 reach the table exactly and
        // the rounding is left to the writer.
        for (const auto &a : amounts)
            w.setMoney(a.first, *Money::parse(QLatin1String(a.second)));
        ASSERT_TRUE(w.post()) << qPrintable(w.lastError());
    }
    void clear()
    {
        // Matches every row that entry() makes, since each has its RD set. The counter lp_ is not
        // reset, so numbers go on rising from case to case.
        ASSERT_TRUE(c.dm->workingEntries.removeWhere(Condition().notEmpty(fld::RD)));
        // A count that fails turns into -1 and so cannot pass for an empty table.
        ASSERT_EQ(c.dm->workingEntries.count().value_or(-1), 0);
    }
    std::optional<JpkV7Writer::Summary> write(const QString &name, JpkV7Writer::Options o, QString *why)
    {
        // A fixed time keeps the files the same from run to run. The offset is 7200 seconds, so
        // 12:30:05 here is 10:30:05 in UTC. A test that needs the current time has to call
        // writeFile() itself.
        if (!o.created.isValid())
            o.created = QDateTime(QDate(2026, 4, 2), QTime(12, 30, 5), QTimeZone(7200));
        return JpkV7Writer::writeFile(*c.dm, o, dir.file(name), why);
    }
    // Leaves the other options at their defaults: a monthly file, a first filing, an empty
    // statement and no creation time.
    static JpkV7Writer::Options month(int m)
    {
        JpkV7Writer::Options o;
        o.month = m;
        return o;
    }
    test::VatTestCompany c;
    test::TempDir dir;
    // Last position given out; entry() adds one before using it.
    qint64 lp_ = 0;
};

// The rows of the official rules, one entry each: the K fields it fills (only those, a pair
// whole), its kind of document and KSeF element, and the control sums equal to the rows.
TEST_F(JpkV7WriterTest, RowsOfTheOfficialRulesAndTheirControlSums)
{
    // Each case has one entry, hence the index [1] in the paths. Amounts are rounded to the grosz
    // in the row and to whole złoty in the declaration: 0.505 gives K_16 of 0.51 and P_16 of 1.
    // Services under art. 28b carry 115 both in VATU and in VAT28, yet the control sum is 115, not
    // 230. An FP row counts as a row, but its 23.00 stays out of the tax sum and the declaration.
    // KOR89A of 1 takes its date from TERMPL and fills P_68 and P_69; with 4 the date comes from
    // DATAZ and P_68 is absent.
    const struct Case {
        const char *name;
        const char *rd;
        Amounts amounts;
        Texts texts;
        QMap<QString, QString> expected; // path below the file → text; "-" absent
    } cases[] = {
        {"sale at 23 %", "AFV", {{fld::NETTO22, "1000.00"}, {fld::VAT22, "230.00"}}, {},
         {{"SprzedazWiersz[1]/K_19", "1000.00"}, {"SprzedazWiersz[1]/K_20", "230.00"}, {"SprzedazWiersz[1]/BFK", "1"},
          {"SprzedazWiersz[1]/K_10", "-"}, {"SprzedazWiersz[1]/DataSprzedazy", "2026-03-08"},
          {"SprzedazCtrl/LiczbaWierszySprzedazy", "1"}, {"SprzedazCtrl/PodatekNalezny", "230.00"},
          {"ZakupCtrl/LiczbaWierszyZakupow", "0"}, {"ZakupCtrl/PodatekNaliczony", "0.00"},
          {"Deklaracja/PozycjeSzczegolowe/P_19", "1000"}, {"Deklaracja/PozycjeSzczegolowe/P_20", "230"},
          {"Deklaracja/PozycjeSzczegolowe/P_51", "230"}}},
        {"sale at 5 % rounded to the grosz", "AFV", {{fld::NETTO3, "10.005"}, {fld::VAT3, "0.505"}}, {},
         {{"SprzedazWiersz[1]/K_15", "10.01"}, {"SprzedazWiersz[1]/K_16", "0.51"}, {"SprzedazCtrl/PodatekNalezny", "0.51"},
          {"Deklaracja/PozycjeSzczegolowe/P_16", "1"}}},
        {"reverse charge shown by the supplier", "AFV", {{fld::NETTOZ17a7, "500"}}, {},
         {{"SprzedazWiersz[1]/K_11", "500.00"}, {"SprzedazCtrl/PodatekNalezny", "0.00"}}},
        {"reverse charge of art. 17 point 5 on the buyer, both sides", "NW",
         {{fld::NETTO17a5, "200"}, {fld::VAT17a5, "46"}, {fld::NETTOZ, "200"}, {fld::VATZ, "46"}}, {},
         {{"SprzedazWiersz[1]/K_31", "200.00"}, {"SprzedazWiersz[1]/K_32", "46.00"}, {"SprzedazWiersz[1]/DI", "1"},
          {"ZakupWiersz[1]/K_42", "200.00"}, {"ZakupWiersz[1]/K_43", "46.00"}, {"ZakupWiersz[1]/DI", "1"},
          {"SprzedazCtrl/PodatekNalezny", "46.00"}, {"ZakupCtrl/PodatekNaliczony", "46.00"}}},
        {"WNT on both sides", "OWNT", {{fld::NETTOWNT, "1000"}, {fld::VATWNT, "230"}, {fld::NETTOZ, "1000"}, {fld::VATZ, "230"}},
         {{fld::NIP, QStringLiteral("DE123456789")}},
         {{"SprzedazWiersz[1]/KodKrajuNadaniaTIN", "DE"}, {"SprzedazWiersz[1]/NrKontrahenta", "123456789"},
          {"SprzedazWiersz[1]/K_23", "1000.00"}, {"SprzedazWiersz[1]/K_24", "230.00"},
          {"ZakupWiersz[1]/K_42", "1000.00"}, {"ZakupWiersz[1]/K_43", "230.00"}, {"ZakupWiersz[1]/KodKrajuNadaniaTIN", "DE"},
          {"Deklaracja/PozycjeSzczegolowe/P_24", "230"}, {"Deklaracja/PozycjeSzczegolowe/P_43", "230"},
          {"Deklaracja/PozycjeSzczegolowe/P_51", "0"}}},
        {"import of services under art. 28b on both sides, taxed once", "NW",
         {{fld::NETTOU, "500"}, {fld::VATU, "115"}, {fld::NETTO28, "500"}, {fld::VAT28, "115"}, {fld::NETTOZ, "500"},
          {fld::VATZ, "115"}},
         {{fld::NIP, QStringLiteral("EL094014201")}},
         {{"SprzedazWiersz[1]/K_27", "-"}, {"SprzedazWiersz[1]/K_29", "500.00"}, {"SprzedazWiersz[1]/K_30", "115.00"},
          {"SprzedazWiersz[1]/KodKrajuNadaniaTIN", "EL"}, {"SprzedazCtrl/PodatekNalezny", "115.00"},
          {"ZakupCtrl/PodatekNaliczony", "115.00"}}},
        {"import of services other than art. 28b", "NW", {{fld::NETTOU, "300"}, {fld::VATU, "69"}}, {},
         {{"SprzedazWiersz[1]/K_27", "300.00"}, {"SprzedazWiersz[1]/K_28", "69.00"}, {"SprzedazWiersz[1]/K_29", "-"}}},
        {"intra-community supply and export", "AWDT", {{fld::NETTOWDT, "700"}, {fld::NETTOEX, "300"}}, {},
         {{"SprzedazWiersz[1]/K_21", "700.00"}, {"SprzedazWiersz[1]/K_22", "300.00"},
          {"Deklaracja/PozycjeSzczegolowe/P_37", "1000"}}},
        {"correction of an invoice", "KFV", {{fld::NETTO22, "-100"}, {fld::VAT22, "-23"}},
         {{fld::NUMERK, QStringLiteral("FV/1")}},
         {{"SprzedazWiersz[1]/DowodSprzedazy", "FV/1"}, {"SprzedazWiersz[1]/K_19", "-100.00"},
          {"SprzedazWiersz[1]/K_20", "-23.00"}, {"SprzedazCtrl/PodatekNalezny", "-23.00"},
          {"Deklaracja/PozycjeSzczegolowe/P_38", "-23"}, {"Deklaracja/PozycjeSzczegolowe/P_53", "23"},
          {"Deklaracja/PozycjeSzczegolowe/P_62", "23"}}},
        {"purchase under cash accounting", "CZ", {{fld::NETTOZ, "100"}, {fld::VATZ, "23"}},
         {{fld::TYPDOK, QStringLiteral("MK")}},
         {{"ZakupWiersz[1]/DokumentZakupu", "MK"}, {"ZakupWiersz[1]/DataZakupu", "2026-03-08"},
          {"ZakupWiersz[1]/DataWplywu", "2026-03-10"}, {"ZakupWiersz[1]/K_43", "23.00"}}},
        {"purchase of a fixed asset with its KSeF number", "CZ", {{fld::NETTOST, "4000"}, {fld::VATST, "920"}},
         {{fld::KSEF, QLatin1String(kKsef)}},
         {{"ZakupWiersz[1]/NrKSeF", kKsef}, {"ZakupWiersz[1]/K_40", "4000.00"}, {"ZakupWiersz[1]/K_41", "920.00"},
          {"ZakupWiersz[1]/BFK", "-"}, {"Deklaracja/PozycjeSzczegolowe/P_41", "920"}}},
        {"invoice issued offline without its number yet", "AFV", {{fld::NETTO22, "10"}, {fld::VAT22, "2.30"}},
         {{fld::KSEFOZN, QStringLiteral("OFF")}},
         {{"SprzedazWiersz[1]/OFF", "1"}, {"SprzedazWiersz[1]/BFK", "-"}}},
        {"receipts summary without a buyer", "LKAS", {{fld::NETTO7, "100"}, {fld::VAT7, "8"}},
         {{fld::TYPDOK, QStringLiteral("RO")}, {fld::NIP, QString()}, {fld::NAZ1, QString()}},
         {{"SprzedazWiersz[1]/TypDokumentu", "RO"}, {"SprzedazWiersz[1]/DI", "1"},
          {"SprzedazWiersz[1]/NrKontrahenta", "brak"}, {"SprzedazWiersz[1]/NazwaKontrahenta", "brak"}}},
        {"invoice to receipts: written, not counted", "AFV", {{fld::NETTO22, "100"}, {fld::VAT22, "23"}},
         {{fld::TYPDOK, QStringLiteral("FP")}},
         {{"SprzedazWiersz[1]/TypDokumentu", "FP"}, {"SprzedazWiersz[1]/K_20", "23.00"},
          {"SprzedazCtrl/LiczbaWierszySprzedazy", "1"}, {"SprzedazCtrl/PodatekNalezny", "0.00"},
          {"Deklaracja/PozycjeSzczegolowe/P_20", "-"}, {"Deklaracja/PozycjeSzczegolowe/P_38", "0"}}},
        {"bad debt: the base lowered after the payment term", "KFV", {{fld::NETTO22, "-1000"}, {fld::VAT22, "-230"}},
         {{fld::KOR89A, QStringLiteral("1")}, {fld::TERMPL, QStringLiteral("2025.12.31")}, {fld::NUMERK, QStringLiteral("FV/1")}},
         {{"SprzedazWiersz[1]/KorektaPodstawyOpodt", "1"}, {"SprzedazWiersz[1]/TerminPlatnosci", "2025-12-31"},
          {"SprzedazWiersz[1]/K_19", "-1000.00"}, {"Deklaracja/PozycjeSzczegolowe/P_19", "-1000"},
          {"Deklaracja/PozycjeSzczegolowe/P_68", "-1000"}, {"Deklaracja/PozycjeSzczegolowe/P_69", "-230"}}},
        {"bad debt: the base raised again when paid", "AFV", {{fld::NETTO22, "1000"}, {fld::VAT22, "230"}},
         {{fld::KOR89A, QStringLiteral("4")}, {fld::DATAZ, QStringLiteral("2026.03.05")}},
         {{"SprzedazWiersz[1]/KorektaPodstawyOpodt", "1"}, {"SprzedazWiersz[1]/DataZaplaty", "2026-03-05"},
          {"SprzedazWiersz[1]/TerminPlatnosci", "-"}, {"Deklaracja/PozycjeSzczegolowe/P_68", "-"}}},
        {"purchase corrections of art. 89b", "CZ", {{fld::VAT49, "-50"}, {fld::VAT50, "20"}}, {},
         {{"ZakupWiersz[1]/K_46", "-50.00"}, {"ZakupWiersz[1]/K_47", "20.00"}, {"ZakupCtrl/PodatekNaliczony", "-30.00"},
          {"Deklaracja/PozycjeSzczegolowe/P_46", "-50"}, {"Deklaracja/PozycjeSzczegolowe/P_48", "-30"}}},
    };
    // Gives every case its own file name, so one case cannot read what another has written.
    int n = 0;
    for (const Case &cs : cases) {
        SCOPED_TRACE(cs.name);
        // The control sums and the declaration cover the whole month, so an entry left from the
        // previous case would change them.
        clear();
        entry(cs.rd, cs.amounts, cs.texts);
        QString why;
        const QString name = QStringLiteral("case%1.xml").arg(++n);
        const auto sum = write(name, month(3), &why);
        // Stops the whole table at the first case that cannot be written, as there would be no
        // file to check.
        ASSERT_TRUE(sum) << why.toStdString();
        // The map of paths is sorted by key and so says nothing about the order of elements in the
        // file; the schema check covers that for every combination of fields.
        EXPECT_EQ(test::schemaErrors(dir.file(name), kSchema), QString());
        const auto v = written(dir.file(name));
        for (auto it = cs.expected.cbegin(); it != cs.expected.cend(); ++it) {
            // Absence needs its own test: value() gives an empty text for a missing path, which
            // would not tell a missing element from an empty one.
            if (it.value() == QStringLiteral("-"))
                EXPECT_FALSE(v.contains(it.key())) << qPrintable(it.key());
            else
                EXPECT_EQ(v.value(it.key()), it.value()) << qPrintable(it.key());
        }
    }
}

TEST_F(JpkV7WriterTest, EveryMarkIsWrittenInTheSchemasOrder)
{
    // The groups and the sale marks are given in reverse, with MPP added at the end, so an order
    // copied from the input would break the schema.
    entry("AFV", {{fld::NETTO22, "20000"}, {fld::VAT22, "4600"}},
          {{fld::GTU, QStringLiteral("13 12 11 10 09 08 07 06 05 04 03 02 01")},
           {fld::OZNACZ, QStringLiteral("B_MPV_PROWIZJA B_SPV_DOSTAWA B_SPV I_63 I_42 MR_UZ MR_T TT_D TT_WNT TP IED WSTO_EE MPP")},
           {fld::TYPDOK, QStringLiteral("WEW")}, {fld::KSEFOZN, QStringLiteral("BFK")}});
    // The purchase side has its own marks and kinds of document, and this row has a KSeF number
    // where the sale above has the mark BFK, so both ways of stating it occur in one file.
    entry("CZ", {{fld::NETTOZ, "100"}, {fld::VATZ, "23"}},
          {{fld::OZNACZ, QStringLiteral("IMP MPP")}, {fld::TYPDOK, QStringLiteral("VAT_RR")}, {fld::KSEF, QLatin1String(kKsef)}});
    QString why;
    ASSERT_TRUE(write(QStringLiteral("marks.xml"), month(3), &why)) << why.toStdString();
    EXPECT_EQ(test::schemaErrors(dir.file(QStringLiteral("marks.xml")), kSchema), QString());
    const auto v = written(dir.file(QStringLiteral("marks.xml")));
    // Given out of order, written in the schema's (the file validates) and each once.
    EXPECT_EQ(v.value(QStringLiteral("SprzedazWiersz[1]/TypDokumentu")), QStringLiteral("WEW"));
    EXPECT_EQ(v.value(QStringLiteral("SprzedazWiersz[1]/BFK")), QStringLiteral("1"));
    // Thirteen groups and twelve marks. The marks come from RowCodes itself, so one added there is
    // expected here at once, and must then be added to the text of the entry above too.
    QStringList expected;
    for (int g = 1; g <= 13; ++g)
        expected << QStringLiteral("GTU_%1").arg(g, 2, 10, QLatin1Char('0'));
    expected += RowCodes::marksOfSales();
    for (const QString &e : expected)
        EXPECT_EQ(v.value(QStringLiteral("SprzedazWiersz[1]/") + e), QStringLiteral("1")) << qPrintable(e);
    // MPP is a known mark and raises no fault on a sale, but the sale row has no element for it.
    EXPECT_FALSE(v.contains(QStringLiteral("SprzedazWiersz[1]/MPP")));
    EXPECT_EQ(v.value(QStringLiteral("ZakupWiersz[1]/IMP")), QStringLiteral("1"));
    EXPECT_EQ(v.value(QStringLiteral("ZakupWiersz[1]/DokumentZakupu")), QStringLiteral("VAT_RR"));
    EXPECT_EQ(v.value(QStringLiteral("ZakupWiersz[1]/NrKSeF")), QLatin1String(kKsef));
}

TEST_F(JpkV7WriterTest, AnEmptyMonthHasItsDeclarationAndZeroControlSums)
{
    // No entry is posted, so everything in the file comes from the company, the options and zero
    // totals. February is the first month of 2026 that the writer accepts.
    QString why;
    JpkV7Writer::Options o = month(2);
    o.created = {};
    // Calls the writer directly because write() would fill in its fixed time. With no time set the
    // writer takes the current one, so the check below can test just the Z that marks UTC.
    ASSERT_TRUE(JpkV7Writer::writeFile(*c.dm, o, dir.file(QStringLiteral("empty.xml")), &why)) << why.toStdString();
    EXPECT_EQ(test::schemaErrors(dir.file(QStringLiteral("empty.xml")), kSchema), QString());
    const auto v = written(dir.file(QStringLiteral("empty.xml")));
    EXPECT_TRUE(v.value(QStringLiteral("Naglowek/DataWytworzeniaJPK")).endsWith(u'Z'));
    EXPECT_EQ(v.value(QStringLiteral("Naglowek/CelZlozenia")), QStringLiteral("1"));
    // The month is written without a leading zero, unlike in the file name.
    EXPECT_EQ(v.value(QStringLiteral("Naglowek/Miesiac")), QStringLiteral("2"));
    EXPECT_EQ(v.value(QStringLiteral("Naglowek/KodUrzedu")), QStringLiteral("1008"));
    // These totals of the declaration are present even when zero, in whole złoty; the control sums
    // below have two decimals, as in 0.00.
    EXPECT_EQ(v.value(QStringLiteral("Deklaracja/PozycjeSzczegolowe/P_38")), QStringLiteral("0"));
    EXPECT_EQ(v.value(QStringLiteral("Deklaracja/PozycjeSzczegolowe/P_51")), QStringLiteral("0"));
    EXPECT_EQ(v.value(QStringLiteral("SprzedazCtrl/LiczbaWierszySprzedazy")), QStringLiteral("0"));
    EXPECT_EQ(v.value(QStringLiteral("ZakupCtrl/PodatekNaliczony")), QStringLiteral("0.00"));
}

TEST_F(JpkV7WriterTest, APersonAndACompanyAsTaxpayers)
{
    // Posted once and used by both rounds, as company() changes the taxpayer and not the entries.
    entry("AFV", {{fld::NETTO22, "100"}, {fld::VAT22, "23"}});
    for (const bool person : {true, false}) {
        SCOPED_TRACE(person ? "person" : "company");
        company(person);
        const QString name = person ? QStringLiteral("person.xml") : QStringLiteral("company.xml");
        QString why;
        ASSERT_TRUE(write(name, month(3), &why)) << why.toStdString();
        EXPECT_EQ(test::schemaErrors(dir.file(name), kSchema), QString());
        const auto v = written(dir.file(name));
        if (person) {
            EXPECT_EQ(v.value(QStringLiteral("Podmiot1/OsobaFizyczna/Nazwisko")), QStringLiteral("Kowalski"));
            // The birth date is stored day first, as 05.11.1970, and must come out year first. The
            // dates of entries are stored year first, so the two need different reading.
            EXPECT_EQ(v.value(QStringLiteral("Podmiot1/OsobaFizyczna/DataUrodzenia")), QStringLiteral("1970-11-05"));
            // Stored as 123-456-32-18; the dashes must be gone in the file.
            EXPECT_EQ(v.value(QStringLiteral("Podmiot1/OsobaFizyczna/NIP")), QStringLiteral("1234563218"));
        } else {
            // The full name is NAZWA1 and NAZWA2 joined by a space.
            EXPECT_EQ(v.value(QStringLiteral("Podmiot1/OsobaNiefizyczna/PelnaNazwa")), QStringLiteral("Przykład sp. z o.o."));
            EXPECT_EQ(v.value(QStringLiteral("Podmiot1/OsobaNiefizyczna/Email")), QStringLiteral("biuro@przyklad.pl"));
        }
    }
}

TEST_F(JpkV7WriterTest, ACorrectionCarriesItsPurposeAndReasons)
{
    entry("AFV", {{fld::NETTO22, "100"}, {fld::VAT22, "23"}});
    JpkV7Writer::Options o = month(3);
    // The flag alone decides the purpose 2 in the header; the reasons and marks belong to the
    // statement and go into the declaration.
    o.correction = true;
    o.statement.reasons = QStringLiteral("Pominięta faktura FV/7.");
    // Each mark names a position, which the file then shows with the value 1.
    o.statement.marks = {QStringLiteral("P_63"), QStringLiteral("P_67")};
    QString why;
    ASSERT_TRUE(write(QStringLiteral("correction.xml"), o, &why)) << why.toStdString();
    EXPECT_EQ(test::schemaErrors(dir.file(QStringLiteral("correction.xml")), kSchema), QString());
    const auto v = written(dir.file(QStringLiteral("correction.xml")));
    EXPECT_EQ(v.value(QStringLiteral("Naglowek/CelZlozenia")), QStringLiteral("2"));
    EXPECT_EQ(v.value(QStringLiteral("Deklaracja/PozycjeSzczegolowe/P_ORDZU")), QStringLiteral("Pominięta faktura FV/7."));
    EXPECT_EQ(v.value(QStringLiteral("Deklaracja/PozycjeSzczegolowe/P_63")), QStringLiteral("1"));
    EXPECT_EQ(v.value(QStringLiteral("Deklaracja/PozycjeSzczegolowe/P_67")), QStringLiteral("1"));
}

TEST_F(JpkV7WriterTest, ASurplusWithARefundAndTheCarryOver)
{
    // The 49 grosze must vanish before the sum: the declaration counts 230, so P_48 is 330 with
    // the 100 carried over.
    entry("CZ", {{fld::NETTOZ, "1000"}, {fld::VATZ, "230.49"}});
    entry("AFV", {{fld::NETTO22, "100"}, {fld::VAT22, "23"}});
    JpkV7Writer::Options o = month(3);
    o.statement.carriedOver = *Money::parse(QStringLiteral("100"));
    o.statement.refund = *Money::parse(QStringLiteral("250"));
    // The term is given as the name of a position; the file holds that position with the value 1,
    // next to the amount in P_54.
    o.statement.refundTerm = QStringLiteral("P_560");
    QString why;
    const auto sum = write(QStringLiteral("refund.xml"), o, &why);
    ASSERT_TRUE(sum) << why.toStdString();
    EXPECT_EQ(test::schemaErrors(dir.file(QStringLiteral("refund.xml")), kSchema), QString());
    const auto v = written(dir.file(QStringLiteral("refund.xml")));
    // 100 + 230 − 23 = 307 of surplus: 250 refunded in 40 days, 57 carried on.
    EXPECT_EQ(v.value(QStringLiteral("Deklaracja/PozycjeSzczegolowe/P_39")), QStringLiteral("100"));
    EXPECT_EQ(v.value(QStringLiteral("Deklaracja/PozycjeSzczegolowe/P_48")), QStringLiteral("330"));
    EXPECT_EQ(v.value(QStringLiteral("Deklaracja/PozycjeSzczegolowe/P_53")), QStringLiteral("307"));
    EXPECT_EQ(v.value(QStringLiteral("Deklaracja/PozycjeSzczegolowe/P_54")), QStringLiteral("250"));
    EXPECT_EQ(v.value(QStringLiteral("Deklaracja/PozycjeSzczegolowe/P_560")), QStringLiteral("1"));
    EXPECT_EQ(v.value(QStringLiteral("Deklaracja/PozycjeSzczegolowe/P_62")), QStringLiteral("57"));
    // The summary returns the same declaration as the file, so a caller can show or keep it
    // without reading the XML.
    ASSERT_TRUE(sum->declaration);
    EXPECT_EQ(sum->declaration->at(QStringLiteral("P_62")), *Money::parse(QStringLiteral("57")));
}

TEST_F(JpkV7WriterTest, FaultsAreListedOnceAndNothingIsWritten)
{
    // A fault of the taxpayer, to show that it is reported together with those of the rows and
    // does not end the check early.
    ASSERT_TRUE(c.setCompany({{fld::EMAIL, QString()}}));
    // The entries below get positions 1 to 6 in this order, and the expected messages quote them;
    // an entry put in between would shift them.
    entry("AFV", {{fld::NETTO22, "100"}, {fld::VAT22, "23"}}, {{fld::NAZ1, QString()}});
    // Three faults in one row, expected in one line separated by commas. Their order is that of
    // RowCodes::problems(): groups, marks, then the KSeF number.
    entry("AFV", {{fld::NETTO22, "100"}, {fld::VAT22, "23"}},
          {{fld::KSEF, QStringLiteral("123-ABC")}, {fld::GTU, QStringLiteral("14")}, {fld::OZNACZ, QStringLiteral("XYZ")}});
    // The number is valid by itself and so is OFF; the fault is having both. The unknown kind of
    // document is named before it.
    entry("AFV", {{fld::NETTO22, "100"}, {fld::VAT22, "23"}},
          {{fld::KSEF, QLatin1String(kKsef)}, {fld::KSEFOZN, QStringLiteral("OFF")}, {fld::TYPDOK, QStringLiteral("PZ")}});
    // A complete row is not listed.
    entry("AFV", {{fld::NETTO22, "100"}, {fld::VAT22, "23"}});
    // An entry with both sides lacking its date is listed once.
    entry("NW", {{fld::NETTOWNT, "100"}, {fld::VATWNT, "23"}, {fld::NETTOZ, "100"}, {fld::VATZ, "23"}},
          {{fld::DATA, QString()}, {fld::DATAW, QString()}});
    // A bad-debt correction without its payment term.
    entry("KFV", {{fld::NETTO22, "-100"}, {fld::VAT22, "-23"}}, {{fld::KOR89A, QStringLiteral("1")}});
    const QString file = dir.file(QStringLiteral("JPK_V7M_2026_03.xml"));
    {
        // A file of the same name already exists. The block destroys the QFile, which flushes and
        // closes it before the writer runs.
        QFile before(file);
        ASSERT_TRUE(before.open(QIODevice::WriteOnly));
        before.write("earlier");
    }
    QString why;
    EXPECT_FALSE(JpkV7Writer::writeFile(*c.dm, month(3), file, &why));
    const QStringList expected = {
        QStringLiteral("Brak adresu e-mail firmy"),
        QStringLiteral("AFV Lp. 1 FV/1: brak nazwy kontrahenta"),
        QStringLiteral("AFV Lp. 2 FV/2: nieznana grupa GTU \"14\", nieznane oznaczenie \"XYZ\", błędny numer KSeF \"123-ABC\""),
        QStringLiteral("nieznany rodzaj dowodu \"PZ\", numer KSeF i oznaczenie OFF razem"),
        QStringLiteral("NW Lp. 5 FV/5: brak daty sprzedaży"),
        QStringLiteral("KFV Lp. 6 FV/6: brak terminu płatności (korekta art. 89a)"),
    };
    // Looks for fragments, so the report may have headings or further lines around them.
    for (const QString &e : expected)
        EXPECT_TRUE(why.contains(e)) << qPrintable(e) << "\n" << why.toStdString();
    EXPECT_FALSE(why.contains(QStringLiteral("Lp. 4"))) << why.toStdString();
    // The entry gives a sales row and a purchase row, both without a date, but the user has one
    // entry to mend.
    EXPECT_EQ(why.count(QStringLiteral("NW Lp. 5")), 1) << why.toStdString();
    QFile after(file);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    // The old content must survive, which means the target may not be opened for writing until all
    // checks have passed.
    EXPECT_EQ(after.readAll(), QByteArray("earlier"));
}

TEST_F(JpkV7WriterTest, PeriodsBeforeTheThirdVersionAreRefused)
{
    // A second company with 2025 as its working year, since the month in the options has no year
    // of its own.
    test::VatTestCompany old(QDate(2025, 12, 15), QStringLiteral("2025"));
    ASSERT_TRUE(old.start()) << qPrintable(old.error());
    QString why;
    EXPECT_FALSE(JpkV7Writer::document(*old.dm, month(12), nullptr, &why));
    EXPECT_TRUE(why.contains(QStringLiteral("od lutego 2026"))) << why.toStdString();
    // January 2026 is a real month but comes before the first one supported, while 13 is no month
    // at all. The summary pointer is null in these calls, as the caller may not want one.
    EXPECT_FALSE(JpkV7Writer::document(*c.dm, month(1), nullptr, &why));
    EXPECT_FALSE(JpkV7Writer::document(*c.dm, month(13), nullptr, &why));
}

// The quarterly file: the months' own rows, the declaration only in the quarter's last month and
// for the whole quarter. Its schema is not at hand: the file is checked against the monthly one,
// which has the same rows and declaration positions, under the monthly names.
TEST_F(JpkV7WriterTest, AQuarterlyFileHasTheQuartersDeclarationInItsLastMonth)
{
    // April to June form the quarter under test. The July sale lies outside it, so its 5000 would
    // show up in P_19 if the range of months were wrong.
    entry("AFV", {{fld::NETTO22, "1000"}, {fld::VAT22, "230"}}, {}, "04");
    entry("AFV", {{fld::NETTO22, "2000"}, {fld::VAT22, "460"}}, {}, "05");
    entry("CZ", {{fld::NETTOZ, "100"}, {fld::VATZ, "23"}}, {}, "06");
    entry("AFV", {{fld::NETTO22, "5000"}, {fld::VAT22, "1150"}}, {}, "07");
    // The first month of the quarter has no declaration, the last one has it.
    for (const int m : {4, 6}) {
        SCOPED_TRACE(m);
        JpkV7Writer::Options o = month(m);
        o.quarterly = true;
        const QString name = JpkV7Writer::proposedFileName(m, QStringLiteral("2026"), true);
        EXPECT_TRUE(name.startsWith(QStringLiteral("JPK_V7K_2026_0")));
        QString why;
        const auto sum = write(name, o, &why);
        ASSERT_TRUE(sum) << why.toStdString();
        QFile f(dir.file(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Read as raw bytes, because the form names are checked here and replaced further down
        // before the schema check.
        QByteArray xml = f.readAll();
        f.close();
        EXPECT_TRUE(xml.contains("kodSystemowy=\"JPK_V7K (3)\""));
        EXPECT_TRUE(xml.contains("http://crd.gov.pl/wzor/2025/12/19/14089/"));
        const auto v = written(dir.file(name));
        if (m == 4) {
            // Without a declaration the summary has none either, while the rows and the control
            // sums of April are there as usual.
            EXPECT_FALSE(sum->declaration);
            EXPECT_FALSE(v.contains(QStringLiteral("Deklaracja/Pouczenia")));
            EXPECT_EQ(v.value(QStringLiteral("SprzedazCtrl/PodatekNalezny")), QStringLiteral("230.00"));
        } else {
            ASSERT_TRUE(sum->declaration);
            EXPECT_EQ(v.value(QStringLiteral("Deklaracja/Naglowek/KodFormularzaDekl")), QStringLiteral("VAT-7K"));
            // The declaration adds up the quarter, 1000 + 2000 for P_19 and 230 + 460 − 23 = 667
            // for P_51, but the rows and control sums below are those of June alone: no sale and
            // one purchase with 23.00.
            EXPECT_EQ(v.value(QStringLiteral("Deklaracja/PozycjeSzczegolowe/P_19")), QStringLiteral("3000"));
            EXPECT_EQ(v.value(QStringLiteral("Deklaracja/PozycjeSzczegolowe/P_51")), QStringLiteral("667"));
            EXPECT_EQ(v.value(QStringLiteral("SprzedazCtrl/LiczbaWierszySprzedazy")), QStringLiteral("0"));
            EXPECT_EQ(v.value(QStringLiteral("ZakupCtrl/PodatekNaliczony")), QStringLiteral("23.00"));
        }
        // Each replacement works in place and has to match the text the writer produces, prefix
        // included. If the writer changes how it writes one of these names, the text stays
        // quarterly and has to be adapted here.
        xml.replace("http://crd.gov.pl/wzor/2025/12/19/14089/", "http://crd.gov.pl/wzor/2025/12/19/14090/")
            .replace("JPK_V7K (3)", "JPK_V7M (3)")
            .replace("VAT-7K (17)", "VAT-7 (23)")
            .replace(">VAT-7K<", ">VAT-7<")
            .replace("<tns:WariantFormularzaDekl>17<", "<tns:WariantFormularzaDekl>23<");
        const QString asMonthly = dir.file(QStringLiteral("as-monthly.xml"));
        QFile m7(asMonthly);
        ASSERT_TRUE(m7.open(QIODevice::WriteOnly));
        m7.write(xml);
        // Closed first so that all bytes are on disk when the schema check opens the file by name.
        // Both rounds use this name; opening for writing discards the previous content.
        m7.close();
        EXPECT_EQ(test::schemaErrors(asMonthly, kSchema), QString());
    }
}

} // namespace
} // namespace qx

namespace qx {
namespace {

// The declaration kept per period: the statement comes back as typed, and the next period
// carries over the surplus the kept one left (monthly: the month before; quarterly: the quarter
// before); the first period takes what was typed.
TEST(JpkV7Records, TheStatementIsKeptAndTheSurplusCarriedOver)
{
    test::VatTestCompany c;
    ASSERT_TRUE(c.start()) << qPrintable(c.error());
    JpkV7Records records(*c.dm);
    // Both kinds of settlement share one table. The months are chosen apart, 2 and 6, so that the
    // records of one round do not meet those of the other.
    for (const bool quarterly : {false, true}) {
        SCOPED_TRACE(quarterly ? "quarterly" : "monthly");
        // Quarterly periods are named by their last month, so 6 is followed by 9, where monthly 2
        // is followed by 3.
        const int first = quarterly ? 6 : 2;
        const int next = quarterly ? 9 : 3;
        JpkV7Declaration::Statement typed;
        typed.carriedOver = *Money::parse(QStringLiteral("40"));
        typed.refund = *Money::parse(QStringLiteral("10"));
        typed.refundTerm = QStringLiteral("P_55");
        typed.marks = {QStringLiteral("P_65")};
        typed.reasons = QStringLiteral("Korekta faktury.");
        const JpkV7Declaration d = JpkV7Declaration::compute({{QStringLiteral("K_43"), *Money::parse(QStringLiteral("100"))}}, typed);
        // 40 carried over plus 100 of input tax gives 140; less 10 refunded, 130 is left for the
        // next period. The later checks rest on this amount.
        ASSERT_EQ(d.at(QStringLiteral("P_62")), *Money::parse(QStringLiteral("130")));
        ASSERT_TRUE(records.save(first, quarterly, d)) << qPrintable(records.lastError());
        // Saved again: one record per period.
        ASSERT_TRUE(records.save(first, quarterly, d)) << qPrintable(records.lastError());
        const auto back = records.statement(first, quarterly);
        ASSERT_TRUE(back) << qPrintable(records.lastError());
        EXPECT_EQ(back->refund, typed.refund);
        EXPECT_EQ(back->refundTerm, QStringLiteral("P_55"));
        EXPECT_EQ(back->marks, typed.marks);
        EXPECT_EQ(back->reasons, typed.reasons);
        // The saved period returns the 40 that was typed, not a surplus looked up elsewhere.
        EXPECT_EQ(back->carriedOver, typed.carriedOver);
        // Nothing is saved for this period, so its statement can get the 130 from the record
        // before it alone.
        const auto following = records.statement(next, quarterly);
        ASSERT_TRUE(following);
        EXPECT_EQ(following->carriedOver, *Money::parse(QStringLiteral("130")));
        EXPECT_EQ(records.carriedFromPrevious(next, quarterly), std::optional<bool>(true));
        // The periods before these, month 4 and the quarter ending in 9, have no record. The
        // answer is a definite false, distinct from the empty optional.
        EXPECT_EQ(records.carriedFromPrevious(quarterly ? 12 : 5, quarterly), std::optional<bool>(false));
    }
    // Four saves in two rounds leave two records, so saving again replaces the record of the
    // period.
    EXPECT_EQ(c.dm->auditDeclarations.count().value_or(-1), 2);
}

} // namespace
} // namespace qx

namespace qx {
namespace {

// The first period of the year carries over the surplus of the year before's last period, kept
// in that year's table; without that table it takes what was typed.
TEST(JpkV7Records, TheFirstPeriodCarriesOverTheLastOneOfTheYearBefore)
{
    test::VatTestCompany c;
    ASSERT_TRUE(c.start()) << qPrintable(c.error());
    JpkV7Records records(*c.dm);
    // Asked before the table of 2025 exists: a missing table is a plain false and not an error.
    // The same object is asked again below and must then find the table, so the answer may not be
    // remembered.
    EXPECT_EQ(records.carriedFromPrevious(1, false), std::optional<bool>(false));
    const QString previous = c.dir() + QStringLiteral("2025/") + VatTables::auditDeclarationsPath() + QStringLiteral(".DB");
    // Makes the folders of the year before, as the test company starts with a 2026 working year.
    ASSERT_TRUE(QDir().mkpath(c.dir() + QStringLiteral("2025/DRUKI")));
    ASSERT_TRUE(Table::create(previous, VatTables::auditDeclarations()));
    {
        Table t;
        ASSERT_TRUE(t.open(previous));
        // Two months with different amounts, so that 300 proves December was taken and not the
        // first record found. December ends both the last month and the last quarter, which makes
        // it right for both rounds.
        for (const auto &[mc, surplus] : {std::pair{"11", "111"}, std::pair{"12", "300"}}) {
            t.insert();
            t.setValue(fld::MC, QLatin1String(mc));
            t.setMoney(fld::P62, *Money::parse(QLatin1String(surplus)));
            ASSERT_TRUE(t.post()) << qPrintable(t.lastError());
        }
    }
    for (const bool quarterly : {false, true}) {
        SCOPED_TRACE(quarterly ? "quarterly" : "monthly");
        EXPECT_EQ(records.carriedFromPrevious(1, quarterly), std::optional<bool>(true));
        // The first period is month 1, or month 3 for a quarter. The call above asks with month 1
        // in both rounds, so a month inside the first quarter must also lead to the year before.
        const auto first = records.statement(quarterly ? 3 : 1, quarterly);
        ASSERT_TRUE(first) << qPrintable(records.lastError());
        EXPECT_EQ(first->carriedOver, *Money::parse(QStringLiteral("300")));
    }
}

} // namespace
} // namespace qx
