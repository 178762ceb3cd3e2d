/*
 * Checks the invoicing data model against real files: each test starts a new company in a
 * temporary directory for April 2026 and works on its 2026/FIN tables. Documents are mostly
 * written through separate plain cursors and then read back through the data module, whose views,
 * calculated fields and ranges are what is being tested. Where a test changes files behind the
 * module, it has to select, refresh or start again before it looks. Expected layouts are spelled
 * out by hand, so a change in the table descriptions must be repeated here on purpose.
 */
#include "foundation/core/Messages.h"
#include "qx/FieldNames.h"
#include "foundation/store/StructureFile.h"
#include "invoicing/data/InvoicingDataModule.h"
#include "invoicing/data/InvoicingTables.h"
#include "invoicing/data/OldDocumentCompletion.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include "invoicing/testing/TestCompany.h"

using namespace qx;

namespace {

// Each test gets a new instance of the fixture, and with it a new company, so documents numbered
// in one test don't collide with those of another.
class DataModelTest : public ::testing::Test {
protected:
    // The date fixes the year directory to 2026, which the paths and the ROK values in the tests
    // repeat. An empty result means the company started; otherwise the text is printed and the
    // test body is not run.
    void SetUp() override
    {
        ASSERT_EQ(test::startNewCompany(dir.path(), QDate(2026, 4, 15), ctx, dm), QString());
    }
    // The result has no extension unless the caller adds one: cursors are opened with ".DB", while
    // descriptions are looked up without it.
    QString fin(const QString &table) const { return dir.path() + QStringLiteral("2026/FIN/") + table; }

    // Adds a header and its lines with plain cursors (as any program would write them).
    void addDocument(const QString &rd, const QString &mc, qint64 nrd, qint64 kwotaUnits, qint64 paidUnits,
                     const QString &nrdz2 = {}, const QList<std::tuple<QString, double, qint64, qint64>> &items = {})
    {
        // The cursors are local, so they are gone when the helper returns. A failed ASSERT here
        // leaves only the helper, not the test that called it.
        Table h, l;
        ASSERT_TRUE(h.open(fin(QStringLiteral("NAGFAKS.DB"))));
        h.insert();
        h.setValue(fld::RD, rd);
        h.setValue(fld::ROK, QStringLiteral("2026"));
        h.setValue(fld::MC, mc);
        h.setValue(fld::NRD, nrd);
        // Amounts are whole ten-thousandths: 1000000 is 100.00. AUTO is not set, because the table
        // numbers it itself.
        h.setValue(fld::KWOTA, kwotaUnits);
        h.setValue(fld::KWOTAZ, paidUnits);
        h.setValue(fld::NRDZ2, nrdz2);
        // The tenth day of the document's month, or of January when the month is blank; "03" gives
        // "2026.03.10".
        h.setValue(fld::DATAS, QStringLiteral("2026.%1.10").arg(mc.isEmpty() ? QStringLiteral("01") : mc));
        ASSERT_TRUE(h.post()) << qPrintable(h.lastError());
        ASSERT_TRUE(l.open(fin(QStringLiteral("POZFAKS.DB"))));
        int poz = 0;
        // The last value of the tuple goes to AUTO and decides what the record is: 0 makes a line,
        // 1 a payment.
        for (const auto &[index, quantity, netUnits, entry] : items) {
            l.insert();
            l.setValue(fld::RD, rd);
            l.setValue(fld::ROK, QStringLiteral("2026"));
            l.setValue(fld::MC, mc);
            l.setValue(fld::NRD, nrd);
            l.setValue(fld::AUTO, entry);
            // Positions count through lines and payments together, so a payment given third gets
            // POZ 3.
            l.setValue(fld::POZ, ++poz);
            l.setValue(fld::INDEKS, index);
            l.setValue(fld::ILOSC, quantity);
            l.setValue(fld::WNETTO, netUnits);
            ASSERT_TRUE(l.post()) << qPrintable(l.lastError());
        }
    }

    // Members are destroyed in reverse order: the data module goes first, then the context, then
    // the sink before the messages it points to, and the directory last, when the module's tables
    // are gone.
    test::TempDir dir;
    ScriptedMessages messages;
    ScopedMessageSink sink{&messages};
    AppContext ctx;
    std::unique_ptr<InvoicingDataModule> dm;
};

} // namespace

// Compares what is on disk with layouts written as text. A column reads as name, type letter and,
// for text, width: "RD A4" or "NRD I".
TEST_F(DataModelTest, TablesOnDiskCarryTheFieldsAndIndexes)
{
    // Written from the table layouts independently of the code that creates them.
    const QMap<QString, QString> expected = {
        {QStringLiteral("NAGFAKS"),
         QStringLiteral("RD A4,ROK A4,MC A2,NRD I,AUTO +,DATA A10,KWOTA $,NETTO $,VAT $,ZNR A5,ZNAZ1 A50,ZNAZ2 A50,"
                        "ZKOD A6,ZMIEJSC A35,ZUL A35,ZNIP A13,ZNUM1 A2,ZNUM2 A8,ZNUM3 A30,ZBANK A35,ONR A5,"
                        "ONAZ1 A50,ONAZ2 A50,OKOD A6,OMIEJSC A35,OUL A35,ONIP A20,ONUM1 A2,ONUM2 A8,ONUM3 A30,"
                        "OBANK A35,TYT1 A50,TYT2 A255,SPZ A30,TERMINZ A10,NRDZ1 A12,NRDZ2 A12,NRDZ3 A12,DATAZ A10,"
                        "KWOTAZ $,DATAS A10,NRK A12,SREJ A10,KONTO A10,NRZAM A20,ODBIERA A25,Ff M,Kwotazal $,"
                        "KRAJ A3,WALUTA A3,UWAGI M,ZBANK2 A35,P0 A5,P1 A5,P2 A5,P3 A5,P4 A5,P5 A5,WYSTAWIA A25,"
                        "L1 $,L2 $,L3 $,A1 A50,A2 A10,A3 A10,B1 L,B2 L,B3 L,KSEF A35,DATAKSEF A10,STANKSEF A1,SKROTKSEF A44")},
        {QStringLiteral("POZFAKS"),
         QStringLiteral("RD A4,ROK A4,MC A2,NRD I,AUTO I,POZ I,KOREKTA A1,INDEKS A20,NAZWA A40,JM A4,KWIU A14,"
                        "ILOSC N,SVAT A2,DATA A10,KNR A8,KDATA A10,KKONTO A12,OZN A1,KONTO A12,FF M,DEK A4,BON $,"
                        "CENA $,VAT $,WNETTO $,WBRUTTO $,L1 $,L2 $,L3 $,WZAKUP $,A1 A50,A2 A10,A3 A10,B1 L,B2 L,B3 L")},
        {QStringLiteral("RD"),
         QStringLiteral("RD A4,NAZWA A25,WZOR A30,POWIAZANIE A4,NR I,KKONTO A12,NR1 I,NR2 I,NR3 I,NR4 I,NR5 I,NR6 I,"
                        "NR7 I,NR8 I,NR9 I,NR10 I,NR11 I,NR12 I,L1 L,L2 L,L3 L,L4 L,Z1 A50,Z2 A10,Z3 I,Z4 N")},
        {QStringLiteral("INDMAT"),
         QStringLiteral("NR A20,NAZWA A40,JM A4,KWIU A14,SVAT A2,GRUPA A20,MARZA N,MARZAP N,CENAZ $,CENA $,ILOSC N,"
                        "WARTOSC $,BOILOSC N,BOWARTOSC $,KARA L,STANMIN N,B1 L,CENAE $,FF M")},
        {QStringLiteral("WALUTA"), QStringLiteral("KOD A1,WALUTA A3,Z1 A10,Z2 A10,Z3 A10,G1 A10,G2 A10,G3 A10,L1 $")},
        {QStringLiteral("KURSY"), QStringLiteral("DATA A10,TABELA A50,W1 $,W2 $,W3 $,W4 $,W5 $,W6 $,W7 $,W8 $,W9 $,W10 $")},
        {QStringLiteral("SVAT"), QStringLiteral("NAZWA A2")},
        {QStringLiteral("SPEC"), QStringLiteral("NR A20,NR1 A20,ILOSC N")},
        {QStringLiteral("ODSETKI"), QStringLiteral("DATA A10,PROC1 N")},
        {QStringLiteral("KONTRAHI"), QStringLiteral("NR I,NIP A20,SKROT A20,NAZWA1 A50,NAZWA2 A50,KOD A6,MIEJSC A35,UL A35,"
                                                    "BANK A35,NUM1 A2,NUM2 A8,NUM3 A30,ff M")},
    };
    // A map walks its keys in alphabetical order, so the first failing table is not necessarily
    // the first one written above.
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        // The description is read back from the file itself, not taken from InvoicingTables, so it
        // shows what was really created.
        auto def = Table::describe(fin(it.key() + QStringLiteral(".DB")));
        ASSERT_TRUE(def) << qPrintable(it.key());
        QStringList actual;
        // The width is added for text columns alone; the other types are compared by letter.
        for (const FieldDef &f : def->fields)
            actual << f.name + QLatin1Char(' ') + fieldTypeLetter(f.type)
                    + (f.type == FieldType::Alpha ? QString::number(f.size) : QString());
        EXPECT_EQ(actual.join(QLatin1Char(',')), it.value()) << qPrintable(it.key());
    }
    // Indexes: primary keys and the leading fields of the named ones.
    struct Index {
        const char *table;
        // An empty name stands for the primary key.
        const char *name;
        // Named indexes are checked by their start, so the document key that follows in
        // "DATA;RD;ROK;MC;NRD" may change without failing here.
        const char *leading;
    } indexes[] = {
        {"NAGFAKS", "", "RD;ROK;MC;NRD;AUTO"}, {"NAGFAKS", "Dinx", "DATA"}, {"NAGFAKS", "Ninx", "ONIP"},
        {"NAGFAKS", "Oinx", "ONAZ1"},          {"NAGFAKS", "Kinx", "KWOTA"}, {"POZFAKS", "", "RD;ROK;MC;NRD;AUTO;POZ;KOREKTA"},
        {"POZFAKS", "Iinx", "INDEKS"},          {"RD", "", "RD"},            {"INDMAT", "", "NR"},
        {"INDMAT", "Ninx", "NAZWA"},            {"INDMAT", "Ginx", "GRUPA"}, {"KONTRAHI", "", "NR"},
        {"KONTRAHI", "Ninx", "NIP"},            {"KONTRAHI", "Sinx", "SKROT"}, {"KONTRAHI", "Minx", "MIEJSC"},
        {"SOPIS", "", "NAZWA"},
    };
    for (const Index &ix : indexes) {
        auto def = Table::describe(fin(QLatin1String(ix.table) + QStringLiteral(".DB")));
        ASSERT_TRUE(def);
        const IndexDef *found = def->findIndex(QLatin1String(ix.name));
        ASSERT_TRUE(found) << ix.table << " " << ix.name;
        EXPECT_TRUE(found->fields.join(QLatin1Char(';')).startsWith(QLatin1String(ix.leading))) << ix.table << " " << ix.name;
    }
}

// Index repair takes a table's rules (triggers) from the program's own description of it.
TEST_F(DataModelTest, EveryYearTableHasItsDescriptionByPath)
{
    // The path is given without extension, as yearTables builds it.
    const auto headers = dm->descriptionOf(fin(QStringLiteral("NAGFAKS")));
    ASSERT_TRUE(headers);
    EXPECT_EQ(headers->name, QStringLiteral("NAGFAKS"));
    // The trigger behind the unique document number must be part of the description, or an index
    // repair would bring the table back without that rule.
    EXPECT_FALSE(headers->triggers.isEmpty()) << "the number given once is a rule of the description";
    for (const char *table : {"POZFAKS", "RD", "KONTRAHI", "SOPIS"})
        EXPECT_TRUE(dm->descriptionOf(fin(QLatin1String(table)))) << table;
    // An unknown name in the right directory and a known name in another year's directory both
    // find nothing, so the lookup goes by the whole path and not by the table's name.
    EXPECT_FALSE(dm->descriptionOf(fin(QStringLiteral("NIEZNANA"))));
    EXPECT_FALSE(dm->descriptionOf(dir.path() + QStringLiteral("2025/FIN/NAGFAKS"))) << "another year's file";
}

TEST_F(DataModelTest, StartOpensEveryTableInOrder)
{
    QStringList names;
    // Keeps only the part after the last slash, so the list doesn't depend on where the temporary
    // directory lies.
    for (const QString &path : dm->session().openedTables())
        names << path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    // Order counts in this comparison. KONTRAHO is not in the list, although contractorNotes is
    // checked to be open further down.
    EXPECT_EQ(names, (QStringList{QStringLiteral("FIRMA"), QStringLiteral("KONTRAHI"), QStringLiteral("RD"),
                                  QStringLiteral("NAGFAKS"), QStringLiteral("POZFAKS"), QStringLiteral("INDMAT"),
                                  QStringLiteral("SPEC"), QStringLiteral("SZAPLAT"), QStringLiteral("SDOST"),
                                  QStringLiteral("SPRZE"), QStringLiteral("SVAT"), QStringLiteral("ZAKUP"),
                                  QStringLiteral("WALUTA"), QStringLiteral("KURSY"), QStringLiteral("ODSETKI"),
                                  QStringLiteral("WYST")}));
    EXPECT_TRUE(messages.messages().empty()) << qPrintable(messages.texts().join(QLatin1Char('|')));
    // These views are checked one by one because the list of opened tables doesn't name them.
    for (Table *t : {&dm->payments, &dm->registerHeaders, &dm->registerLines, &dm->warehouseCard, &dm->receipts,
                     &dm->issues, &dm->contractorNotes})
        EXPECT_TRUE(t->isOpen()) << qPrintable(t->displayName());
    // 23 percent in ten-thousandths of a percent, taken from the starting rates.
    EXPECT_EQ(ctx.highestVatRate, 230000);
}

TEST_F(DataModelTest, NewTreeStartsWithTheDictionariesAndRegisters)
{
    // Walks the whole table and leaves it past its last record, so a test has to locate a record
    // before it reads fields.
    auto names = [](Table &t, const QString &field = QStringLiteral("NAZWA")) {
        QStringList list;
        for (t.first(); !t.eof(); t.next())
            list << t.string(field);
        return list;
    };
    const QStringList rates = names(dm->vatRates);
    // Compared as sets, because the order of the rates is not the point. The leading space of " 8"
    // is.
    EXPECT_EQ(QSet<QString>(rates.begin(), rates.end()),
              (QSet<QString>{QStringLiteral("23"), QStringLiteral(" 8"), QStringLiteral(" 5"), QStringLiteral(" 0"),
                             QStringLiteral("ZW"), QStringLiteral("NP")}));
    const QStringList payments = names(dm->paymentMethods);
    for (const char *p : {"gotówka", "przelew 7 dni", "przelew 14 dni", "przelew 30 dni"})
        EXPECT_TRUE(payments.contains(QString::fromUtf8(p))) << p;
    const QStringList currencies = names(dm->currencies, QStringLiteral("WALUTA"));
    for (const char *c : {"PLN", "EUR", "USD", "GBP", "CHF"})
        EXPECT_TRUE(currencies.contains(QLatin1String(c))) << c;
    ASSERT_TRUE(dm->currencies.locate({QStringLiteral("WALUTA")}, {QStringLiteral("EUR")}));
    // 10000 units is one złoty, the starting L1 of each currency.
    EXPECT_EQ(dm->currencies.money(fld::L1), Money::fromUnits(10000));

    const QStringList registers = names(dm->registers, QStringLiteral("RD"));
    // Seven starting registers give eleven records: A, C, R and X bring companions under B, D, S
    // and Z, while E, F and G stand alone. The table is read by its key, so the codes come in
    // alphabetical order.
    EXPECT_EQ(registers, (QStringList{QStringLiteral("AFV"), QStringLiteral("BFV"), QStringLiteral("CFZ"),
                                      QStringLiteral("DFZ"), QStringLiteral("EPRO"), QStringLiteral("FWZ"),
                                      QStringLiteral("GPZ"), QStringLiteral("RRA"), QStringLiteral("SRA"),
                                      QStringLiteral("XMA"), QStringLiteral("ZMA")}));
    ASSERT_TRUE(dm->registers.locate({QStringLiteral("RD")}, {QStringLiteral("BFV")}));
    // A companion's name is the main register's name behind a prefix, here for a correction and
    // below for a purchase.
    EXPECT_EQ(dm->registers.string(fld::NAZWA), QStringLiteral("Korekta Faktury sprzedaży"));
    EXPECT_EQ(dm->registers.string(fld::WZOR), QStringLiteral("[NRD]/[ROK]"));
    ASSERT_TRUE(dm->registers.locate({QStringLiteral("RD")}, {QStringLiteral("ZMA")}));
    EXPECT_EQ(dm->registers.string(fld::NAZWA), QStringLiteral("Zakup Faktury VAT marża"));
    EXPECT_TRUE(ctx.netPricing);
}

TEST_F(DataModelTest, DocumentIndexViewAndAmountStillToPay)
{
    // The first document has 40.00 of its 100.00 paid, the second is settled, and the third is
    // unpaid and lies in May. The purchase document shares month and number with the first, and
    // must stay out of each selection.
    addDocument(QStringLiteral("AFV"), QStringLiteral("04"), 1, 1000000, 400000);
    addDocument(QStringLiteral("AFV"), QStringLiteral("04"), 2, 1000000, 1000000);
    addDocument(QStringLiteral("AFV"), QStringLiteral("05"), 1, 500000, 0);
    addDocument(QStringLiteral("CFZ"), QStringLiteral("04"), 1, 700000, 0);

    // Month "13" selects the whole year, which is why May's number 1 follows April's 1 and 2. With
    // unsettled set, number 2 drops out, as nothing is left to pay on it.
    struct Case {
        QString month;
        bool unsettled;
        QList<qint64> numbers;
    } cases[] = {
        {QStringLiteral("04"), false, {1, 2}},
        {QStringLiteral("04"), true, {1}},
        {QStringLiteral("13"), false, {1, 2, 1}},
        {QStringLiteral("13"), true, {1, 1}},
    };
    for (const Case &c : cases) {
        dm->selectDocuments(QStringLiteral("AFV"), c.month, c.unsettled);
        QList<qint64> numbers;
        for (dm->headers.first(); !dm->headers.eof(); dm->headers.next())
            numbers << dm->headers.integer(fld::NRD);
        EXPECT_EQ(numbers, c.numbers) << qPrintable(c.month) << c.unsettled;
    }
    // Selected again because the loop above ended on the whole year's unsettled documents, where
    // the second record is May's and not the settled one.
    dm->selectDocuments(QStringLiteral("AFV"), QStringLiteral("04"), false);
    dm->headers.first();
    EXPECT_EQ(dm->headers.money(QStringLiteral("DOZAP")), Money::fromUnits(600000)); // 100.00 - 40.00
    dm->headers.next();
    EXPECT_TRUE(dm->headers.money(QStringLiteral("DOZAP")).isZero());
}

TEST_F(DataModelTest, LinesAndPaymentsFollowTheHeader)
{
    // The third entry has 1 in AUTO, so it is a payment: it must be missing from the two lines and
    // be the only record among the payments.
    addDocument(QStringLiteral("AFV"), QStringLiteral("04"), 1, 0, 0, {},
                {{QStringLiteral("M1"), 2, 100, 0}, {QStringLiteral("M2"), 1, 100, 0}, {QString(), 0, 500, 1}});
    addDocument(QStringLiteral("AFV"), QStringLiteral("04"), 2, 0, 0, {}, {{QStringLiteral("M1"), 1, 100, 0}});
    dm->selectDocuments(QStringLiteral("AFV"), QStringLiteral("04"), false);
    dm->headers.first();
    EXPECT_EQ(dm->lines.recordCount(), 2);
    EXPECT_EQ(dm->payments.recordCount(), 1);
    // Moving the header is enough: the lines and payments change their range without a new
    // selection.
    dm->headers.next();
    EXPECT_EQ(dm->lines.recordCount(), 1);
    EXPECT_EQ(dm->payments.recordCount(), 0);
    // A new line belongs to the current document as a line, not a payment.
    dm->lines.insert();
    // Only the position is set. Register, number and AUTO must come from the current header and
    // the view, which the checks below confirm; number 2 shows that the line went to the second
    // document.
    dm->lines.setValue(fld::POZ, 2);
    ASSERT_TRUE(dm->lines.post());
    EXPECT_EQ(dm->lines.string(fld::RD), QStringLiteral("AFV"));
    EXPECT_EQ(dm->lines.integer(fld::NRD), 2);
    EXPECT_EQ(dm->lines.integer(fld::AUTO), 0);
}

TEST_F(DataModelTest, MaterialMovementViews)
{
    // Expected for M1: CFZ and GPZ are receipts, AFV and the first FWZ are issues. The second FWZ
    // names an invoice in NRDZ2 and drops out of the issues, since the sale would otherwise be
    // counted twice. XMA has one negative and one positive line, so it appears in both views: -1
    // among receipts, 4 among issues. The second AFV moves M2 and must appear in neither.
    addDocument(QStringLiteral("CFZ"), QStringLiteral("04"), 1, 0, 0, {}, {{QStringLiteral("M1"), 10, 1000, 0}});
    addDocument(QStringLiteral("AFV"), QStringLiteral("04"), 1, 0, 0, {}, {{QStringLiteral("M1"), 2, 300, 0}});
    addDocument(QStringLiteral("FWZ"), QStringLiteral("04"), 1, 0, 0, {}, {{QStringLiteral("M1"), 1, 150, 0}});
    addDocument(QStringLiteral("FWZ"), QStringLiteral("04"), 2, 0, 0, QStringLiteral("AFV/2"), {{QStringLiteral("M1"), 3, 450, 0}});
    addDocument(QStringLiteral("GPZ"), QStringLiteral("04"), 1, 0, 0, {}, {{QStringLiteral("M1"), 5, 500, 0}});
    addDocument(QStringLiteral("XMA"), QStringLiteral("04"), 1, 0, 0, {},
                {{QStringLiteral("M1"), -1, -100, 0}, {QStringLiteral("M1"), 4, 100, 0}});
    addDocument(QStringLiteral("AFV"), QStringLiteral("04"), 2, 0, 0, {}, {{QStringLiteral("M2"), 7, 700, 0}});
    // The material is written after its movements and by a separate cursor, so the module's table
    // has to be refreshed before first() can make M1 the current material that the views follow.
    Table m;
    ASSERT_TRUE(m.open(fin(QStringLiteral("INDMAT.DB"))));
    m.insert();
    m.setValue(fld::NR, QStringLiteral("M1"));
    m.setValue(fld::KARA, true);
    ASSERT_TRUE(m.post());
    dm->materials.refresh();
    dm->materials.first();
    // Builds "CFZ/1" from register and number and sorts the list, so the checks don't depend on
    // the order in which a view returns its records.
    auto registersOf = [](Table &t) {
        QStringList list;
        for (t.first(); !t.eof(); t.next())
            list << t.string(fld::RD) + QLatin1Char('/') + QString::number(t.integer(fld::NRD));
        list.sort();
        return list;
    };
    EXPECT_EQ(registersOf(dm->receipts), (QStringList{QStringLiteral("CFZ/1"), QStringLiteral("GPZ/1"), QStringLiteral("XMA/1")}));
    EXPECT_EQ(registersOf(dm->issues), (QStringList{QStringLiteral("AFV/1"), QStringLiteral("FWZ/1"), QStringLiteral("XMA/1")}))
        << "a WZ already turned into an invoice is no longer an issue";
    EXPECT_EQ(dm->warehouseCard.recordCount(), 1);
}

TEST_F(DataModelTest, MarginAndCurrencyValueOfLines)
{
    // Lines as they lie on file, written past the typing rules: only the calculated fields count.
    dm->lines.setBeforePostHandler({});
    addDocument(QStringLiteral("AFV"), QStringLiteral("04"), 1, 0, 0);
    dm->selectDocuments(QStringLiteral("AFV"), QStringLiteral("04"), false);
    dm->headers.first();
    struct Case {
        const char *what;
        double quantity;
        qint64 l3;      // price in currency, ten-thousandths
        qint64 net;
        qint64 gross;
        qint64 purchase;
        const char *rate;
        bool netPricing;
        qint64 wwaluta;
        // A percentage of the purchase value, not an amount: (1200000 - 1000000) / 1000000 is 20
        // percent, stored as 200000. With gross pricing the net part is taken first: 1230000 /
        // 1.23 = 1000000, and 200000 over 800000 gives 25 percent. A letter rate takes nothing
        // off, so 1100000 against 1000000 gives 10 percent. With no purchase value there is
        // nothing to divide by and the field stays null.
        std::optional<qint64> margin; // ten-thousandths (two decimals)
    } cases[] = {
        {"net margin", 3, 12345, 1200000, 1476000, 1000000, "23", true, 37035, 200000},
        {"no purchase value, no margin", 0.1, 30000, 1000, 1230, 0, "23", true, 3000, std::nullopt},
        {"gross pricing: margin on the net part of gross", 1, 0, 1000000, 1230000, 800000, "23", false, 0, 250000},
        {"gross pricing with a letter rate", 1, 0, 1000000, 1100000, 1000000, "ZW", false, 0, 100000},
        {"loss", 1, 0, 900000, 900000, 1000000, " 0", true, 0, -100000},
    };
    for (const Case &c : cases) {
        // The pricing mode lives in the settings, so it is saved before the line is entered.
        ensureEditing(dm->settings);
        dm->settings.setValue(fld::NETTO, c.netPricing);
        ASSERT_TRUE(saveTable(dm->settings));
        // Gross margin applies only in registers computing VAT for the whole document.
        Table rd;
        ASSERT_TRUE(rd.open(fin(QStringLiteral("RD.DB"))));
        ASSERT_TRUE(rd.findKey({QStringLiteral("AFV")}));
        rd.edit();
        // Follows the pricing mode, so the register's L3 is off in the gross pricing cases.
        rd.setValue(fld::L3, c.netPricing);
        ASSERT_TRUE(rd.post());

        dm->lines.insert();
        {
            // The guard covers only the filling of fields and ends with the block. The post comes
            // after it, with calculation on again, so the calculated fields are worked out from
            // the values exactly as given.
            CalculationOffGuard asOnFile(dm->switches);
            // Lines of earlier cases stay in the document, so each one takes the next free
            // position; a fixed number would collide in the key.
            dm->lines.setValue(fld::POZ, dm->lines.recordCount() + 1);
            dm->lines.setValue(fld::ILOSC, c.quantity);
            dm->lines.setValue(fld::L3, c.l3);
            dm->lines.setValue(fld::WNETTO, c.net);
            dm->lines.setValue(fld::WBRUTTO, c.gross);
            dm->lines.setValue(fld::WZAKUP, c.purchase);
            dm->lines.setValue(fld::SVAT, QLatin1String(c.rate));
        }
        ASSERT_TRUE(dm->lines.post());
        // Quantity times the price in currency: 3 x 12345 = 37035, and 0.1 x 30000 = 3000.
        EXPECT_EQ(dm->lines.money(QStringLiteral("WWALUTA")).units(), c.wwaluta) << c.what;
        if (c.margin)
            EXPECT_EQ(dm->lines.money(fld::MARZA).units(), *c.margin) << c.what;
        else
            EXPECT_TRUE(dm->lines.isNull(fld::MARZA)) << c.what;
        // Lasts to the end of the pass, so the next case starts with calculation on. The refresh
        // makes the fields be worked out anew, and this time they must stay empty.
        CalculationOffGuard off(dm->switches);
        dm->lines.refresh();
        EXPECT_TRUE(dm->lines.isNull(QStringLiteral("WWALUTA"))) << c.what << ": calculation off skips it";
    }
}

TEST_F(DataModelTest, HeaderValueInCurrencySumsRoundedPartialSums)
{
    addDocument(QStringLiteral("AFV"), QStringLiteral("04"), 1, 0, 0);
    Table h;
    ASSERT_TRUE(h.open(fin(QStringLiteral("NAGFAKS.DB"))));
    h.edit();
    h.setValue(fld::WALUTA, QStringLiteral("EUR"));
    ASSERT_TRUE(h.post());
    dm->selectDocuments(QStringLiteral("AFV"), QStringLiteral("04"), false);
    dm->headers.first();
    // The values are chosen so that the moment of rounding shows. Rounding after each addition
    // gives 3.02, while rounding only the final sum of 1.005, 1.005 and 0.9999, which is 3.0099,
    // would give 3.01.
    for (auto [quantity, price] : {std::pair{1.0, qint64(10050)}, std::pair{1.0, qint64(10050)}, std::pair{3.0, qint64(3333)}}) {
        dm->lines.insert();
        {
            // As on file: the typing rules would price the line from its quantity.
            CalculationOffGuard asOnFile(dm->switches);
            dm->lines.setValue(fld::POZ, dm->lines.recordCount() + 1);
            dm->lines.setValue(fld::ILOSC, quantity);
            dm->lines.setValue(fld::L3, price);
        }
        ASSERT_TRUE(dm->lines.post());
    }
    EXPECT_TRUE(dm->headers.isNull(QStringLiteral("WWALUTA"))) << "only while the editor shows it";
    // The sum is switched on separately, and the header has to be refreshed before it appears.
    dm->setCurrencyValueShown(true);
    dm->headers.refresh();
    // 1.005 -> 1.01; 1.01 + 1.005 = 2.015 -> 2.02; 2.02 + 0.9999 = 3.0199 -> 3.02
    EXPECT_EQ(dm->headers.money(QStringLiteral("WWALUTA")), Money::fromUnits(30200));
}

TEST_F(DataModelTest, NumberedHeadersAreUniqueInTheStore)
{
    // The number the cases run into. Each case differs from it in at most one part of the key, so
    // an acceptance can be traced to that part.
    addDocument(QStringLiteral("AFV"), QStringLiteral("04"), 7, 0, 0);
    Table h;
    ASSERT_TRUE(h.open(fin(QStringLiteral("NAGFAKS.DB"))));
    struct Case {
        const char *what;
        QString rd, mc;
        qint64 nrd;
        // Two headers with number 0 are both accepted, as the rule leaves out documents not
        // numbered yet.
        bool accepted;
    } cases[] = {
        {"same number", QStringLiteral("AFV"), QStringLiteral("04"), 7, false},
        {"other month", QStringLiteral("AFV"), QStringLiteral("05"), 7, true},
        {"other register", QStringLiteral("BFV"), QStringLiteral("04"), 7, true},
        {"not numbered yet", QStringLiteral("AFV"), QStringLiteral("04"), 0, true},
        {"a second unnumbered one", QStringLiteral("AFV"), QStringLiteral("04"), 0, true},
    };
    for (const Case &c : cases) {
        h.insert();
        h.setValue(fld::RD, c.rd);
        h.setValue(fld::ROK, QStringLiteral("2026"));
        h.setValue(fld::MC, c.mc);
        h.setValue(fld::NRD, c.nrd);
        EXPECT_EQ(h.post(), c.accepted) << c.what;
        // A refused post leaves the new record being edited; it is dropped so that the next insert
        // starts clean.
        if (!c.accepted)
            h.cancel();
    }
    // Renumbering onto a taken number is refused as well.
    h.setIndex(QString());
    // Four of the five key fields are enough to find an unnumbered header; AUTO is left out
    // because the table assigned it.
    ASSERT_TRUE(h.findKey({QStringLiteral("AFV"), QStringLiteral("2026"), QStringLiteral("04"), 0}));
    h.edit();
    // The rule has to hold for changed records as well as inserted ones, since an unnumbered
    // document gets its number by such an edit.
    h.setValue(fld::NRD, 7);
    EXPECT_FALSE(h.post());
    h.cancel();
}

TEST_F(DataModelTest, OldDocumentsAreCompletedOnceAndLinesWithACodeAreLeftAlone)
{
    Table rd;
    ASSERT_TRUE(rd.open(fin(QStringLiteral("RD.DB"))));
    ASSERT_TRUE(rd.findKey({QStringLiteral("CFZ")}));
    rd.edit();
    rd.setValue(fld::L1, false); // not transferred: codes and periods blank
    ASSERT_TRUE(rd.post());
    // These headers have no A2, which is the sign of an old document. The sales one is the first
    // header in the table and so sets the completion off.
    addDocument(QStringLiteral("AFV"), QStringLiteral("03"), 1, 0, 0, {}, {{QStringLiteral("M1"), 1, 100, 0}, {QStringLiteral("M2"), 1, 100, 0}});
    addDocument(QStringLiteral("CFZ"), QStringLiteral("03"), 1, 0, 0, {},
                {{QStringLiteral("M1"), 1, 100, 0}, {QStringLiteral("M2"), 1, 100, 0}});
    {
        Table l;
        ASSERT_TRUE(l.open(fin(QStringLiteral("POZFAKS.DB"))));
        // After the number come AUTO 0 and position 2, so this is the second sales line; KONTO
        // then carries its export mark.
        ASSERT_TRUE(l.findKey({QStringLiteral("AFV"), QStringLiteral("2026"), QStringLiteral("03"), 1, 0, 2}));
        l.edit();
        l.setValue(fld::KONTO, QStringLiteral("export"));
        ASSERT_TRUE(l.post());
        // Both purchase lines have their ledger column; only the first has its code.
        for (int poz : {1, 2}) {
            ASSERT_TRUE(l.findKey({QStringLiteral("CFZ"), QStringLiteral("2026"), QStringLiteral("03"), 1, 0, poz}));
            l.edit();
            l.setValue(fld::DEK, poz == 1 ? QStringLiteral("VXP1") : QString());
            l.setValue(fld::KKONTO, QStringLiteral("KOL.10"));
            ASSERT_TRUE(l.post());
        }
    }
    // Starting the module again is what runs the completion over the documents just written.
    ASSERT_TRUE(dm->start());
    Table h, l;
    ASSERT_TRUE(h.open(fin(QStringLiteral("NAGFAKS.DB"))));
    ASSERT_TRUE(l.open(fin(QStringLiteral("POZFAKS.DB"))));
    ASSERT_TRUE(h.findKey({QStringLiteral("AFV")}));
    // Taken from DATAS: the first seven characters of "2026.03.10".
    EXPECT_EQ(h.string(fld::A2), QStringLiteral("2026.03"));
    EXPECT_EQ(h.string(fld::A3), QStringLiteral("2026.03"));
    // In the register not transferred, the line that had its code keeps it and its column; the
    // one without a code stays without and loses the column.
    struct Line {
        const char *rd;
        // Together with the register it finds the line; the rest of the key is the same for the
        // four.
        int poz;
        const char *dek, *column;
    } expected[] = {{"AFV", 1, "S.00", ""}, {"AFV", 2, "S.12", ""}, {"CFZ", 1, "VXP1", "KOL.10"}, {"CFZ", 2, "", ""}};
    for (const Line &e : expected) {
        ASSERT_TRUE(l.findKey({QLatin1String(e.rd), QStringLiteral("2026"), QStringLiteral("03"), 1, 0, e.poz}));
        EXPECT_EQ(l.string(fld::DEK), QLatin1String(e.dek)) << e.rd << e.poz;
        EXPECT_EQ(l.string(fld::KKONTO), QLatin1String(e.column)) << e.rd << e.poz;
    }
    ASSERT_TRUE(h.findKey({QStringLiteral("CFZ")}));
    // The register is not transferred to the ledger, so its header gets no period.
    EXPECT_TRUE(h.string(fld::A2).isEmpty());
    // The EU register wins over the export mark. The two calls after it cover the purchase kinds,
    // whose code doesn't depend on a mark.
    EXPECT_EQ(OldDocumentCompletion::declarationCode(QLatin1Char('A'), true, QStringLiteral("export")), QStringLiteral("S.11"));
    EXPECT_EQ(OldDocumentCompletion::declarationCode(QLatin1Char('N'), false, {}), QStringLiteral("VSP1"));
    EXPECT_EQ(OldDocumentCompletion::declarationCode(QLatin1Char('O'), true, {}), QStringLiteral("VAP1"));
}

TEST_F(DataModelTest, HighestRateAndRegistersWithoutTheVatFlag)
{
    Table svat;
    ASSERT_TRUE(svat.open(fin(QStringLiteral("SVAT.DB"))));
    svat.insert();
    // "9" sorts after "23" as text, so a comparison by text would take it for the highest rate.
    // The expected 230000 shows that values are compared as numbers.
    svat.setValue(fld::NAZWA, QStringLiteral("9"));
    ASSERT_TRUE(svat.post());
    EXPECT_EQ(InvoicingDataModule::highestVatRate(svat), 230000);
    ASSERT_TRUE(svat.findKey({QStringLiteral("23")}));
    ASSERT_TRUE(svat.remove());
    // With "23" gone, 9 is above 8, 5 and 0. The letter codes "ZW" and "NP" are still in the table
    // and don't disturb the result.
    EXPECT_EQ(InvoicingDataModule::highestVatRate(svat), 90000);

    Table rd;
    ASSERT_TRUE(rd.open(fin(QStringLiteral("RD.DB"))));
    ASSERT_TRUE(rd.findKey({QStringLiteral("EPRO")}));
    rd.edit();
    // Makes the flag null, which is different from false: the start is expected to turn a missing
    // value into true.
    rd.clearValue(fld::L3);
    ASSERT_TRUE(rd.post());
    ASSERT_TRUE(dm->start());
    // The context gets the rate at start, so it now reflects the changed dictionary.
    EXPECT_EQ(ctx.highestVatRate, 90000);
    ASSERT_TRUE(dm->registers.locate({QStringLiteral("RD")}, {QStringLiteral("EPRO")}));
    EXPECT_TRUE(dm->registers.logical(fld::L3));
}

TEST_F(DataModelTest, TablesOfAnotherYear)
{
    QString error;
    // The year's files must exist before they can be opened; the same list of descriptions that
    // serves the current year creates them.
    ASSERT_TRUE(DataTree::createYear(dir.path(), QStringLiteral("2025"), dm->yearTables(), &error));
    Table old;
    ASSERT_TRUE(dm->openOfYear(old, QStringLiteral("NAGFAKS"), QStringLiteral("2025")));
    EXPECT_TRUE(old.filePath().contains(QStringLiteral("/2025/FIN/NAGFAKS.DB")));
    // No directory was made for 2019, so the call reports failure, even with a table variable that
    // has been used before.
    EXPECT_FALSE(dm->openOfYear(old, QStringLiteral("NAGFAKS"), QStringLiteral("2019")));
}
