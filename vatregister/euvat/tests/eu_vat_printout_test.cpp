#include "vatregister/euvat/EuVatPrintout.h"

#include "tests/support/TestSupport.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace qx {
namespace {

QString pdfText(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<pdftotext failed>");
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Sixty numbered supplies: the form holds 1..6, annex page 1 lines 7..59, page 2 line 60.
QList<EuVatLine> supplies()
{
    QList<EuVatLine> lines;
    for (int n = 1; n <= 60; ++n) {
        EuVatLine l;
        l.part = EuVatPart::A;
        l.number = n;
        l.country = QStringLiteral("DE");
        l.vatNumber = QStringLiteral("1000000%1").arg(n, 2, 10, QLatin1Char('0'));
        l.amount = Money::fromUnits(qint64(1000 + n) * Money::UnitsPerZloty);
        l.triangular = n % 10 == 0;
        lines.append(l);
    }
    return lines;
}

// Pictures to look at: QX_SCREENSHOT_DIR=dir keeps the PDF of annex page 1.
TEST(EuVatPrintoutTest, AnAnnexPageCarriesTheTaxpayerAndItsOwnRows)
{
    const EuVatPrintout::Taxpayer taxpayer{QStringLiteral("1234563218"), QStringLiteral("Przykładowa Firma")};
    test::TempDir dir;
    const QString target = qEnvironmentVariable("QX_SCREENSHOT_DIR");
    const struct {
        int page;
        QStringList shown, absent;
    } cases[] = {
        {1, {QStringLiteral("100000007"), QStringLiteral("1007"), QStringLiteral("100000059"), QStringLiteral("1059")},
         {QStringLiteral("100000006"), QStringLiteral("100000060")}},
        {2, {QStringLiteral("100000060"), QStringLiteral("1060")}, {QStringLiteral("100000059")}},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.page);
        const report::Report r = EuVatPrintout::annexPage(EuVatPart::A, k.page, supplies(), taxpayer, {});
        const QString file = target.isEmpty() ? dir.file(QStringLiteral("ue.pdf"))
                                              : QString(target + QStringLiteral("/vat-ue-a-%1.pdf").arg(k.page));
        QString why;
        ASSERT_TRUE(r.writePdf(file, &why)) << why.toStdString();
        const QString text = pdfText(file);
        EXPECT_TRUE(text.contains(QStringLiteral("VAT-UE/A"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("1234563218")));
        EXPECT_TRUE(text.contains(QStringLiteral("Przykładowa Firma")));
        for (const QString &s : k.shown)
            EXPECT_TRUE(text.contains(s)) << s.toStdString();
        for (const QString &s : k.absent)
            EXPECT_FALSE(text.contains(s)) << s.toStdString();
    }
    // Part C has no triangular column.
    bool triangular = false;
    for (const Vat7FormItem &item : EuVatPrintout::annexItems(EuVatPart::C, 1))
        triangular = triangular || item.field.startsWith(QStringLiteral("TROJ"));
    EXPECT_FALSE(triangular);
    EXPECT_EQ(EuVatPrintout::annexItems(EuVatPart::A, 1).last().text, QStringLiteral("VAT-UE/A strona 1"));
}

} // namespace
} // namespace qx
