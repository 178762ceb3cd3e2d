/*
 * Exercises the report engine without a window: bands are added to a Report, layout() divides them
 * into pages of placed bands, and the tests read positions, texts and sums from those pages. Most
 * tests start from pageOfBands(), whose fixed heights make the expected page breaks simple
 * arithmetic. The PDF tests go one step further, write a file and inspect it with pdftotext and
 * pdffonts, which must be on PATH.
 */
#include "foundation/report/Report.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace qx::report {
namespace {

using test::TempDir;

// The texts a placed band prints, joined by "|".
QString textsOf(const Band &band)
{
    // Items other than texts, and empty texts, are skipped, so a rule or an unfilled placeholder
    // adds no stray separator.
    QStringList out;
    for (const Item &i : band.items())
        if (i.kind == Item::Text && !i.text.isEmpty())
            out << i.text;
    return out.join(u'|');
}

int count(const Page &page, Band::Kind kind)
{
    return int(std::count_if(page.bands.begin(), page.bands.end(), [&](const PlacedBand &b) { return b.band.kind() == kind; }));
}

// Gives the first band of the kind, or null when the page has none. The pointer goes into the
// page's own list, so the page must outlive it.
const PlacedBand *find(const Page &page, Band::Kind kind)
{
    for (const PlacedBand &b : page.bands)
        if (b.band.kind() == kind)
            return &b;
    return nullptr;
}

// An A4 page with 10 mm margins: a 20 mm page header, a 10 mm column header and a 7 mm footer
// leave 240 mm for the body (from 40 to 280 mm). The footer says which page of how many.
Report pageOfBands()
{
    // The body height is 297 - 2 * 10 - 20 - 10 - 7 = 240 mm, and the footer's top is 297 - 10 - 7
    // = 280 mm. The numbers in the tests below rest on these heights.
    Report r;
    r.pageHeader = Band(Band::PageHeader, 20);
    r.pageHeader.text({0, 0, 100, 6}, QStringLiteral("Nagłówek"), Font::sans(10));
    r.columnHeader = Band(Band::ColumnHeader, 10);
    r.columnHeader.text({0, 0, 100, 6}, QStringLiteral("Kolumny"), Font::sans(10));
    r.pageFooter = Band(Band::PageFooter, 7);
    // The text is left empty as a placeholder: the hook below fills items()[0], so this must stay
    // the footer's first item.
    r.pageFooter.text({0, 0, 100, 6}, QString(), Font::sans(8));
    r.pageFooter.beforePrint = [](Band &b, const PageInfo &p) {
        b.items()[0].text = QStringLiteral("Strona : %1 / %2").arg(p.page).arg(p.pages);
        return true;
    };
    return r;
}

Band detail(double height, const QString &text = QStringLiteral("pozycja"))
{
    // The text takes only the left 50 mm, which leaves room for a growing text beside it.
    Band b(Band::Detail, height);
    b.text({0, 0, 50, 5}, text, Font::serif(10));
    return b;
}

// A text of n short paragraphs: n lines in a wide enough rectangle.
QString lines(int n)
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << QStringLiteral("wiersz %1").arg(i + 1);
    return out.join(u'\n');
}

TEST(ReportLayoutTest, PageDivision)
{
    // These two checks guard the "growing bands" case against a change of font metrics. Seven
    // lines must be lower than 240 / 8 = 30 mm, so that eight bands fit, and higher than 240 / 9 =
    // 26.7 mm, so that a ninth does not.
    const double lineHeight = wrappedHeight(QStringLiteral("wiersz"), Font::serif(10), 100);
    ASSERT_GT(7 * lineHeight, 240.0 / 9);
    ASSERT_LT(7 * lineHeight, 240.0 / 8);
    struct Step {
        Band::Kind kind;
        double height;
        int repeat = 1;
        int growingLines = 0; // a growing text of this many lines in a 5 mm rectangle
    };
    // Each expected split can be worked out from the 240 mm body. For "group kept with its first
    // detail", 23 details take 230 mm; the group would end at 235, but its detail would need 245,
    // so the group moves too and page two holds three bands. With 22 details the group and its
    // detail end at 235 and stay, and the last detail moves. In the title case 50 mm leave 190,
    // which is 19 details and the title: 20 bands.
    const struct Case {
        const char *name;
        QList<Step> steps;
        // Counts whatever is not a page header, column header or footer, so titles, groups,
        // sub-details and summaries are included. Its length is also the expected number of pages.
        QList<int> bodyBandsPerPage;
        int summaryOnPage; // 0: none
    } cases[] = {
        {"fills one page exactly", {{Band::Detail, 10, 24}}, {24}, 0},
        {"one band more starts a page", {{Band::Detail, 10, 25}}, {24, 1}, 0},
        {"summary that fits", {{Band::Detail, 10, 23}, {Band::Summary, 10}}, {24}, 1},
        {"summary moves whole", {{Band::Detail, 10, 23}, {Band::Summary, 15}}, {23, 1}, 2},
        {"group kept with its first detail", {{Band::Detail, 10, 23}, {Band::Group, 5}, {Band::Detail, 10, 2}}, {23, 3}, 0},
        {"group that fits with its detail", {{Band::Detail, 10, 22}, {Band::Group, 5}, {Band::Detail, 10, 2}}, {24, 1}, 0},
        {"sub-details follow their detail", {{Band::Detail, 10, 20}, {Band::SubDetail, 5, 10}}, {28, 2}, 0},
        // Seven lines grow a 5 mm text to about 28 mm: eight such bands fill a page.
        {"growing bands", {{Band::Detail, 5, 10, 7}}, {8, 2}, 0},
        {"a band taller than a page prints alone", {{Band::Detail, 10}, {Band::Detail, 300}, {Band::Detail, 10}}, {1, 1, 1}, 0},
        {"three pages", {{Band::Detail, 10, 60}}, {24, 24, 12}, 0},
        {"no body bands", {}, {0}, 0},
        // A title opens the first page; the column header comes under it, over the details.
        {"title, then details", {{Band::Title, 50}, {Band::Detail, 10, 20}}, {20, 1}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Report r = pageOfBands();
        for (const Step &s : c.steps)
            for (int i = 0; i < s.repeat; ++i) {
                // Other kinds replace this band with one that has no text: only their height
                // matters to the division.
                Band b = detail(s.height);
                if (s.kind != Band::Detail)
                    b = Band(s.kind, s.height);
                if (s.growingLines > 0)
                    b.growingText({60, 0, 100, 5}, lines(s.growingLines), Font::serif(10));
                r.add(b);
            }
        const QList<Page> pages = r.layout();
        // Has to stop the test on a mismatch, because the loop below indexes bodyBandsPerPage by
        // page. The case without body bands still expects one page, with its header and footer.
        ASSERT_EQ(pages.size(), c.bodyBandsPerPage.size());
        const int total = int(pages.size());
        for (int p = 0; p < total; ++p) {
            SCOPED_TRACE(p + 1);
            const Page &page = pages[p];
            const int body = int(page.bands.size()) - count(page, Band::PageHeader) - count(page, Band::ColumnHeader)
                             - count(page, Band::PageFooter);
            EXPECT_EQ(body, c.bodyBandsPerPage[p]);
            EXPECT_EQ(count(page, Band::PageHeader), 1);
            // A page without body bands gets no column header either, as there is nothing for it
            // to stand over.
            EXPECT_EQ(count(page, Band::ColumnHeader), body > 0 ? 1 : 0);
            if (body > 0) {
                // The column header stands over the first band that is not a title.
                int at = 0;
                // The loop needs no bounds check as long as a page with body bands has at least
                // one that is neither header nor title, which holds for the cases above.
                while (page.bands[at].band.kind() == Band::PageHeader || page.bands[at].band.kind() == Band::Title)
                    ++at;
                EXPECT_EQ(page.bands[at].band.kind(), Band::ColumnHeader);
            }
            const PlacedBand *footer = find(page, Band::PageFooter);
            ASSERT_NE(footer, nullptr);
            // Page one already shows the final total, so the footer's hook must see the page count
            // of the whole report, not the count so far.
            EXPECT_EQ(textsOf(footer->band), QStringLiteral("Strona : %1 / %2").arg(p + 1).arg(total));
            EXPECT_DOUBLE_EQ(footer->top, 280.0);
            // Bands follow each other without overlapping, and none but an oversized one
            // reaches into the footer.
            double y = 10;
            // Starts at the 10 mm top margin and expects each band to begin exactly where the one
            // before it ends. The footer is skipped because it stands at a fixed place at the
            // bottom, however full the page is.
            for (const PlacedBand &b : page.bands) {
                if (b.band.kind() == Band::PageFooter)
                    continue;
                EXPECT_NEAR(b.top, y, 1e-9);
                y = b.top + b.band.height();
            }
            // The small allowance keeps rounding in sums of heights from counting as an overrun
            // when a page is filled exactly to 280 mm.
            if (y > 280.001) {
                EXPECT_EQ(body, 1) << "only a band taller than the page overruns it";
            }
            // Pages count from 1 here, so a summaryOnPage of 0 matches no page and expects no
            // summary anywhere.
            EXPECT_EQ(count(page, Band::Summary), c.summaryOnPage == p + 1 ? 1 : 0);
        }
    }
}

TEST(ReportLayoutTest, GrowingTextMovesWhatIsUnderItAndStretchesWhatIsBesideIt)
{
    // The items stand for the different positions around the growing text, which spans 5 to 10 mm:
    // one ending where it starts, the text itself, one starting under it at 12 mm, and a rule
    // running the band's full height beside it. The checks below find them by this order of
    // adding.
    Band b(Band::Detail, 20);
    b.text({0, 0, 20, 5}, QStringLiteral("Lp"), Font::serif(10));
    b.growingText({20, 5, 60, 5}, lines(4), Font::serif(10));
    b.text({20, 12, 60, 5}, QStringLiteral("pod spodem"), Font::serif(10));
    b.line({90, 0}, {90, 20});
    const Band g = b.grown();
    const double need = wrappedHeight(lines(4), Font::serif(10), 60);
    const double growth = need - 5;
    // With at least 8 mm of growth the text ends below 18 mm, well past the 12 mm where the next
    // one started, so the two would overlap if it did not move.
    ASSERT_GT(growth, 8.0);
    EXPECT_NEAR(g.height(), 20 + growth, 1e-9);
    EXPECT_EQ(g.items()[0].rect, QRectF(0, 0, 20, 5)) << "above: stays";
    EXPECT_NEAR(g.items()[1].rect.height(), need, 1e-9);
    EXPECT_NEAR(g.items()[2].rect.top(), 12 + growth, 1e-9) << "under: moves down";
    EXPECT_NEAR(g.items()[3].rect.bottom(), 20 + growth, 1e-9) << "beside: the rule stretches";

    // A text that fits, or an empty one, changes nothing; a long line wraps at the width.
    Band fits(Band::Detail, 10);
    fits.growingText({0, 0, 100, 10}, QStringLiteral("krótki"), Font::serif(10));
    fits.growingText({0, 0, 100, 10}, QString(), Font::serif(10));
    EXPECT_EQ(fits.grown().height(), 10);
    Band wraps(Band::Detail, 5);
    wraps.growingText({0, 0, 30, 5}, QStringLiteral("Łopata ogrodowa z trzonkiem jesionowym, hartowana"), Font::serif(10));
    EXPECT_GT(wraps.grown().height(), 10);
}

TEST(ReportLayoutTest, SumsByPageAndInTotalWithHooksThatLeaveBandsOut)
{
    Report r = pageOfBands();
    // Replaces the page-number hook from pageOfBands(), so the footer prints the sums of its own
    // page and of the whole report.
    r.pageFooter.beforePrint = [](Band &b, const PageInfo &p) {
        b.items()[0].text = QStringLiteral("strona %1: %2, razem %3")
                                .arg(p.page)
                                .arg(p.pageSums.value(QStringLiteral("netto")).format(), p.totalSums.value(QStringLiteral("netto")).format());
        return true;
    };
    for (int i = 1; i <= 30; ++i) {
        Band b = detail(10, QStringLiteral("pozycja %1").arg(i));
        // An amount of 10000 units prints as 1,00, so band i adds i,00 and the expected sums are
        // sums of band numbers.
        b.sum(QStringLiteral("netto"), Money::fromUnits(i * 10000));
        // Every tenth band is left out by its hook: its amount is not added.
        b.beforePrint = [i](Band &, const PageInfo &) { return i % 10 != 0; };
        r.add(b);
    }
    Band summary(Band::Summary, 10);
    summary.text({0, 0, 100, 5}, QString(), Font::serif(10));
    summary.beforePrint = [](Band &b, const PageInfo &p) {
        b.items()[0].text = QStringLiteral("Razem : ") + p.totalSums.value(QStringLiteral("netto")).format();
        return true;
    };
    r.add(summary);
    const QList<Page> pages = r.layout();
    ASSERT_EQ(pages.size(), 2);
    // Page 1: bands 1..26 without 10 and 20 (24 bands); page 2: 27..29 and the summary.
    const int first = (26 * 27) / 2 - 10 - 20;
    const int all = (30 * 31) / 2 - 10 - 20 - 30;
    EXPECT_EQ(textsOf(find(pages[0], Band::PageFooter)->band),
              QStringLiteral("strona 1: %1,00, razem %1,00").arg(first));
    EXPECT_EQ(textsOf(find(pages[1], Band::PageFooter)->band),
              QStringLiteral("strona 2: %1,00, razem %2,00").arg(all - first).arg(all));
    EXPECT_EQ(textsOf(find(pages[1], Band::Summary)->band), QStringLiteral("Razem : %1,00").arg(all));
}

QString run(const QString &program, const QStringList &args)
{
    // A timeout, a program that does not start or a non-zero exit gives a marker naming the
    // program instead of its output, so the failed check that prints it shows the cause.
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<%1 failed>").arg(program);
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(ReportPdfTest, PolishLettersAndPageNumbersAreTextInThePdfWithTheFontsEmbedded)
{
    TempDir dir;
    const QString letters = QStringLiteral("ĄĆĘŁŃÓŚŹŻ ąćęłńóśźż");
    Report r = pageOfBands();
    r.title = QStringLiteral("Próba");
    Band first(Band::Title, 20);
    first.text({0, 0, 180, 8}, QStringLiteral("Zażółć gęślą jaźń: ") + letters, Font::serif(12, true));
    first.text({0, 10, 180, 8}, QStringLiteral("Sans: ") + letters, Font::sans(10));
    r.add(first);
    // The 20 mm title leaves room for 22 details on page one and the other 8 go to page two, hence
    // the two pages expected below.
    for (int i = 0; i < 30; ++i)
        r.add(detail(10, QStringLiteral("Pozycja nr %1").arg(i + 1)));
    const QString file = dir.file(QStringLiteral("raport.pdf"));
    QString error;
    ASSERT_TRUE(r.writePdf(file, &error)) << qPrintable(error);

    const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("Zażółć gęślą jaźń: ") + letters)) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("Sans: ") + letters));
    EXPECT_TRUE(text.contains(QStringLiteral("Strona : 1 / 2")));
    EXPECT_TRUE(text.contains(QStringLiteral("Strona : 2 / 2")));
    EXPECT_TRUE(text.contains(QStringLiteral("Pozycja nr 30")));
    // pdftotext ends each page with a form feed, so counting them counts the pages.
    EXPECT_EQ(text.count(u'\f'), 2) << "two pages";

    // Every font is embedded, and they are the Liberation families.
    const QStringList fonts = run(QStringLiteral("pdffonts"), {file}).split(u'\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(fonts.isEmpty());
    bool serif = false, sans = false;
    for (const QString &f : fonts) {
        EXPECT_TRUE(f.contains(QLatin1String(" yes "))) << qPrintable(f);
        serif = serif || f.contains(QLatin1String("LiberationSerif"));
        sans = sans || f.contains(QLatin1String("LiberationSans"));
    }
    EXPECT_TRUE(serif && sans) << qPrintable(fonts.join(u'\n'));
}

TEST(ReportPdfTest, AFileThatCannotBeWrittenIsReported)
{
    TempDir dir;
    Report r = pageOfBands();
    r.add(detail(10));
    QString error;
    // The folders in this path do not exist in the new temporary folder, and writePdf is expected
    // to fail rather than create them.
    EXPECT_FALSE(r.writePdf(dir.file(QStringLiteral("brak/katalogu/raport.pdf")), &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Nie można zapisać pliku PDF "))) << qPrintable(error);
}

} // namespace
} // namespace qx::report
