#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace qx {

// One thing drawn on a page of the VAT-7 form: a label, a heading, a section bar (also the
// shaded place of a column without a value), a box holding a position's value (or only
// framing a row) or a yes/no box. Places are in millimetres from the sheet's
// top-left corner.
struct Vat7FormItem {
    enum class Kind {
        Heading, // the form's name: large, bold
        Section, // a shaded bar with a part's title
        Label,   // small text, wrapped in its rectangle
        Box,     // a framed box: caption top-left ("19."), the value of `field` inside
        Check,   // a small square with its caption to the right, "X" when `field` is set
        Footer,  // the form's name and page number at the foot, unframed
    };
    Kind kind;
    QRectF rect;
    QString text = {};  // the label or heading, a box's caption, a check's caption
    QString field = {}; // Box and Check: "P19", "P1", "MC", "P7a", ...; empty for a box without a value
    bool amount = false; // Box: a whole-złoty amount, written right-aligned
};

// The three pages of the VAT-7 (VAT-7K with quarterly settlement) drawn as our own form: the
// parts, rows and numbered boxes in the order and wording of the official form, as vectors, so
// the window draws them behind its edit fields and the printout prints them (or only the values
// when the paper form is already printed).
class Vat7Form {
public:
    static constexpr int PageCount = 3;
    static QSizeF pageSize() { return {210.0, 297.0}; }
    // The items of a page (1..3).
    static QList<Vat7FormItem> page(int number, bool quarterly);
    // The box or check of a field on its page; an empty rectangle when it has none.
    static QRectF placeOf(const QString &field, int page, bool quarterly);
};

} // namespace qx
