/*
 * Lays out a snapshot of a grid as a landscape report with a page header, column titles, one band
 * for each row and a closing band of totals. Column positions are worked out once, in millimetres,
 * and shared by the titles, rows and totals, which keeps them aligned. Sums are gathered from the
 * displayed text while the rows are being built, so the totals band has to come last.
 */
#include "invoicing/registerprintouts/IndexReport.h"

#include "foundation/core/Decimal.h"
#include "foundation/core/Money.h"

#include <QMap>

namespace qx {

namespace {

constexpr double kRowHeight = 5.0;
constexpr double kPadding = 0.8;

// There is no default case, so compilers can warn when a new alignment is left out; Left takes the
// return at the end.
int alignmentOf(GridSnapshot::Alignment a)
{
    switch (a) {
    case GridSnapshot::Alignment::Right:
        return Qt::AlignRight | Qt::AlignVCenter;
    case GridSnapshot::Alignment::Centre:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    case GridSnapshot::Alignment::Left:
        break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

// Keeps the snapshot's own column number, because hidden columns are skipped and a place in this
// list therefore differs from the grid's numbering.
struct Placed {
    int column;    // in the snapshot
    double left;   // millimetres
    double width;
};

} // namespace

report::Report IndexReport::build(const GridSnapshot &grid, const QString &subtitle, const QString &today,
                                  const QStringList &summedFields, const QString &totalField)
{
    report::Report r;
    r.title = QString::fromUtf8(Title);
    r.orientation = QPageLayout::Landscape;
    const double pageWidth = r.pageSizeMm().width() - r.margins.left() - r.margins.right();

    // The visible columns share the page's width as they share the grid's.
    QList<Placed> columns;
    int pixels = 0;
    for (int c = 0; c < grid.columns.size(); ++c)
        if (grid.columns[c].visible && grid.columns[c].widthPixels > 0) {
            // Left and width stay zero until the total of the visible widths is known.
            columns.append({c, 0, 0});
            pixels += grid.columns[c].widthPixels;
        }
    double left = 0;
    for (Placed &p : columns) {
        p.left = left;
        // Widths of 100 and 300 pixels on a usable page of 200 mm become 50 and 150 mm.
        p.width = pageWidth * grid.columns[p.column].widthPixels / qMax(1, pixels);
        left += p.width;
    }
    const report::Font font = report::Font::sans(8);
    const report::Font bold = report::Font::sans(8, true);
    auto cell = [&](report::Band &band, const Placed &p, const QString &text, const report::Font &f, int align) {
        band.text(QRectF(p.left + kPadding, 0, p.width - 2 * kPadding, kRowHeight), text, f, align);
    };

    r.pageHeader = report::Band(report::Band::PageHeader, 14);
    r.pageHeader.text(QRectF(0, 0, pageWidth, 7), r.title, report::Font::sans(12, true), Qt::AlignLeft | Qt::AlignVCenter);
    r.pageHeader.text(QRectF(0, 7, pageWidth * 0.7, 5), subtitle, font, Qt::AlignLeft | Qt::AlignVCenter);
    // Left empty because the number of pages is known only at printing time. The handler below
    // fills it in as item 2, so it has to remain the third text added to this band.
    r.pageHeader.text(QRectF(pageWidth * 0.7, 0, pageWidth * 0.3, 7), QString(), font, Qt::AlignRight | Qt::AlignVCenter);
    r.pageHeader.text(QRectF(pageWidth * 0.7, 7, pageWidth * 0.3, 5), QStringLiteral("Data : ") + today, font,
                      Qt::AlignRight | Qt::AlignVCenter);
    r.pageHeader.beforePrint = [](report::Band &band, const report::PageInfo &page) {
        band.items()[2].text = QStringLiteral("Strona %1/%2").arg(page.page).arg(page.pages);
        return true;
    };

    r.columnHeader = report::Band(report::Band::ColumnHeader, kRowHeight + 1);
    r.columnHeader.shade(QColor(0xE8, 0xE8, 0xE8));
    for (const Placed &p : columns)
        cell(r.columnHeader, p, grid.columns[p.column].title, bold, Qt::AlignHCenter | Qt::AlignVCenter);
    r.columnHeader.line(QPointF(0, kRowHeight + 1), QPointF(pageWidth, kRowHeight + 1), 0.3);

    QMap<int, Decimal> sums;
    // Only visible summed columns get an entry, and having one is what marks a column as summed in
    // the loops below.
    for (const Placed &p : columns)
        if (summedFields.contains(grid.columns[p.column].field))
            sums.insert(p.column, Decimal());
    for (int row = 0; row < grid.rowCount; ++row) {
        report::Band band(report::Band::Detail, kRowHeight);
        for (const Placed &p : columns) {
            const QString text = grid.text(row, p.column);
            cell(band, p, text, font, alignmentOf(grid.columns[p.column].alignment));
            // Adds up what the cell shows; text that does not parse as a number, such as a blank,
            // adds nothing.
            if (auto s = sums.find(p.column); s != sums.end())
                if (const auto value = Decimal::fromString(text.trimmed()))
                    *s = *s + *value;
        }
        band.line(QPointF(0, kRowHeight), QPointF(pageWidth, kRowHeight), 0.05);
        r.add(std::move(band));
    }

    // Added even when the grid has no rows, in which case the sums are zero.
    report::Band summary(report::Band::Summary, kRowHeight + 1);
    summary.line(QPointF(0, 0), QPointF(pageWidth, 0), 0.3);
    for (const Placed &p : columns) {
        // Tested first, so a column that is both the label's and a summed one shows the label.
        if (grid.columns[p.column].field == totalField)
            cell(summary, p, QStringLiteral("RAZEM:"), bold, Qt::AlignLeft | Qt::AlignVCenter);
        else if (sums.contains(p.column))
            cell(summary, p, Money::fromDecimal(sums.value(p.column)).format(), bold, Qt::AlignRight | Qt::AlignVCenter);
    }
    r.add(std::move(summary));
    return r;
}

} // namespace qx
