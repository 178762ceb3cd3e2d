/*
 * Checks a VAT-7 or VAT-7K declaration and turns it into the XML of its form. writeFile() calls
 * document(), and document() first calls problems(), so the XML writer is reached only with an
 * input that raised no complaint; later steps rely on that, such as cutting amounts to whole złoty
 * and taking one refund term at most. Input::quarterly picks one of two constant records with the
 * namespace, codes and period element. The calls in document() run in the order of the elements in
 * the file, so moving one changes the document.
 */
#include "vatregister/declarations/Vat7Xml.h"

#include "foundation/core/TextHelpers.h"

#include <QRegularExpression>
#include <QSaveFile>
#include <QXmlStreamWriter>

namespace qx {

namespace {

// Namespace of the shared type definitions, bound to the prefix etd. The identity elements of a
// natural person are written in it, while those of a firm stay in the namespace of the form.
const QString kDefinitions = QStringLiteral("http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2016/01/25/eD/DefinicjeTypy/");

// What differs between the two forms. The members point at string literals, so a record can be
// used for the whole run of the program without owning anything.
struct Variant {
    const char *ns, *formCode, *systemCode, *schemaVersion, *variant, *periodElement;
};
const Variant kMonthly = {"http://crd.gov.pl/wzor/2018/08/27/5658/", "VAT-7", "VAT-7 (18)", "1-1E", "18", "Miesiac"};
const Variant kQuarterly = {"http://crd.gov.pl/wzor/2018/08/28/5663/", "VAT-7K", "VAT-7K (12)", "1-2E", "12", "Kwartal"};

// How the schema holds a run of positions: alone and optional, or a group whose first member
// is required once any member is written (the second may be optional: P_12 beside P_11).
struct Group {
    // Position number, used both to read the amount and to build the element name: 10 gives P_10.
    int first;
    int second;        // 0 when the position stands alone
    bool secondNeeded; // the second is written (as 0) whenever the group is
};
// P_10 .. P_35 and P_43 .. P_46 in the schema's order.
const Group kSales[] = {{10, 0, false},  {11, 12, false}, {13, 14, false}, {15, 16, true}, {17, 18, true},
                        {19, 20, true},  {21, 0, false},  {22, 0, false},  {23, 24, true}, {25, 26, true},
                        {27, 28, true},  {29, 30, true},  {31, 0, false},  {32, 33, true}, {34, 35, true}};
const Group kPurchases[] = {{43, 44, true}, {45, 46, true}};

// Positions the form takes only as not negative, and P_49 only as not positive.
bool mustNotBeNegative(int p) { return (p >= 36 && p <= 39) || p == 42 || p == 50 || (p >= 52 && p <= 62); }

// The division drops any grosze. document() loses nothing by it, because problems() has already
// refused amounts that are not whole złoty.
QString amountText(Money m) { return QString::number(m.units() / Money::UnitsPerZloty); }

// Which of the refund terms (P58 with P68, P59 with P70, P60, P61) the record chose.
QList<int> refundTerms(const Vat7Declaration &d)
{
    // A term counts as chosen by its amount or by its answer. For 59 an answered P_70 is enough,
    // even when the answer is no, because flag() is tested for having a value; for 58 the box P_68
    // must be ticked.
    QList<int> terms;
    if (!d.amount(58).isZero() || d.isSet(68))
        terms << 58;
    if (!d.amount(59).isZero() || d.flag(70))
        terms << 59;
    for (int p : {60, 61})
        if (!d.amount(p).isZero())
            terms << p;
    return terms;
}

} // namespace

QString Vat7Xml::proposedFileName(const QString &year, const QString &period)
{
    return QStringLiteral("VAT-7_") + year + QLatin1Char('_') + period + QStringLiteral(".xml");
}

QStringList Vat7Xml::problems(const Input &in)
{
    // The checks do not stop at the first fault, so the user gets the whole list in one go.
    QStringList list;
    const Vat7Declaration &d = in.declaration;
    const Vat7Taxpayer &t = in.taxpayer;
    // Text that is not a number becomes 0 here, and so does the period below, so the range checks
    // also catch unreadable input.
    const int year = in.year.toInt();
    if (year < 2018 || year > 2030)
        list << QStringLiteral("Deklaracja %1 dotyczy lat 2018-2030, nie roku %2.")
                    .arg(QString::fromLatin1((in.quarterly ? kQuarterly : kMonthly).systemCode), in.year);
    const int period = d.period.trimmed().toInt();
    if (period < 1 || period > (in.quarterly ? 4 : 12))
        list << QStringLiteral("Błędny okres deklaracji: \"%1\".").arg(d.period);
    list << t.problems();
    for (int p = Vat7Declaration::FirstAmount; p <= Vat7Declaration::LastAmount; ++p) {
        const Money m = d.amount(p);
        // The remainder keeps the sign of the amount, so comparing with zero works for negative
        // amounts too.
        if (m.units() % Money::UnitsPerZloty != 0)
            list << QStringLiteral("Poz. %1 musi być w pełnych złotych.").arg(p);
        if (mustNotBeNegative(p) && m.isNegative())
            list << QStringLiteral("Poz. %1 nie może być ujemna (%2).").arg(p).arg(amountText(m));
    }
    if (d.amount(49) > Money())
        list << QStringLiteral("Poz. 49 nie może być dodatnia (%1).").arg(amountText(d.amount(49)));
    // The refund: an amount, one term at most, the answer about VAT-ZZ.
    const QList<int> terms = refundTerms(d);
    // Without an amount in P_57 no term may be chosen, and that includes a leftover answer in P_70
    // or a tick in P_68.
    if (d.amount(57).isZero()) {
        if (!terms.isEmpty())
            list << QStringLiteral("Poz. 58-61 wypełnia się tylko przy kwocie do zwrotu w poz. 57.");
    } else {
        if (terms.size() > 1)
            list << QStringLiteral("Wybierz jeden termin zwrotu (poz. 58, 59, 60 albo 61).");
        // Reached when 58 was chosen by its amount alone. document() writes P_68 as 1 with this
        // term, so the tick has to be there first.
        if (terms.contains(58) && !d.isSet(68))
            list << QStringLiteral("Zwrot na rachunek VAT (poz. 58) wymaga zaznaczenia poz. 68.");
        if (terms.contains(59) && !d.flag(70))
            list << QStringLiteral("Zwrot w terminie 25 dni (poz. 59) wymaga odpowiedzi w poz. 70.");
        // Either answer will do; only an unanswered P_69 is a fault. yesNo() would otherwise write
        // a missing answer as 2, a "no" nobody gave.
        if (!d.flag(69))
            list << QStringLiteral("Zwrot (poz. 57) wymaga odpowiedzi w poz. 69.");
    }
    // A contact of five characters or fewer is not checked, and document() leaves it out by the
    // same limit. The two limits must change together.
    if (d.contact.trimmed().size() > 5 && !QRegularExpression(QStringLiteral("^\\S+@\\S+$")).match(d.contact.trimmed()).hasMatch())
        list << QStringLiteral("Poz. 74 musi być adresem e-mail: \"%1\".").arg(d.contact);
    if (!in.today.isValid() || in.today < QDate(2018, 7, 1) || in.today > QDate(2030, 12, 31))
        list << QStringLiteral("Data wypełnienia poza zakresem formularza: %1.").arg(in.today.toString(Qt::ISODate));
    return list;
}

std::optional<QByteArray> Vat7Xml::document(const Input &in, QString *error)
{
    // The checks run here again whatever the caller did before, so calling problems() first is
    // optional.
    const QStringList faults = problems(in);
    if (!faults.isEmpty()) {
        if (error)
            *error = QStringLiteral("Plik deklaracji nie został zapisany:\n") + faults.join(QLatin1Char('\n'));
        return std::nullopt;
    }
    const Variant &v = in.quarterly ? kQuarterly : kMonthly;
    const Vat7Declaration &d = in.declaration;
    const Vat7Taxpayer &t = in.taxpayer;
    const QString ns = QLatin1String(v.ns);

    QByteArray bytes;
    QXmlStreamWriter w(&bytes);
    w.setAutoFormatting(true);
    w.writeStartDocument(QStringLiteral("1.0"));
    // Both namespace declarations come before the first start element, so the writer attaches them
    // to Deklaracja. Its descendants can then go without a prefix or use etd.
    w.writeDefaultNamespace(ns);
    w.writeNamespace(kDefinitions, QStringLiteral("etd"));
    auto element = [&](const QString &name, const QString &value) { w.writeTextElement(ns, name, value); };
    auto amount = [&](int p) { element(QStringLiteral("P_%1").arg(p), amountText(d.amount(p))); };
    auto amountIfAny = [&](int p) {
        if (!d.amount(p).isZero())
            amount(p);
    };
    // Writes 1 for yes and 2 for everything else, an unanswered box included. Call it only where
    // an answer is known to exist.
    auto yesNo = [&](int p) { element(QStringLiteral("P_%1").arg(p), d.isSet(p) ? QStringLiteral("1") : QStringLiteral("2")); };

    w.writeStartElement(ns, QStringLiteral("Deklaracja"));
    w.writeStartElement(ns, QStringLiteral("Naglowek"));
    w.writeStartElement(ns, QStringLiteral("KodFormularza"));
    w.writeAttribute(QStringLiteral("kodSystemowy"), QLatin1String(v.systemCode));
    w.writeAttribute(QStringLiteral("kodPodatku"), QStringLiteral("VAT"));
    w.writeAttribute(QStringLiteral("rodzajZobowiazania"), QStringLiteral("Z"));
    w.writeAttribute(QStringLiteral("wersjaSchemy"), QLatin1String(v.schemaVersion));
    w.writeCharacters(QLatin1String(v.formCode));
    w.writeEndElement();
    element(QStringLiteral("WariantFormularza"), QLatin1String(v.variant));
    w.writeStartElement(ns, QStringLiteral("CelZlozenia"));
    w.writeAttribute(QStringLiteral("poz"), QStringLiteral("P_7"));
    w.writeCharacters(d.firstFiling ? QStringLiteral("1") : QStringLiteral("2"));
    w.writeEndElement();
    element(QStringLiteral("Rok"), in.year);
    // Going through a number drops the leading zero and any blanks: "03" is written as 3.
    element(QLatin1String(v.periodElement), QString::number(d.period.trimmed().toInt()));
    element(QStringLiteral("KodUrzedu"), text::removeSpaces(t.taxOfficeCode));
    w.writeEndElement(); // Naglowek

    w.writeStartElement(ns, QStringLiteral("Podmiot1"));
    w.writeAttribute(QStringLiteral("rola"), QStringLiteral("Podatnik"));
    if (t.naturalPerson()) {
        w.writeStartElement(ns, QStringLiteral("OsobaFizyczna"));
        w.writeTextElement(kDefinitions, QStringLiteral("NIP"), text::digitsOnly(t.nip));
        w.writeTextElement(kDefinitions, QStringLiteral("ImiePierwsze"), t.firstName.trimmed().toUpper());
        w.writeTextElement(kDefinitions, QStringLiteral("Nazwisko"), t.surname.trimmed().toUpper());
        w.writeTextElement(kDefinitions, QStringLiteral("DataUrodzenia"), t.birthDay().toString(Qt::ISODate));
    } else {
        w.writeStartElement(ns, QStringLiteral("OsobaNiefizyczna"));
        element(QStringLiteral("NIP"), text::digitsOnly(t.nip));
        // An empty second name leaves a stray blank that simplified() removes. The cut to 240
        // characters comes last, after blanks are collapsed and letters raised, so it applies to
        // the final text.
        element(QStringLiteral("PelnaNazwa"), QStringList{t.name1, t.name2}.join(QLatin1Char(' ')).simplified().toUpper().left(240));
    }
    w.writeEndElement();
    w.writeEndElement(); // Podmiot1

    w.writeStartElement(ns, QStringLiteral("PozycjeSzczegolowe"));
    auto groups = [&](const auto &list) {
        for (const Group &g : list) {
            // The test of g.second keeps amount() from being asked for position 0, which stands
            // for "no second member".
            const bool any = !d.amount(g.first).isZero() || (g.second && !d.amount(g.second).isZero());
            if (!any)
                continue;
            // The first member is written even when it is zero. With P_15 = 0 and P_16 = 5 both
            // appear; with P_11 = 300 and P_12 = 0 only P_11 does, as its second member is
            // optional.
            amount(g.first);
            if (g.second && (g.secondNeeded || !d.amount(g.second).isZero()))
                amount(g.second);
        }
    };
    groups(kSales);
    for (int p : {36, 37, 38, 39})
        amountIfAny(p);
    // P_40, P_41, P_51, P_54, P_56 and P_62 are written even when zero, unlike their neighbours,
    // which go through amountIfAny().
    amount(40);
    amount(41);
    amountIfAny(42);
    groups(kPurchases);
    for (int p : {47, 48, 49, 50})
        amountIfAny(p);
    amount(51);
    amountIfAny(52);
    amountIfAny(53);
    amount(54);
    amountIfAny(55);
    amount(56);
    if (!d.amount(57).isZero()) {
        amount(57);
        // problems() let at most one term through, so the order of the branches decides nothing.
        // The list may also be empty, and then P_57 is followed directly by P_69.
        const QList<int> terms = refundTerms(d);
        if (terms.contains(58)) {
            amount(58);
            element(QStringLiteral("P_68"), QStringLiteral("1"));
        } else if (terms.contains(59)) {
            // The term may have been chosen by the answer in P_70 alone, with no amount in P_59;
            // the element is then left out.
            amountIfAny(59);
            yesNo(70);
        } else if (!terms.isEmpty()) {
            amount(terms.first());
        }
        yesNo(69);
    }
    amount(62);
    // These boxes have no written "no": a box that is not ticked is simply absent. P_71 below is
    // different and appears with either answer.
    for (int p = 63; p <= 67; ++p)
        if (d.isSet(p))
            element(QStringLiteral("P_%1").arg(p), QStringLiteral("1"));
    if (d.flag(71))
        yesNo(71);
    if (d.contact.trimmed().size() > 5)
        element(QStringLiteral("P_74"), d.contact.trimmed());
    // Shorter numbers are dropped without a message. A nine-digit number such as 600100200 is just
    // long enough.
    if (d.phone.trimmed().size() > 8)
        element(QStringLiteral("P_75"), d.phone.trimmed());
    element(QStringLiteral("P_76"), in.today.toString(Qt::ISODate));
    w.writeEndElement(); // PozycjeSzczegolowe
    element(QStringLiteral("Pouczenia"), QStringLiteral("1"));
    w.writeEndElement(); // Deklaracja
    w.writeEndDocument();
    if (w.hasError()) {
        if (error)
            *error = QStringLiteral("Błąd zapisu pliku XML.");
        return std::nullopt;
    }
    return bytes;
}

bool Vat7Xml::writeFile(const Input &input, const QString &fileName, QString *error)
{
    const auto bytes = document(input, error);
    if (!bytes)
        return false;
    // QSaveFile writes to a temporary file and replaces the target only in commit(). The
    // conditions are tested left to right, so a failed open or a short write never reaches
    // commit() and the old file stays.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("Nie można zapisać pliku %1: %2").arg(fileName, file.errorString());
        return false;
    }
    return true;
}

} // namespace qx
