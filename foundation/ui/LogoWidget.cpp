#include "foundation/ui/LogoWidget.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace qx {

LogoWidget::LogoWidget(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize LogoWidget::sizeHint() const { return {128, 128}; }

void LogoWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    // Everything is laid out on a 100 × 100 grid and scaled, so any size stays in proportion.
    const qreal side = qMin(width(), height());
    p.translate((width() - side) / 2, (height() - side) / 2);
    p.scale(side / 100.0, side / 100.0);

    QLinearGradient tile(0, 0, 0, 100);
    tile.setColorAt(0, QColor(0x2f, 0x6f, 0xb5));
    tile.setColorAt(1, QColor(0x1b, 0x45, 0x7a));
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(2, 2, 96, 96), 18, 18);

    // A sheet of paper with a folded corner: the invoice.
    QPainterPath sheet;
    sheet.moveTo(26, 16);
    sheet.lineTo(62, 16);
    sheet.lineTo(76, 30);
    sheet.lineTo(76, 84);
    sheet.lineTo(26, 84);
    sheet.closeSubpath();
    p.setBrush(QColor(0xfa, 0xfb, 0xfd));
    p.drawPath(sheet);

    QPainterPath fold;
    fold.moveTo(62, 16);
    fold.lineTo(62, 30);
    fold.lineTo(76, 30);
    fold.closeSubpath();
    p.setBrush(QColor(0xc9, 0xd6, 0xe6));
    p.drawPath(fold);

    // Lines of the document, the last one shorter like a total.
    p.setBrush(QColor(0xa9, 0xb9, 0xcc));
    for (int i = 0; i < 4; ++i)
        p.drawRoundedRect(QRectF(33, 36 + i * 9, i == 3 ? 20 : 36, 4), 2, 2);

    // A round stamp with the currency in the corner.
    p.setBrush(QColor(0x2e, 0xa0, 0x5a));
    p.setPen(QPen(QColor(0xfa, 0xfb, 0xfd), 3));
    p.drawEllipse(QPointF(72, 74), 16, 16);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(14);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(56, 58, 32, 32), Qt::AlignCenter, QStringLiteral("zł"));
}

} // namespace qx
