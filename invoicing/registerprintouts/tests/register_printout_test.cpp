/*
 * Prints registers and summaries of a few known documents and compares the text with golden files
 * and with figures worked out by hand. A test writes its documents through make() or
 * salesDocuments(), then hands printed() a lambda that calls RegisterReports and gets back the
 * bytes of the exported file. expectGolden() compares those bytes, and text() decodes them for
 * closer checks. Tests that need no file turn bufor off and read the module's preview instead.
 * Contractors written straight to the catalog need dm->contractors.refresh() before a report runs.
 */
#include "invoicing/registerprintouts/RegisterPrintout.h"
#include "invoicing/registerprintouts/RegisterReports.h"
#include "qx/FieldNames.h"

#include "foundation/core/PolishEncoding.h"
#include "foundation/printing/TextPrintModule.h"
#include "invoicing/printing/tests/PrintedDocumentsFixture.h"
#include "invoicing/testing/GoldenFile.h"

#include <QFile>

#include <algorithm>

namespace qx::test {
namespace {

using Kind = RegisterSummary::Kind;

// Registers and summaries of a small company, printed as the uncut text file and compared
// byte for byte with the expected files. QX_UPDATE_GOLDEN=1 writes the expected files anew
// instead (read each one before keeping it).
class RegisterPrintoutTest : public PrintedDocumentsFixture {
protected:
    struct Document {
        const char *rd;
        const char *date;
        const char *buyer;
        const char *nip;
        QList<LineInput> lines;
        const char *supplierDocument = nullptr; // purchases: ZBANK
        const char *issued = nullptr;           // purchases: DATAS
    };

    // Enters one document through the session: the register first, then the header fields, then
    // the lines. The assertion returns only from this helper, so after a failed begin() the
    // calling test goes on without the document.
    void make(const Document &d)
    {
        ASSERT_TRUE(session->begin(QLatin1String(d.rd)));
        header("DATA", QLatin1String(d.date));
        header("ONAZ1", QString::fromUtf8(d.buyer));
        header("ONIP", QLatin1String(d.nip));
        if (d.supplierDocument)
            header("ZBANK", QLatin1String(d.supplierDocument));
        if (d.issued)
            header("DATAS", QLatin1String(d.issued));
        for (const LineInput &l : d.lines)
            line(l);
    }

    // The three sales documents: the first of three rates, the second of two others.
    void salesDocuments()
    {
        // The figures the other tests expect come from here. Net: 136.50 + 45.50 + 39.90 in this
        // document, 120.00 + 300.00 in the second and 45.50 in the third, 687.40 in all. A changed
        // price, rate or date changes the golden files too.
        make({"AFV", "2026.04.02", "Zakład Usług Ogólnych Łukasz Nowak", "951-123-45-67",
              {{"Łopata ogrodowa", "szt", "23", 3, "45.50", nullptr, "25.73.10"},
               {"Nasiona trawy", "kg", " 8", 2.5, "18.20", nullptr, "01.19.10"},
               {"Książka „Ogród”", "szt", " 5", 1, "39.90"}}});
        make({"AFV", "2026.04.09", "Eksport Północ sp. j.", "5260001246",
              {{"Sadzonki do wywozu", "szt", " 0", 10, "12.00"}, {"Szkolenie", "usł", "ZW", 1, "300.00"}}});
        make({"AFV", "2026.04.20", "Zakład Usług Ogólnych Łukasz Nowak", "951-123-45-67",
              {{"Łopata ogrodowa", "szt", "23", 1, "45.50", nullptr, "25.73.10"}}});
    }

    // Prints to a file through the given function and returns the raw bytes. A lower linesPerPage
    // forces page breaks with few documents. The checks are EXPECT because GoogleTest's ASSERT
    // macros need a function returning void.
    QByteArray printed(const std::function<bool(TextPrintModule &)> &print, int linesPerPage = 70)
    {
        TextPrintModule module;
        module.settings.typWydruku = PrintSettings::drBW;
        module.settings.pl = PrintSettings::drLATIN852;
        module.settings.maxLiniaDOS = linesPerPage;
        module.Auto = true;
        module.exportFileName = dir.file(QStringLiteral("rejestr.txt"));
        // An old file is removed first, so a print that writes nothing fails at open() instead of
        // passing on the output of an earlier call in the same test.
        QFile::remove(module.exportFileName);
        EXPECT_TRUE(print(module)) << qPrintable(messages.texts().join(u'\n'));
        // A buffered printout is written when it ends.
        QFile file(module.exportFileName);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << "nothing written";
        return file.readAll();
    }

    void expectGolden(const QByteArray &actual, const QString &name)
    {
        expectGoldenFile(actual, QStringLiteral(QX_REGISTER_PRINTOUT_GOLDEN "/%1.cp1250.txt").arg(name));
    }

    static QString text(const QByteArray &bytes) { return PolishEncoding::decodeWindows1250(bytes); }

    RegisterReports reports() { return RegisterReports(*dm); }
    const RegisterPeriod april{QStringLiteral("2026.04.01"), QStringLiteral("2026.04.30")};
};

TEST_F(RegisterPrintoutTest, TemplatesHaveTheirWidths)
{
    for (const QString &l : RegisterPrintout::headerLines(RegisterPrintout::Layout::Sales))
        EXPECT_EQ(l.size(), 117) << qPrintable(l);
    for (const QString &l : RegisterPrintout::headerLines(RegisterPrintout::Layout::Purchase))
        EXPECT_EQ(l.size(), 118) << qPrintable(l);
    for (Kind kind : {Kind::Contractors, Kind::Materials, Kind::Pkwiu, Kind::Marks, Kind::Rates})
        for (const QString &l : RegisterSummary::headerLines(kind))
            EXPECT_EQ(l.size(), 107) << qPrintable(l);
    // The final letter does not settle the layout: CFZ and DKZ are purchases, while GPZ also ends
    // in Z and still gets the sales layout.
    EXPECT_EQ(RegisterPrintout::layoutOf(QStringLiteral("CFZ")), RegisterPrintout::Layout::Purchase);
    EXPECT_EQ(RegisterPrintout::layoutOf(QStringLiteral("DKZ")), RegisterPrintout::Layout::Purchase);
    EXPECT_EQ(RegisterPrintout::layoutOf(QStringLiteral("AFV")), RegisterPrintout::Layout::Sales);
    EXPECT_EQ(RegisterPrintout::layoutOf(QStringLiteral("GPZ")), RegisterPrintout::Layout::Sales);
}

// The documents are all of April, so a register of March has no rows. It still prints, with its
// header and a RAZEM line, and counts as a success.
TEST_F(RegisterPrintoutTest, AnEmptyPeriodPrintsTheHeaderAndZeroTotals)
{
    salesDocuments();
    const QByteArray out = printed([&](TextPrintModule &m) {
        return reports().printRegister(m, QStringLiteral("AFV"), {QStringLiteral("2026.03.01"), QStringLiteral("2026.03.31")});
    });
    EXPECT_TRUE(text(out).contains(QStringLiteral("|RAZEM")));
    EXPECT_FALSE(text(out).contains(QStringLiteral("|1  |")));
    expectGolden(out, QStringLiteral("rejestr-pusty"));
}

TEST_F(RegisterPrintoutTest, SalesRegisterOfThreeRatesAndItsTotals)
{
    salesDocuments();
    const QByteArray out = printed([&](TextPrintModule &m) { return reports().printRegister(m, QStringLiteral("AFV"), april); });
    expectGolden(out, QStringLiteral("rejestr-sprzedazy"));
    // The three-rate document's further rates have rows of their own, and every rate enters
    // the totals in the order it first came.
    const QStringList rows = text(out).split(QStringLiteral("\r\n"));
    qsizetype total = rows.size() - 1;
    while (total >= 0 && !rows[total].startsWith(QLatin1String("|RAZEM ")))
        --total;
    ASSERT_GE(total, 0);
    // The RAZEM row carries the first rate as well as the overall totals; the other rates follow
    // in rows of their own down to the closing double line. The rate code is the two characters at
    // offset 59.
    QStringList rates;
    for (qsizetype i = total; i < rows.size() && !rows[i].startsWith(u'='); ++i)
        rates << rows[i].mid(59, 2);
    EXPECT_EQ(rates, (QStringList{"23", " 8", " 5", " 0", "ZW"}));
    // VAT is rounded in each document before it is added: 31.40 + 3.64 + 2.00 for the first and
    // 10.47 for the third make 47.51. Taking 23% of the joint 182.00 would give 41.86 and a total
    // of 47.50. Gross is 687.40 + 47.51 = 734.91.
    EXPECT_TRUE(rows[total].endsWith(QStringLiteral("|    687,40|     47,51|     734,91|")));
}

// The dates given are those of the first two documents, which shows that both ends are included;
// the third, of 20 April, stays out.
TEST_F(RegisterPrintoutTest, TheHalfOfAMonthAndTheMarkedDocuments)
{
    salesDocuments();
    const QByteArray half = printed([&](TextPrintModule &m) {
        return reports().printRegister(m, QStringLiteral("AFV"), {QStringLiteral("2026.04.02"), QStringLiteral("2026.04.09")});
    });
    EXPECT_TRUE(text(half).contains(QStringLiteral("Faktury sprzedaży za okres od 2026.04.02 do 2026.04.09")));
    EXPECT_EQ(text(half).count(QStringLiteral("|FV 1 ")) + text(half).count(QStringLiteral("|FV 2 ")), 2);
    EXPECT_FALSE(text(half).contains(QStringLiteral("|FV 3 ")));

    // Marked: in the order marked, whatever the period.
    dm->selectDocuments(QStringLiteral("AFV"), QStringLiteral("13"), false);
    // Bookmarks come from dm->headers, so the register has to be selected before the documents can
    // be located there. Taking 3 before 1 makes the order differ from that of numbers and dates:
    // the printout must list FV 3 as row 1 and FV 1 as row 2.
    QList<Bookmark> marked;
    for (qint64 nrd : {3, 1}) {
        ASSERT_TRUE(dm->headers.locate({QStringLiteral("NRD")}, {nrd}));
        marked << dm->headers.bookmark();
    }
    const QString out = text(printed([&](TextPrintModule &m) { return reports().printMarked(m, QStringLiteral("AFV"), marked); }));
    EXPECT_TRUE(out.contains(QStringLiteral("Faktury sprzedaży wg oznaczonych pozycji")));
    ASSERT_TRUE(out.contains(QStringLiteral("|1  |FV 3 ")));
    EXPECT_TRUE(out.contains(QStringLiteral("|2  |FV 1 ")));
    EXPECT_FALSE(out.contains(QStringLiteral("FV 2 ")));
}

// The supplier's number does not fit one row: FA/2026/04/000123/ZW has 20 characters and is cut
// after 10, so FA/2026/04 prints in the first row beside DATA and /000123/ZW in the second beside
// DATAS.
TEST_F(RegisterPrintoutTest, PurchaseRegisterOfTwoLinesPerDocument)
{
    make({"CFZ", "2026.04.03", "Hurtownia Ogrodnicza „Zielony Świat” sp.k. Łódź", "7780001122",
          {{"Nawóz", "kg", "23", 100, "4.20"}, {"Doniczki", "szt", " 8", 50, "1.10"}, {"Ziemia", "wor", " 5", 20, "9.99"}},
          "FA/2026/04/000123/ZW",
          "2026.03.31"});
    make({"CFZ", "2026.04.10", "Usługi Transportowe Jan Kowal", "5251234567", {{"Transport", "usł", "23", 1, "250.00"}},
          "12/2026", "2026.04.08"});
    const QByteArray out = printed([&](TextPrintModule &m) { return reports().printRegister(m, QStringLiteral("CFZ"), april); });
    expectGolden(out, QStringLiteral("rejestr-zakupow"));
    const QString t = text(out);
    EXPECT_TRUE(t.contains(QStringLiteral("|1  |FA/2026/04|2026.04.03|7780001122")));
    EXPECT_TRUE(t.contains(QStringLiteral("|   |/000123/ZW|2026.03.31|")));
}

TEST_F(RegisterPrintoutTest, AFullPageClosesWithItsTotalsAndTheNextRepeatsTheHeader)
{
    salesDocuments();
    for (int i = 0; i < 6; ++i)
        make({"AFV", "2026.04.21", "Odbiorca detaliczny", "", {{"Łopata ogrodowa", "szt", "23", 1, "10.00"}}});
    const QByteArray out = printed(
        [&](TextPrintModule &m) { return reports().printRegister(m, QStringLiteral("AFV"), april); }, 20);
    expectGolden(out, QStringLiteral("rejestr-strony"));
    const QStringList pages = text(out).split(u'\f');
    ASSERT_GE(pages.size(), 2);
    // Pages are compared in pairs, so the last one is not asked for a page total. With p counted
    // from 0, the page after p bears the number p + 2: at p = 0 the second page says Strona : 2.
    for (int p = 0; p + 1 < pages.size(); ++p) {
        EXPECT_TRUE(pages[p].contains(QStringLiteral("|RAZEM STRONA"))) << p;
        EXPECT_TRUE(pages[p + 1].contains(QStringLiteral("|Dowodu |FAKTURY"))) << p;
        EXPECT_TRUE(pages[p + 1].contains(QStringLiteral("Strona : %1").arg(p + 2))) << p;
    }
    EXPECT_TRUE(pages.last().contains(QStringLiteral("|RAZEM ")));
}

// A year of a large company does not fit the designed places: its amount columns grow, all
// by the same width, and no amount prints as "#".
TEST_F(RegisterPrintoutTest, AmountsTooLongForTheirPlacesWidenTheAmountColumns)
{
    salesDocuments();
    // Net 250,000,000.00 and VAT 57,500,000.00 give 307,500,000.00 gross; with the 734.91 of the
    // other documents the total is 307,500,734.91, printed without thousands separators.
    make({"AFV", "2026.04.22", "Budowa Autostrady S.A.", "5260001246", {{"Roboty drogowe", "usł", "23", 1, "250000000.00"}}});
    for (const auto &[layout, print] :
         {std::pair{117, std::function<bool(TextPrintModule &)>([&](TextPrintModule &m) {
              return reports().printRegister(m, QStringLiteral("AFV"), april);
          })},
          std::pair{107, std::function<bool(TextPrintModule &)>([&](TextPrintModule &m) {
              return reports().printSummary(m, QStringLiteral("AFV"), Kind::Rates, april);
          })}}) {
        const QStringList lines = text(printed(print)).split(QStringLiteral("\r\n"));
        int framed = 0;
        qsizetype width = -1;
        for (const QString &l : lines) {
            EXPECT_FALSE(l.contains(u'#')) << qPrintable(l);
            if (!l.startsWith(u'|') && !l.startsWith(u'='))
                continue;
            ++framed;
            if (width < 0)
                width = l.size();
            EXPECT_EQ(l.size(), width) << qPrintable(l);
        }
        // Guards against a printout with hardly any table, in which the width checks would pass
        // for want of rows.
        EXPECT_GT(framed, 8);
        EXPECT_GT(width, layout) << "the columns grew";
        // Five amount columns in the register and three in the summary (net, VAT, gross) widen
        // equally, so the growth divides by their number; four more characters in each add 20 or
        // 12.
        EXPECT_EQ((width - layout) % (layout == 117 ? 5 : 3), 0);
        EXPECT_TRUE(text(printed(print)).contains(QStringLiteral("307500734,91"))) << "the gross total in full";
    }
}

// Keys sort as text, unlike the register's order of first appearance: a code with a leading blank
// comes before 23, and the letters of ZW come after the digits. Without the blank, 5 and 8 would
// sort behind 23.
TEST_F(RegisterPrintoutTest, RateSummaryInTheOrderOfTheRateCodes)
{
    salesDocuments();
    const QByteArray out = printed(
        [&](TextPrintModule &m) { return reports().printSummary(m, QStringLiteral("AFV"), Kind::Rates, april); });
    expectGolden(out, QStringLiteral("zestawienie-stawki"));
    const auto summary = reports().summarize(QStringLiteral("AFV"), Kind::Rates, april);
    ASSERT_TRUE(summary);
    QStringList keys;
    for (const auto &g : summary->groups())
        keys << g.key;
    EXPECT_EQ(keys, (QStringList{" 0", " 5", " 8", "23", "ZW"}));
    EXPECT_EQ(summary->grandTotal().gross.format(), QStringLiteral("734,91"));
}

TEST_F(RegisterPrintoutTest, SummariesByMaterialPkwiuAndMark)
{
    salesDocuments();
    // The material row starts with blanks before the name, and the PKWiU row shows the code
    // together with its rate, as both form the key. For the marks only the total row is looked
    // for.
    const struct {
        Kind kind;
        const char *title;
        const char *row;
    } cases[] = {
        {Kind::Materials, "Faktury sprzedaży WG INDEKSU MATERIAŁOWEGO za okres", "      Łopata ogrodowa"},
        {Kind::Pkwiu, "Faktury sprzedaży WG PKWIU  za okres", "25.73.10           23"},
        {Kind::Marks, "Faktury sprzedaży WG OZNACZENIA SPRZEDAŻY/ZAKUPU za okres", "|RAZEM"},
        {Kind::Contractors, "Faktury sprzedaży WG KONTRAHENTÓW za okres", "Zakład Usług Ogólnych Łukasz Nowak"},
    };
    for (const auto &c : cases) {
        QString out;
        {
            TextPrintModule module;
            module.settings.bufor = false;
            ASSERT_TRUE(reports().printSummary(module, QStringLiteral("AFV"), c.kind, april));
            out = module.preview();
        }
        EXPECT_TRUE(out.contains(QString::fromUtf8(c.title))) << c.title;
        EXPECT_TRUE(out.contains(QString::fromUtf8(c.row))) << c.row << "\n" << qPrintable(out);
    }
    // Four units of the spade from two documents make one group.
    const auto materials = reports().summarize(QStringLiteral("AFV"), Kind::Materials, april);
    ASSERT_TRUE(materials);
    const auto groups = materials->groups();
    const auto spade = std::find_if(groups.begin(), groups.end(), [](const auto &g) { return g.key.contains(QStringLiteral("Łopata")); });
    ASSERT_NE(spade, groups.end());
    EXPECT_EQ(spade->quantity, Decimal::fromInt(4));
}

// Expected groups: number 7 has 100.00 + 300.00 = 400.00, number 8 has 200.00, and the buyer
// without a number has 400.00 under the typed name.
TEST_F(RegisterPrintoutTest, ContractorsAreGroupedByTheirNumberAndTheWindowsFiltersNeverCutASummary)
{
    // Two contractors of one name with numbers of their own, and a buyer typed without one.
    Table k;
    ASSERT_TRUE(k.open(fin(QStringLiteral("KONTRAHI.DB"))));
    for (int nr : {7, 8}) {
        k.insert();
        k.setValue(fld::NR, nr);
        k.setValue(fld::NAZWA1, QStringLiteral("Ogrody Sp. z o.o."));
        k.setValue(fld::SKROT, QStringLiteral("OGRODY"));
        ASSERT_TRUE(k.post());
    }
    // The catalog was written through a table of the test's own, so dm has to reread it before the
    // reports can find the new contractors.
    dm->contractors.refresh();
    const struct {
        const char *date, *onr;
        const char *price;
    } documents[] = {{"2026.01.10", "7", "100.00"}, {"2026.04.10", "8", "200.00"}, {"2026.04.11", "7", "300.00"},
                     {"2026.04.12", "", "400.00"}};
    for (const auto &d : documents) {
        make({"AFV", d.date, "Ogrody Sp. z o.o.", "", {{"Usługa", "usł", "23", 1, d.price}}});
        Table h;
        ASSERT_TRUE(h.open(fin(QStringLiteral("NAGFAKS.DB"))));
        // Each document has a date of its own, so the date alone finds the one just made.
        ASSERT_TRUE(h.locate({QStringLiteral("DATA")}, {QLatin1String(d.date)}));
        h.edit();
        h.setValue(fld::ONR, QLatin1String(d.onr));
        ASSERT_TRUE(h.post());
    }
    // The window shows April's unsettled documents only; the summary reads the whole period.
    dm->selectDocuments(QStringLiteral("AFV"), QStringLiteral("04"), true);
    const auto summary = reports().summarize(QStringLiteral("AFV"), Kind::Contractors,
                                             {QStringLiteral("2026.01.01"), QStringLiteral("2026.12.31")});
    ASSERT_TRUE(summary);
    QStringList rows;
    for (const auto &g : summary->groups())
        rows << g.key + u' ' + g.net.format();
    // A numbered contractor prints the SKROT, the other the name from the document. OGRODY sorts
    // before Ogrody since capitals precede small letters, and the two equal keys are ordered by
    // number, 7 before 8.
    EXPECT_EQ(rows, (QStringList{"OGRODY 400,00", "OGRODY 200,00", "Ogrody Sp. z o.o. 400,00"}));
}

TEST_F(RegisterPrintoutTest, AssortmentOfOneContractor)
{
    // The contractor gets the same name and NIP as the buyer of the first and third sales
    // documents; make() itself enters no contractor number.
    Table k;
    ASSERT_TRUE(k.open(fin(QStringLiteral("KONTRAHI.DB"))));
    k.insert();
    k.setValue(fld::NR, 5);
    k.setValue(fld::NAZWA1, QStringLiteral("Zakład Usług Ogólnych Łukasz Nowak"));
    k.setValue(fld::NIP, QStringLiteral("951-123-45-67"));
    k.setValue(fld::KOD, QStringLiteral("30-001"));
    k.setValue(fld::MIEJSC, QStringLiteral("Kraków"));
    ASSERT_TRUE(k.post());
    dm->contractors.refresh();
    salesDocuments();
    TextPrintModule module;
    module.settings.bufor = false;
    ASSERT_TRUE(reports().printAssortment(module, QStringLiteral("AFV"), 5, april));
    const QString out = module.preview();
    EXPECT_TRUE(out.contains(QStringLiteral("Zestawienie sprzedaży wg asortymentu za okres od 2026.04.01 do 2026.04.30")));
    EXPECT_TRUE(out.contains(QStringLiteral("&G   30-001  Kraków")));
    EXPECT_TRUE(out.contains(QStringLiteral("Łopata ogrodowa")));
    EXPECT_FALSE(out.contains(QStringLiteral("Sadzonki"))) << "another buyer's document";
}

// A refusal shows in the false result, in lastError(), in a message and in an empty preview. The
// cases are a month without its zero, a month 13, an end before the start, two different years and
// an unknown register.
TEST_F(RegisterPrintoutTest, WrongPeriodsAndRegistersAreRefusedWithAMessage)
{
    const struct {
        const char *from, *to, *register_;
        const char *message;
    } cases[] = {
        {"2026.4.01", "2026.04.30", "AFV", "Niepoprawna data okresu: 2026.4.01"},
        {"2026.04.01", "2026.13.01", "AFV", "Niepoprawna data okresu: 2026.13.01"},
        {"2026.04.30", "2026.04.01", "AFV", "Początek okresu (2026.04.30) jest późniejszy"},
        {"2025.12.01", "2026.01.31", "AFV", "Okres musi leżeć w jednym roku"},
        {"2026.04.01", "2026.04.30", "QQ", "Nie znaleziono rejestru QQ"},
    };
    for (const auto &c : cases) {
        messages.clear();
        TextPrintModule module;
        module.settings.bufor = false;
        RegisterReports r = reports();
        EXPECT_FALSE(r.printRegister(module, QLatin1String(c.register_), {QLatin1String(c.from), QLatin1String(c.to)}));
        EXPECT_TRUE(r.lastError().startsWith(QString::fromUtf8(c.message))) << qPrintable(r.lastError());
        EXPECT_TRUE(messages.texts().join(u'\n').contains(QString::fromUtf8(c.message)));
        EXPECT_TRUE(module.preview().isEmpty());
    }
    // The 31st closes any month, as the period dialog proposes it.
    EXPECT_EQ(RegisterPeriod::ofMonth(QStringLiteral("2026.02.14")).problem(), QString());
    EXPECT_EQ(RegisterPeriod::ofMonth(QStringLiteral("2026.02.14")).to, QStringLiteral("2026.02.31"));
}

} // namespace
} // namespace qx::test
