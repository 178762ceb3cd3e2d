/*
 * Describes the three printed pages of the VAT-7 and VAT-7K as a flat list of placed items:
 * headings, shaded sections, labels, value boxes, check boxes and a footer. The page functions
 * call Builder row by row from top to bottom, and Builder turns each row into rectangles and moves
 * its vertical position on. Reordering the calls therefore moves the rows on paper. Value items
 * carry a field name such as "P10", by which placeOf() finds their rectangle. The list holds
 * layout only, not the values of a declaration.
 */
#include "vatregister/declarations/Vat7Form.h"

#include <algorithm>

namespace qx {

namespace {

// Measures are in millimetres. The 190 between the edges splits into 122 for the row text and two
// value columns of 34 each.
constexpr double kLeft = 10.0;
constexpr double kRight = 200.0;
constexpr double kBaseColumn = 132.0; // the two value columns of the amount rows
constexpr double kTaxColumn = 166.0;

// Lays the rows out down the page.
class Builder {
public:
    // Only a reference is kept, so the list must outlive the builder. Items are appended in the
    // order of the calls.
    explicit Builder(QList<Vat7FormItem> &items) : items_(items) {}

    // The form name gets a box 30 wide, and the title starts 4 to the right of it. The step of 14
    // leaves 2 free below the 12 high box.
    void heading(const QString &left, const QString &title)
    {
        items_.append({Vat7FormItem::Kind::Heading, QRectF(kLeft, y_, 30, 12), left, {}});
        items_.append({Vat7FormItem::Kind::Label, QRectF(kLeft + 34, y_ + 1, kRight - kLeft - 34, 10), title, {}});
        y_ += 14;
    }
    // Sections leave no gap below them, so the next row touches the strip. Page two passes 5 for
    // its subsections to set them apart from the main ones.
    void section(const QString &title, double height = 6)
    {
        items_.append({Vat7FormItem::Kind::Section, QRectF(kLeft, y_, kRight - kLeft, height), title, {}});
        y_ += height;
    }
    // A row of boxes sharing the width by their weights.
    struct Cell {
        // An empty field makes a box that no value is tied to, such as the one for the signature.
        // Weights count only relative to the others in the row.
        QString caption;
        QString field;
        double weight;
    };
    // The weights must not add up to zero, as they divide the width. Weights 2, 1 and 1 share 190
    // as 95, 47.5 and 47.5. An empty list draws nothing but still moves down by the height.
    void boxes(const QList<Cell> &cells, double height = 10)
    {
        double total = 0;
        for (const Cell &c : cells)
            total += c.weight;
        double x = kLeft;
        for (const Cell &c : cells) {
            const double w = (kRight - kLeft) * c.weight / total;
            items_.append({Vat7FormItem::Kind::Box, QRectF(x, y_, w, height), c.caption, c.field});
            x += w;
        }
        y_ += height;
    }
    // The titles of the two value columns.
    void columns(const QString &base, const QString &tax)
    {
        // An empty label fills the space above the row texts, so the strip of titles spans the
        // full width.
        items_.append({Vat7FormItem::Kind::Label, QRectF(kLeft, y_, kBaseColumn - kLeft, 6), QString(), {}});
        items_.append({Vat7FormItem::Kind::Section, QRectF(kBaseColumn, y_, kTaxColumn - kBaseColumn, 6), base, {}});
        items_.append({Vat7FormItem::Kind::Section, QRectF(kTaxColumn, y_, kRight - kTaxColumn, 6), tax, {}});
        y_ += 6;
    }
    // A row of the amount part: its text, the base and the tax position (0 for none).
    void amounts(const QString &label, int base, int tax)
    {
        // One line needs 4.6 and is raised to the minimum of 7; two lines give 7.6 and three give
        // 10.6. Both value boxes take the same height, so the row stays aligned.
        const double height = std::max(7.0, 3.0 * lines(label, kBaseColumn - kLeft) + 1.6);
        items_.append({Vat7FormItem::Kind::Label, QRectF(kLeft, y_, kBaseColumn - kLeft, height), label, {}});
        // Places one value cell. The position number gives both the printed caption and the field:
        // 24 becomes "24." and "P24".
        auto box = [&](int position, double x, double w) {
            if (position == 0) { // no value in this column: shaded, as on the official form
                items_.append({Vat7FormItem::Kind::Section, QRectF(x, y_, w, height), QString(), {}});
                return;
            }
            Vat7FormItem item{Vat7FormItem::Kind::Box, QRectF(x, y_, w, height), QStringLiteral("%1.").arg(position),
                              QStringLiteral("P%1").arg(position)};
            // Marks the item as a money value; the plain boxes and check boxes made elsewhere in
            // Builder do not set it.
            item.amount = true;
            items_.append(item);
        };
        box(base, kBaseColumn, kTaxColumn - kBaseColumn);
        box(tax, kTaxColumn, kRight - kTaxColumn);
        y_ += height;
    }
    // A question with its yes/no boxes (field, caption).
    void checks(const QString &label, const QList<std::pair<QString, QString>> &boxes, double labelWidth = 80)
    {
        // The height is at least 8, which one or two lines fit into; three lines need 11.
        const double height = std::max(8.0, 3.0 * lines(label, labelWidth) + 2);
        items_.append({Vat7FormItem::Kind::Label, QRectF(kLeft, y_, labelWidth, height), label, {}});
        // The boxes share what the label leaves: a label of 50 and two boxes give 70 each. Taking
        // at least 1 avoids dividing by zero when the list is empty.
        const double each = (kRight - kLeft - labelWidth) / std::max<qsizetype>(1, boxes.size());
        double x = kLeft + labelWidth;
        for (const auto &[field, caption] : boxes) {
            // The check box is inset by 2 on both sides and centred in the height: in a row 8
            // high, its 5 start 1.5 down.
            items_.append({Vat7FormItem::Kind::Check, QRectF(x + 2, y_ + (height - 5) / 2, each - 4, 5), caption, field});
            x += each;
        }
        // A frame around the whole row, label included. It has neither caption nor field, so it
        // only draws the border.
        items_.append({Vat7FormItem::Kind::Box, QRectF(kLeft, y_, kRight - kLeft, height), {}, {}});
        y_ += height;
    }
    void gap(double mm) { y_ += mm; }
    // Stands at a fixed height and does not move y_, so it can be added at any point. The rows of
    // a page have to end above 287, since nothing here shifts the footer down.
    void footer(const QString &text)
    {
        items_.append({Vat7FormItem::Kind::Footer, QRectF(kLeft, 287, kRight - kLeft, 5), text, {}});
    }

private:
    // Lines a text takes in a width at the labels' size (about 1.45 mm a character).
    static int lines(const QString &text, double width) { return int(text.size() * 1.45 / (width - 2)) + 1; }

    QList<Vat7FormItem> &items_;
    // The top margin. Each page gets a new Builder and so starts here again.
    double y_ = 10;
};

QString formName(bool quarterly) { return quarterly ? QStringLiteral("VAT-7K") : QStringLiteral("VAT-7"); }
// The total of 3 pages is part of the text, so adding a page to Vat7Form::page() means changing it
// here as well.
QString footerOf(bool quarterly, int page)
{
    return (quarterly ? QStringLiteral("VAT-7K(12)") : QStringLiteral("VAT-7(18)")) + QStringLiteral("    %1/3").arg(page);
}

// The only page that differs between the two forms in its rows: the name, the title suffix and the
// caption of the period box. The field stays "MC" for a month and a quarter alike, so the filling
// code uses one name.
void pageOne(Builder &b, bool quarterly)
{
    b.heading(formName(quarterly), QStringLiteral("DEKLARACJA DLA PODATKU OD TOWARÓW I USŁUG")
                                       + (quarterly ? QStringLiteral(" (kwartalna)") : QString()));
    b.boxes({{QStringLiteral("1. Numer Identyfikacyjny Podatnika"), QStringLiteral("P1"), 2},
             {quarterly ? QStringLiteral("4. Kwartał") : QStringLiteral("4. Miesiąc"), QStringLiteral("MC"), 1},
             {QStringLiteral("5. Rok"), QStringLiteral("P5"), 1}});
    b.section(QStringLiteral("A. MIEJSCE I CEL SKŁADANIA DEKLARACJI"));
    b.boxes({{QStringLiteral("6. Urząd skarbowy, do którego adresowana jest deklaracja"), QStringLiteral("P6"), 1}});
    // The two answers have separate field names, P7 and P7a, so that each box can be found and
    // ticked by itself. The same holds for P8a and P8b below. Vat7Declaration::field() does not
    // produce these lettered names, so whoever fills the form has to supply them.
    b.checks(QStringLiteral("7. Cel złożenia formularza"),
             {{QStringLiteral("P7"), QStringLiteral("1. złożenie deklaracji")}, {QStringLiteral("P7a"), QStringLiteral("2. korekta deklaracji")}},
             50);
    b.section(QStringLiteral("B. DANE IDENTYFIKACYJNE PODATNIKA"));
    b.checks(QStringLiteral("8. Rodzaj podatnika"), {{QStringLiteral("P8a"), QStringLiteral("1. podatnik niebędący osobą fizyczną")},
                                                      {QStringLiteral("P8b"), QStringLiteral("2. osoba fizyczna")}},
             50);
    b.boxes({{QStringLiteral("9. Nazwa pełna, REGON / Nazwisko, pierwsze imię, data urodzenia, PESEL"), QStringLiteral("P9"), 1}});
    b.section(QStringLiteral("C. ROZLICZENIE PODATKU NALEŻNEGO"));
    b.columns(QStringLiteral("Podstawa opodatkowania w zł"), QStringLiteral("Podatek należny w zł"));
    // The opening shared by the rows for domestic sales, which differ only in the exemption or
    // rate. The rows above take 84, so the first amount row starts at 94.
    const QString domestic = QStringLiteral("Dostawa towarów oraz świadczenie usług na terytorium kraju, ");
    // The 0 shades the tax cell, as this row has a base only. Position numbers must agree with the
    // lists in Vat7Calculator, which use the same numbers for sources and totals.
    b.amounts(QStringLiteral("1. ") + domestic + QStringLiteral("zwolnione od podatku"), 10, 0);
    b.amounts(QStringLiteral("2. Dostawa towarów oraz świadczenie usług poza terytorium kraju"), 11, 0);
    // Rows 2a and 3a show a part of the row above them, which is why P12 and P14 are not named in
    // the total at the foot of the page.
    b.amounts(QStringLiteral("2a. w tym świadczenie usług, o których mowa w art. 100 ust. 1 pkt 4 ustawy"), 12, 0);
    b.amounts(QStringLiteral("3. ") + domestic + QStringLiteral("opodatkowane stawką 0%"), 13, 0);
    b.amounts(QStringLiteral("3a. w tym dostawa towarów, o której mowa w art. 129 ustawy"), 14, 0);
    b.amounts(QStringLiteral("4. ") + domestic + QStringLiteral("opodatkowane stawką 5%"), 15, 16);
    b.amounts(QStringLiteral("5. ") + domestic + QStringLiteral("opodatkowane stawką 7% albo 8%"), 17, 18);
    b.amounts(QStringLiteral("6. ") + domestic + QStringLiteral("opodatkowane stawką 22% albo 23%"), 19, 20);
    b.amounts(QStringLiteral("7. Wewnątrzwspólnotowa dostawa towarów"), 21, 0);
    b.amounts(QStringLiteral("8. Eksport towarów"), 22, 0);
    b.amounts(QStringLiteral("9. Wewnątrzwspólnotowe nabycie towarów"), 23, 24);
    b.amounts(QStringLiteral("10. Import towarów podlegający rozliczeniu zgodnie z art. 33a ustawy"), 25, 26);
    b.amounts(QStringLiteral("11. Import usług z wyłączeniem usług nabywanych od podatników podatku od wartości dodanej, "
                             "do których stosuje się art. 28b ustawy"), 27, 28);
    b.amounts(QStringLiteral("12. Import usług nabywanych od podatników podatku od wartości dodanej, do których stosuje "
                             "się art. 28b ustawy"), 29, 30);
    b.amounts(QStringLiteral("13. Dostawa towarów oraz świadczenie usług, dla których podatnikiem jest nabywca zgodnie z "
                             "art. 17 ust. 1 pkt 7 lub 8 ustawy (wypełnia dostawca)"), 31, 0);
    b.amounts(QStringLiteral("14. Dostawa towarów, dla których podatnikiem jest nabywca zgodnie z art. 17 ust. 1 pkt 5 "
                             "ustawy (wypełnia nabywca)"), 32, 33);
    b.amounts(QStringLiteral("15. Dostawa towarów oraz świadczenie usług, dla których podatnikiem jest nabywca zgodnie z "
                             "art. 17 ust. 1 pkt 7 lub 8 ustawy (wypełnia nabywca)"), 34, 35);
    // From here to row 19 only tax is entered, so the base cell is shaded. P38 and P39 are
    // subtracted in the total, while P36 and P37 are added.
    b.amounts(QStringLiteral("16. Kwota podatku należnego od towarów i usług objętych spisem z natury, o którym mowa w "
                             "art. 14 ust. 5 ustawy"), 0, 36);
    b.amounts(QStringLiteral("17. Zwrot odliczonej lub zwróconej kwoty wydatkowanej na zakup kas rejestrujących, o którym "
                             "mowa w art. 111 ust. 6 ustawy"), 0, 37);
    b.amounts(QStringLiteral("18. Kwota podatku należnego od wewnątrzwspólnotowego nabycia środków transportu, wykazana "
                             "w poz. 24, podlegająca wpłacie w terminie, o którym mowa w art. 103 ust. 3, w związku z "
                             "ust. 4 ustawy"), 0, 38);
    b.amounts(QStringLiteral("19. Kwota podatku od wewnątrzwspólnotowego nabycia paliw silnikowych, podlegająca wpłacie "
                             "w terminach, o których mowa w art. 103 ust. 5a i 5b ustawy"), 0, 39);
    // The text lists the same positions as Vat7Calculator::termsOf(40) and termsOf(41); a change
    // to one needs the other. Its 186 characters come to 269.7, which over 120 makes three lines
    // and a row 10.6 high.
    b.amounts(QStringLiteral("Razem (suma kwot z poz. 10, 11, 13, 15, 17, 19, 21, 22, 23, 25, 27, 29, 31, 32, 34 oraz "
                             "suma kwot z poz. 16, 18, 20, 24, 26, 28, 30, 33, 35, 36 i 37, pomniejszona o kwotę z poz. "
                             "38 i 39)"), 40, 41);
}

void pageTwo(Builder &b)
{
    b.section(QStringLiteral("D. ROZLICZENIE PODATKU NALICZONEGO"));
    b.section(QStringLiteral("D.1. PRZENIESIENIA"), 5);
    b.columns(QString(), QStringLiteral("Podatek do odliczenia w zł"));
    // Taken into P51 along with the tax of the purchases below, so a surplus from the previous
    // declaration lowers the tax to pay.
    b.amounts(QStringLiteral("Kwota nadwyżki z poprzedniej deklaracji"), 0, 42);
    b.section(QStringLiteral("D.2. NABYCIE TOWARÓW I USŁUG"), 5);
    b.columns(QStringLiteral("Wartość netto w zł"), QStringLiteral("Podatek naliczony w zł"));
    b.amounts(QStringLiteral("Nabycie towarów i usług zaliczanych u podatnika do środków trwałych"), 43, 44);
    b.amounts(QStringLiteral("Nabycie towarów i usług pozostałych"), 45, 46);
    b.section(QStringLiteral("D.3. PODATEK NALICZONY – DO ODLICZENIA (w zł)"), 5);
    b.amounts(QStringLiteral("Korekta podatku naliczonego od nabycia środków trwałych"), 0, 47);
    b.amounts(QStringLiteral("Korekta podatku naliczonego od pozostałych nabyć"), 0, 48);
    b.amounts(QStringLiteral("Korekta podatku naliczonego, o której mowa w art. 89b ust. 1 ustawy"), 0, 49);
    b.amounts(QStringLiteral("Korekta podatku naliczonego, o której mowa w art. 89b ust. 4 ustawy"), 0, 50);
    // Has to match the terms of Vat7Calculator::termsOf(51). P43 and P45 are absent from it
    // because they are net values.
    b.amounts(QStringLiteral("Razem kwota podatku naliczonego do odliczenia (suma kwot z poz. 42, 44, 46, 47, 48, 49 i 50)"), 0, 51);
    b.gap(4);
    b.section(QStringLiteral("E. OBLICZENIE WYSOKOŚCI ZOBOWIĄZANIA PODATKOWEGO LUB KWOTY ZWROTU"));
    b.columns(QString(), QStringLiteral("w zł"));
    b.amounts(QStringLiteral("Kwota wydatkowana na zakup kas rejestrujących, do odliczenia w danym okresie rozliczeniowym"), 0, 52);
    b.amounts(QStringLiteral("Kwota podatku objęta zaniechaniem poboru"), 0, 53);
    // P54 and P56 are alternatives: recompute() sets one of them to zero, depending on whether P41
    // is above P51.
    b.amounts(QStringLiteral("Kwota podatku podlegająca wpłacie do urzędu skarbowego"), 0, 54);
    b.amounts(QStringLiteral("Kwota wydatkowana na zakup kas rejestrujących, przysługująca do zwrotu w danym okresie "
                             "rozliczeniowym"), 0, 55);
    b.amounts(QStringLiteral("Nadwyżka podatku naliczonego nad należnym"), 0, 56);
    b.amounts(QStringLiteral("Kwota do zwrotu na rachunek wskazany przez podatnika"), 0, 57);
    b.amounts(QStringLiteral("w tym: na rachunek VAT"), 0, 58);
    b.amounts(QStringLiteral("w tym: w terminie 25 dni"), 0, 59);
    b.amounts(QStringLiteral("w tym: w terminie 60 dni"), 0, 60);
    b.amounts(QStringLiteral("w tym: w terminie 180 dni"), 0, 61);
    // Computed as P56 less P57. The "w tym" rows P58 to P61 only break P57 down and do not enter
    // the sum.
    b.amounts(QStringLiteral("Kwota do przeniesienia na następny okres rozliczeniowy"), 0, 62);
}

void pageThree(Builder &b)
{
    b.section(QStringLiteral("F. INFORMACJE DODATKOWE"));
    const QString acts = QStringLiteral("Podatnik wykonywał w okresie rozliczeniowym czynności, o których mowa w ");
    // These labels are long sentences with a single box, so they get 150 of the 190. That leaves
    // 40 for the box, of which 36 remain after the insets.
    const double wide = 150;
    // P63 to P68 have one box each, so there is no separate place for a "no".
    b.checks(acts + QStringLiteral("art. 119 ustawy"), {{QStringLiteral("P63"), QStringLiteral("63.")}}, wide);
    b.checks(acts + QStringLiteral("art. 120 ust. 4 lub 5 ustawy"), {{QStringLiteral("P64"), QStringLiteral("64.")}}, wide);
    b.checks(acts + QStringLiteral("art. 122 ustawy"), {{QStringLiteral("P65"), QStringLiteral("65.")}}, wide);
    b.checks(acts + QStringLiteral("art. 136 ustawy"), {{QStringLiteral("P66"), QStringLiteral("66.")}}, wide);
    b.checks(QStringLiteral("Podatnik korzysta z obniżenia zobowiązania podatkowego, o którym mowa w art. 108d ustawy"),
             {{QStringLiteral("P67"), QStringLiteral("67.")}}, wide);
    b.checks(QStringLiteral("Podatnik wnioskuje o zwrot podatku na rachunek VAT, o którym mowa w art. 87 ust. 6a ustawy "
                            "(w terminie 25 dni)"), {{QStringLiteral("P68"), QStringLiteral("68.")}}, wide);
    b.gap(4);
    b.section(QStringLiteral("G. INFORMACJE O ZAŁĄCZNIKACH"));
    // Unlike the questions above, these three have a box for each answer, the "no" under the field
    // name ending in "a". The label shrinks to 110 so that both boxes get 40.
    b.checks(QStringLiteral("69. Wniosek o zwrot podatku VAT-ZZ"),
             {{QStringLiteral("P69"), QStringLiteral("1. tak")}, {QStringLiteral("P69a"), QStringLiteral("2. nie")}}, 110);
    b.checks(QStringLiteral("70. Wniosek o przyspieszenie terminu zwrotu podatku VAT-ZT"),
             {{QStringLiteral("P70"), QStringLiteral("1. tak")}, {QStringLiteral("P70a"), QStringLiteral("2. nie")}}, 110);
    b.checks(QStringLiteral("71. Zawiadomienie o skorygowaniu podstawy opodatkowania oraz kwoty podatku należnego VAT-ZD"),
             {{QStringLiteral("P71"), QStringLiteral("1. tak")}, {QStringLiteral("P71a"), QStringLiteral("2. nie")}}, 110);
    b.gap(4);
    b.section(QStringLiteral("H. DODATKOWE DANE KONTAKTOWE"));
    // Rows follow the layout of the page, not the numbers: 74 and 75 stand above 72 and 73.
    // Weights 3 and 2 give widths of 114 and 76.
    b.boxes({{QStringLiteral("74. Adres e-mail"), QStringLiteral("P74"), 3}, {QStringLiteral("75. Telefon kontaktowy"), QStringLiteral("P75"), 2}});
    b.gap(4);
    b.section(QStringLiteral("I. OŚWIADCZENIE I PODPIS PODATNIKA LUB OSOBY REPREZENTUJĄCEJ PODATNIKA"));
    b.boxes({{QStringLiteral("72. Imię"), QStringLiteral("P72"), 1}, {QStringLiteral("73. Nazwisko"), QStringLiteral("P73"), 1}});
    // The signature box has no field, so it stays blank for signing, and the row is 16 high to
    // leave room for it.
    b.boxes({{QStringLiteral("76. Data wypełnienia (dzień - miesiąc - rok)"), QStringLiteral("P76"), 1},
             {QStringLiteral("77. Podpis podatnika lub osoby reprezentującej podatnika"), QString(), 1}},
            16);
}

} // namespace

// Builds the list anew on each call. A number other than 1 to 3 gives an empty list without a
// footer. On pages two and three the quarterly flag changes only the footer.
QList<Vat7FormItem> Vat7Form::page(int number, bool quarterly)
{
    QList<Vat7FormItem> items;
    Builder b(items);
    switch (number) {
    case 1: pageOne(b, quarterly); break;
    case 2: pageTwo(b); break;
    case 3: pageThree(b); break;
    default: return items;
    }
    b.footer(footerOf(quarterly, number));
    return items;
}

// Lays the page out again and searches it, so the answer follows any change of the rows. "P5" on
// page 1 gives x 152.5, y 24, width 47.5 and height 10. The first match wins, so a field name
// should appear once on a page.
QRectF Vat7Form::placeOf(const QString &field, int page, bool quarterly)
{
    for (const Vat7FormItem &item : Vat7Form::page(page, quarterly))
        if (item.field == field)
            return item.rect;
    // A field that is not on the given page gives a null rectangle, which callers can test with
    // isNull().
    return {};
}

} // namespace qx
