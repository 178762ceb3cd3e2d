#include "foundation/store/Condition.h"
#include "foundation/store/Table.h"
#include "qx/FieldNames.h"
#include "apps/cli/tests/CliRun.h"
#include "tests/support/TestSupport.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>


TEST(Cli, InitMakesATreeThatStartsAndAnswers)
{
    qx::test::TempDir dir;
    const QString work = dir.path() + QStringLiteral("firma/");
    const QString year = QString::number(QDate::currentDate().year());
    Result r = cli({QStringLiteral("init"), work, QStringLiteral("--nazwa"), QStringLiteral("Piekarnia Łan")});
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    for (const QString &file : QStringList{QStringLiteral("FIRMA.DB"), QStringLiteral("fakturnik.DB"), QStringLiteral("VAT.DB"),
                                QStringLiteral("BAZA/PARAMETRY.DB"), year + QStringLiteral("/FIN/SOPIS.DB")})
        EXPECT_TRUE(qx::Table::tableExists(work + file)) << qPrintable(file);

    r = cli({QStringLiteral("info"), work});
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    EXPECT_TRUE(r.out.contains(QStringLiteral("Firma: Piekarnia Łan"))) << qPrintable(r.out);
    EXPECT_TRUE(r.out.contains(QStringLiteral("Rok: ") + year)) << qPrintable(r.out);
    EXPECT_TRUE(r.out.contains(QStringLiteral("Katalog firmy: ") + work)) << qPrintable(r.out);

    // A second init refuses and leaves the first tree alone.
    r = cli({QStringLiteral("init"), work});
    EXPECT_NE(r.exitCode, 0);
    r = cli({QStringLiteral("info"), work});
    EXPECT_TRUE(r.out.contains(QStringLiteral("Firma: Piekarnia Łan")));
}

TEST(Cli, StartUpRulesApplyToEveryCommand)
{
    qx::test::TempDir dir;
    const QString work = dir.path() + QStringLiteral("praca/");
    const QString company = dir.path() + QStringLiteral("Dane Firmy/");
    ASSERT_EQ(cli({QStringLiteral("init"), work}).exitCode, 0);
    ASSERT_EQ(cli({QStringLiteral("init"), company, QStringLiteral("--nazwa"), QStringLiteral("Inna")}).exitCode, 0);
    QDir().mkpath(company + QStringLiteral("2019"));

    // As on the programs' command line, "rok" counts only as the first two arguments.
    Result r = cli({QStringLiteral("info"), work, QStringLiteral("rok"), QStringLiteral("2019"),
                    QStringLiteral("dr=") + QString(company).replace(QLatin1Char(' '), QLatin1Char('_'))});
    EXPECT_TRUE(r.out.contains(QStringLiteral("Firma: Inna"))) << qPrintable(r.out);
    EXPECT_TRUE(r.out.contains(QStringLiteral("Rok: 2019"))) << qPrintable(r.out);
    // The 2019 directory has no tables yet: opening them is reported, the command still answers
    // and its exit code says that it failed.
    EXPECT_TRUE(r.err.contains(QStringLiteral("Błąd otwarcia bazy")) || r.err.isEmpty());
    EXPECT_EQ(r.exitCode != 0, r.err.contains(QStringLiteral("Błąd otwarcia bazy"))) << qPrintable(r.err);
}

TEST(Cli, RepairAndParameters)
{
    qx::test::TempDir dir;
    const QString work = dir.path();
    ASSERT_EQ(cli({QStringLiteral("init"), work}).exitCode, 0);
    Result r = cli({QStringLiteral("parametr"), work, QStringLiteral("163")});
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    EXPECT_EQ(r.out.trimmed(), QStringLiteral("200-01-;200-03-;721;226;"));
    r = cli({QStringLiteral("parametr"), work, QStringLiteral("163"), QStringLiteral("1;2;3;")});
    EXPECT_EQ(r.out.trimmed(), QStringLiteral("1;2;3;"));
    EXPECT_EQ(cli({QStringLiteral("parametr"), work, QStringLiteral("999")}).exitCode, 2);

    r = cli({QStringLiteral("naprawa"), work});
    EXPECT_EQ(r.exitCode, 0) << qPrintable(r.out + r.err);
    EXPECT_TRUE(r.out.contains(work + QStringLiteral("FIRMA naprawiono."))) << qPrintable(r.out);
    EXPECT_TRUE(r.out.trimmed().endsWith(QStringLiteral("KONIEC")));
}

TEST(Cli, DemoFillsANewCompanyAndRefusesAnExistingOne)
{
    qx::test::TempDir dir;
    const QString work = dir.path() + QStringLiteral("demo/");
    Result r = cli({QStringLiteral("demo"), work, QStringLiteral("--documents"), QStringLiteral("200"),
                    QStringLiteral("--seed"), QStringLiteral("3"), QStringLiteral("--rok"), QStringLiteral("2025"),
                    QStringLiteral("--nazwa"), QStringLiteral("Hurtownia Żuraw")});
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    EXPECT_TRUE(r.out.contains(QStringLiteral("Dokumenty: 200 "))) << qPrintable(r.out);
    EXPECT_TRUE(r.out.contains(QStringLiteral("Czas: "))) << qPrintable(r.out);
    {
        qx::Table headers;
        ASSERT_TRUE(headers.open(work + QStringLiteral("2025/FIN/NAGFAKS.DB")));
        EXPECT_EQ(headers.recordCount(), 200);
    }
    r = cli({QStringLiteral("info"), work, QStringLiteral("rok"), QStringLiteral("2025")});
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    EXPECT_TRUE(r.out.contains(QStringLiteral("Firma: Hurtownia Żuraw"))) << qPrintable(r.out);
    // Documents made by the program's own rules pass the database verification.
    r = cli({QStringLiteral("weryfikacja"), work, QStringLiteral("rok"), QStringLiteral("2025")});
    EXPECT_EQ(r.exitCode, 0) << qPrintable(r.out + r.err);
    EXPECT_TRUE(r.out.isEmpty()) << qPrintable(r.out);

    // A directory with a company is left alone.
    r = cli({QStringLiteral("demo"), work, QStringLiteral("--rok"), QStringLiteral("2025")});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.err.contains(QStringLiteral("są już dane firmy"))) << qPrintable(r.err);

    // Bad values are named in Polish and create nothing.
    const QString fresh = dir.path() + QStringLiteral("nowa/");
    const QList<std::pair<QStringList, QString>> bad = {
        {{QStringLiteral("--documents"), QStringLiteral("dużo")}, QStringLiteral("Nieprawidłowa liczba dokumentów: dużo")},
        {{QStringLiteral("--documents"), QStringLiteral("-5")}, QStringLiteral("Nieprawidłowa liczba dokumentów: -5")},
        {{QStringLiteral("--rok"), QStringLiteral("25")}, QStringLiteral("Nieprawidłowy rok: 25")},
        {{QStringLiteral("--seed"), QStringLiteral("x")}, QStringLiteral("Nieprawidłowy zarodek losowania: x")},
        {{QStringLiteral("--documents")}, QStringLiteral("Brak wartości opcji --documents")},
    };
    for (const auto &[options, message] : bad) {
        r = cli(QStringList{QStringLiteral("demo"), fresh} + options);
        EXPECT_EQ(r.exitCode, 2) << qPrintable(options.join(u' '));
        EXPECT_TRUE(r.err.contains(message)) << qPrintable(r.err);
        EXPECT_FALSE(QFile::exists(fresh + QStringLiteral("FIRMA.DB")));
    }
}

TEST(Cli, AddMakesNumberedDocumentsFromTextAndRefusesBadOnesWhole)
{
    qx::test::TempDir dir;
    const QString work = dir.path();
    const QString year = QString::number(QDate::currentDate().year());
    ASSERT_EQ(cli({QStringLiteral("init"), work}).exitCode, 0);
    const QString file = work + QStringLiteral("dokument.txt");
    auto addText = [&](const char *text) {
        QFile f(file);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text);
        f.close();
        return cli({QStringLiteral("add"), work, file});
    };
    auto storedHeaders = [&] {
        qx::Table t;
        t.open(work + year + QStringLiteral("/FIN/NAGFAKS.DB"));
        return t.recordCount();
    };

    // Good documents: the printed number and the totals (the new tree prices net).
    const struct {
        const char *text;
        const char *line; // after the number
        const char *number;
    } good[] = {
        {"DOKUMENT      RD=AFV ONAZ1=Firma_X\nILOSC=3 CENA=10.00 SVAT=23\n", "30.00\t6.90\t36.90", "1/"},
        {"DOKUMENT      RD=AFV\nWNETTO=10.05 SVAT=23\nILOSC=2 CENA=5,50 SVAT=8", "21.05\t3.19\t24.24", "2/"},
        // a bill: no VAT, gross equal to net
        {"DOKUMENT      RD=RRA\nILOSC=3 CENA=10.00", "30.00\t0.00\t30.00", "1/"},
    };
    for (const auto &g : good) {
        SCOPED_TRACE(g.text);
        const Result r = addText(g.text);
        ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
        EXPECT_EQ(r.out, QLatin1String(g.number) + year + QLatin1Char('\t') + QLatin1String(g.line) + QLatin1Char('\n'));
    }
    const qint64 before = storedHeaders();
    ASSERT_EQ(before, 3);

    // Bad documents: a message on stderr, a non-zero exit and nothing saved.
    const struct {
        const char *text;
        const char *message;
    } bad[] = {
        {"DOKUMENT      RD=QQ\nCENA=1", "Nieznany rejestr dokumentów: QQ"},
        {"DOKUMENT      RD=AFV FOO=1\nCENA=1", "Nieznane pole nagłówka: FOO"},
        {"DOKUMENT      RD=AFV NRD=99\nCENA=1", "Pola NRD nie można podać w dokumencie - ustala je program."},
        {"DOKUMENT      RD=AFV\nCENA=1 SVAT=23\nILOSC=trzy CENA=1", "Pozycja 2: Niepoprawna liczba w polu ILOSC: trzy"},
        {"DOKUMENT      RD=AFV\nCENA=1 SVAT=17", "Pozycja 1: Nieznana stawka VAT: 17"},
    };
    for (const auto &b : bad) {
        SCOPED_TRACE(b.text);
        const Result r = addText(b.text);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(b.message))) << qPrintable(r.err);
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_EQ(storedHeaders(), before);
    }

    // A missing file is reported too; the next good document takes the next number.
    EXPECT_NE(cli({QStringLiteral("add"), work, work + QStringLiteral("brak.txt")}).exitCode, 0);
    const Result r = addText(good[0].text);
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("3/") + year + QLatin1Char('\t'))) << qPrintable(r.out);

    // A purchase is closed as the editor closes it: an old-style declaration code on its line
    // is kept in its normalized form.
    const Result purchase = addText("DOKUMENT      RD=CFZ ONAZ1=Hurtownia\nILOSC=1 CENA=100.00 SVAT=23 DEK=VQZ9\n");
    ASSERT_EQ(purchase.exitCode, 0) << qPrintable(purchase.err);
    qx::Table lines;
    ASSERT_TRUE(lines.open(work + year + QStringLiteral("/FIN/POZFAKS.DB")));
    ASSERT_TRUE(lines.locate({QStringLiteral("RD")}, {QStringLiteral("CFZ")}));
    EXPECT_EQ(lines.string(qx::fld::DEK), QStringLiteral("VXP1"));
}

// The bytes of a document file: UTF-8, or Windows-1250 when asked; anything else is refused
// with the problem named and nothing saved.
TEST(Cli, AddReadsItsFileInTheEncodingAskedAndRefusesOthers)
{
    qx::test::TempDir dir;
    const QString work = dir.path();
    const QString year = QString::number(QDate::currentDate().year());
    ASSERT_EQ(cli({QStringLiteral("init"), work}).exitCode, 0);
    const QString file = work + QStringLiteral("dokument.txt");
    auto addBytes = [&](const QByteArray &bytes, const QStringList &options) {
        QFile f(file);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        f.close();
        return cli(QStringList{QStringLiteral("add"), work, file} + options);
    };
    auto storedNames = [&] {
        qx::Table t;
        t.open(work + year + QStringLiteral("/FIN/POZFAKS.DB"));
        QStringList names;
        for (t.first(); !t.eof(); t.next())
            names << t.string(qx::fld::NAZWA);
        return names;
    };
    const QStringList windows1250{QStringLiteral("--encoding"), QStringLiteral("1250")};
    const struct {
        const char *what;
        QByteArray bytes;
        QStringList options;
        const char *stored;   // the line's name when saved, nullptr when refused
        const char *message;  // part of the message when refused
    } cases[] = {
        {"UTF-8", QByteArray("DOKUMENT      RD=AFV\nNAZWA=\xC5\xBC\xC3\xB3\xC5\x82w CENA=1 SVAT=23\n"), {}, "żółw", ""},
        {"Windows-1250 when asked", QByteArray("DOKUMENT      RD=AFV\r\nNAZWA=\xBF\xF3\xB3w\xB9 CENA=1 SVAT=23\r\n"), windows1250,
         "żółwą", ""},
        {"Windows-1250 not asked", QByteArray("DOKUMENT      RD=AFV\nNAZWA=\xBF\xF3\xB3w CENA=1 SVAT=23\n"), {}, nullptr,
         "nie jest zapisany w UTF-8: niepoprawny bajt 0xBF w wierszu 2"},
        {"a NUL byte", QByteArray("DOKUMENT      RD=AFV\nNAZWA=a\0b CENA=1\n", 38), {}, nullptr, "bajt zerowy (NUL)"},
        {"UTF-16", QByteArray("\xFF\xFE" "D\0O\0", 6), {}, nullptr, "UTF-16"},
        {"an unknown encoding", QByteArray("DOKUMENT      RD=AFV\nCENA=1\n"),
         {QStringLiteral("--encoding"), QStringLiteral("latin2")}, nullptr, "Nieznane kodowanie: latin2"},
    };
    QStringList expected;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Result r = addBytes(c.bytes, c.options);
        if (c.stored) {
            ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
            expected << QString::fromUtf8(c.stored);
        } else {
            EXPECT_NE(r.exitCode, 0);
            EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << qPrintable(r.err);
        }
        EXPECT_EQ(storedNames(), expected);
    }

    // An over-long value is named with its field and length, not echoed back.
    const QByteArray longName(200000, 'x');
    const Result r = addBytes("DOKUMENT      RD=AFV\nNAZWA=" + longName + " CENA=1\n", {});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Wartość pola NAZWA jest za długa: 200000 znaków"))) << qPrintable(r.err.left(300));
    EXPECT_LT(r.err.size(), 1000);
    EXPECT_EQ(storedNames(), expected);
}

TEST(Cli, ACompanyDirectoryThatDoesNotExistIsRefusedOnce)
{
    qx::test::TempDir dir;
    const QString work = dir.path() + QStringLiteral("praca/");
    ASSERT_EQ(cli({QStringLiteral("init"), work}).exitCode, 0);
    const QString missing = dir.path() + QStringLiteral("brak/");
    const Result r = cli({QStringLiteral("info"), work, QStringLiteral("dr=") + missing});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_EQ(r.err.count(QStringLiteral("nie istnieje")), 1) << qPrintable(r.err);
    EXPECT_FALSE(r.err.contains(QStringLiteral("Błąd otwarcia bazy"))) << qPrintable(r.err);
    EXPECT_FALSE(QFileInfo::exists(missing));
}

namespace {

// A new company in work with one document added from the text given.
void companyWithDocument(const QString &work, const QByteArray &document)
{
    ASSERT_EQ(cli({QStringLiteral("init"), work}).exitCode, 0);
    const QString file = work + QStringLiteral("dokument.txt");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(document);
    }
    ASSERT_EQ(cli({QStringLiteral("add"), work, file}).exitCode, 0);
}

} // namespace

TEST(Cli, PrintWritesTheTextPrintoutOfOneDocument)
{
    qx::test::TempDir dir;
    const QString work = dir.path();
    const QString year = QString::number(QDate::currentDate().year());
    companyWithDocument(work, "DOKUMENT      RD=AFV ONAZ1=Kwiaciarnia_Żonkil\nNAZWA=Łopata ILOSC=3 CENA=10.00 SVAT=23\n");
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const QString printout = work + QStringLiteral("wydruk.txt");
    const QStringList key = {QStringLiteral("RD=AFV"), QStringLiteral("ROK=") + year, QStringLiteral("NRD=1")};

    auto printed = [&](const QStringList &extra) {
        QFile::remove(printout);
        const Result r = cli(QStringList{QStringLiteral("print"), work} + key
                             + QStringList{QStringLiteral("--text"), printout} + extra);
        QFile f(printout);
        f.open(QIODevice::ReadOnly);
        return std::make_pair(r, f.readAll());
    };
    // Windows-1250 unless asked: "Łopata" and "Żonkil" with their Windows-1250 codes.
    auto [r, bytes] = printed({});
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    EXPECT_TRUE(bytes.contains(QByteArray(QByteArray("FAKTURA VAT 1/") + year.toLatin1()))) << bytes.constData();
    EXPECT_TRUE(bytes.contains("|1  |\xA3opata")) << bytes.constData();
    EXPECT_TRUE(bytes.contains("Nazwa:Kwiaciarnia \xAFonkil\r\n"));
    EXPECT_TRUE(bytes.contains("Do zap\xb3" "aty :         36,90 PLN\r\n"));
    EXPECT_FALSE(bytes.contains("&G")) << "no line codes in a text file";
    const struct {
        const char *encoding;
        QByteArray word; // "Łopata"
    } encodings[] = {{"none", "Lopata"}, {"mazovia", "\x9Copata"}, {"852", "\x9Dopata"}, {"1250", "\xA3opata"}};
    for (const auto &e : encodings) {
        auto [res, out] = printed({QStringLiteral("--encoding"), QLatin1String(e.encoding)});
        EXPECT_EQ(res.exitCode, 0) << e.encoding << qPrintable(res.err);
        EXPECT_TRUE(out.contains(QByteArray(QByteArray("|1  |") + e.word))) << e.encoding;
    }

    // Unknown documents, bad keys and options: a message, exit code 1 and no file.
    const struct {
        QStringList args;
        const char *message;
    } bad[] = {
        {{QStringLiteral("RD=AFV"), QStringLiteral("ROK=") + year, QStringLiteral("NRD=7")}, "Nie znaleziono dokumentu RD=AFV"},
        {{QStringLiteral("RD=QQ"), QStringLiteral("ROK=") + year, QStringLiteral("NRD=1")}, "Nie znaleziono dokumentu RD=QQ"},
        {{QStringLiteral("RD=AFV"), QStringLiteral("ROK=") + year, QStringLiteral("NRD=x")}, "Nieprawidłowy klucz dokumentu"},
        {{QStringLiteral("RD=AFV"), QStringLiteral("NRD=1")}, "Nieprawidłowy klucz dokumentu"},
        {{QStringLiteral("RD=AFV"), QStringLiteral("ROK=1999"), QStringLiteral("NRD=1")}, "Nie znaleziono dokumentu"},
        {{QStringLiteral("RD=AFV"), QStringLiteral("ROK=") + year, QStringLiteral("NRD=1"), QStringLiteral("KOLOR=1")},
         "Nieznany argument: KOLOR=1"},
    };
    for (const auto &b : bad) {
        QFile::remove(printout);
        const Result res = cli(QStringList{QStringLiteral("print"), work} + b.args + QStringList{QStringLiteral("--text"), printout});
        EXPECT_EQ(res.exitCode, 1) << qPrintable(b.args.join(u' '));
        EXPECT_TRUE(res.err.contains(QString::fromUtf8(b.message))) << qPrintable(res.err);
        EXPECT_FALSE(QFile::exists(printout));
    }
    Result res = cli(QStringList{QStringLiteral("print"), work} + key + QStringList{QStringLiteral("--text"), printout,
                                                                                     QStringLiteral("--encoding"), QStringLiteral("utf-8")});
    EXPECT_EQ(res.exitCode, 1);
    EXPECT_TRUE(res.err.contains(QStringLiteral("Nieznane kodowanie: utf-8"))) << qPrintable(res.err);
    res = cli(QStringList{QStringLiteral("print"), work} + key);
    EXPECT_EQ(res.exitCode, 1);
    EXPECT_TRUE(res.err.contains(QStringLiteral("Podaj plik wydruku"))) << qPrintable(res.err);
}

// Registers and summaries of a period as the uncut text file, and what is refused.
TEST(Cli, ReportWritesRegistersAndSummaries)
{
    qx::test::TempDir dir;
    const QString work = dir.path();
    const QString year = QString::number(QDate::currentDate().year());
    companyWithDocument(work, "DOKUMENT      RD=AFV ONAZ1=Kwiaciarnia_Żonkil\nNAZWA=Łopata ILOSC=3 CENA=10.00 SVAT=23\n"
                              "NAZWA=Nasiona ILOSC=2 CENA=5.00 SVAT=_8\n");
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const QString printout = work + QStringLiteral("rejestr.txt");
    const QStringList period = {QStringLiteral("--from"), year + QStringLiteral(".01.01"), QStringLiteral("--to"),
                                year + QStringLiteral(".12.31")};
    auto report = [&](const QStringList &extra) {
        QFile::remove(printout);
        const Result r = cli(QStringList{QStringLiteral("report"), work, QStringLiteral("--text"), printout} + extra);
        QFile f(printout);
        f.open(QIODevice::ReadOnly);
        return std::make_pair(r, QString::fromLatin1(f.readAll()));
    };
    {
        auto [r, text] = report(QStringList{QStringLiteral("--register"), QStringLiteral("AFV")} + period);
        ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
        EXPECT_TRUE(text.contains(QStringLiteral("|1  |FV 1 "))) << qPrintable(text);
        EXPECT_TRUE(text.contains(QStringLiteral("|RAZEM ")));
        EXPECT_TRUE(text.contains(QStringLiteral("|     40,00|      7,70|      47,70|")));
    }
    const struct {
        const char *kind;
        const char *row;
    } kinds[] = {{"stawki", "|1  | 8 "}, {"material", "Nasiona"}, {"kontrahenci", "Kwiaciarnia"}, {"pkwiu", "|RAZEM"},
                 {"oznaczenie", "|RAZEM"}, {"rejestr", "|1  |FV 1 "}};
    for (const auto &k : kinds) {
        auto [r, text] = report(QStringList{QStringLiteral("--register"), QStringLiteral("AFV"), QStringLiteral("--kind"),
                                            QLatin1String(k.kind)} + period);
        EXPECT_EQ(r.exitCode, 0) << k.kind << qPrintable(r.err);
        EXPECT_TRUE(text.contains(QLatin1String(k.row))) << k.kind << qPrintable(text);
    }

    // Bad periods, kinds and registers: a message, exit code 1 and no file.
    const struct {
        QStringList args;
        const char *message;
    } bad[] = {
        {{QStringLiteral("--register"), QStringLiteral("AFV"), QStringLiteral("--from"), QStringLiteral("2026.1.1"),
          QStringLiteral("--to"), QStringLiteral("2026.12.31")},
         "Niepoprawna data okresu: 2026.1.1"},
        {{QStringLiteral("--register"), QStringLiteral("AFV"), QStringLiteral("--from"), year + QStringLiteral(".12.31"),
          QStringLiteral("--to"), year + QStringLiteral(".01.01")},
         "jest późniejszy niż jego koniec"},
        {QStringList{QStringLiteral("--register"), QStringLiteral("QQ")} + period, "Nie znaleziono rejestru QQ"},
        {QStringList{QStringLiteral("--register"), QStringLiteral("AFV"), QStringLiteral("--kind"), QStringLiteral("miesiace")}
             + period,
         "Nieznany rodzaj zestawienia: miesiace"},
        {period, "Podaj rejestr i plik"},
        {QStringList{QStringLiteral("--register"), QStringLiteral("AFV"), QStringLiteral("--encoding"), QStringLiteral("utf-8")}
             + period,
         "Nieznane kodowanie: utf-8"},
    };
    for (const auto &b : bad) {
        auto [r, text] = report(b.args);
        EXPECT_EQ(r.exitCode, 1) << qPrintable(b.args.join(u' '));
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(b.message))) << qPrintable(r.err);
        EXPECT_FALSE(QFile::exists(printout)) << qPrintable(b.args.join(u' '));
    }
    // A file that cannot be made is said and fails the command.
    const Result r = cli(QStringList{QStringLiteral("report"), work, QStringLiteral("--register"), QStringLiteral("AFV"),
                                     QStringLiteral("--text"), work + QStringLiteral("brak/rejestr.txt")}
                         + period);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Błąd otwarcia pliku"))) << qPrintable(r.err);
}

// The graphic printout as a PDF: of one document, and of every document of a register in a
// period, one file each named by the printed number.
TEST(Cli, PrintWritesPdfsOfADocumentAndOfAPeriod)
{
    qx::test::TempDir dir;
    const QString work = dir.path() + QStringLiteral("demo/");
    ASSERT_EQ(cli({QStringLiteral("demo"), work, QStringLiteral("--documents"), QStringLiteral("60"), QStringLiteral("--seed"),
                   QStringLiteral("4"), QStringLiteral("--rok"), QStringLiteral("2025")})
                  .exitCode,
              0);
    // The demo's sales register numbers "FV/[NRD]/[mc]/[ROK]": the files expected for March to June.
    QStringList expected;
    {
        qx::Table headers;
        ASSERT_TRUE(headers.open(work + QStringLiteral("2025/FIN/NAGFAKS.DB")));
        for (headers.first(); !headers.eof(); headers.next()) {
            const QString date = headers.string(qx::fld::DATA);
            if (headers.string(qx::fld::RD) == QLatin1String("AFV") && date >= QLatin1String("2025.03.01")
                && date <= QLatin1String("2025.06.30"))
                expected << QStringLiteral("FV_%1_%2_2025.pdf").arg(headers.integer(qx::fld::NRD)).arg(headers.string(qx::fld::MC));
        }
    }
    ASSERT_GE(expected.size(), 3);
    expected.sort();

    auto pdfText = [](const QString &file) { return qx::test::pdfText(file).simplified(); };
    const QString one = dir.file(QStringLiteral("jedna.pdf"));
    const QString first = expected.first();
    const QString nrd = first.section(u'_', 1, 1), mc = first.section(u'_', 2, 2);
    Result r = cli({QStringLiteral("print"), work, QStringLiteral("RD=AFV"), QStringLiteral("ROK=2025"), QStringLiteral("MC=") + mc,
                    QStringLiteral("NRD=") + nrd, QStringLiteral("--pdf"), one});
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    EXPECT_TRUE(pdfText(one).contains(QStringLiteral("FV/%1/%2/2025").arg(nrd, mc))) << qPrintable(pdfText(one));
    EXPECT_TRUE(pdfText(one).contains(QStringLiteral("Słownie: ")));

    const QString folder = dir.path() + QStringLiteral("pdf/marzec-czerwiec");
    r = cli({QStringLiteral("print"), work, QStringLiteral("--from"), QStringLiteral("2025.03.01"), QStringLiteral("--to"),
             QStringLiteral("2025.06.30"), QStringLiteral("--register"), QStringLiteral("AFV"), QStringLiteral("--pdf"), folder});
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    QStringList written = QDir(folder).entryList(QDir::Files);
    written.sort();
    EXPECT_EQ(written, expected);
    EXPECT_TRUE(r.out.contains(QStringLiteral("Dokumenty: %1").arg(expected.size()))) << qPrintable(r.out);
    // Each file is its own document.
    EXPECT_TRUE(pdfText(folder + u'/' + first).contains(QStringLiteral("FV/%1/%2/2025").arg(nrd, mc)));

    // Bad periods, registers and options: a Polish message, exit code 1, nothing written.
    const QString none = dir.path() + QStringLiteral("nic");
    const struct {
        QStringList args;
        const char *message;
    } bad[] = {
        {{QStringLiteral("--from"), QStringLiteral("2025.02.30"), QStringLiteral("--to"), QStringLiteral("2025.06.30"),
          QStringLiteral("--register"), QStringLiteral("AFV"), QStringLiteral("--pdf"), none},
         "Nieprawidłowa data okresu"},
        {{QStringLiteral("--from"), QStringLiteral("2025.07.01"), QStringLiteral("--to"), QStringLiteral("2025.06.30"),
          QStringLiteral("--register"), QStringLiteral("AFV"), QStringLiteral("--pdf"), none},
         "Nieprawidłowy okres"},
        {{QStringLiteral("--from"), QStringLiteral("2024.12.01"), QStringLiteral("--to"), QStringLiteral("2025.01.31"),
          QStringLiteral("--register"), QStringLiteral("AFV"), QStringLiteral("--pdf"), none},
         "Nieprawidłowy okres"},
        {{QStringLiteral("--from"), QStringLiteral("2025.01.01"), QStringLiteral("--to"), QStringLiteral("2025.01.31"),
          QStringLiteral("--register"), QStringLiteral("QQ"), QStringLiteral("--pdf"), none},
         "Nie znaleziono rejestru QQ w roku 2025"},
        {{QStringLiteral("--from"), QStringLiteral("2025.01.01"), QStringLiteral("--to"), QStringLiteral("2025.01.31"),
          QStringLiteral("--pdf"), none},
         "Podaj rejestr: --register RD"},
        {{QStringLiteral("--from"), QStringLiteral("2025.01.01"), QStringLiteral("--to"), QStringLiteral("2025.01.31"),
          QStringLiteral("--register"), QStringLiteral("AFV"), QStringLiteral("--text"), none},
         "Okres drukuje się do katalogu PDF"},
        {{QStringLiteral("RD=AFV"), QStringLiteral("ROK=2025"), QStringLiteral("NRD=1"), QStringLiteral("--pdf"), none,
          QStringLiteral("--text"), none},
         "Podaj jeden plik wydruku"},
        {{QStringLiteral("RD=AFV"), QStringLiteral("ROK=2025"), QStringLiteral("MC=01"), QStringLiteral("NRD=999"),
          QStringLiteral("--pdf"), none},
         "Nie znaleziono dokumentu RD=AFV"},
    };
    for (const auto &b : bad) {
        const Result res = cli(QStringList{QStringLiteral("print"), work} + b.args);
        EXPECT_EQ(res.exitCode, 1) << qPrintable(b.args.join(u' '));
        EXPECT_TRUE(res.err.contains(QString::fromUtf8(b.message))) << qPrintable(res.err);
        EXPECT_FALSE(QFileInfo::exists(none)) << qPrintable(b.args.join(u' '));
    }
    // A PDF that cannot be written is named.
    r = cli({QStringLiteral("print"), work, QStringLiteral("RD=AFV"), QStringLiteral("ROK=2025"), QStringLiteral("MC=") + mc,
             QStringLiteral("NRD=") + nrd, QStringLiteral("--pdf"), dir.path() + QStringLiteral("brak/katalogu/x.pdf")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Nie można zapisać pliku PDF"))) << qPrintable(r.err);
}

// "Weryfikacja błędów" from the command line: the report, the repairs asked for, and an exit code
// that says whether errors remain.
TEST(Cli, VerificationReportsAndMendsWhatItIsAsked)
{
    qx::test::TempDir dir;
    const QString work = dir.path();
    const QString year = QString::number(QDate::currentDate().year());
    ASSERT_EQ(cli({QStringLiteral("init"), work}).exitCode, 0);
    // A new company's sales register numbers by month: the report names the month too.
    const QString period = QDate::currentDate().toString(QStringLiteral("yyyy.MM"));
    const QString file = work + QStringLiteral("dokument.txt");
    for (int i = 0; i < 2; ++i) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("DOKUMENT      RD=AFV ONAZ1=Firma_X\nILOSC=3 CENA=10.00 SVAT=23\n");
        f.close();
        ASSERT_EQ(cli({QStringLiteral("add"), work, file}).exitCode, 0);
    }
    {
        // The first document's total spoiled, and a line whose document is gone.
        qx::Table headers;
        ASSERT_TRUE(headers.open(work + year + QStringLiteral("/FIN/NAGFAKS.DB")));
        ASSERT_EQ(headers.updateWhere(qx::Condition::key({QStringLiteral("RD"), QStringLiteral("NRD")}, {QStringLiteral("AFV"), 1}),
                                      {QStringLiteral("KWOTA")}, {0}),
                  1);
        qx::Table lines;
        ASSERT_TRUE(lines.open(work + year + QStringLiteral("/FIN/POZFAKS.DB")));
        ASSERT_EQ(lines.updateWhere(qx::Condition::key({QStringLiteral("RD"), QStringLiteral("NRD")}, {QStringLiteral("AFV"), 2}),
                                    {QStringLiteral("NRD")}, {9}),
                  1);
    }
    const QStringList verify = {QStringLiteral("weryfikacja"), work};
    Result r = cli(verify);
    EXPECT_EQ(r.exitCode, 1);
    const QStringList report = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(report, (QStringList{QStringLiteral("Brak nagłówka dla pozycji  AFV %1 nr 9 poz. 1").arg(period),
                                   QStringLiteral("Błąd sumy w nagłówku faktury AFV %1 nr 1").arg(period),
                                   QStringLiteral("Błąd sumy w nagłówku faktury AFV %1 nr 2").arg(period)}))
        << qPrintable(r.out);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Błędów w bazie: 3"))) << qPrintable(r.err);

    r = cli(verify + QStringList{QStringLiteral("--usun"), QStringLiteral("--napraw")});
    EXPECT_EQ(r.exitCode, 0) << qPrintable(r.err);
    EXPECT_TRUE(r.out.contains(QStringLiteral("Usunięto pozycji: 1"))) << qPrintable(r.out);
    EXPECT_TRUE(r.out.contains(QStringLiteral("Naprawiono nagłówków: 2"))) << qPrintable(r.out);
    r = cli(verify);
    EXPECT_EQ(r.exitCode, 0) << qPrintable(r.out + r.err);
    EXPECT_TRUE(r.out.isEmpty()) << qPrintable(r.out);
}
