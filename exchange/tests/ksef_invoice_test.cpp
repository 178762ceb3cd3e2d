/*
 * Tests the way of an invoice out to KSeF XML and back. Documents are described as text for add(),
 * which leaves the new one current in dm->headers; writeCurrent() then writes that one, so the
 * order of add, write and check matters. The written XML is held against the FA(3) schema,
 * searched for expected elements, read back and imported as a purchase, or damaged on purpose to
 * see it refused. The last test needs no fixture and covers the KSeF number, the verification link
 * and the file hash.
 */
#include "exchange/KsefInvoiceReader.h"
#include "exchange/KsefInvoiceWriter.h"
#include "exchange/tests/ExchangeFixture.h"

#include "invoicing/documents/KsefState.h"
#include "invoicing/printing/GraphicInvoicePrintout.h"

#include <QFile>

namespace qx::test {
namespace {

constexpr const char *Fa3 = "ksef_fa_3/schemat_FA(3)_v1-0E.xsd";

class KsefTest : public ExchangeFixture {
protected:
    // The e-invoice of the document under dm.headers, checked by xmllint.
    QString writeCurrent(const QString &name)
    {
        const QString file = dir.file(name);
        QString error;
        const auto hash = KsefInvoiceWriter::writeFile(*dm, file, &error);
        // A failed write gives an empty name and leaves the reason in lastError, where the test
        // can print it with its assertion.
        if (!hash) {
            lastError = error;
            return {};
        }
        // A schema error is recorded without stopping: the name is still returned, so the test
        // goes on to its own checks of the text.
        EXPECT_EQ(schemaErrors(file, QLatin1String(Fa3)), QString()) << name.toStdString();
        return file;
    }
    static QString textOf(const QString &file)
    {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }
    int headerCount()
    {
        // Counting through a second Table on the same file leaves the cursor of dm->headers where
        // it stands.
        Table all;
        all.open(dm->headers.filePath());
        return int(all.recordCount());
    }
    QString lastError;
};

TEST_F(KsefTest, InvoiceCorrectionAdvanceAndCurrencyValidate)
{
    // An underscore stands for a space in a value, so the buyer's name arrives with spaces, and
    // its &, < and > must leave as entities. The three lines use three different VAT rates.
    add(QStringLiteral("DOKUMENT      RD=AFV DATA=2026.03.10 ONAZ1=Kowalski_&_<Syn>_\"Łódź\" ONIP=7740001454 "
                       "OUL=Długa_5 OKOD=90-001 OMIEJSC=Łódź TERMINZ=2026.03.24 SPZ=przelew_14_dni\n"
                       "NAZWA=Śruba ILOSC=1.5 CENA=10.00 SVAT=23\nNAZWA=Chleb ILOSC=2 CENA=3.00 SVAT=_5\n"
                       "NAZWA=Kurs ILOSC=1 CENA=100.00 SVAT=ZW\n"));
    const QString invoice = writeCurrent(QStringLiteral("faktura.xml"));
    ASSERT_FALSE(invoice.isEmpty()) << lastError.toStdString();
    const QString xml = textOf(invoice);
    // Just the ZW line belongs here, 1 x 100.00; the net values of the 23 and 5 lines would change
    // the sum.
    EXPECT_TRUE(xml.contains(QStringLiteral("<P_13_7>100.00</P_13_7>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<P_19>1</P_19>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("Kowalski &amp; &lt;Syn&gt;")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<FormaPlatnosci>6</FormaPlatnosci>")));
    // The file's hash is kept for the verification code.
    QFile f(invoice);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The hash is taken over the raw bytes, hence the second reading of the file instead of the
    // decoded text in xml.
    EXPECT_EQ(dm->headers.string(fld::SKROTKSEF), KsefState::fileHash(f.readAll()));

    // The corrected invoice was accepted by KSeF: the correction names its number.
    const QString number = QStringLiteral("5250001090-20260311-0100001AF629-") + KsefState::checksum(QStringLiteral("5250001090-20260311-0100001AF629"));
    QString why;
    // This has to come before the next add(), while the invoice is still the current header;
    // afterwards the cursor stands on the correction.
    ASSERT_TRUE(KsefState::setAccepted(dm->headers, number, QStringLiteral("2026.03.11"), &why)) << why.toStdString();
    add(QStringLiteral("KOREKTA       RD=BFV DATA=2026.03.15 TYT2=Rabat NRDZ1=2026031\nPOZ=1 ILOSC=1\n"));
    const QString correction = writeCurrent(QStringLiteral("korekta.xml"));
    ASSERT_FALSE(correction.isEmpty()) << lastError.toStdString();
    EXPECT_TRUE(textOf(correction).contains(QStringLiteral("<RodzajFaktury>KOR</RodzajFaktury>")));
    // A correction also carries the line as it was before the change, and StanPrzed marks that
    // copy.
    EXPECT_TRUE(textOf(correction).contains(QStringLiteral("<StanPrzed>1</StanPrzed>")));
    EXPECT_TRUE(textOf(correction).contains(QStringLiteral("<NrKSeFFaKorygowanej>") + number + QStringLiteral("</NrKSeFFaKorygowanej>")));

    // The register is AFV as for the first invoice, so the kind ZAL has to come from the content
    // of the document and not from RD.
    add(QStringLiteral("DOKUMENT      RD=AFV DATA=2026.04.01 ONIP=7740001454 SPZ=Faktura_zaliczkowa\n"
                       "NAZWA=Zaliczka ILOSC=1 CENA=1000.00 SVAT=23\n"));
    const QString advance = writeCurrent(QStringLiteral("zaliczka.xml"));
    ASSERT_FALSE(advance.isEmpty()) << lastError.toStdString();
    EXPECT_TRUE(textOf(advance).contains(QStringLiteral("<RodzajFaktury>ZAL</RodzajFaktury>")));
    EXPECT_TRUE(textOf(advance).contains(QStringLiteral("<Zamowienie>")));
}

TEST_F(KsefTest, RoundTripGivesTheSameLinesAndTotals)
{
    add(QStringLiteral("DOKUMENT      RD=AFV DATA=2026.03.10 ONAZ1=Nabywca ONIP=7740001454\n"
                       "NAZWA=Śruba ILOSC=3 CENA=10.00 SVAT=23\nNAZWA=Chleb ILOSC=2 CENA=3.50 SVAT=_8\n"
                       "NAZWA=Kurs ILOSC=1 CENA=100.00 SVAT=ZW\n"));
    // The totals are read before the import, which moves dm->headers to the new document. They are
    // net 30.00 + 7.00 + 100.00 = 137.00, VAT 6.90 + 0.56 = 7.46 and gross 144.46.
    const Money net = dm->headers.money(fld::NETTO), vat = dm->headers.money(fld::VAT), gross = dm->headers.money(fld::KWOTA);
    // The file is named after a KSeF number because the import takes the number from the name; the
    // checks at the end of the test depend on it.
    const QString file = writeCurrent(QStringLiteral("5250001090-20260310-0100001AF629-19.xml"));
    ASSERT_FALSE(file.isEmpty()) << lastError.toStdString();
    QString error;
    const auto read = KsefInvoiceReader::readFile(file, &error);
    ASSERT_TRUE(read) << error.toStdString();
    ASSERT_TRUE(KsefInvoiceReader::import(*dm, QStringLiteral("CFZ"), *read, &error)) << error.toStdString();
    EXPECT_EQ(dm->headers.string(fld::RD), QStringLiteral("CFZ"));
    EXPECT_EQ(dm->headers.money(fld::NETTO), net);
    EXPECT_EQ(dm->headers.money(fld::VAT), vat);
    EXPECT_EQ(dm->headers.money(fld::KWOTA), gross);
    // The parties change sides: the seller of the written invoice is the contractor of the
    // imported one, in place of the buyer 7740001454.
    EXPECT_EQ(dm->headers.string(fld::ONIP), QStringLiteral("5250001090"));
    EXPECT_EQ(dm->headers.string(fld::SKROTKSEF), read->hash);
    QStringList lines;
    // The written invoice has three lines of its own, so finding exactly three here also shows
    // that dm->lines holds the current document's lines alone.
    for (dm->lines.first(); !dm->lines.eof(); dm->lines.next())
        lines << dm->lines.string(fld::NAZWA) + QLatin1Char(' ') + dm->lines.string(fld::SVAT) + QLatin1Char(' ')
                     + dm->lines.money(fld::WNETTO).formatPlain();
    // The rate 8 is kept padded to two characters, which gives the double space after "Chleb".
    EXPECT_EQ(lines, (QStringList{"Śruba 23 30.00", "Chleb  8 7.00", "Kurs ZW 100.00"}));
    // The supplier is in the catalog now.
    Table catalog;
    // The catalog is opened as a separate table and stays open over the second import, so both
    // counts go through the same object. A count that fails reads as 0 and fails the check.
    ASSERT_TRUE(catalog.open(dm->contractors.filePath()));
    EXPECT_EQ(catalog.count(Condition().equal(fld::NIP, QStringLiteral("5250001090"))).value_or(0), 1);
    // A second file of the same supplier adds no second contractor.
    ASSERT_TRUE(KsefInvoiceReader::import(*dm, QStringLiteral("CFZ"), *read, &error)) << error.toStdString();
    EXPECT_EQ(catalog.count(Condition().equal(fld::NIP, QStringLiteral("5250001090"))).value_or(0), 1);
    // The KSeF number came with the file's name; the document is accepted with its date.
    EXPECT_EQ(dm->headers.string(fld::KSEF), QStringLiteral("5250001090-20260310-0100001AF629-19"));
    EXPECT_EQ(dm->headers.string(fld::DATAKSEF), QStringLiteral("2026.03.10"));
    EXPECT_EQ(KsefState::stageOf(dm->headers), KsefState::Stage::Accepted);
}

TEST_F(KsefTest, FilesThatFailTheSchemaOrDoNotAddUpLeaveNothing)
{
    add(QStringLiteral("DOKUMENT      RD=AFV DATA=2026.03.10 ONAZ1=Nabywca ONIP=7740001454\n"
                       "NAZWA=Śruba ILOSC=3 CENA=10.00 SVAT=23\n"));
    const QString file = writeCurrent(QStringLiteral("faktura.xml"));
    ASSERT_FALSE(file.isEmpty());
    const QString good = textOf(file);
    const int before = headerCount();
    // Each damaged text differs from the good one in a single point, or is no invoice at all. The
    // good amounts are 3 x 10.00 = 30.00 net and 30.00 + 6.90 = 36.90 due. The replacements need
    // the exact spelling of the written XML: where the pattern is missing, replace() changes
    // nothing and parse() would accept the text.
    const struct {
        const char *what;
        QString xml;
        const char *said;
    } cases[] = {
        {"not XML", QStringLiteral("<Faktura"), "poprawnym dokumentem XML"},
        {"schema", QString(good).replace(QStringLiteral("<P_2>"), QStringLiteral("<P_2x>")).replace(QStringLiteral("</P_2>"), QStringLiteral("</P_2x>")), "schematem"},
        {"line sum", QString(good).replace(QStringLiteral("<P_11>30.00</P_11>"), QStringLiteral("<P_11>31.00</P_11>")), "nie zgadza"},
        {"amount due", QString(good).replace(QStringLiteral("<P_15>36.90</P_15>"), QStringLiteral("<P_15>37.90</P_15>")), "P_15"},
        {"external entity", QStringLiteral("<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><Faktura>&x;</Faktura>"), "schematem"},
    };
    for (const auto &c : cases) {
        QString error;
        EXPECT_FALSE(KsefInvoice::parse(c.xml.toUtf8(), &error)) << c.what;
        // The expected fragment tells which check refused the text, so a case can't pass by
        // failing for another reason.
        EXPECT_TRUE(error.contains(QLatin1String(c.said))) << c.what << ": " << error.toStdString();
    }
    EXPECT_EQ(headerCount(), before);
}

TEST(KsefNumber, ChecksumShapeAndLink)
{
    EXPECT_TRUE(KsefState::isValidNumber(QStringLiteral("5265877635-20250826-0100001AF629-AF")));
    // The first wrong number differs in its checksum alone (AE for AF); the next one has a third
    // part of 11 characters instead of 12.
    EXPECT_FALSE(KsefState::isValidNumber(QStringLiteral("5265877635-20250826-0100001AF629-AE")));
    EXPECT_FALSE(KsefState::isValidNumber(QStringLiteral("5265877635-20250826-0100001AF62-AF")));
    // The link drops the hyphens of the NIP and turns the date round, from 2026.02.01 to
    // 01-02-2026.
    EXPECT_EQ(KsefState::verificationLink(QStringLiteral("111-111-11-11"), QStringLiteral("2026.02.01"),
                                          QStringLiteral("UtQp9Gpc51y-u3xApZjIjgkpZ01js-J8KflSPW8WzIE")),
              KsefState::verificationAddress()
                  + QStringLiteral("/invoice/1111111111/01-02-2026/UtQp9Gpc51y-u3xApZjIjgkpZ01js-J8KflSPW8WzIE"));
    // Empty input still gives a hash of full length, the same 43 characters as the one in the link
    // above.
    EXPECT_EQ(KsefState::fileHash(QByteArray()).size(), 43);
}

} // namespace
} // namespace qx::test
