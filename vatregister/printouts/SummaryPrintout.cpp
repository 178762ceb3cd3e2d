/*
 * Prints the yearly summary table in two separate steps. The reading step copies the stored rows
 * of the data module into a plain input structure, and the building step turns that structure into
 * a report without touching a table, so it can be fed by hand. The settlement flag carried in the
 * input decides the geometry, the captions and which of the twelve stored months are printed.
 * Widths are worked out once from that geometry and shared by the captions and the rows, which
 * keeps their columns aligned.
 */
#include "vatregister/printouts/SummaryPrintout.h"
#include "qx/FieldNames.h"

#include "vatregister/data/VatDataModule.h"
#include "vatregister/data/VatTables.h"
#include "vatregister/printouts/RegisterPrintout.h"

#include "foundation/store/Table.h"

namespace qx {

namespace {

using report::Band;
using report::Font;

// Indexed from 0, so January is entry 0. The names are narrow strings holding Polish letters,
// hence the decoding from UTF-8 where they are printed.
const char *const monthNames[12] = {"Styczeń", "Luty", "Marzec", "Kwiecień", "Maj", "Czerwiec",
                                    "Lipiec", "Sierpień", "Wrzesień", "Październik", "Listopad", "Grudzień"};

struct Geometry {
    double code = 8, name = 0, amount = 0; // widths
    int periods = 12;
    bool stacked = true; // net over tax in one cell (by months), or side by side (by quarters)
};

// The amount width is what remains after the two leading columns. By quarters it is (190 - 8 - 62)
// / 8 = 15, eight columns because net and tax stand side by side. By months it is (287 - 8 - 55) /
// 12, about 18.67, with one column a month.
Geometry geometryOf(bool quarterly)
{
    Geometry g;
    if (quarterly) {
        g.name = 62;
        g.periods = 4;
        g.stacked = false;
        g.amount = (190 - g.code - g.name) / 8;
    } else {
        g.name = 55;
        g.amount = (287 - g.code - g.name) / 12;
    }
    return g;
}

} // namespace

// White doubles as the sign for "no shading": the caller compares with it and leaves such a band's
// background unset.
QColor SummaryPrintout::rowColour(int code)
{
    switch (code) {
    case 18: // RAZEM SPRZEDAŻ
    case 21: // RAZEM ZAKUPY
        return QColor(0xE3, 0xE3, 0xE3);
    case 22: // RAZEM VAT
        return QColor(0xFF, 0xFF, 0xE1);
    default: return Qt::white;
    }
}

report::Report SummaryPrintout::build(const SummaryPrintoutInput &in)
{
    report::Report r;
    const Geometry g = geometryOf(in.quarterly);
    r.orientation = in.quarterly ? QPageLayout::Portrait : QPageLayout::Landscape;
    r.margins = QMarginsF(5, 5, 5, 5);
    r.title = QStringLiteral("ZESTAWIENIE ZBIORCZE ZA ROK ") + in.year;
    // Adds up to the same total that the geometry divided: 287 by months, 190 by quarters. The
    // header band and the centred title use it, so they span exactly the table.
    const double width = g.code + g.name + g.amount * (g.stacked ? g.periods : 2 * g.periods);
    const Font caption = Font::sans(7), data = Font::sans(g.stacked ? 6.5 : 7);
    const int left = Qt::AlignLeft | Qt::AlignVCenter, right = Qt::AlignRight | Qt::AlignVCenter;

    Band header = RegisterPrintout::headerBand(16, in.company, in.application, in.printedOn, width);
    header.text(QRectF(0, 9.5, width, 6), r.title, Font::sans(11, true), Qt::AlignCenter);
    r.pageHeader = header;

    // Captions: "L.p.", "Nazwa", and under "Miesiące" ("KWARTAŁY") the periods over their
    // netto and VAT.
    const double group = 4, top = 4.5, sub = 4;
    // Stacked captions need two sub-rows, 4 + 4.5 + 8 = 16.5 high; side by side one is enough,
    // 12.5. The frames of the first two columns run over the full height.
    const double captions = group + top + sub * (g.stacked ? 2 : 1);
    Band columns(Band::ColumnHeader, captions);
    columns.frame(QRectF(0, 0, g.code, captions)).frame(QRectF(g.code, 0, g.name, captions));
    columns.text(QRectF(0, 0, g.code, captions), QStringLiteral("L.p."), caption, Qt::AlignCenter);
    columns.text(QRectF(g.code, 0, g.name, captions), QStringLiteral("Nazwa"), caption, Qt::AlignCenter);
    const double x0 = g.code + g.name;
    // The width of one whole period: a single cell when net stands over tax, two cells when they
    // are side by side. Both the captions and the rows step by it.
    const double span = g.amount * (g.stacked ? 1 : 2);
    columns.frame(QRectF(x0, 0, span * g.periods, group));
    columns.text(QRectF(x0, 0, span * g.periods, group), in.quarterly ? QStringLiteral("KWARTAŁY") : QStringLiteral("Miesiące"),
            caption, Qt::AlignCenter);
    for (int p = 0; p < g.periods; ++p) {
        const double x = x0 + p * span;
        // Quarters are numbered from 1 and padded to two digits, "01" to "04".
        const QString name = in.quarterly ? QStringLiteral("%1").arg(p + 1, 2, 10, QLatin1Char('0')) : QString::fromUtf8(monthNames[p]);
        columns.frame(QRectF(x, group, span, top));
        columns.text(QRectF(x, group, span, top), name, caption, Qt::AlignCenter);
        const double y = group + top;
        if (g.stacked) {
            columns.frame(QRectF(x, y, span, 2 * sub));
            columns.text(QRectF(x, y, span, sub), QStringLiteral("netto"), caption, Qt::AlignCenter);
            columns.text(QRectF(x, y + sub, span, sub), QStringLiteral("VAT"), caption, Qt::AlignCenter);
        } else {
            columns.frame(QRectF(x, y, g.amount, sub)).frame(QRectF(x + g.amount, y, g.amount, sub));
            columns.text(QRectF(x, y, g.amount, sub), QStringLiteral("netto"), caption, Qt::AlignCenter);
            columns.text(QRectF(x + g.amount, y, g.amount, sub), QStringLiteral("VAT"), caption, Qt::AlignCenter);
        }
    }
    r.columnHeader = columns;

    const double line = 3.6;
    for (const SummaryPrintoutInput::Row &row : in.rows) {
        // Two text lines give 7.2 when stacked; a single line gets a little air, 3.6 + 0.4 = 4.
        Band band(Band::Detail, g.stacked ? 2 * line : line + 0.4);
        const double bh = band.height();
        const QColor colour = rowColour(row.code);
        if (colour != QColor(Qt::white))
            band.shade(colour);
        band.frame(QRectF(0, 0, g.code, bh), 0.1).frame(QRectF(g.code, 0, g.name, bh), 0.1);
        band.text(QRectF(0.5, 0, g.code - 1, bh), QString::number(row.code), data, right);
        band.text(QRectF(g.code + 0.7, 0, g.name - 1.4, bh), row.name.trimmed(), data, left);
        for (int p = 0; p < g.periods; ++p) {
            // For example the third quarter, p = 2, reads index 6, which is July. The other two
            // months of a quarter are not looked at, so an amount stored there does not reach the
            // page.
            const int month = in.quarterly ? 3 * p : p; // quarters are kept in their first month
            const double x = x0 + p * span;
            const QString net = RegisterPrintout::amountText(row.net[month]);
            const QString tax = RegisterPrintout::amountText(row.tax[month]);
            if (g.stacked) {
                band.frame(QRectF(x, 0, span, bh), 0.1);
                band.text(QRectF(x + 0.5, 0, span - 1, line), net, data, right);
                band.text(QRectF(x + 0.5, line, span - 1, line), tax, data, right);
            } else {
                band.frame(QRectF(x, 0, g.amount, bh), 0.1).frame(QRectF(x + g.amount, 0, g.amount, bh), 0.1);
                band.text(QRectF(x + 0.5, 0, g.amount - 1, bh), net, data, right);
                band.text(QRectF(x + g.amount + 0.5, 0, g.amount - 1, bh), tax, data, right);
            }
        }
        r.add(band);
    }
    return r;
}

// Fails only when the summary table is not open; the reason is written only if the caller passed a
// place for it. A closed company table is no failure, it just leaves the company's name empty in
// the header.
std::optional<SummaryPrintoutInput> SummaryPrintout::read(VatDataModule &dm, const QString &application,
                                                          const QDate &today, QString *error)
{
    SummaryPrintoutInput in;
    in.application = application;
    in.printedOn = today;
    in.year = dm.context().workingYear;
    in.quarterly = dm.quarterly();
    if (dm.company.isOpen()) {
        dm.company.first();
        in.company = dm.company.string(fld::SKROT).trimmed();
    }
    Table &t = dm.summary;
    if (!t.isOpen()) {
        if (error)
            *error = QStringLiteral("Brak tabeli zestawienia zbiorczego.");
        return std::nullopt;
    }
    const TableDef def = t.definition();
    // The positions of the columns are looked up once, before the loop, because each row arrives
    // as a plain list of values in the order of the table's fields.
    const int code = def.fieldIndex(QStringLiteral("KOD")), name = def.fieldIndex(QStringLiteral("NAZWA"));
    std::array<int, 12> net{}, tax{};
    for (int m = 1; m <= 12; ++m) {
        // The column functions take months 1 to 12 while the arrays count from 0, so March is
        // column 3 and index 2.
        net[m - 1] = def.fieldIndex(VatTables::netColumn(m));
        tax[m - 1] = def.fieldIndex(VatTables::taxColumn(m));
    }
    // Reads in pages of 100 until one comes back shorter. With 250 rows the offsets are 0, 100 and
    // 200; with exactly 200 a third, empty page ends the loop.
    for (qint64 offset = 0;;) {
        const Table::Page page = t.readRows(offset, 100);
        for (const QVector<QVariant> &v : page.values) {
            SummaryPrintoutInput::Row row;
            row.code = v.value(code).toInt();
            // A code that cannot be read as a number also converts to 0, so such a row is left out
            // too.
            if (row.code == 0)
                continue; // the posted marks
            row.name = v.value(name).toString();
            for (int m = 0; m < 12; ++m) {
                // The stored integers are taken as units directly, without passing through a
                // floating-point number, so no rounding can creep in.
                row.net[m] = Money::fromUnits(v.value(net[m]).toLongLong());
                row.tax[m] = Money::fromUnits(v.value(tax[m]).toLongLong());
            }
            in.rows.append(row);
        }
        if (page.values.size() < 100)
            break;
        // Advances by the rows received, not by the rows kept; otherwise a skipped row would make
        // the next page repeat one.
        offset += page.values.size();
    }
    return in;
}

} // namespace qx
