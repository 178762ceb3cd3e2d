#pragma once

#include "foundation/report/Band.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>

class QPagedPaintDevice;
class QPainter;

namespace qx::report {

// Named running amounts: what the bands placed so far added.
class Sums {
public:
    Money value(const QString &name) const { return values_.value(name); }
    void add(const QMap<QString, Money> &amounts);
    void clear() { values_.clear(); }

private:
    QMap<QString, Money> values_;
};

// What a before-print hook knows about the page its band prints on.
struct PageInfo {
    int page = 1;
    int pages = 1;    // the page count of the finished report
    Sums pageSums;    // added by the bands of this page so far
    Sums totalSums;   // added by every band so far
};

// One band placed on a page, as it prints.
struct PlacedBand {
    Band band;
    double top = 0; // millimetres from the top of the page
};

struct Page {
    QList<PlacedBand> bands;
};

// A banded report: a page, the bands that repeat on every page and the body bands in order.
// It lays the bands out twice (the first pass counts the pages, so hooks know "n / m") and
// paints the pages on any paged device: QPdfWriter for a PDF file, QPrinter for a printer, or
// page by page on an image for a preview.
class Report {
public:
    QPageSize pageSize{QPageSize::A4};
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins{10, 10, 10, 10}; // millimetres
    QString title;                     // the PDF's document title

    // The bands of every page; a band of height 0 is left out. The column header goes over the
    // first body band of each page that is not a title.
    Band pageHeader{Band::PageHeader, 0};
    Band columnHeader{Band::ColumnHeader, 0};
    Band pageFooter{Band::PageFooter, 0};

    // Body bands (title, group, detail, sub-detail, summary) in printing order.
    void add(Band band) { body_.append(std::move(band)); }
    const QList<Band> &body() const { return body_; }

    // The pages as they print.
    QList<Page> layout() const;

    // Paints every page on the device (a new page for each after the first). False when the
    // device could not be painted on.
    bool render(QPagedPaintDevice &device) const;
    // Writes the report as a PDF file with its fonts embedded; false with the reason in Polish.
    bool writePdf(const QString &fileName, QString *error = nullptr) const;
    // Paints one laid-out page on a painter whose origin is the sheet's top-left corner, at the
    // painter's device resolution.
    void paintPage(QPainter &painter, const Page &page) const;

    QSizeF pageSizeMm() const;

private:
    QList<Page> layoutPass(int pages) const;
    QList<Band> body_;
};

// A file name for the PDF of a printout titled so: the characters a file name cannot hold
// replaced by "_", ".pdf" added; "dokument.pdf" for a title with nothing to show.
QString pdfFileName(const QString &title);

} // namespace qx::report
