/*
 * Builds VAT declarations in memory, has Vat7Xml write them to a temporary file and checks the
 * result against the form's schema and against expected texts. A case is a function that alters a
 * ready-made March 2019 input: input() applies it and then recomputes the derived positions,
 * writeAndValidate() writes the file and checks the schema, and read() turns the bytes into the
 * maps the tests compare. The refusal cases take another path: they call writeFile directly,
 * expect a reason containing a given text and check that a file already at the target keeps its
 * contents.
 */
#include "vatregister/declarations/Vat7Calculator.h"
#include "vatregister/declarations/Vat7Xml.h"

#include "tests/support/TestSupport.h"

#include <QFile>
#include <QXmlStreamReader>
#include <functional>
#include <gtest/gtest.h>

namespace qx {
namespace {

// The cast comes before the multiplication so that the product is worked out in 64 bits rather
// than in int.
Money whole(int zloty) { return Money::fromUnits(qint64(zloty) * Money::UnitsPerZloty); }

// A taxpayer that is not a natural person. The first name, surname and birth date stay empty, so a
// case that switches kind to "F" has to fill them in itself.
Vat7Taxpayer firm()
{
    Vat7Taxpayer t;
    t.nip = QStringLiteral("123-456-32-18");
    t.kind = QStringLiteral("P");
    t.name1 = QStringLiteral("Przykładowa Firma");
    t.name2 = QStringLiteral("Sp. z o.o.");
    t.taxOfficeCode = QStringLiteral("1471");
    return t;
}

// The change runs before recompute, so a case sets just the amounts a user would enter and the
// sums follow from them. A case that sets 47 to 2000, for instance, finds 2000 in position 56
// without setting it.
Vat7Xml::Input input(const std::function<void(Vat7Xml::Input &)> &change = {})
{
    Vat7Xml::Input in;
    in.declaration.period = QStringLiteral("03");
    in.taxpayer = firm();
    in.year = QStringLiteral("2019");
    in.today = QDate(2019, 4, 20);
    if (change)
        change(in);
    Vat7Calculator::recompute(in.declaration);
    return in;
}

// The elements of a written declaration: "Naglowek/Miesiac" -> "3", in document order.
struct Written {
    QStringList order; // the children of PozycjeSzczegolowe
    // Keys leave out the root element, so the root itself has the empty key. An attribute is kept
    // under its element's key with "@" and its name, as in "Podmiot1@rola".
    QMap<QString, QString> values;
    QMap<QString, QString> namespaces;
};

// Walks the XML once with a stack of open element names: a start tag pushes, an end tag pops, and
// the text between belongs to the path on the stack at that moment.
Written read(const QByteArray &xml)
{
    Written w;
    QXmlStreamReader r(xml);
    QStringList path;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            path << r.name().toString();
            // mid(1) drops the root's name: the stack Deklaracja, Naglowek, Rok gives
            // "Naglowek/Rok".
            const QString key = path.mid(1).join(u'/');
            w.namespaces[key] = r.namespaceUri().toString();
            for (const auto &a : r.attributes())
                w.values[key + QLatin1Char('@') + a.name().toString()] = a.value().toString();
            // A depth of three means root, PozycjeSzczegolowe and its direct child, so nothing
            // nested deeper gets into the order.
            if (path.size() == 3 && path[1] == QStringLiteral("PozycjeSzczegolowe"))
                w.order << path[2];
        } else if (r.isCharacters() && !r.isWhitespace()) {
            // Whitespace between elements is skipped above; otherwise the indentation after a
            // child's end tag would be stored as the text of its parent.
            w.values[path.mid(1).join(u'/')] = r.text().toString();
        } else if (r.isEndElement()) {
            path.removeLast();
        }
    }
    // A parse error also makes atEnd() true, so the loop ends the same way for broken XML as for a
    // complete document. This check tells the two apart.
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    return w;
}

// Writes the file, validates it against its form's schema and reads it back.
Written writeAndValidate(const Vat7Xml::Input &in)
{
    test::TempDir dir;
    // The name is built from the same year and period as the contents, so each case also goes
    // through proposedFileName.
    const QString file = dir.file(Vat7Xml::proposedFileName(in.year, in.declaration.period));
    QString why;
    EXPECT_TRUE(Vat7Xml::writeFile(in, file, &why)) << why.toStdString();
    // An empty string from schemaErrors means the file is valid; comparing the text instead of a
    // bool puts the errors into the failure message. The monthly and the quarterly form have
    // separate schemas.
    EXPECT_EQ(test::schemaErrors(file, in.quarterly ? QStringLiteral("vat7k_12/VAT-7K(12)_v1-2E.xsd")
                                                    : QStringLiteral("vat7_18/VAT-7(18)_v1-1E.xsd")),
              QString());
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return read(f.readAll());
}

const QString P = QStringLiteral("PozycjeSzczegolowe/");

TEST(Vat7Xml, EveryCaseValidatesAgainstItsFormsSchema)
{
    // The first case changes nothing and shows what is written regardless: zero totals, the date
    // from today, the NIP without its dashes, and the two parts of the name joined by a space in
    // capitals. P_10 and P_61, which are neither totals nor filled in, are left out. Looking up a
    // path that was not written yields an empty string, which is why "" can stand for absent.
    const struct {
        const char *name;
        std::function<void(Vat7Xml::Input &)> change;
        QMap<QString, QString> expected; // a path below Deklaracja -> its text ("" = absent)
    } cases[] = {
        {"nothing declared: the totals, the tax to pay and the carry-over are still there",
         {},
         {{P + "P_40", "0"}, {P + "P_41", "0"}, {P + "P_51", "0"}, {P + "P_54", "0"}, {P + "P_56", "0"}, {P + "P_62", "0"},
          {P + "P_10", ""}, {P + "P_61", ""}, {P + "P_76", "2019-04-20"}, {"Pouczenia", "1"},
          {"Naglowek/KodFormularza", "VAT-7"}, {"Naglowek/KodFormularza@kodSystemowy", "VAT-7 (18)"},
          {"Naglowek/KodFormularza@wersjaSchemy", "1-1E"}, {"Naglowek/KodFormularza@kodPodatku", "VAT"},
          {"Naglowek/KodFormularza@rodzajZobowiazania", "Z"}, {"Naglowek/WariantFormularza", "18"},
          {"Naglowek/CelZlozenia", "1"}, {"Naglowek/CelZlozenia@poz", "P_7"}, {"Naglowek/Rok", "2019"},
          {"Naglowek/Miesiac", "3"}, {"Naglowek/KodUrzedu", "1471"}, {"Podmiot1@rola", "Podatnik"},
          {"Podmiot1/OsobaNiefizyczna/NIP", "1234563218"},
          {"Podmiot1/OsobaNiefizyczna/PelnaNazwa", "PRZYKŁADOWA FIRMA SP. Z O.O."}}},
        {"23 % sales rounded, a correction",
         [](Vat7Xml::Input &in) {
             // 23 % of 1235 is 284.05, hence the tax of 284. With nothing to deduct, the whole 284
             // passes through P_41 to P_54.
             in.declaration.setAmount(19, whole(1235));
             in.declaration.setAmount(20, whole(284));
             in.declaration.firstFiling = false;
         },
         {{P + "P_19", "1235"}, {P + "P_20", "284"}, {P + "P_40", "1235"}, {P + "P_41", "284"}, {P + "P_54", "284"},
          {"Naglowek/CelZlozenia", "2"}}},
        {"the schema's pairs are written whole: a zero tax beside a base, a base beside a part",
         [](Vat7Xml::Input &in) {
             // One half of each pair is set here and the other must appear as "0": 15 brings P_16,
             // 12 brings P_11, 44 brings P_43. Neither 13 nor 14 is set, so that pair stays out
             // entirely.
             in.declaration.setAmount(15, whole(10));
             in.declaration.setAmount(12, whole(40));
             in.declaration.setAmount(44, whole(5));
         },
         {{P + "P_15", "10"}, {P + "P_16", "0"}, {P + "P_11", "0"}, {P + "P_12", "40"}, {P + "P_43", "0"},
          {P + "P_44", "5"}, {P + "P_13", ""}, {P + "P_14", ""}}},
        {"a natural person",
         [](Vat7Xml::Input &in) {
             // The kind "F" moves the taxpayer's data from OsobaNiefizyczna to OsobaFizyczna. The
             // capitals must include the Polish letters, and the date typed day first comes out
             // year first.
             in.taxpayer.kind = QStringLiteral("F");
             in.taxpayer.firstName = QStringLiteral("Łucja");
             in.taxpayer.surname = QStringLiteral("Żółkiewska");
             in.taxpayer.birthDate = QStringLiteral("05.11.1970");
         },
         {{"Podmiot1/OsobaFizyczna/NIP", "1234563218"}, {"Podmiot1/OsobaFizyczna/ImiePierwsze", "ŁUCJA"},
          {"Podmiot1/OsobaFizyczna/Nazwisko", "ŻÓŁKIEWSKA"}, {"Podmiot1/OsobaFizyczna/DataUrodzenia", "1970-11-05"},
          {"Podmiot1/OsobaNiefizyczna/NIP", ""}}},
        {"the second quarter on the quarterly form",
         [](Vat7Xml::Input &in) {
             // The period "02" is now a quarter: it goes to Kwartal and no Miesiac may be written.
             // The form code, variant and schema version change along with it.
             in.quarterly = true;
             in.declaration.period = QStringLiteral("02");
         },
         {{"Naglowek/Kwartal", "2"}, {"Naglowek/KodFormularza", "VAT-7K"}, {"Naglowek/KodFormularza@kodSystemowy", "VAT-7K (12)"},
          {"Naglowek/KodFormularza@wersjaSchemy", "1-2E"}, {"Naglowek/WariantFormularza", "12"}, {"Naglowek/Miesiac", ""}}},
        {"a refund in 60 days",
         [](Vat7Xml::Input &in) {
             // The surplus of 2000 is split: 500 is refunded through position 60 and 2000 - 500 =
             // 1500 is carried over in P_62. A "no" in position 69 is written as "2".
             in.declaration.setAmount(47, whole(2000));
             in.declaration.setAmount(57, whole(500));
             in.declaration.setAmount(60, whole(500));
             in.declaration.setFlag(69, false);
         },
         {{P + "P_56", "2000"}, {P + "P_57", "500"}, {P + "P_60", "500"}, {P + "P_69", "2"}, {P + "P_62", "1500"}}},
        {"a refund to the VAT account",
         [](Vat7Xml::Input &in) {
             // The whole surplus is refunded, so P_62 is 2000 - 2000 = 0 and is still written.
             in.declaration.setAmount(47, whole(2000));
             in.declaration.setAmount(57, whole(2000));
             in.declaration.setAmount(58, whole(2000));
             in.declaration.setFlag(68, true);
             in.declaration.setFlag(69, true);
         },
         {{P + "P_58", "2000"}, {P + "P_68", "1"}, {P + "P_69", "1"}, {P + "P_62", "0"}}},
        {"a refund in 25 days with the boxes and contacts",
         [](Vat7Xml::Input &in) {
             // Two kinds of answers meet here. A false in 69 or 71 is a "no" and is written as
             // "2", while a false in 64 is a box left unticked and is not written at all.
             in.declaration.setAmount(47, whole(2000));
             in.declaration.setAmount(57, whole(300));
             in.declaration.setAmount(59, whole(300));
             in.declaration.setFlag(70, true);
             in.declaration.setFlag(69, false);
             in.declaration.setFlag(63, true);
             in.declaration.setFlag(64, false);
             in.declaration.setFlag(71, false);
             in.declaration.contact = QStringLiteral("biuro@przyklad.pl");
             in.declaration.phone = QStringLiteral("42 600 100 200");
         },
         {{P + "P_59", "300"}, {P + "P_70", "1"}, {P + "P_69", "2"}, {P + "P_63", "1"}, {P + "P_64", ""}, {P + "P_71", "2"},
          {P + "P_74", "biuro@przyklad.pl"}, {P + "P_75", "42 600 100 200"}}},
    };
    for (const auto &c : cases) {
        // Names the case in a failure message, including failures raised inside writeAndValidate.
        SCOPED_TRACE(c.name);
        const Written w = writeAndValidate(input(c.change));
        // Just the listed paths are compared, so an element a case does not mention is covered by
        // the schema check alone.
        for (auto it = c.expected.cbegin(); it != c.expected.cend(); ++it)
            EXPECT_EQ(w.values.value(it.key()), it.value()) << it.key().toStdString();
    }
}

TEST(Vat7Xml, PositionsFollowTheSchemasOrderAndNamespaces)
{
    // Fills positions from many sections at once, since the order can be tested only when
    // neighbours are present. The surplus checked at the end comes from these numbers: tax due 23
    // + 2 = 25, deductions 5000 + 2 - 3 = 4999, and 4999 - 25 = 4974.
    const Written w = writeAndValidate(input([](Vat7Xml::Input &in) {
        Vat7Declaration &d = in.declaration;
        d.setAmount(10, whole(1));
        d.setAmount(19, whole(100));
        d.setAmount(20, whole(23));
        d.setAmount(36, whole(2));
        d.setAmount(42, whole(5000));
        d.setAmount(45, whole(10));
        d.setAmount(46, whole(2));
        d.setAmount(49, whole(-3));
        d.setAmount(57, whole(100));
        d.setAmount(59, whole(100));
        d.setFlag(70, false);
        d.setFlag(69, false);
        d.setFlag(67, true);
        d.setFlag(71, true);
        d.phone = QStringLiteral("600100200");
        in.taxpayer.kind = QStringLiteral("F");
        in.taxpayer.firstName = QStringLiteral("Jan");
        in.taxpayer.surname = QStringLiteral("Nowak");
        // Single digits and dashes are accepted too, with the day still first: this is 1 February
        // 1980, not 2 January.
        in.taxpayer.birthDate = QStringLiteral("1-2-1980");
    }));
    // The written order is not numeric: P_70 precedes P_69, and both precede P_62. P_40, P_41,
    // P_51, P_54, P_56, P_62 and P_76 appear although no amount was set for them, being computed
    // or taken from the date.
    EXPECT_EQ(w.order.join(u' '), QStringLiteral("P_10 P_19 P_20 P_36 P_40 P_41 P_42 P_45 P_46 P_49 P_51 P_54 P_56 P_57 "
                                                 "P_59 P_70 P_69 P_62 P_67 P_71 P_75 P_76"));
    const QString declaration = QStringLiteral("http://crd.gov.pl/wzor/2018/08/27/5658/");
    EXPECT_EQ(w.namespaces.value(QString()), declaration); // the root, Deklaracja
    EXPECT_EQ(w.namespaces.value(QStringLiteral("Naglowek")), declaration);
    EXPECT_EQ(w.namespaces.value(QStringLiteral("Podmiot1/OsobaFizyczna")), declaration);
    // The NIP lies in the namespace of the shared type definitions although its parent is in the
    // form's own, so the writer has to switch namespaces inside the element.
    EXPECT_EQ(w.namespaces.value(QStringLiteral("Podmiot1/OsobaFizyczna/NIP")),
              QStringLiteral("http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2016/01/25/eD/DefinicjeTypy/"));
    EXPECT_EQ(w.values.value(QStringLiteral("Podmiot1/OsobaFizyczna/DataUrodzenia")), QStringLiteral("1980-02-01"));
    EXPECT_EQ(w.values.value(P + QStringLiteral("P_56")), QStringLiteral("4974"));
}

TEST(Vat7Xml, WhatWouldMakeAnInvalidFileStopsItWithTheReason)
{
    // Each case spoils one thing in an otherwise acceptable input. The reason is a fragment that
    // the message must contain, so the rest of the wording may change without breaking the test.
    const struct {
        const char *name;
        std::function<void(Vat7Xml::Input &)> change;
        const char *reason;
    } cases[] = {
        {"tax office code of three digits", [](Vat7Xml::Input &in) { in.taxpayer.taxOfficeCode = QStringLiteral("147"); },
         "Błędny numer Urzędu Skarbowego: \"147\""},
        {"tax office code with a letter", [](Vat7Xml::Input &in) { in.taxpayer.taxOfficeCode = QStringLiteral("14O1"); },
         "Błędny numer Urzędu Skarbowego"},
        {"no tax office code", [](Vat7Xml::Input &in) { in.taxpayer.taxOfficeCode.clear(); }, "Błędny numer Urzędu Skarbowego"},
        {"four digits of no tax office", [](Vat7Xml::Input &in) { in.taxpayer.taxOfficeCode = QStringLiteral("9999"); },
         "Nieznany numer Urzędu Skarbowego: \"9999\""},
        {"birth date year first",
         [](Vat7Xml::Input &in) {
             in.taxpayer.kind = QStringLiteral("F");
             in.taxpayer.firstName = QStringLiteral("Jan");
             in.taxpayer.surname = QStringLiteral("Nowak");
             // The parts are valid but in the wrong order; the message must quote the text as it
             // was typed.
             in.taxpayer.birthDate = QStringLiteral("1970.11.05");
         },
         "Błędna data urodzenia podatnika: \"1970.11.05\""},
        {"birth date that is no day",
         [](Vat7Xml::Input &in) {
             in.taxpayer.kind = QStringLiteral("F");
             in.taxpayer.firstName = QStringLiteral("Jan");
             in.taxpayer.surname = QStringLiteral("Nowak");
             // The pattern is right and the day does not exist, so checking the shape of the text
             // would not be enough.
             in.taxpayer.birthDate = QStringLiteral("31.02.1970");
         },
         "Błędna data urodzenia"},
        {"natural person without a name",
         [](Vat7Xml::Input &in) {
             // firm() has no first name, and the valid birth date here keeps the date from being
             // the cause.
             in.taxpayer.kind = QStringLiteral("F");
             in.taxpayer.birthDate = QStringLiteral("01.01.1970");
         },
         "Brak imienia podatnika"},
        {"NIP too short", [](Vat7Xml::Input &in) { in.taxpayer.nip = QStringLiteral("123-456"); }, "Błędny NIP firmy"},
        {"a year before the form", [](Vat7Xml::Input &in) { in.year = QStringLiteral("2017"); }, "dotyczy lat 2018-2030"},
        {"cash registers beyond the tax: a negative tax to pay",
         [](Vat7Xml::Input &in) {
             // Tax due of 100 less 300 gives -200 in position 54, and the message shows that
             // value.
             in.declaration.setAmount(36, whole(100));
             in.declaration.setAmount(52, whole(300));
         },
         "Poz. 54 nie może być ujemna (-200)"},
        {"a positive art. 89b correction", [](Vat7Xml::Input &in) { in.declaration.setAmount(49, whole(5)); },
         "Poz. 49 nie może być dodatnia"},
        {"a refund without the VAT-ZZ answer",
         [](Vat7Xml::Input &in) {
             // The refund of 100 is covered by the surplus of 100, which leaves the unanswered
             // position 69 as the matter under test.
             in.declaration.setAmount(47, whole(100));
             in.declaration.setAmount(57, whole(100));
         },
         "wymaga odpowiedzi w poz. 69"},
        {"two refund terms",
         [](Vat7Xml::Input &in) {
             // The two terms of 50 add up to the refund of 100 and position 69 is answered, so
             // neither the sum nor a missing answer can be what stops the file.
             in.declaration.setAmount(47, whole(100));
             in.declaration.setAmount(57, whole(100));
             in.declaration.setAmount(60, whole(50));
             in.declaration.setAmount(61, whole(50));
             in.declaration.setFlag(69, false);
         },
         "Wybierz jeden termin zwrotu"},
        {"a refund term without a refund", [](Vat7Xml::Input &in) { in.declaration.setAmount(61, whole(50)); },
         "tylko przy kwocie do zwrotu"},
        {"a contact that is no e-mail address", [](Vat7Xml::Input &in) { in.declaration.contact = QStringLiteral("tel. 600 100 200"); },
         "Poz. 74 musi być adresem e-mail"},
    };
    test::TempDir dir;
    // One path serves all cases; the contents are put back at the start of each round, so a case
    // does not depend on the one before it.
    const QString file = dir.file(QStringLiteral("VAT-7_2019_03.xml"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The inner block closes the file and flushes it to disk before writeFile works on the
            // same path.
            QFile before(file);
            ASSERT_TRUE(before.open(QIODevice::WriteOnly));
            before.write("earlier file");
        }
        QString why;
        EXPECT_FALSE(Vat7Xml::writeFile(input(c.change), file, &why));
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.reason))) << why.toStdString();
        QFile after(file);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        // A refused declaration must leave the earlier file byte for byte as it was, so the target
        // may not be opened for writing until the input has passed.
        EXPECT_EQ(after.readAll(), QByteArray("earlier file"));
    }
}

TEST(Vat7Xml, TheProposedFileName)
{
    EXPECT_EQ(Vat7Xml::proposedFileName(QStringLiteral("2019"), QStringLiteral("03")), QStringLiteral("VAT-7_2019_03.xml"));
}

} // namespace
} // namespace qx
