#pragma once

#include "foundation/core/Money.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <functional>

namespace qx::report {

// A font of the printouts. The free families stand in for the ones the printouts were laid out
// with: their letters have the same widths, so texts fit their places as designed.
struct Font {
    QString family;
    double points = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;

    static Font sans(double points, bool bold = false); // in place of Arial (and Tahoma)
    static Font serif(double points, bool bold = false); // in place of Times New Roman
};

// One thing a band draws. Positions are millimetres from the band's top-left corner.
struct Item {
    enum Kind { Text, Line, Frame, Fill, Picture };
    Kind kind = Text;
    QRectF rect;
    QString text;
    Font font = Font::serif(10);
    int align = Qt::AlignLeft | Qt::AlignTop;
    bool wrap = false;   // breaks its text into lines at the width of its rectangle
    bool grows = false;  // a wrapping text taller than its rectangle makes the band taller
    double pen = 0.2;    // width of lines and frames in millimetres
    QColor colour = Qt::black;
    QImage picture;
};

struct PageInfo;

// A horizontal strip of a page: a height, what it draws, and the amounts it adds to the
// report's sums. The kind says where the engine puts it.
class Band {
public:
    enum Kind {
        PageHeader,   // top of every page
        ColumnHeader, // under the page header on every page that has body bands
        Title,        // once, where it is added
        Group,        // starts a group: kept on the same page as the band after it
        Detail,
        SubDetail,    // belongs to the detail before it
        Summary,      // after the last detail; moves whole to a new page when it does not fit
        PageFooter,   // bottom of every page
    };

    Band() = default;
    Band(Kind kind, double height) : kind_(kind), height_(height) {}

    Kind kind() const { return kind_; }
    double height() const { return height_; }
    void setHeight(double mm) { height_ = mm; }

    // Text in a rectangle, on one line unless it wraps.
    Band &text(const QRectF &rect, const QString &text, const Font &font, int align = Qt::AlignLeft | Qt::AlignVCenter);
    // Text that wraps in its rectangle and, when it needs more room, makes the band taller;
    // everything of the band below the rectangle moves down with it.
    Band &growingText(const QRectF &rect, const QString &text, const Font &font, int align = Qt::AlignLeft | Qt::AlignTop);
    Band &line(const QPointF &from, const QPointF &to, double pen = 0.2);
    Band &frame(const QRectF &rect, double pen = 0.2);
    Band &fill(const QRectF &rect, const QColor &colour);
    Band &picture(const QRectF &rect, const QImage &image);
    // The whole band on a background colour.
    Band &shade(const QColor &colour);
    Band &add(Item item);

    // Adds an amount to the named sum when the band prints.
    Band &sum(const QString &name, Money amount);
    const QMap<QString, Money> &amounts() const { return amounts_; }

    // Called when the band is about to print, with the page it will print on; it may change
    // the band or answer false to leave the band out.
    std::function<bool(Band &, const PageInfo &)> beforePrint;

    QList<Item> &items() { return items_; }
    const QList<Item> &items() const { return items_; }
    QColor background() const { return background_; }

    // The band as it prints: growing texts measured, the band and the items under them moved.
    Band grown() const;

private:
    Kind kind_ = Detail;
    double height_ = 0;
    QList<Item> items_;
    QColor background_;
    QMap<QString, Money> amounts_;
};

// The Qt font of a printout font; its metrics do not depend on the device's resolution.
QFont qtFont(const Font &font);
// The height in millimetres that a text needs when wrapped at the given width.
double wrappedHeight(const QString &text, const Font &font, double width);
// The width in millimetres of a text on one line.
double textWidth(const QString &text, const Font &font);

} // namespace qx::report
