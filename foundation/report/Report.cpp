/*
 * Divides the body bands into pages and paints those pages on a device or into a PDF file.
 * layout() repeats layoutPass() until the page count agrees with the one the hooks were given;
 * render() then hands each page to paintPage(), and writePdf() wraps render() in a file that is
 * replaced as a whole. During a pass the current page, the height used so far and the running sums
 * are shared state, so bands have to be prepared and placed in printing order. All positions stay
 * in millimetres until painting.
 */
#include "foundation/report/Report.h"

#include <QDir>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace qx::report {

void Sums::add(const QMap<QString, Money> &amounts)
{
    for (auto it = amounts.cbegin(); it != amounts.cend(); ++it)
        values_[it.key()] += it.value();
}

QSizeF Report::pageSizeMm() const
{
    const QSizeF size = pageSize.size(QPageSize::Millimeter);
    // Page sizes such as A4 are defined upright, so landscape swaps the sides: 210 × 297 becomes
    // 297 × 210.
    return orientation == QPageLayout::Landscape ? size.transposed() : size;
}

QList<Page> Report::layout() const
{
    // The first pass counts the pages; the second lays them out with the count known. A hook
    // that changes heights by the count could change it again: one more pass settles it.
    QList<Page> pages = layoutPass(0);
    // At least two passes run and at most three; the last result is returned even if the count
    // still differs. Hooks run again in every pass, so one that keeps its own totals outside the
    // band would count them repeatedly.
    for (int pass = 0; pass < 2; ++pass) {
        const int count = int(pages.size());
        pages = layoutPass(count);
        if (pages.size() == count)
            break;
    }
    return pages;
}

QList<Page> Report::layoutPass(int pageCount) const
{
    const QSizeF size = pageSizeMm();
    QList<Page> pages;
    Page page;
    PageInfo info;
    info.pages = pageCount;
    // startPage() raises this to 1 before the first hook runs.
    info.page = 0;
    double y = 0;
    double bodyTop = 0;

    // The band as it prints on the current page, or nothing when its hook leaves it out.
    auto prepare = [&](const Band &band) -> std::optional<Band> {
        if (band.height() <= 0 && band.items().isEmpty())
            return std::nullopt;
        // The hook works on a copy, so its changes last for this one placement, and it runs before
        // growing so that a text it sets is measured.
        Band b = band;
        if (b.beforePrint && !b.beforePrint(b, info))
            return std::nullopt;
        return b.grown();
    };
    auto put = [&](Band b) {
        // Amounts count only once a band is placed. Its own hook therefore sees the sums without
        // them, and a band prepared but moved to the next page is not counted twice.
        info.pageSums.add(b.amounts());
        info.totalSums.add(b.amounts());
        const double height = b.height();
        page.bands.append({std::move(b), y});
        y += height;
    };
    auto footerHeight = [&]() {
        if (pageFooter.height() <= 0)
            return 0.0;
        Band b = pageFooter;
        return b.grown().height();
    };
    // The lower limit of the body, the same for every page: on A4 with 10 mm margins and a 15 mm
    // footer it is 297 - 10 - 15 = 272. The footer is measured here without its hook.
    const double bottom = size.height() - margins.bottom() - footerHeight();

    bool columnsPlaced = false;
    auto startPage = [&]() {
        page = Page();
        ++info.page;
        // Cleared before the page header is prepared, while totalSums is kept, so a header hook
        // can print the amount carried over from earlier pages.
        info.pageSums.clear();
        y = margins.top();
        if (auto b = prepare(pageHeader))
            put(std::move(*b));
        bodyTop = y;
        columnsPlaced = false;
    };
    auto finishPage = [&]() {
        // Prepared after the page's body bands are placed, so its hook sees their complete page
        // sums. It is set against the bottom margin, wherever the body ended.
        if (auto b = prepare(pageFooter)) {
            const double height = b->height();
            page.bands.append({std::move(*b), size.height() - margins.bottom() - height});
        }
        // The page is moved from here; startPage() puts a fresh one in its place before more bands
        // are added.
        pages.append(std::move(page));
    };
    // The column header goes over the first band of a page that is not a title.
    auto columns = [&](const Band &band) -> std::optional<Band> {
        if (columnsPlaced || band.kind() == Band::Title)
            return std::nullopt;
        return prepare(columnHeader);
    };

    // Opened before the loop, so a report without body bands still gives one page with its header
    // and footer.
    startPage();
    for (int n = 0; n < body_.size(); ++n) {
        const Band &original = body_[n];
        std::optional<Band> b = prepare(original);
        if (!b)
            continue;
        std::optional<Band> header = columns(original);
        // With 262 mm used and a limit of 272, a band of 8 fits alone, but not with a column
        // header of 6: 262 + 14 = 276, so both go to the next page.
        double need = b->height() + (header ? header->height() : 0);
        // A group starts on the page of the band that follows it.
        if (original.kind() == Band::Group && n + 1 < body_.size())
            need += body_[n + 1].grown().height();
        // The second condition lets a band taller than the page print on an empty one; without it,
        // an empty page would be finished ahead of that band. The 0.001 absorbs rounding when a
        // band fits exactly.
        if (y + need > bottom + 0.001 && y > bodyTop + 0.001) {
            finishPage();
            startPage();
            b = prepare(original); // its hook sees the new page
            if (!b)
                continue;
            // Asked again because the new page has no column header yet, even if the old one had.
            header = columns(original);
        }
        if (header) {
            put(std::move(*header));
            columnsPlaced = true;
        }
        put(std::move(*b));
    }
    finishPage();
    return pages;
}

void Report::paintPage(QPainter &painter, const Page &page) const
{
    // Pixels per millimetre: at 1200 dpi it is about 47.24, so 10 mm becomes 472 pixels.
    const double k = painter.device()->logicalDpiX() / 25.4;
    const double left = margins.left();
    const double width = pageSizeMm().width() - margins.left() - margins.right();
    auto px = [k](const QRectF &mm) { return QRectF(mm.x() * k, mm.y() * k, mm.width() * k, mm.height() * k); };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const PlacedBand &placed : page.bands) {
        const Band &band = placed.band;
        // The band's top already includes the top margin, so only the left margin is added.
        const QPointF origin(left, placed.top);
        if (band.background().isValid())
            painter.fillRect(px(QRectF(origin, QSizeF(width, band.height()))), band.background());
        for (const Item &item : band.items()) {
            const QRectF r = px(item.rect.translated(origin));
            switch (item.kind) {
            case Item::Text: {
                if (item.text.isEmpty())
                    break;
                painter.setFont(qtFont(item.font));
                painter.setPen(item.colour);
                painter.drawText(r, item.align | (item.wrap ? Qt::TextWordWrap : 0), item.text);
                break;
            }
            case Item::Line:
                painter.setPen(QPen(item.colour, item.pen * k, Qt::SolidLine, Qt::FlatCap));
                // A line drawn upwards or to the left has a negative size, and these two corners
                // still give its start and end.
                painter.drawLine(r.topLeft(), r.bottomRight());
                break;
            case Item::Frame:
                painter.setPen(QPen(item.colour, item.pen * k, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(r);
                break;
            case Item::Fill:
                painter.fillRect(r, item.colour);
                break;
            case Item::Picture:
                if (!item.picture.isNull())
                    painter.drawImage(r, item.picture);
                break;
            }
        }
    }
    painter.restore();
}

bool Report::render(QPagedPaintDevice &device) const
{
    // The page has to be set before the painter begins, because the first page starts there. The
    // device margins are zero since the layout has its own.
    device.setPageSize(pageSize);
    device.setPageOrientation(orientation);
    device.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    const QList<Page> pages = layout();
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    // Draw from the sheet's corner whatever part of it the device reserves.
    const int dpi = device.logicalDpiX();
    const QPageLayout pageLayout = device.pageLayout();
    // If the device keeps 100 pixels free on the left, its origin lies 100 pixels in; moving by
    // -100 puts it back on the sheet's edge.
    painter.translate(-pageLayout.paintRectPixels(dpi).topLeft() + pageLayout.fullRectPixels(dpi).topLeft());
    for (int i = 0; i < pages.size(); ++i) {
        // The painter's start already opened the first page, so a new one is asked for from the
        // second on.
        if (i > 0 && !device.newPage())
            return false;
        paintPage(painter, pages[i]);
    }
    return painter.end();
}

bool Report::writePdf(const QString &fileName, QString *error) const
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("Nie można zapisać pliku PDF ") + QDir::toNativeSeparators(fileName) + QStringLiteral(": ") + why;
        return false;
    };
    // Written aside and put in place whole: a failure leaves an earlier file as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    {
        QPdfWriter writer(&file);
        writer.setResolution(1200);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("fakturnik"));
        if (!render(writer)) {
            file.cancelWriting();
            return fail(QStringLiteral("błąd tworzenia stron"));
        }
    }
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

QString pdfFileName(const QString &title)
{
    QString name;
    for (const QChar c : title.trimmed()) {
        // "FV 12/A" becomes "FV 12_A.pdf", so the slash is not taken for a folder.
        const bool unsafe = c.unicode() < 32 || QStringLiteral("/\\:*?\"<>|").contains(c);
        name += unsafe ? u'_' : c;
    }
    // A leading dot would hide the file on Unix systems. A title of dots alone ends up empty and
    // gets the default name.
    while (name.startsWith(u'.'))
        name.remove(0, 1);
    if (name.trimmed().isEmpty())
        name = QStringLiteral("dokument");
    return name + QStringLiteral(".pdf");
}

} // namespace qx::report
