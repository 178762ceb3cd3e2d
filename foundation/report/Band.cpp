/*
 * Builds one printed strip from items placed in millimetres and works out how tall it becomes once
 * its wrapping texts are measured. The drawing calls append to one list and return the band, so
 * they chain, and the order of the calls is the order of painting: a fill has to come before the
 * text it lies under. grown() leaves the band as it is and returns a copy with heights and
 * positions settled, which Report places and paints. Measuring and painting both take their font
 * from qtFont(), so they work with the same settings.
 */
#include "foundation/report/Band.h"

#include <QFontMetricsF>

#include <algorithm>

namespace qx::report {

namespace {

constexpr double MeasureDpi = 1200;
constexpr double MmPerInch = 25.4;
constexpr double Tolerance = 0.01; // millimetres

// Texts are measured at a fixed fine resolution, so a page divides the same way whatever
// device it is painted on later.
const QImage &measureDevice()
{
    // One pixel is enough, since only the resolution is read: 1200 / 25.4 * 1000 gives 47244 dots
    // per metre. It is built on first use and kept.
    static const QImage image = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        const int dotsPerMetre = qRound(MeasureDpi / MmPerInch * 1000);
        i.setDotsPerMeterX(dotsPerMetre);
        i.setDotsPerMeterY(dotsPerMetre);
        return i;
    }();
    return image;
}

double toPixels(double mm) { return mm * MeasureDpi / MmPerInch; }
double toMm(double pixels) { return pixels * MmPerInch / MeasureDpi; }

} // namespace

Font Font::sans(double points, bool bold) { return {QStringLiteral("Liberation Sans"), points, bold}; }
Font Font::serif(double points, bool bold) { return {QStringLiteral("Liberation Serif"), points, bold}; }

QFont qtFont(const Font &font)
{
    QFont f(font.family);
    f.setPointSizeF(font.points);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setStrikeOut(font.strikeOut);
    // Without hinting and kerning, letter widths scale evenly with resolution, so a width measured
    // here holds on another device.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}

double wrappedHeight(const QString &text, const Font &font, double width)
{
    const QFontMetricsF metrics(qtFont(font), &measureDevice());
    if (text.isEmpty())
        return 0;
    // Only the width limits the text; the height of 1e7 pixels is there to be out of reach. A
    // width of 25.4 mm becomes 1200 pixels.
    const QRectF r = metrics.boundingRect(QRectF(0, 0, toPixels(width), 1e7), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
    return toMm(r.height());
}

double textWidth(const QString &text, const Font &font)
{
    const QFontMetricsF metrics(qtFont(font), &measureDevice());
    return toMm(metrics.horizontalAdvance(text));
}

Band &Band::text(const QRectF &rect, const QString &text, const Font &font, int align)
{
    Item i;
    i.kind = Item::Text;
    i.rect = rect;
    i.text = text;
    i.font = font;
    i.align = align;
    return add(std::move(i));
}

Band &Band::growingText(const QRectF &rect, const QString &text, const Font &font, int align)
{
    Item i;
    i.kind = Item::Text;
    i.rect = rect;
    i.text = text;
    i.font = font;
    i.align = align;
    i.wrap = true;
    i.grows = true;
    return add(std::move(i));
}

Band &Band::line(const QPointF &from, const QPointF &to, double pen)
{
    Item i;
    i.kind = Item::Line;
    // The rectangle keeps the direction of the line, so its width or height is negative when the
    // line runs left or up. Code that compares edges has to normalize it first.
    i.rect = QRectF(from, to);
    i.pen = pen;
    return add(std::move(i));
}

Band &Band::frame(const QRectF &rect, double pen)
{
    Item i;
    i.kind = Item::Frame;
    i.rect = rect;
    i.pen = pen;
    return add(std::move(i));
}

Band &Band::fill(const QRectF &rect, const QColor &colour)
{
    Item i;
    i.kind = Item::Fill;
    i.rect = rect;
    i.colour = colour;
    return add(std::move(i));
}

Band &Band::picture(const QRectF &rect, const QImage &image)
{
    Item i;
    i.kind = Item::Picture;
    i.rect = rect;
    i.picture = image;
    return add(std::move(i));
}

Band &Band::shade(const QColor &colour)
{
    background_ = colour;
    return *this;
}

Band &Band::add(Item item)
{
    items_.append(std::move(item));
    return *this;
}

Band &Band::sum(const QString &name, Money amount)
{
    amounts_[name] += amount;
    return *this;
}

Band Band::grown() const
{
    Band out = *this;
    struct Growth {
        double bottom, by;
    };
    // Each entry holds the old bottom edge of a text that is too small and the height it lacks: a
    // text from 0 to 5 mm that needs 12 gives {5, 7}.
    QList<Growth> growths;
    for (const Item &i : items_) {
        if (i.kind != Item::Text || !i.grows)
            continue;
        const double need = wrappedHeight(i.text, i.font, i.rect.width());
        if (need > i.rect.height() + Tolerance)
            growths.append({i.rect.bottom(), need - i.rect.height()});
    }
    if (growths.isEmpty())
        return out;
    double bandGrowth = 0;
    // Positions are compared in the original items and written to the copy at the same index, so
    // an item already moved does not affect the next ones.
    for (int n = 0; n < items_.size(); ++n) {
        const Item &original = items_[n];
        Item &item = out.items_[n];
        const QRectF r = original.rect.normalized();
        double shift = 0, stretch = 0;
        // The largest growth counts, not the total: texts side by side that grow by 7 and 3 mm
        // push what is below them down by 7.
        for (const Growth &g : growths) {
            if (r.top() >= g.bottom - Tolerance)
                shift = std::max(shift, g.by);
            else if (r.bottom() >= g.bottom - Tolerance && original.kind != Item::Text)
                stretch = std::max(stretch, g.by); // frames and rules beside a growing text
        }
        if (original.kind == Item::Text && original.grows) {
            const double need = wrappedHeight(original.text, original.font, original.rect.width());
            if (need > r.height() + Tolerance) {
                item.rect.setHeight(need);
                // Covers a text that reaches past the band's edge, where only the part sticking
                // out adds height.
                bandGrowth = std::max(bandGrowth, r.top() + need - height_);
            }
        }
        // Moving wins over stretching, so an item below one growing text and beside another keeps
        // its size.
        if (shift > 0) {
            item.rect.translate(0, shift);
        } else if (stretch > 0) {
            // A line drawn upwards has its lower end in top(), so that is the edge to move.
            if (original.rect.bottom() >= original.rect.top())
                item.rect.setBottom(original.rect.bottom() + stretch);
            else
                item.rect.setTop(original.rect.top() + stretch);
        }
    }
    // A text that ended inside the band adds its full growth, which keeps the space below it: a 10
    // mm band with a growth of 7 becomes 17 mm.
    for (const Growth &g : growths)
        if (g.bottom <= height_ + Tolerance)
            bandGrowth = std::max(bandGrowth, g.by);
    out.height_ = height_ + std::max(0.0, bandGrowth);
    return out;
}

} // namespace qx::report
