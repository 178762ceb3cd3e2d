/*
 * Turns the entries of the selected VAT register into a printable report. read() collects the
 * entries, names, margins and font into a RegisterPrintoutInput, choosing the layout from the
 * register's code; build() makes the bands from that input without touching the database. The
 * layouts are tables of columns and cells, and the caption, detail and sum bands are all drawn
 * from the same table, so their edges line up. Page sums are gathered by the detail bands and
 * filled into the footer while printing, whereas the report's sums are computed directly from the
 * entries.
 */
#include "vatregister/printouts/RegisterPrintout.h"
#include "qx/FieldNames.h"
#include "qx/VatFieldNames.h"

#include "vatregister/data/VatDataModule.h"

#include "foundation/core/RegionalFormats.h"
#include "foundation/store/Table.h"

#include <array>
#include <cmath>
#include <span>

namespace qx {

namespace {

using report::Band;
using report::Font;
using report::PageInfo;

// --- the layouts as tables -----------------------------------------------------------------

enum class CellKind {
    Text,      // the field as stored
    Amount,    // an amount; summed per page and per report
    Nip,       // the contractor's NIP, in the emphasised font
    Name,      // NAZ1 + " " + NAZ2
    Address,   // KOD + " " + MIEJSC + "," + UL
    Constant,  // the text itself
    SalesText, // the sales description lines
    // The three sales kinds walk the same list of sales lines, so description, net and tax stay
    // level with each other.
    SalesNet,
    SalesTax,
};

// Kinds that put their text together from fixed fields, or from the sales lines, leave the field
// empty.
struct Cell {
    CellKind kind;
    QString field; // the text for Constant
};

struct Column {
    // Equal captions merge only while their columns stand next to each other; a column put in
    // between would split the caption in two.
    QString group;    // a caption over consecutive columns with the same group
    QString subgroup; // a caption under the group over consecutive columns with the same one
    QString caption;  // the column's own caption, its lines separated by "\n"
    double width;     // millimetres
    QList<Cell> cells; // stacked top to bottom
};

struct Layout {
    bool landscape;
    // Whether the pages get a footer with sums. These sums come from Amount cells alone, so the
    // sales lines of the Sales layout would not be in them.
    bool pageSums;
    QList<Column> columns;
};

Cell text(const QString &f) { return {CellKind::Text, f}; }
Cell amount(const QString &f) { return {CellKind::Amount, f}; }
Cell constant(const char *t) { return {CellKind::Constant, QString::fromUtf8(t)}; }
// Three cells one under another. This column is in all the layouts, so a detail band is at least
// three lines high.
const QList<Cell> contractor{{CellKind::Nip, {}}, {CellKind::Name, {}}, {CellKind::Address, {}}};
const QString contractorCaption = QStringLiteral("Numer\nidentyfikacyjny\nNazwa\n( imię nazwisko )\nAdres");

// Gives the table for a layout. The column widths add up to 275 mm in the landscape layouts and
// 190 mm in the portrait ones; a column made wider has to take the space from another to keep
// that. There is no table for None, and at() throws on it, so callers must rule it out first.
const Layout &layout(RegisterLayout which)
{
    const QString sold = QStringLiteral("SPRZEDAŻ UDOKUMENTOWANA");
    const QString fixedAssets = QStringLiteral("Nabycie towarów i usług\nzaliczanych u podatnika \ndo środków trwałych");
    const QString others = QStringLiteral("Nabycie towarów i usług\npozostałych");
    const QString proportional = QStringLiteral("Zakupy rozliczane proporcjonalne.");
    const QString notSettled = QStringLiteral("Zakupy niepodlegające rozliczeniu");
    const QString net = QStringLiteral("NETTO"), tax = QStringLiteral("VAT");
    // The amount columns shared by both purchase layouts: one of 20 mm and eight of width w. With
    // 18 they take 164 mm, with 17 they take 156, which leaves the corrections room for the column
    // of the corrected document.
    auto purchaseAmounts = [&](double w) {
        return QList<Column>{
            {{}, {}, QStringLiteral("Wartość\nzakupu\nbrutto"), 20, {amount(fld::BRUTTO)}},
            {fixedAssets, {}, net, w, {amount(fld::NETTOST)}},
            {fixedAssets, {}, tax, w, {amount(fld::VATST)}},
            {others, {}, net, w, {amount(fld::NETTOZ)}},
            {others, {}, tax, w, {amount(fld::VATZ)}},
            {proportional, {}, net, w, {amount(fld::NETTORP)}},
            {proportional, {}, tax + QStringLiteral("\nVAT zaliczony\ndo ewidencji"), w,
             {amount(fld::VATRP), amount(fld::VATRPVAT)}},
            {notSettled, {}, net, w, {amount(fld::NETTONR)}},
            {notSettled, {}, tax, w, {amount(fld::VATNR)}},
        };
    };
    const Column lp{{}, {}, QStringLiteral("Lp."), 9, {text(fld::LP)}};
    const Column correctedDocument{{}, {}, QStringLiteral("Do faktury\nZ dnia"), 24, {text(fld::NUMERK), text(fld::DATAK)}};
    const Column salesDates{{}, {}, QStringLiteral("DATA\nWystawienia\nSprzedaży\nZapłaty"), 18,
                            {text(fld::DATA), text(fld::DATAW), text(fld::DATAZ)}};
    const Column purchaseDates{{}, {}, QStringLiteral("DATA\nOtrzymania\nWystawienia\nZapłaty"), 18,
                               {text(fld::DATA), text(fld::DATAW), text(fld::DATAZ)}};
    const Column intraDates{{}, {}, QStringLiteral("DATA\nOtrzymania\nWystawienia"), 22, {text(fld::DATA), text(fld::DATAW)}};

    // Built once, at the first call. The references handed out stay valid until the program ends,
    // which the page footer's callback in build() depends on.
    static const std::map<RegisterLayout, Layout> layouts = [&] {
        std::map<RegisterLayout, Layout> m;
        // The SalesTax cell must stay in the last column: detail() and build() recognise a layout
        // with sales lines by looking there.
        m[RegisterLayout::Sales] = {true, false, {
            lp,
            {{}, {}, QStringLiteral("Nr\nFaktury"), 26, {text(fld::NUMER)}},
            salesDates,
            {{}, {}, QStringLiteral("NABYWCA\n") + contractorCaption, 62, contractor},
            {{}, {}, QStringLiteral("Sprzedaż\nbezrachunkowa\nbrutto"), 20, {amount(fld::BRUTTOBEZ)}},
            {{}, {}, QStringLiteral("Wartość\nsprzedaży\nbrutto"), 20, {amount(fld::BRUTTO)}},
            {sold, {}, QStringLiteral("Opis"), 70, {{CellKind::SalesText, {}}}},
            {sold, {}, net, 25, {{CellKind::SalesNet, {}}}},
            {sold, {}, tax, 25, {{CellKind::SalesTax, {}}}},
        }};
        // The rates, nets and taxes are stacked in the same order, so each rate stands on the line
        // of its own amounts. Reordering one of the three lists needs the same change in the other
        // two.
        m[RegisterLayout::SalesCorrection] = {true, true, {
            lp,
            {{}, {}, QStringLiteral("Nr\nKorekty\nFaktury"), 24, {text(fld::NUMER)}},
            correctedDocument,
            salesDates,
            {{}, {}, QStringLiteral("NABYWCA\n") + contractorCaption, 66, contractor},
            {{}, {}, QStringLiteral("Wartość\nsprzedaży\nbrutto"), 20, {amount(fld::BRUTTO)}},
            {sold, QStringLiteral("opodatkowana"), QStringLiteral("stawka"), 12,
             {constant("22/23"), constant("7/8"), constant("3/5")}},
            {sold, QStringLiteral("opodatkowana"), net, 22, {amount(fld::NETTO22), amount(fld::NETTO7), amount(fld::NETTO3)}},
            {sold, QStringLiteral("opodatkowana"), tax, 20, {amount(fld::VAT22), amount(fld::VAT7), amount(fld::VAT3)}},
            {sold, QStringLiteral("opodatkowana stawką 0 %"), QStringLiteral("eksport"), 20, {amount(fld::NETTOEX)}},
            {sold, QStringLiteral("opodatkowana stawką 0 %"), QStringLiteral("kraj"), 20, {amount(fld::NETTO0)}},
            {sold, {}, QStringLiteral("Sprzedaż\nzwolniona"), 20, {amount(fld::NETTOZW)}},
        }};
        QList<Column> purchase{lp, {{}, {}, QStringLiteral("Nr\nFaktury"), 28, {text(fld::NUMER)}}, purchaseDates,
                               {{}, {}, QStringLiteral("SPRZEDAWCA\n") + contractorCaption, 56, contractor}};
        purchase += purchaseAmounts(18);
        m[RegisterLayout::Purchase] = {true, true, purchase};
        QList<Column> correction{lp, {{}, {}, QStringLiteral("Nr\nKorekty\nFaktury"), 24, {text(fld::NUMER)}},
                                 correctedDocument, purchaseDates,
                                 {{}, {}, QStringLiteral("SPRZEDAWCA\n") + contractorCaption, 44, contractor}};
        correction += purchaseAmounts(17);
        m[RegisterLayout::PurchaseCorrection] = {true, true, correction};
        m[RegisterLayout::IntraSupply] = {false, true, {
            {{}, {}, QStringLiteral("Lp."), 10, {text(fld::LP)}},
            {{}, {}, QStringLiteral("Nr\nFaktury"), 35, {text(fld::NUMER)}},
            intraDates,
            {{}, {}, QStringLiteral("DANE KONTRAHENTA\n") + contractorCaption, 93, contractor},
            {{}, {}, QStringLiteral("Wartość WDT\n(w stawce VAT 0 %)"), 30, {amount(fld::NETTOWDT)}},
        }};
        m[RegisterLayout::IntraAcquisition] = {false, true, {
            {{}, {}, QStringLiteral("Lp."), 10, {text(fld::LP)}},
            {{}, {}, QStringLiteral("Nr\nFaktury\nwewnętrznej"), 35, {text(fld::NUMER)}},
            intraDates,
            {{}, {}, QStringLiteral("DANE KONTRAHENTA\n") + contractorCaption, 73, contractor},
            {{}, {}, QStringLiteral("Wartość netto\nWNT"), 25, {amount(fld::NETTOWNT)}},
            {{}, {}, QStringLiteral("Kwota\nVAT"), 25, {amount(fld::VATWNT)}},
        }};
        return m;
    }();
    return layouts.at(which);
}

// The sales columns in the order of the summary's rows 1..17: net, tax ("" none), description.
struct SalesColumn {
    QString net, tax;
    const char *description;
};
// The order here is also the order in which the sales lines are printed. NETTO22 is the eighth and
// answers to row 8 of the summary. Too many entries for the array's size do not compile, but too
// few would leave blank ones at the end without a warning.
const std::array<SalesColumn, 17> &salesColumns()
{
    static const std::array<SalesColumn, 17> columns{{
        {fld::NETTOZW, {}, "Dostawa krajowa zwolniona z podatku"},
        {fld::NETTOP, {}, "Dostawa poza krajem"},
        {fld::NETTO100, {}, "Dostawa poza krajem art.100"},
        {fld::NETTO0, {}, "Dostawa krajowa opodatkowana 0%"},
        {fld::NETTO129, {}, "Dostawa krajowa opodatkowana 0% art 129"},
        {fld::NETTO3, fld::VAT3, "Dostawa krajowa opodatkowana 5%"},
        {fld::NETTO7, fld::VAT7, "Dostawa krajowa opodatkowana 8%"},
        {fld::NETTO22, fld::VAT22, "Dostawa krajowa opodatkowana 23%"},
        {fld::NETTOWDT, {}, "Wewnątrzwpólnotowa Dostawa Towarów"},
        {fld::NETTOEX, {}, "Eksport towarów"},
        {fld::NETTOWNT, fld::VATWNT, "Wewnątrzwspólnotowe Nabycie Towarów"},
        {fld::NETTO33, fld::VAT33, "Import towarów zgodnie z art.33a"},
        {fld::NETTOU, fld::VATU, "Import usług"},
        {fld::NETTO28, fld::VAT28, "Import usług art.28b"},
        {fld::NETTOZ17a7, {}, "Dostawa towarów art 17 pkt 7,8 dostawca"},
        {fld::NETTO17a5, fld::VAT17a5, "Dostawa towarów art 17 pkt 5 nabywca"},
        {fld::NETTOZ17, fld::VATZ17, "Dostawa towarów art 17 pkt 7,8 nabywca"},
    }};
    return columns;
}

// Amounts are held as whole units, not as decimals. A field missing from the entry gives an empty
// QVariant and so a zero amount.
Money moneyOf(const QVariantHash &entry, const QString &field) { return Money::fromUnits(entry.value(field).toLongLong()); }
QString textOf(const QVariantHash &entry, const QString &field) { return entry.value(field).toString().trimmed(); }

// The data and NIP fonts follow the user's chosen font; the captions, numbers, headings and labels
// have fixed sizes, so they fit their boxes whatever font is chosen.
struct Fonts {
    Font data;       // the printout font
    Font nip;        // two points larger and bold
    Font caption = Font::sans(6.5);
    Font numbers = Font::sans(6);
    Font heading = Font::sans(9, true);
    Font label = Font::sans(8, true);
    QColor colour;
    // The starting value is replaced in build() by the measured height of the chosen font.
    double lineHeight = 3.5;
};

// Millimetres kept free between a cell's frame and its text, on the left and on the right.
constexpr double Pad = 0.7;

// The widths of the layout's columns from the left edge.
QList<double> leftEdges(const Layout &l)
{
    // Holds one value more than there are columns: the last is the full width. The span from
    // column i to column k is thus x[k + 1] - x[i], even for the last column. The Sales layout
    // starts 0, 9, 35, 53, 115.
    QList<double> x;
    double at = 0;
    for (const Column &c : l.columns) {
        x.append(at);
        at += c.width;
    }
    x.append(at);
    return x;
}

void addText(Band &band, const QRectF &rect, const QString &text, const Font &font, int align, const QColor &colour = Qt::black)
{
    report::Item i;
    i.kind = report::Item::Text;
    i.rect = rect;
    i.text = text;
    i.font = font;
    i.align = align;
    i.colour = colour;
    band.add(std::move(i));
}

// The captions: groups on top, subgroups under them, each column's own caption below, then a
// row with the columns' numbers.
Band columnHeader(const Layout &l, const Fonts &f)
{
    // The rows add up to 32.5 mm. A column's own caption reaches down to 29 mm and starts below
    // whatever stands over it: it is 29 mm high without a group, 20 under a group and 15 under a
    // subgroup as well.
    const double groupRow = 9, subgroupRow = 5, captionRow = 15, numberRow = 3.5;
    const double height = groupRow + subgroupRow + captionRow + numberRow;
    Band band(Band::ColumnHeader, height);
    const QList<double> x = leftEdges(l);
    const int centred = Qt::AlignCenter;
    for (int i = 0; i < l.columns.size(); ++i) {
        const Column &c = l.columns[i];
        double top = 0;
        if (!c.group.isEmpty()) {
            top = groupRow;
            // Only the first column of a run draws the group's box, across the whole run; the
            // following ones just start their own caption lower.
            if (i == 0 || l.columns[i - 1].group != c.group) {
                int last = i;
                while (last + 1 < l.columns.size() && l.columns[last + 1].group == c.group)
                    ++last;
                const QRectF r(x[i], 0, x[last + 1] - x[i], groupRow);
                band.frame(r, 0.2);
                addText(band, r.adjusted(Pad, 0, -Pad, 0), c.group, f.caption, centred);
            }
            if (!c.subgroup.isEmpty()) {
                top += subgroupRow;
                // The group is compared as well, so equal subgroups under two neighbouring groups
                // keep separate boxes.
                if (i == 0 || l.columns[i - 1].subgroup != c.subgroup || l.columns[i - 1].group != c.group) {
                    int last = i;
                    while (last + 1 < l.columns.size() && l.columns[last + 1].subgroup == c.subgroup
                           && l.columns[last + 1].group == c.group)
                        ++last;
                    const QRectF r(x[i], groupRow, x[last + 1] - x[i], subgroupRow);
                    band.frame(r, 0.2);
                    addText(band, r.adjusted(Pad, 0, -Pad, 0), c.subgroup, f.caption, centred);
                }
            }
        }
        const QRectF own(x[i], top, c.width, height - numberRow - top);
        band.frame(own, 0.2);
        addText(band, own.adjusted(Pad, 0, -Pad, 0), c.caption, f.caption, centred);
        const QRectF number(x[i], height - numberRow, c.width, numberRow);
        band.frame(number, 0.2);
        addText(band, number, QString::number(i + 1), f.numbers, centred);
    }
    return band;
}

// The cells of a column for one entry, top to bottom.
QStringList cellTexts(const Column &c, const QVariantHash &entry, const QList<RegisterPrintout::SalesLine> &sales)
{
    // The sales kinds add one text for each sales line, the other kinds exactly one, even when the
    // field is blank. A blank field therefore keeps its line and the cells below it do not move
    // up.
    QStringList out;
    for (const Cell &cell : c.cells) {
        switch (cell.kind) {
        case CellKind::Text: out << textOf(entry, cell.field); break;
        case CellKind::Amount: out << RegisterPrintout::amountText(moneyOf(entry, cell.field)); break;
        case CellKind::Nip: out << textOf(entry, fld::NIP); break;
        case CellKind::Name: out << QString(textOf(entry, fld::NAZ1) + QLatin1Char(' ') + textOf(entry, fld::NAZ2)).trimmed(); break;
        case CellKind::Address:
            out << QString(textOf(entry, fld::KOD) + QLatin1Char(' ') + textOf(entry, fld::MIEJSC) + QLatin1Char(',')
                           + textOf(entry, fld::UL))
                       .trimmed();
            break;
        case CellKind::Constant: out << cell.field; break;
        case CellKind::SalesText:
            for (const auto &s : sales)
                out << s.text + QLatin1Char(':');
            break;
        case CellKind::SalesNet:
            for (const auto &s : sales)
                out << RegisterPrintout::amountText(s.net);
            break;
        case CellKind::SalesTax:
            // A column without tax still adds an empty text; without it the taxes below would slip
            // up beside the wrong net.
            for (const auto &s : sales)
                out << (s.tax ? RegisterPrintout::amountText(*s.tax) : QString());
            break;
        }
    }
    return out;
}

bool rightAligned(const Column &c)
{
    // The first cell decides for the whole column. sumItems() also uses this answer to find the
    // columns that carry sums, so a column that mixes kinds must begin with an amount to be
    // counted.
    const CellKind k = c.cells.isEmpty() ? CellKind::Text : c.cells.first().kind;
    return k == CellKind::Amount || k == CellKind::SalesNet || k == CellKind::SalesTax;
}

Band detail(const Layout &l, const Fonts &f, const QVariantHash &entry)
{
    // The sales lines are worked out once and shared by the three sales columns. Other layouts get
    // an empty list.
    const QList<RegisterPrintout::SalesLine> sales =
        l.columns.last().cells.first().kind == CellKind::SalesTax ? RegisterPrintout::salesLines(entry)
                                                                 : QList<RegisterPrintout::SalesLine>{};
    QList<QStringList> texts;
    int lines = 1;
    for (const Column &c : l.columns) {
        texts.append(cellTexts(c, entry, sales));
        lines = std::max(lines, int(texts.last().size()));
    }
    // The tallest column sets the height. An entry with five sales lines at 3.5 mm gives 5 * 3.5 +
    // 0.6 = 18.1 mm, the 0.6 being the space above and below the text.
    const double height = lines * f.lineHeight + 0.6;
    Band band(Band::Detail, height);
    const QList<double> x = leftEdges(l);
    for (int i = 0; i < l.columns.size(); ++i) {
        const Column &c = l.columns[i];
        band.frame(QRectF(x[i], 0, c.width, height), 0.1);
        const int align = (rightAligned(c) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
        for (int n = 0; n < texts[i].size(); ++n) {
            // A sales column has one cell but may have several texts, so n has to be checked
            // against the cells before it is used as an index.
            const bool nip = n < c.cells.size() && c.cells[n].kind == CellKind::Nip;
            addText(band, QRectF(x[i] + Pad, 0.3 + n * f.lineHeight, c.width - 2 * Pad, f.lineHeight), texts[i][n],
                    nip ? f.nip : f.data, align, f.colour);
        }
        // Hands the amounts to the band under their field names; the page footer reads them back
        // from pageSums by the same names.
        for (const Cell &cell : c.cells)
            if (cell.kind == CellKind::Amount)
                band.sum(cell.field, moneyOf(entry, cell.field));
    }
    return band;
}

// A line of sums: the label over the columns before the first amount, each amount column's
// sums stacked as its cells are, and for the sales layout its total lines.
QList<report::Item> sumItems(const Layout &l, const Fonts &f, const QString &label,
                             const std::function<Money(const QString &)> &sumOf,
                             const QList<RegisterPrintout::SalesLine> &totals, double *height)
{
    // This band merely collects the items; the caller puts them into its own band and sets the
    // height returned through the pointer. The same code serves the report's sums and the page's,
    // which differ in label, totals and the sumOf function.
    Band band(Band::Summary, 0);
    const QList<double> x = leftEdges(l);
    // Columns before this one hold no sums and give their width to the label. In the Sales layout
    // it is the fifth column, so the label has 115 mm less the padding.
    int firstAmount = 0;
    while (firstAmount < l.columns.size() && !rightAligned(l.columns[firstAmount]))
        ++firstAmount;
    // One line at the least, so the label has room. The height depends on the layout and the
    // number of totals, not on the amounts, and this lets build() reserve the footer before the
    // sums are known.
    int lines = std::max(1, int(totals.size()));
    for (const Column &c : l.columns)
        if (rightAligned(c))
            lines = std::max(lines, int(c.cells.size()));
    *height = lines * f.lineHeight + 0.6;
    const double h = *height;
    // Taking at least column 1 gives the label the width of the first column even if a layout
    // began with an amount.
    addText(band, QRectF(Pad, 0.3, x[std::max(firstAmount, 1)] - 2 * Pad, f.lineHeight), label, f.label,
            Qt::AlignRight | Qt::AlignVCenter);
    // From here on the columns without sums are framed too. The rate column of the sales
    // corrections repeats its constants, which tells the stacked sums apart.
    for (int i = firstAmount; i < l.columns.size(); ++i) {
        const Column &c = l.columns[i];
        band.frame(QRectF(x[i], 0, c.width, h), 0.2);
        QStringList texts;
        for (const Cell &cell : c.cells) {
            switch (cell.kind) {
            case CellKind::Amount: texts << RegisterPrintout::amountText(sumOf(cell.field)); break;
            case CellKind::Constant: texts << cell.field; break;
            case CellKind::SalesText:
                for (const auto &t : totals)
                    texts << t.text;
                break;
            case CellKind::SalesNet:
                for (const auto &t : totals)
                    texts << RegisterPrintout::amountText(t.net);
                break;
            case CellKind::SalesTax:
                // Unlike the detail lines, which leave the tax blank, a total without tax prints a
                // zero amount.
                for (const auto &t : totals)
                    texts << RegisterPrintout::amountText(t.tax.value_or(Money()));
                break;
            default: break;
            }
        }
        // The descriptions of the sales totals are drawn in the small caption font, the amounts in
        // the data font.
        const int align = (rightAligned(c) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
        for (int n = 0; n < texts.size(); ++n)
            addText(band, QRectF(x[i] + Pad, 0.3 + n * f.lineHeight, c.width - 2 * Pad, f.lineHeight), texts[n],
                    c.cells.first().kind == CellKind::SalesText ? f.caption : f.data, align, f.colour);
    }
    return band.items();
}

Band pageHeader(const RegisterPrintoutInput &in, double width, const Fonts &f)
{
    // Takes the common header and adds the period and the register's name on its second line, at
    // the height of the print date.
    Band band = RegisterPrintout::headerBand(17, in.company, in.application, in.printedOn, width);
    addText(band, QRectF(0, 5, width / 3, 5), RegisterPrintout::periodLine(in.month, in.year, in.quarterly), f.heading,
            Qt::AlignLeft | Qt::AlignVCenter);
    addText(band, QRectF(width / 4, 5, width / 2, 5), in.registerName, f.heading, Qt::AlignCenter);
    return band;
}

} // namespace

report::Band RegisterPrintout::headerBand(double height, const QString &company, const QString &application,
                                          const QDate &printedOn, double width)
{
    Band band(Band::PageHeader, height);
    const Font plain = Font::sans(8);
    const int right = Qt::AlignRight | Qt::AlignVCenter;
    band.text(QRectF(0, 0, width / 3, 4.5), company, Font::sans(9, true), Qt::AlignLeft | Qt::AlignVCenter);
    band.text(QRectF(width / 3, 0, width / 3, 4.5), QStringLiteral("Program ") + application, plain, Qt::AlignCenter);
    band.text(QRectF(width * 2 / 3, 0, width / 3, 4.5), QStringLiteral("Strona:"), plain, right);
    band.text(QRectF(width * 2 / 3, 5, width / 3, 5), QStringLiteral("Data wydruku: ") + printedOn.toString(QStringLiteral("yyyy.MM.dd")),
              plain, right);
    // The page number is known only while printing. The item is found by how its text begins, and
    // the new text begins the same way, so the replacement works again on the next page.
    band.beforePrint = [](Band &b, const PageInfo &page) {
        for (report::Item &i : b.items())
            if (i.text.startsWith(QLatin1String("Strona:")))
                i.text = QStringLiteral("Strona: %1").arg(page.page);
        return true;
    };
    return band;
}

// The first letter of the code and the intra-Community flag choose the layout; the rules are tried
// in order and the first match wins. A code starting with "a" gives Sales, or IntraSupply with the
// flag set. A code starting with "N" gives IntraAcquisition with the flag and None without it.
RegisterLayout RegisterPrintout::layoutOf(const QString &registerCode, bool intraCommunity)
{
    struct Rule {
        const char *letters;
        std::optional<bool> intra; // none: either
        RegisterLayout layout;
    };
    static const Rule rules[] = {
        {"AJ", false, RegisterLayout::Sales},
        {"AJ", true, RegisterLayout::IntraSupply},
        {"BK", false, RegisterLayout::SalesCorrection},
        {"BK", true, RegisterLayout::IntraSupply},
        {"I", std::nullopt, RegisterLayout::Sales},
        {"CL", std::nullopt, RegisterLayout::Purchase},
        {"DM", std::nullopt, RegisterLayout::PurchaseCorrection},
        {"NO", true, RegisterLayout::IntraAcquisition},
    };
    const QString code = registerCode.trimmed().toUpper();
    // An empty code has to leave here, because front() needs at least one character.
    if (code.isEmpty())
        return RegisterLayout::None;
    for (const Rule &r : rules)
        if (QLatin1String(r.letters).contains(code.front()) && (!r.intra || *r.intra == intraCommunity))
            return r.layout;
    return RegisterLayout::None;
}

// None is tested first because layout() throws for it.
bool RegisterPrintout::isLandscape(RegisterLayout l) { return l != RegisterLayout::None && layout(l).landscape; }

QString RegisterPrintout::periodLine(const QString &month, const QString &year, bool quarterly)
{
    if (!quarterly)
        return QStringLiteral("Miesiąc: ") + month + QLatin1Char(' ') + year;
    // Text that is not a number becomes 0 and is treated like a selection of all months.
    const int m = month.toInt();
    if (m < 1 || m > 12)
        return QStringLiteral("Miesiąc"); // all months: no quarter to name
    // Months 1 to 3 give quarter 1 and 10 to 12 give 4; May gives (5 - 1) / 3 + 1 = 2. The number
    // is padded to two digits, so it prints as 02.
    return QStringLiteral("Kwartał: ") + QStringLiteral(" %1 ").arg((m - 1) / 3 + 1, 2, 10, QLatin1Char('0')) + year;
}

QString RegisterPrintout::totalsLabel(bool quarterly)
{
    return quarterly ? QStringLiteral("Razem kwartał:") : QStringLiteral("Razem miesiąc:");
}

// Starts from 5 mm on all sides in landscape and 10 mm in portrait, then moves the left and top
// margins by the settings. The right and bottom margins keep the starting value.
QMarginsF RegisterPrintout::margins(RegisterLayout l, const QString &left, const QString &top)
{
    const double own = isLandscape(l) ? 5 : 10;
    QMarginsF m(own, own, own, own);
    // A whole number of millimetres; the parameters window stores "2,5" or "2.5" for a fraction.
    auto whole = [](const QString &text) -> std::optional<int> {
        bool ok = false;
        const double v = QString(text).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok || !std::isfinite(v) || std::abs(v) > 1000)
            return std::nullopt;
        return qRound(v);
    };
    // Without a usable left setting both margins keep their defaults and the top setting is not
    // looked at.
    const auto p3 = whole(left);
    if (!p3)
        return m;
    // 5 mm are added to the setting: "2,5" is rounded to 3 and gives 8, while -10 would give -5
    // and is held at 0.
    m.setLeft(std::max(0, *p3 + 5));
    if (const auto p2 = whole(top))
        m.setTop(std::max(0, *p2 + 5));
    return m;
}

// Writes the amount with the regional decimal separator in place of the point.
QString RegisterPrintout::amountText(Money amount)
{
    QString s = amount.formatPlain();
    return s.replace(QLatin1Char('.'), RegionalFormats::standard().decimalSeparator);
}

QList<RegisterPrintout::SalesLine> RegisterPrintout::salesLines(const QVariantHash &entry)
{
    QList<SalesLine> out;
    for (const SalesColumn &c : salesColumns()) {
        const Money net = moneyOf(entry, c.net);
        // A zero net drops the column from the entry's lines, whatever its tax field holds.
        if (net.isZero())
            continue;
        // The tax starts as absent, not as zero: absent prints as blank, while a taxed column with
        // zero tax prints the amount.
        SalesLine line{QString::fromUtf8(c.description), net, std::nullopt};
        if (!c.tax.isEmpty())
            line.tax = moneyOf(entry, c.tax);
        out.append(line);
    }
    return out;
}

// Adds up each sales column over the entries and gives the lines in the same order as
// salesLines().
QList<RegisterPrintout::SalesLine> RegisterPrintout::salesTotals(const QList<QVariantHash> &entries)
{
    QList<SalesLine> out;
    for (const SalesColumn &c : salesColumns()) {
        Money net, tax;
        for (const QVariantHash &e : entries) {
            net += moneyOf(e, c.net);
            if (!c.tax.isEmpty())
                tax += moneyOf(e, c.tax);
        }
        // The test is on the sum, so entries of 100 and -100 cancel out and their column gets no
        // total line.
        if (net.isZero())
            continue;
        out.append({QString::fromUtf8(c.description), net, c.tax.isEmpty() ? std::nullopt : std::optional<Money>(tax)});
    }
    return out;
}

// Builds the whole report from the input alone. Fonts and line height come first, since the
// heights of the bands depend on them; then the headers, one detail band for each entry in the
// order given, the report's sums and, where the layout asks for it, the page footer.
report::Report RegisterPrintout::build(const RegisterPrintoutInput &in)
{
    report::Report r;
    // A register without a layout gives an empty report with no bands.
    if (in.layout == RegisterLayout::None)
        return r;
    const Layout &l = layout(in.layout);
    r.orientation = l.landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    r.margins = margins(in.layout, in.leftSetting, in.topSetting);
    r.title = in.registerName.trimmed() + QLatin1Char(' ') + periodLine(in.month, in.year, in.quarterly);
    Fonts f;
    f.data = in.font.reportFont();
    f.nip = in.font.emphasised(2);
    f.colour = in.font.colour;
    // The NIP font is the largest one in the cells, so it sets the line for all of them. The
    // sample has a mark below one capital and a letter that hangs under the line, the width of
    // 1000 keeps it from wrapping, and 2.5 mm is the least height allowed.
    f.lineHeight = std::max(report::wrappedHeight(QStringLiteral("Ąg"), f.nip, 1000), 2.5);
    // The header is as wide as the column table, not as the paper, so its right-hand texts end at
    // the table's edge.
    const double width = leftEdges(l).last();

    r.pageHeader = pageHeader(in, width, f);
    r.columnHeader = columnHeader(l, f);
    for (const QVariantHash &e : in.entries)
        r.add(detail(l, f, e));

    // The report's sums, of every entry printed.
    QHash<QString, Money> totals;
    // Summed per field name, as in the detail bands, so stacked amounts such as VATRP and VATRPVAT
    // keep separate totals.
    for (const Column &c : l.columns)
        for (const Cell &cell : c.cells)
            if (cell.kind == CellKind::Amount)
                for (const QVariantHash &e : in.entries)
                    totals[cell.field] += moneyOf(e, cell.field);
    const QList<SalesLine> salesTotalLines = l.columns.last().cells.first().kind == CellKind::SalesTax
                                                 ? salesTotals(in.entries)
                                                 : QList<SalesLine>{};
    double height = 0;
    // The height is known only after sumItems() has run, so the band starts at 0 and is set below.
    Band summary(Band::Summary, 0);
    for (report::Item &i : sumItems(l, f, totalsLabel(in.quarterly), [&](const QString &field) { return totals.value(field); },
                                    salesTotalLines, &height))
        summary.add(std::move(i));
    summary.setHeight(height);
    r.add(summary);

    if (l.pageSums) {
        double footerHeight = 0;
        // The callback runs after build() has returned. The layout lives in a static map and can
        // be held by pointer, but the fonts are a local variable and must be copied.
        const Layout *layoutPtr = &l;
        const Fonts fonts = f;
        // This call is made for the height alone and its items are dropped: the footer's space
        // must be fixed before the pages are laid out, while its sums differ from page to page.
        sumItems(l, f, QString(), [](const QString &) { return Money(); }, {}, &footerHeight);
        r.pageFooter = Band(Band::PageFooter, footerHeight);
        r.pageFooter.beforePrint = [layoutPtr, fonts](Band &b, const PageInfo &page) {
            double h = 0;
            // Replaces the items instead of adding to them; otherwise the sums of earlier pages
            // would be printed under the new ones.
            b.items() = sumItems(*layoutPtr, fonts, QStringLiteral("Razem strona:"),
                                 [&](const QString &field) { return page.pageSums.value(field); }, {}, &h);
            return true;
        };
    }
    return r;
}

// Gathers what build() needs from the open tables. Nothing comes back, with the reason in error if
// the caller gave one, when the table of entries is closed. A register without a layout is not an
// error: the input returned has the layout None.
std::optional<RegisterPrintoutInput> RegisterPrintout::read(VatDataModule &dm, const QString &application,
                                                             const QDate &today, const QString &fontFile, QString *error)
{
    RegisterPrintoutInput in;
    const QString code = dm.selectedRegister();
    in.layout = layoutOf(code, dm.registerIntraCommunity(code));
    // The other fields are not filled in on this path, so the layout has to be checked before they
    // are used.
    if (in.layout == RegisterLayout::None)
        return in;
    in.application = application;
    in.printedOn = today;
    in.year = dm.context().workingYear;
    in.month = dm.selectedMonth();
    in.quarterly = dm.quarterly();
    // A closed company table leaves the name blank and the printout goes on; the settings below
    // are treated the same way.
    if (dm.company.isOpen()) {
        dm.company.first();
        in.company = dm.company.string(fld::SKROT).trimmed();
    }
    if (dm.settings.isOpen()) {
        dm.settings.first();
        in.leftSetting = dm.settings.string(fld::P3);
        in.topSetting = dm.settings.string(fld::P2);
    }
    // If the register is not among the listed ones, its name stays as the input started with it.
    for (const auto &r : dm.listedRegisters())
        if (r.first == code)
            in.registerName = r.second.trimmed();
    // Without a readable font file the input keeps the font it was created with.
    if (const auto font = PrintoutFontFile::read(fontFile))
        in.font = *font;

    Table &view = dm.entries;
    if (!view.isOpen()) {
        if (error)
            *error = QStringLiteral("Brak tabeli zapisów rejestru VAT.");
        return std::nullopt;
    }
    const TableDef def = view.definition();
    // Reads 500 rows at a time until a page comes back short. With exactly 1000 rows a third,
    // empty read ends the loop.
    for (qint64 offset = 0;; ) {
        const Table::Page page = view.readRows(offset, 500);
        for (const QVector<QVariant> &values : page.values) {
            QVariantHash entry;
            // Values are stored under their field names, which is how the cells look them up. Both
            // limits are checked, so a row with fewer values than the definition has fields just
            // lacks the last ones, and these print as blank or zero.
            for (int i = 0; i < def.fields.size() && i < values.size(); ++i)
                entry.insert(def.fields[i].name, values[i]);
            in.entries.append(std::move(entry));
        }
        if (page.values.size() < 500)
            break;
        offset += page.values.size();
    }
    return in;
}

} // namespace qx
