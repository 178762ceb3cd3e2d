/*
 * Draws one page of the form from a list of items measured in millimetres and seats the window's
 * input widgets on it. Painting and placing use the same scaling, so a widget lines up with the
 * frame drawn for its item. The page draws frames and captions; the values are shown by the child
 * widgets.
 */
#include "vatregister/declarations/ui/Vat7PageView.h"

#include <QPainter>

namespace qx {

namespace {

// At 4 pixels per millimetre a box 10 mm wide and 5 mm high becomes 40 by 20 pixels.
QRectF scaled(const QRectF &mm) { return {mm.x() * Vat7PageView::PixelsPerMm, mm.y() * Vat7PageView::PixelsPerMm,
                                          mm.width() * Vat7PageView::PixelsPerMm, mm.height() * Vat7PageView::PixelsPerMm}; }

} // namespace

Vat7PageView::Vat7PageView(int page, bool quarterly, QWidget *parent)
    : QWidget(parent), page_(page), items_(Vat7Form::page(page, quarterly))
{
    // The size is fixed because nothing is rescaled on resize; a scroll area shows the page in
    // parts instead.
    setFixedSize(sizeHint());
    setAutoFillBackground(false);
}

QSize Vat7PageView::sizeHint() const
{
    const QSizeF mm = Vat7Form::pageSize();
    return {int(mm.width() * PixelsPerMm), int(mm.height() * PixelsPerMm)};
}

QRect Vat7PageView::placeOf(const Vat7FormItem &item) const
{
    QRectF r = scaled(item.rect);
    if (item.kind == Vat7FormItem::Kind::Box) {
        // A tall box keeps its caption above the field, a low one beside it.
        const bool captionAbove = item.rect.height() >= 9.5;
        // The strip kept for the caption is 12 pixels at the top or 28 at the left. A box 10 mm
        // high leaves 40 - 12 - 2 = 26 pixels for the field.
        if (captionAbove)
            r.adjust(2, 3.0 * PixelsPerMm, -2, -2);
        else
            r.adjust(7.0 * PixelsPerMm, 2, -2, -2);
    }
    return r.toRect();
}

void Vat7PageView::place(const Vat7FormItem &item, QWidget *widget)
{
    // setParent hides a widget, so show() has to come last. The page also becomes its owner.
    widget->setParent(this);
    widget->setGeometry(placeOf(item));
    widget->show();
}

void Vat7PageView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setRenderHint(QPainter::Antialiasing, true);
    QFont small(QStringLiteral("Liberation Sans"));
    // Pixel sizes tie the text to the page's scale and not to the screen's resolution: 2.3 mm
    // gives 9 pixels.
    small.setPixelSize(int(2.3 * PixelsPerMm));
    QFont label = small;
    label.setPixelSize(int(2.5 * PixelsPerMm));
    QFont section = label;
    section.setBold(true);
    QFont heading = label;
    heading.setBold(true);
    heading.setPixelSize(int(7.0 * PixelsPerMm));
    const QColor frame(90, 90, 90);
    const QColor shade(225, 225, 225);
    for (const Vat7FormItem &item : items_) {
        const QRectF r = scaled(item.rect);
        switch (item.kind) {
        case Vat7FormItem::Kind::Heading:
            p.setFont(heading);
            p.setPen(Qt::black);
            p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, item.text);
            break;
        case Vat7FormItem::Kind::Section:
            // The shade goes first, or it would cover the frame and the text.
            p.fillRect(r, shade);
            p.setPen(frame);
            p.drawRect(r);
            p.setFont(section);
            p.setPen(Qt::black);
            p.drawText(r.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, item.text);
            break;
        case Vat7FormItem::Kind::Label:
            // A short text in a tall label is treated as a title and set in bold.
            p.setFont(item.text.size() < 60 && item.rect.height() > 9 ? section : label);
            p.setPen(Qt::black);
            p.drawText(r.adjusted(4, 2, -4, -2), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, item.text);
            p.setPen(frame);
            p.drawRect(r);
            break;
        case Vat7FormItem::Kind::Footer:
            p.setFont(small);
            p.setPen(Qt::black);
            p.drawText(r, Qt::AlignRight | Qt::AlignVCenter, item.text);
            break;
        case Vat7FormItem::Kind::Box:
            p.setPen(frame);
            p.drawRect(r);
            p.setFont(small);
            p.setPen(Qt::black);
            p.drawText(r.adjusted(4, 2, -4, -2), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, item.text);
            break;
        case Vat7FormItem::Kind::Check:
            break; // the window's check box stands there
        }
    }
}

} // namespace qx
