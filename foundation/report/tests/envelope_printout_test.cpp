/*
 * Checks the envelope printout by writing real PDFs and reading them back with pdfinfo and
 * pdftotext, which must be on PATH. The first test walks the three sizes through name lookup, page
 * dimensions and address text, then the mapping from printer paper to envelope. The second follows
 * the margins from a file in the data folder into the report and its laid-out band.
 */
#include "foundation/contractors/EnvelopeMargins.h"
#include "foundation/report/EnvelopePrintout.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace qx {
namespace {

using test::TempDir;

QString run(const QString &program, const QStringList &args)
{
    // Waits at most 30 seconds and ignores the exit code. A tool that is missing gives an empty
    // string, so the checks on its output fail rather than this function.
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

const EnvelopePrintout::Address Address{QStringLiteral("Zakład Usług Ogólnych"), QStringLiteral("Łukasz Nowak"),
                                        QStringLiteral("ul. Źródlana 7"), QStringLiteral("30-001"), QStringLiteral("Kraków")};

TEST(EnvelopePrintoutTest, PolishEnvelopeSizesInLandscapeWithTheAddress)
{
    TempDir dir;
    // The points follow from millimetres times 72 / 25.4: DL is 220 x 110 mm, so 623.6 and 311.8
    // round to 624 x 312.
    const struct {
        const char *name;
        EnvelopePrintout::Size size;
        const char *points; // pdfinfo's page size in whole points, landscape
    } cases[] = {
        {"DL", EnvelopePrintout::Size::DL, "624 x 312 pts"},
        {"C5", EnvelopePrintout::Size::C5, "649 x 459 pts"},
        {"C6", EnvelopePrintout::Size::C6, "459 x 323 pts"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The lower-case name must find the size too, while nameOf gives back the upper-case one.
        ASSERT_EQ(EnvelopePrintout::sizeNamed(QString::fromLatin1(c.name).toLower()), c.size);
        EXPECT_EQ(EnvelopePrintout::nameOf(c.size), QLatin1String(c.name));
        const QString file = dir.file(QLatin1String(c.name) + QStringLiteral(".pdf"));
        ASSERT_TRUE(EnvelopePrintout::report(Address, dir.path(), c.size).writePdf(file));
        const QString info = run(QStringLiteral("pdfinfo"), {file});
        EXPECT_TRUE(info.contains(QLatin1String(c.points))) << qPrintable(info);
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
        const QString text = run(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
        EXPECT_TRUE(text.contains(QStringLiteral("Zakład Usług Ogólnych\nŁukasz Nowak\nul. Źródlana 7\n30-001 Kraków")))
            << qPrintable(text);
    }
    EXPECT_FALSE(EnvelopePrintout::sizeNamed(QStringLiteral("A4")));
    // The printer's paper chooses the envelope; any other paper gives DL.
    EXPECT_EQ(EnvelopePrintout::sizeFor(QPageSize(QPageSize::C5E)), EnvelopePrintout::Size::C5);
    EXPECT_EQ(EnvelopePrintout::sizeFor(QPageSize(QPageSize::EnvelopeC6)), EnvelopePrintout::Size::C6);
    EXPECT_EQ(EnvelopePrintout::sizeFor(QPageSize(QPageSize::A4)), EnvelopePrintout::Size::DL);
}

TEST(EnvelopePrintoutTest, TheAddressStandsAtTheMarginsOfMarginesDan)
{
    TempDir dir;
    // Builds a new report on each call, so a margins file written or changed between calls shows
    // up in the next result. The pair is top, then left.
    auto firstBandTop = [&] {
        const report::Report r = EnvelopePrintout::report(Address, dir.path(), EnvelopePrintout::Size::DL);
        return std::make_pair(r.margins.top(), r.margins.left());
    };
    EXPECT_EQ(firstBandTop(), std::make_pair(10.0, 10.0)) << "no file: the printout's own margins";
    ASSERT_TRUE(EnvelopeMargins::write(dir.path(), {55.5, 110.0}));
    EXPECT_EQ(firstBandTop(), std::make_pair(55.5, 110.0));
    const QList<report::Page> pages = EnvelopePrintout::report(Address, dir.path(), EnvelopePrintout::Size::DL).layout();
    ASSERT_EQ(pages.size(), 1);
    ASSERT_EQ(pages[0].bands.size(), 1);
    EXPECT_DOUBLE_EQ(pages[0].bands[0].top, 55.5);
    // A file too short to hold both margins is not read.
    QFile shortFile(EnvelopeMargins::filePath(dir.path()));
    // WriteOnly truncates the valid file written above, so getting 10 and 10 again means the
    // defaults came back, not the earlier 55.5 and 110.
    ASSERT_TRUE(shortFile.open(QIODevice::WriteOnly));
    shortFile.write("12345678");
    shortFile.close();
    EXPECT_EQ(firstBandTop(), std::make_pair(10.0, 10.0));
}

} // namespace
} // namespace qx
