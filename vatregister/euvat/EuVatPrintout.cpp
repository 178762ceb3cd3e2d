/*
 * Lays out the VAT-UE form, its correction and the annex sheets as lists of positioned items, and
 * supplies the text or tick for their named fields. Layout and data are kept apart: the item
 * builders name the fields, and the page functions hand Vat7Printout callbacks that turn a name
 * back into a value. The names are therefore the contract between both halves: on the form they
 * carry the part, as in "A.KWOTA.3", on an annex just column and row, as in "KWOTA.3".
 * everything() joins form and annexes into a batch of odd and a batch of even sides.
 */
#include "vatregister/euvat/EuVatPrintout.h"

#include "vatregister/declarations/Vat7Calculator.h"

#include <QRegularExpression>

namespace qx {

namespace {

using K = Vat7FormItem::Kind;

// What each part informs about, as its section on the form and on the annex is titled.
const char *const kSubjects[] = {"INFORMACJA O WEWNĄTRZWSPÓLNOTOWYCH DOSTAWACH TOWARÓW",
                                 "INFORMACJA O WEWNĄTRZWSPÓLNOTOWYCH NABYCIACH TOWARÓW",
                                 "INFORMACJA O WEWNĄTRZWSPÓLNOTOWYM ŚWIADCZENIU USŁUG"};
// The sections of the parts on page 2 of the form.
const char *const kFormSections[] = {"C. ", "D. ", "E. "};

// A row's columns: caption, field, left and width in millimetres.
struct Column {
    const char *caption, *field;
    double left, width;
};
// Each column starts where the one before it ends, and the last ends at 163 + 35 = 198, the right
// edge of the sections. Widening one column means shifting those after it. The field texts become
// part of the field names, so the value callbacks must know them.
const Column kColumns[] = {
    {"Lp.", "POZ", 12, 14},
    {"a. Kod kraju", "KRAJ", 26, 22},
    {"b. Numer identyfikacyjny VAT kontrahenta", "NIP", 48, 70},
    {"c. Kwota w zł", "KWOTA", 118, 45},
    {"d. Transakcje trójstronne (X)", "TROJ", 163, 35},
};
// The correction's rows: the values before the correction beside the values after it.
const Column kCorrectionColumns[] = {
    {"Lp.", "POZ", 12, 8},
    {"a. Kod kraju", "KKRAJ", 20, 12},
    {"b. Numer identyfikacyjny VAT", "KNIP", 32, 43},
    {"c. Kwota w zł", "KKWOTA", 75, 25},
    {"d. Trój-stronna", "KTROJ", 100, 9},
    {"a. Kod kraju", "KRAJ", 109, 12},
    {"b. Numer identyfikacyjny VAT", "NIP", 121, 43},
    {"c. Kwota w zł", "KWOTA", 164, 25},
    {"d. Trój-stronna", "TROJ", 189, 9},
};
// Sections and tables share these edges: 12 + 186 puts the right one at 198.
constexpr double kLeft = 12, kWidth = 186;

// The names are plain char pointers, so == would compare addresses; qstrcmp compares the
// characters.
bool isTriangularField(const char *field) { return qstrcmp(field, "TROJ") == 0 || qstrcmp(field, "KTROJ") == 0; }

// A template because the annex passes a plain array of columns and the form a QList. Without
// triangular transactions, as in part C, the heading of that column is left out while the other
// columns keep their places.
template <typename Columns>
void addColumnHeads(QList<Vat7FormItem> &items, const Columns &columns, bool triangular, double top, double height)
{
    for (const Column &c : columns)
        if (triangular || !isTriangularField(c.field))
            items.append({K::Label, QRectF(c.left, top, c.width, height), QString::fromUtf8(c.caption)});
}

// Rows first..last of a table of lines, their fields named prefix + field + "." + row.
template <typename Columns>
void addRows(QList<Vat7FormItem> &items, const Columns &columns, bool triangular, const QString &prefix, double top,
             double height, int first, int last)
{
    // Rows are named by their number but placed relative to first, so a table that starts at a
    // later row still begins at top.
    for (int row = first; row <= last; ++row) {
        const double y = top + (row - first) * height;
        for (const Column &c : columns) {
            const QString field = prefix + QLatin1String(c.field) + QLatin1Char('.') + QString::number(row);
            // The triangular cell gets a 5 by 5 check box near its middle. Where the part has no
            // triangular transactions, a Section item without a field takes its place, so the cell
            // is still drawn but no value is asked for.
            if (isTriangularField(c.field)) {
                if (triangular)
                    items.append({K::Check, QRectF(c.left + c.width / 2 - 2, y + (height - 5) / 2, 5, 5), QString(), field});
                else
                    items.append({K::Section, QRectF(c.left, y, c.width, height), QString()});
                continue;
            }
            const bool amount = qstrcmp(c.field, "KWOTA") == 0 || qstrcmp(c.field, "KKWOTA") == 0;
            items.append({K::Box, QRectF(c.left, y, c.width, height), QString(), field, amount});
        }
    }
}

QString letterOf(EuVatPart part) { return QLatin1String(euVatPart(part).letter); }

// "A.KWOTA.3" → the part, the field and the row; false for a field of no line.
bool splitLineField(const QString &field, EuVatPart &part, QString &name, int &row)
{
    // Three pieces are required, so two-piece names such as "ZAL.A" or "CEL.1" are turned away
    // here.
    const QStringList bits = field.split(QLatin1Char('.'));
    if (bits.size() != 3)
        return false;
    for (const auto &p : euVatParts())
        if (bits[0] == QLatin1String(p.letter)) {
            // The outputs are set before the row is checked, so they mean something only when the
            // result is true. A row that is no number, or is below 1, gives false.
            part = p.part;
            name = bits[1];
            bool ok = false;
            row = bits[2].toInt(&ok);
            return ok && row > 0;
        }
    return false;
}

} // namespace

EuVatPrintout::Taxpayer EuVatPrintout::Taxpayer::of(const Vat7Taxpayer &t)
{
    // A natural person is named surname first, with the birth date after a comma when there is
    // one; other taxpayers get their two name fields joined. The trim removes the space that an
    // empty half would leave at either end.
    if (t.naturalPerson())
        return {t.nip, QStringList{t.surname, t.firstName}.join(QLatin1Char(' ')).trimmed()
                           + (t.birthDate.isEmpty() ? QString() : QStringLiteral(", ") + t.birthDate)};
    return {t.nip, QStringList{t.name1, t.name2}.join(QLatin1Char(' ')).trimmed()};
}

Vat7Printout::Options EuVatPrintout::options(const Table &settings)
{
    // The settings give the starting values; the three fields below are then fixed for this
    // printout whatever the settings hold.
    Vat7Printout::Options o = Vat7Printout::Options::fromSettings(settings);
    o.withForm = true;
    o.formMoves = true;
    o.zoom = 0;
    return o;
}

std::optional<QDate> EuVatPrintout::parseFilledOn(const QString &text)
{
    // The pattern enforces the shape, two digits, two digits and four digits, and the QDate below
    // checks the calendar: "31-02-2024" passes the pattern but is no valid date, so it gives
    // nullopt as well.
    static const QRegularExpression form(QStringLiteral("^\\d{2}-\\d{2}-\\d{4}$"));
    const QString t = text.trimmed();
    if (!form.match(t).hasMatch())
        return std::nullopt;
    const QDate d = QDate::fromString(t, QStringLiteral("dd-MM-yyyy"));
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

QList<Vat7FormItem> EuVatPrintout::annexItems(EuVatPart part, int page, Side side)
{
    const QString letter = letterOf(part);
    const bool triangular = euVatPart(part).triangular;
    const QString subject = QStringLiteral("B. ") + QString::fromUtf8(kSubjects[int(part)]);
    QList<Vat7FormItem> items;
    double top = 0;
    // The odd side carries the full header and starts its table at 45; the even side repeats just
    // the tax number and a continuation note, so its table can start at 24 and hold more of the
    // page.
    if (side == Side::Odd) {
        items.append({K::Heading, QRectF(kLeft, 10, 60, 12), QStringLiteral("VAT-UE/") + letter});
        items.append({K::Label, QRectF(72, 10, 126, 12),
                      QStringLiteral("INFORMACJA UZUPEŁNIAJĄCA DO INFORMACJI PODSUMOWUJĄCEJ VAT-UE, załącznik nr %1").arg(page)});
        items.append({K::Section, QRectF(kLeft, 25, kWidth, 6), QStringLiteral("A. DANE IDENTYFIKACYJNE PODATNIKA")});
        items.append({K::Box, QRectF(kLeft, 31, 70, 11), QStringLiteral("1. Numer Identyfikacji Podatkowej"), QStringLiteral("NIP")});
        items.append({K::Box, QRectF(82, 31, 116, 11), QStringLiteral("2. Nazwa pełna / Nazwisko, pierwsze imię, data urodzenia"),
                      QStringLiteral("NAZWA")});
        top = 45;
    } else {
        items.append({K::Box, QRectF(kLeft, 10, 70, 11), QStringLiteral("1. Numer Identyfikacji Podatkowej"), QStringLiteral("NIP")});
        items.append({K::Label, QRectF(82, 10, 116, 11), QStringLiteral("VAT-UE/%1 załącznik nr %2 (ciąg dalszy)").arg(letter).arg(page)});
        top = 24;
    }
    items.append({K::Section, QRectF(kLeft, top, kWidth, 6), subject});
    addColumnHeads(items, kColumns, triangular, top + 6, 10);
    // Row numbers run on across the two sides of a sheet, up to 53 in all. That lets annexPage()
    // use one line range for both sides, with no offset for the even one.
    const int first = side == Side::Odd ? 1 : OddSideRows + 1;
    const int last = side == Side::Odd ? OddSideRows : EuVatPages::AnnexRows;
    // The prefix is empty because a sheet serves a single part, which gives names such as
    // "KWOTA.3". The 16 above the first row is the section title of 6 plus the column heads of 10.
    addRows(items, kColumns, triangular, QString(), top + 16, 8.2, first, last);
    // The side is printed as the page number, so the numeric values of Side must remain the
    // numbers of the pages.
    items.append({K::Footer, QRectF(kLeft, 284, kWidth, 5),
                  QStringLiteral("VAT-UE/%1 załącznik nr %2, strona %3/2").arg(letter).arg(page).arg(int(side))});
    return items;
}

report::Report EuVatPrintout::annexPage(EuVatPart part, int page, Side side, const QList<EuVatLine> &lines,
                                        const Taxpayer &taxpayer, const Vat7Printout::Options &options)
{
    // The range covers the whole sheet, not one side. For part A, page 2 and 70 lines it is 59 to
    // 70, so row 1 shows the line at index 59, row 11 the last one, and row 12 onwards stays
    // blank.
    const auto [first, last] = EuVatPages::rowsOf(part, page, int(lines.size()));
    auto lineOf = [&](const QString &field) -> const EuVatLine * {
        // A name without a dot has no second section, which converts to 0 and so finds no line.
        const int row = field.section(QLatin1Char('.'), 1).toInt();
        const int at = first + row - 1;
        return row > 0 && at < last ? &lines[at] : nullptr;
    };
    auto value = [&](const QString &field) -> QString {
        // The whole name is compared before any row is looked up: "NIP" is the taxpayer's own
        // number, while "NIP.3" falls through and becomes the customer's number in row 3.
        if (field == QStringLiteral("NIP"))
            return taxpayer.nip;
        if (field == QStringLiteral("NAZWA"))
            return taxpayer.name;
        const EuVatLine *l = lineOf(field);
        if (!l)
            return {};
        const QString name = field.section(QLatin1Char('.'), 0, 0);
        if (name == QStringLiteral("POZ"))
            return QString::number(l->number);
        if (name == QStringLiteral("KRAJ"))
            return l->country;
        if (name == QStringLiteral("NIP"))
            return l->vatNumber;
        if (name == QStringLiteral("KWOTA"))
            return Vat7Calculator::wholeText(l->amount);
        return {};
    };
    // The column is not checked, because TROJ cells are the sole check boxes on an annex sheet. A
    // further kind of check box would need a test of the name here.
    auto ticked = [&](const QString &field) {
        const EuVatLine *l = lineOf(field);
        return l && l->triangular;
    };
    return Vat7Printout::formPage(QStringLiteral("VAT-UE/%1 %2 %3")
                                      .arg(letterOf(part))
                                      .arg(page)
                                      .arg(side == Side::Odd ? QStringLiteral("nieparzysta") : QStringLiteral("parzysta")),
                                  annexItems(part, page, side), value, ticked, options);
}

QList<Vat7FormItem> EuVatPrintout::formItems(int page, bool correction)
{
    const QString form = correction ? QStringLiteral("VAT-UEK") : QStringLiteral("VAT-UE");
    QList<Vat7FormItem> items;
    items.append({K::Box, QRectF(kLeft, 10, 90, 10), QStringLiteral("1. Numer Identyfikacji Podatkowej podatnika"),
                  QStringLiteral("NIP")});
    if (page == 1) {
        // Boxes without a field name, like this one, are printed with their caption alone and stay
        // empty.
        items.append({K::Box, QRectF(102, 10, 48, 10), QStringLiteral("2. Nr dokumentu")});
        items.append({K::Box, QRectF(150, 10, 48, 10), QStringLiteral("3. Status")});
        items.append({K::Heading, QRectF(kLeft, 23, 50, 14), form});
        items.append({K::Label, QRectF(62, 23, 136, 14),
                      correction ? QStringLiteral("KOREKTA INFORMACJI PODSUMOWUJĄCEJ O DOKONANYCH WEWNĄTRZWSPÓLNOTOWYCH TRANSAKCJACH")
                                 : QStringLiteral("INFORMACJA PODSUMOWUJĄCA O DOKONANYCH WEWNĄTRZWSPÓLNOTOWYCH TRANSAKCJACH")});
        items.append({K::Label, QRectF(kLeft, 39, 60, 10), QStringLiteral("Okres, za który składana jest informacja")});
        items.append({K::Box, QRectF(72, 39, 40, 10), QStringLiteral("4. Miesiąc"), QStringLiteral("MIESIAC")});
        items.append({K::Box, QRectF(112, 39, 40, 10), QStringLiteral("5. Kwartał"), QStringLiteral("KWARTAL")});
        items.append({K::Box, QRectF(152, 39, 46, 10), QStringLiteral("6. Rok"), QStringLiteral("ROK")});
        items.append({K::Label, QRectF(kLeft, 51, kWidth, 15),
                      QStringLiteral("Podstawa prawna: art. 100 ustawy z dnia 11 marca 2004 r. o podatku od towarów i usług. "
                                     "Składający: podatnicy zarejestrowani jako podatnicy VAT UE, dokonujący "
                                     "wewnątrzwspólnotowych dostaw i nabyć towarów oraz świadczenia usług. "
                                     "Termin składania: do 25. dnia miesiąca następującego po okresie, za który składa "
                                     "się informację. Miejsce składania: urząd skarbowy właściwy dla podatnika.")});
        items.append({K::Section, QRectF(kLeft, 69, kWidth, 6), QStringLiteral("A. MIEJSCE I CEL SKŁADANIA INFORMACJI")});
        items.append({K::Box, QRectF(kLeft, 75, 126, 11), QStringLiteral("7. Urząd skarbowy, do którego adresowana jest informacja"),
                      QStringLiteral("URZAD")});
        items.append({K::Box, QRectF(138, 75, 60, 11), QStringLiteral("8. Cel złożenia formularza")});
        // The two check boxes lie inside the box above them, which spans 75 to 86, so they have to
        // move together with it.
        items.append({K::Check, QRectF(140, 80.5, 28, 5), QStringLiteral("1. złożenie"), QStringLiteral("CEL.1")});
        items.append({K::Check, QRectF(169, 80.5, 28, 5), QStringLiteral("2. korekta"), QStringLiteral("CEL.2")});
        items.append({K::Section, QRectF(kLeft, 89, kWidth, 6), QStringLiteral("B. DANE IDENTYFIKACYJNE PODATNIKA")});
        items.append({K::Box, QRectF(kLeft, 95, kWidth, 10), QStringLiteral("9. Rodzaj podatnika")});
        items.append({K::Check, QRectF(50, 99.5, 70, 5), QStringLiteral("1. podatnik niebędący osobą fizyczną"),
                      QStringLiteral("RODZAJ.1")});
        items.append({K::Check, QRectF(130, 99.5, 60, 5), QStringLiteral("2. osoba fizyczna"), QStringLiteral("RODZAJ.2")});
        items.append({K::Box, QRectF(kLeft, 105, kWidth, 12),
                      QStringLiteral("10. Nazwa pełna, REGON / Nazwisko, pierwsze imię, data urodzenia, PESEL"), QStringLiteral("NAZWA")});
        items.append({K::Section, QRectF(kLeft, 120, kWidth, 6), QStringLiteral("B.2. ADRES SIEDZIBY / ADRES ZAMIESZKANIA")});
        // Three rows, each 11 high, at 126, 137 and 148. The widths of each row add up to 186, for
        // example 60 + 86 + 20 + 20, so a changed width has to be balanced within its row.
        const struct {
            const char *caption, *field;
            double left, top, width;
        } address[] = {
            {"11. Kraj", "ADR.KRAJ", 12, 126, 50},          {"12. Województwo", "ADR.WOJ", 62, 126, 70},
            {"13. Powiat", "ADR.POWIAT", 132, 126, 66},     {"14. Gmina", "ADR.GMINA", 12, 137, 60},
            {"15. Ulica", "ADR.ULICA", 72, 137, 86},        {"16. Nr domu", "ADR.DOM", 158, 137, 20},
            {"17. Nr lokalu", "ADR.LOKAL", 178, 137, 20},   {"18. Miejscowość", "ADR.MIEJSCOWOSC", 12, 148, 90},
            {"19. Kod pocztowy", "ADR.KOD", 102, 148, 36}, {"20. Poczta", "ADR.POCZTA", 138, 148, 60},
        };
        for (const auto &a : address)
            items.append({K::Box, QRectF(a.left, a.top, a.width, 11), QString::fromUtf8(a.caption), QLatin1String(a.field)});
        items.append({K::Label, QRectF(kLeft, 163, kWidth, 10),
                      correction ? QStringLiteral("Korekta obejmuje pozycje zmienione: dane przed korektą i po korekcie (strona 2).")
                                 : QStringLiteral("Pozycje informacji: strona 2 oraz załączniki VAT-UE/A, VAT-UE/B i VAT-UE/C.")});
    } else {
        items.append({K::Label, QRectF(102, 10, 96, 10), form + QStringLiteral(" (ciąg dalszy)")});
        // The arrays differ in length and so in type; copying both to QList gives the conditional
        // one type. The const reference keeps that temporary alive for the rest of the block.
        const auto &columns = correction ? QList<Column>(std::begin(kCorrectionColumns), std::end(kCorrectionColumns))
                                         : QList<Column>(std::begin(kColumns), std::end(kColumns));
        const double rowHeight = 7.5;
        // From here the positions flow downwards, each block adding its height to y. The
        // correction is the taller layout because of its extra captions: its last box ends at
        // 268.5, above the footer at 284. More form rows or a larger row height must fit in that
        // gap.
        double y = 24;
        for (const auto &p : euVatParts()) {
            const QString letter = QLatin1String(p.letter);
            items.append({K::Section, QRectF(kLeft, y, kWidth, 6),
                          QString::fromUtf8(kFormSections[int(p.part)]) + QString::fromUtf8(kSubjects[int(p.part)])});
            y += 6;
            // The captions span the two halves of kCorrectionColumns: the values before the
            // correction fill 20 to 109, those after it 109 to 198. The row number at 12 belongs
            // to neither.
            if (correction) {
                items.append({K::Label, QRectF(20, y, 89, 5), QStringLiteral("Dane przed korektą (było)")});
                items.append({K::Label, QRectF(109, y, 89, 5), QStringLiteral("Dane po korekcie (jest)")});
                y += 5;
            }
            addColumnHeads(items, columns, p.triangular, y, 9);
            y += 9;
            // The prefix tells the three tables on this page apart, as in "A.KWOTA.3" and
            // "B.KWOTA.3"; splitLineField() takes it off again.
            addRows(items, columns, p.triangular, letter + QLatin1Char('.'), y, rowHeight, 1, p.formRows);
            y += p.formRows * rowHeight + 4;
        }
        items.append({K::Section, QRectF(kLeft, y, kWidth, 6), QStringLiteral("F. INFORMACJA O ZAŁĄCZNIKACH")});
        y += 6;
        // Position and number both come from the part's place in the enum: A, B and C get captions
        // 21, 22 and 23 at 12, 74 and 136.
        for (const auto &p : euVatParts())
            items.append({K::Box, QRectF(kLeft + int(p.part) * 62, y, 62, 10),
                          QStringLiteral("%1. Liczba załączników VAT-UE/%2").arg(21 + int(p.part)).arg(QLatin1String(p.letter)),
                          QStringLiteral("ZAL.") + QLatin1String(p.letter)});
        y += 13;
        items.append({K::Section, QRectF(kLeft, y, kWidth, 6), QStringLiteral("G. PODPIS PODATNIKA LUB OSOBY REPREZENTUJĄCEJ PODATNIKA")});
        y += 6;
        items.append({K::Box, QRectF(kLeft, y, 62, 10), QStringLiteral("24. Imię"), QStringLiteral("IMIE")});
        items.append({K::Box, QRectF(74, y, 62, 10), QStringLiteral("25. Nazwisko"), QStringLiteral("NAZWISKO")});
        items.append({K::Box, QRectF(136, y, 62, 10), QStringLiteral("26. Telefon kontaktowy"), QStringLiteral("TELEFON")});
        y += 10;
        items.append({K::Box, QRectF(kLeft, y, 62, 10), QStringLiteral("27. Data wypełnienia (dzień - miesiąc - rok)"),
                      QStringLiteral("DATA")});
        items.append({K::Box, QRectF(74, y, 124, 10), QStringLiteral("28. Podpis")});
    }
    items.append({K::Footer, QRectF(kLeft, 284, kWidth, 5), QStringLiteral("%1 strona %2/2").arg(form).arg(page)});
    return items;
}

QList<EuVatLine> EuVatPrintout::corrected(const EuVatForm &form, EuVatPart part)
{
    QList<EuVatLine> out;
    // Having an earlier amount is what makes a line a correction, even when that amount is zero.
    // The order of the form's lines is kept, and formValue() and formTicked() both index this
    // list, so amounts and ticks of a row belong to the same line.
    for (const EuVatLine &l : form.lines)
        if (l.part == part && l.kAmount)
            out.append(l);
    return out;
}

QString EuVatPrintout::formValue(const QString &field, bool correction, const EuVatForm &f)
{
    const Vat7Taxpayer &t = f.taxpayer;
    const QHash<QString, QString> plain = {
        {QStringLiteral("NIP"), t.nip},
        {QStringLiteral("MIESIAC"), f.monthly ? QStringLiteral("%1").arg(f.period, 2, 10, QLatin1Char('0')) : QString()},
        {QStringLiteral("KWARTAL"), f.monthly ? QString() : QString::number(f.period)},
        {QStringLiteral("ROK"), f.year},
        {QStringLiteral("URZAD"), t.taxOffice},
        {QStringLiteral("ADR.KRAJ"), t.country},
        {QStringLiteral("ADR.WOJ"), t.voivodeship},
        {QStringLiteral("ADR.POWIAT"), t.county},
        {QStringLiteral("ADR.GMINA"), t.commune},
        {QStringLiteral("ADR.ULICA"), t.street},
        {QStringLiteral("ADR.DOM"), t.house},
        {QStringLiteral("ADR.LOKAL"), t.flat},
        {QStringLiteral("ADR.MIEJSCOWOSC"), t.town},
        {QStringLiteral("ADR.KOD"), t.postCode},
        {QStringLiteral("ADR.POCZTA"), t.post},
        {QStringLiteral("IMIE"), f.firstName},
        {QStringLiteral("NAZWISKO"), f.surname},
        {QStringLiteral("TELEFON"), f.phone},
        {QStringLiteral("DATA"), f.filledOn},
    };
    if (const auto it = plain.constFind(field); it != plain.cend())
        return *it;
    // Kept out of the table above so that the computation runs only when this field is asked for.
    // An empty declaration is passed, and p9 alone is used from the result.
    if (field == QStringLiteral("NAZWA"))
        return Vat7Subject::compute(t, f.year, Vat7Declaration()).p9;
    // The number of annexes follows from the line count by the same function that everything()
    // uses to produce the sheets, so the printed count and the sheets agree.
    for (const auto &p : euVatParts())
        if (field == QStringLiteral("ZAL.") + QLatin1String(p.letter))
            return QString::number(EuVatPages::annexPages(p.part, int(f.linesOf(p.part).size())));
    EuVatPart part;
    QString name;
    int row = 0;
    // part has no value until splitLineField() succeeds; the order of the two tests keeps it from
    // being read before that. Rows beyond the form's own belong to the annexes and give nothing
    // here.
    if (!splitLineField(field, part, name, row) || row > euVatPart(part).formRows)
        return {};
    const QList<EuVatLine> lines = correction ? corrected(f, part) : f.linesOf(part);
    if (row > lines.size())
        return {};
    const EuVatLine &l = lines[row - 1];
    if (name == QStringLiteral("POZ"))
        return QString::number(correction ? row : l.number);
    if (name == QStringLiteral("KRAJ"))
        return l.country;
    if (name == QStringLiteral("NIP"))
        return l.vatNumber;
    if (name == QStringLiteral("KWOTA"))
        return Vat7Calculator::wholeText(l.amount);
    if (name == QStringLiteral("KKRAJ"))
        return l.kCountry;
    if (name == QStringLiteral("KNIP"))
        return l.kVatNumber;
    // The test matters for lines that were never corrected, whose earlier amount is empty and must
    // not be dereferenced.
    if (name == QStringLiteral("KKWOTA"))
        return l.kAmount ? Vat7Calculator::wholeText(*l.kAmount) : QString();
    return {};
}

bool EuVatPrintout::formTicked(const QString &field, bool correction, const EuVatForm &f)
{
    // The boxes for purpose and for kind of taxpayer come in pairs with opposite answers, so
    // exactly one of each pair is ticked.
    if (field == QStringLiteral("CEL.1"))
        return !correction;
    if (field == QStringLiteral("CEL.2"))
        return correction;
    if (field == QStringLiteral("RODZAJ.1"))
        return !f.taxpayer.naturalPerson();
    if (field == QStringLiteral("RODZAJ.2"))
        return f.taxpayer.naturalPerson();
    EuVatPart part;
    QString name;
    int row = 0;
    // The same limits as in formValue(), so a tick cannot appear in a row whose texts are blank.
    if (!splitLineField(field, part, name, row) || row > euVatPart(part).formRows)
        return false;
    const QList<EuVatLine> lines = correction ? corrected(f, part) : f.linesOf(part);
    if (row > lines.size())
        return false;
    return name == QStringLiteral("TROJ") ? lines[row - 1].triangular
                                          : name == QStringLiteral("KTROJ") && lines[row - 1].kTriangular;
}

report::Report EuVatPrintout::formPage(int page, bool correction, const EuVatForm &form,
                                       const Vat7Printout::Options &options)
{
    // The title pads the period to two digits whether it is a month or a quarter, so quarter 2
    // reads "02" there although the box on the form shows "2". Both callbacks pass the correction
    // flag on, so layout, values and ticks describe the same variant.
    return Vat7Printout::formPage(
        QStringLiteral("%1 %2-%3 str.%4")
            .arg(correction ? QStringLiteral("VAT-UEK") : QStringLiteral("VAT-UE"), form.year)
            .arg(form.period, 2, 10, QLatin1Char('0'))
            .arg(page),
        formItems(page, correction), [&](const QString &field) { return formValue(field, correction, form); },
        [&](const QString &field) { return formTicked(field, correction, form); }, options);
}

report::Report EuVatPrintout::joined(const QList<report::Report> &reports, const QString &title)
{
    // The bands of the pages are strung together in the order given. Titles and margins of the
    // single reports are not carried over; the joined report has its own title and zero margins.
    report::Report out;
    out.title = title;
    out.margins = QMarginsF(0, 0, 0, 0);
    for (const report::Report &r : reports)
        for (const report::Band &b : r.body())
            out.add(b);
    return out;
}

EuVatPrintout::Batches EuVatPrintout::everything(const EuVatForm &form, const Vat7Printout::Options &options)
{
    const Taxpayer taxpayer = Taxpayer::of(form.taxpayer);
    // Called once for each side with the same loops, so the sheets come in the same order in both
    // batches: the form, then the annexes of A, B and C. With 70 lines in part A alone, each batch
    // has three pages: the form, A 1 and A 2. Printing the second batch on the backs depends on
    // this match, so a page added to one batch needs a counterpart in the other.
    auto batch = [&](Side side) {
        QList<report::Report> pages{formPage(int(side), false, form, options)};
        for (const auto &p : euVatParts()) {
            const QList<EuVatLine> lines = form.linesOf(p.part);
            // The count stops at nine sheets, so lines beyond the capacity of a part are not
            // printed; EuVatPages::overflow() gives the warning for them.
            const int sheets = EuVatPages::annexPages(p.part, int(lines.size()));
            for (int n = 1; n <= sheets; ++n)
                pages.append(annexPage(p.part, n, side, lines, taxpayer, options));
        }
        return joined(pages, QStringLiteral("VAT-UE %1-%2 %3")
                                 .arg(form.year)
                                 .arg(form.period, 2, 10, QLatin1Char('0'))
                                 .arg(side == Side::Odd ? QStringLiteral("strony nieparzyste") : QStringLiteral("strony parzyste")));
    };
    return {batch(Side::Odd), batch(Side::Even)};
}

} // namespace qx
