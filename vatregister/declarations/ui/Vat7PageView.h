#pragma once

#include "vatregister/declarations/Vat7Form.h"

#include <QHash>
#include <QWidget>

namespace qx {

// One page of the VAT-7 form on screen: the form drawn as vectors at a fixed scale, and the
// widgets of its positions (edit fields, yes/no boxes) placed over their boxes. The window
// makes the widgets; the page only places them.
class Vat7PageView : public QWidget {
    Q_OBJECT
public:
    static constexpr double PixelsPerMm = 4.0;

    Vat7PageView(int page, bool quarterly, QWidget *parent = nullptr);
    int page() const { return page_; }
    const QList<Vat7FormItem> &items() const { return items_; }
    // Where a field's widget goes, in pixels of this view.
    QRect placeOf(const Vat7FormItem &item) const;
    // Places a widget over its item's box (a value box: beside its number, a check: its box).
    void place(const Vat7FormItem &item, QWidget *widget);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int page_;
    QList<Vat7FormItem> items_;
};

} // namespace qx
