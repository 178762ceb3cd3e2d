/*
 * Turns a declaration and its computed taxpayer positions into a report with one band that holds
 * the whole sheet. page() picks the form items and wraps valueOf() and isTicked() as callbacks;
 * formPage() sees just items and callbacks, so it can print another form made of Vat7FormItem as
 * well. For each item the form part is drawn first, if the options ask for it, and then the value
 * or the "X" in the same place. Nothing is kept between calls.
 */
#include "vatregister/declarations/Vat7Printout.h"
#include "qx/VatFieldNames.h"

#include "vatregister/declarations/Vat7Calculator.h"
#include "vatregister/declarations/Vat7Form.h"

#include "foundation/store/Table.h"

namespace qx {

namespace {

// Trims before spacing and again after it, so "03" gives "0 3" without a blank at the end and an
// empty text stays empty.
QString spaced(const QString &text)
{
    QString out;
    for (const QChar c : text.trimmed())
        out += c + QLatin1Char(' ');
    return out.trimmed();
}

} // namespace

Vat7Printout::Options Vat7Printout::Options::fromSettings(const Table &settings)
{
    // With the settings table closed the defaults stand: form and values together, no margins, and
    // zoom 0, which formPage() treats as 100 percent. formMoves has no setting here, so a caller
    // that wants it must set it itself.
    Options o;
    if (!settings.isOpen())
        return o;
    o.withForm = settings.logical(fld::B2);
    o.left = settings.value(fld::ML).toDouble();
    o.top = settings.value(fld::MG).toDouble();
    o.zoom = settings.value(fld::L4).toDouble();
    return o;
}

QString Vat7Printout::valueOf(const QString &field, const Vat7Declaration &d, const Vat7Subject &s)
{
    if (field == QStringLiteral("P1"))
        return spaced(s.p1);
    if (field == QStringLiteral("MC"))
        return spaced(d.period);
    if (field == QStringLiteral("P5"))
        return spaced(s.p5);
    if (field == QStringLiteral("P6"))
        return s.p6;
    if (field == QStringLiteral("P9"))
        return s.p9;
    if (field == QStringLiteral("P72"))
        return d.firstName;
    if (field == QStringLiteral("P73"))
        return d.surname;
    if (field == QStringLiteral("P74"))
        return d.contact;
    if (field == QStringLiteral("P75"))
        return d.phone;
    if (field == QStringLiteral("P76"))
        return d.filledOn;
    // "P38" gives 38; a name whose rest is not a number gives 0. The text fields have to be
    // answered before this point, since from here on the field is treated purely as a position
    // number.
    const int position = field.mid(1).toInt();
    if (Vat7Declaration::isAmount(position))
        return Vat7Calculator::wholeText(d.amount(position));
    return {};
}

bool Vat7Printout::isTicked(const QString &field, const Vat7Declaration &d, const Vat7Subject &s)
{
    if (field == QStringLiteral("P7"))
        return d.firstFiling;
    if (field == QStringLiteral("P7a"))
        return s.p7a;
    if (field == QStringLiteral("P8a"))
        return s.p8a;
    if (field == QStringLiteral("P8b"))
        return s.p8b;
    // An unanswered question has an empty value here, so its "no" box stays blank instead of
    // counting as a "no".
    if (field == QStringLiteral("P69a"))
        return s.p69a.value_or(false);
    if (field == QStringLiteral("P70a"))
        return s.p70a.value_or(false);
    if (field == QStringLiteral("P71a"))
        return s.p71a.value_or(false);
    // The remaining checks go by number: "P69" asks for flag 69, the "yes" side. The names ending
    // in a letter must be caught above, because "69a" would convert to 0.
    return d.isSet(field.mid(1).toInt());
}

report::Report Vat7Printout::page(int number, const Vat7Declaration &d, const Vat7Subject &s, bool quarterly,
                                  const Options &options)
{
    // The title reads like "VAT-7K 2015/03". The callbacks hold references to the declaration and
    // the subject, which is enough because formPage() calls them before it returns.
    return formPage((quarterly ? QStringLiteral("VAT-7K ") : QStringLiteral("VAT-7 ")) + s.p5 + QLatin1Char('/') + d.period,
                    Vat7Form::page(number, quarterly), [&](const QString &field) { return valueOf(field, d, s); },
                    [&](const QString &field) { return isTicked(field, d, s); }, options);
}

report::Report Vat7Printout::formPage(const QString &title, const QList<Vat7FormItem> &items,
                                      const std::function<QString(const QString &)> &valueOf,
                                      const std::function<bool(const QString &)> &isTicked, const Options &options)
{
    using report::Font;
    report::Report r;
    r.title = title;
    // The form is drawn from the sheet's corner unless it moves with its values; the values alone
    // move by the margins and zoom.
    const double zoom = !options.withForm && options.zoom > 0 ? options.zoom / 100.0 : 1.0;
    // Printing with the form keeps the scale at 1 whatever the settings say, and then the margins
    // count only with formMoves. Values alone take both, to meet the boxes already on the paper.
    const bool shifted = !options.withForm || options.formMoves;
    const double left = shifted ? options.left : 0;
    const double top = shifted ? options.top : 0;
    // The shift is already in left and top, so the report's own margins must be zero or it would
    // be added twice.
    r.margins = QMarginsF(0, 0, 0, 0);
    // The margins are added after scaling and are not scaled themselves: with left 3 and zoom 95,
    // a box at x = 100 lands at 3 + 95 = 98 mm.
    auto at = [&](const QRectF &mm) {
        return QRectF(left + mm.x() * zoom, top + mm.y() * zoom, mm.width() * zoom, mm.height() * zoom);
    };
    // Type shrinks and grows with the boxes, so a value keeps its proportion to its box at any
    // zoom.
    auto font = [&](double points, bool bold = false) { return Font::sans(points * zoom, bold); };
    report::Band band(report::Band::Title, Vat7Form::pageSize().height() - 0.5);
    const QColor shade(225, 225, 225);
    for (const Vat7FormItem &item : items) {
        const QRectF rect = at(item.rect);
        if (options.withForm) {
            switch (item.kind) {
            case Vat7FormItem::Kind::Heading:
                band.text(rect, item.text, font(20, true), Qt::AlignLeft | Qt::AlignVCenter);
                break;
            case Vat7FormItem::Kind::Section:
                band.fill(rect, shade).frame(rect);
                if (!item.text.isEmpty()) {
                    report::Item title;
                    title.kind = report::Item::Text;
                    title.rect = rect.adjusted(1, 0, -1, 0);
                    title.text = item.text;
                    title.font = font(item.rect.width() < 40 ? 6 : 7, true);
                    title.align = Qt::AlignLeft | Qt::AlignVCenter;
                    title.wrap = true;
                    band.add(title);
                }
                break;
            case Vat7FormItem::Kind::Label: {
                report::Item text;
                text.kind = report::Item::Text;
                text.rect = rect.adjusted(1, 0.4, -1, -0.4);
                text.text = item.text;
                // Short text in a tall row is set as a row title: under 60 characters and over 9
                // mm gives 7 points bold. The rest, such as a long description in the same row,
                // gets 6.2 points regular.
                text.font = font(item.text.size() < 60 && item.rect.height() > 9 ? 7 : 6.2, item.text.size() < 60 && item.rect.height() > 9);
                text.align = Qt::AlignLeft | Qt::AlignVCenter;
                text.wrap = true;
                band.add(text).frame(rect);
                break;
            }
            case Vat7FormItem::Kind::Box:
                band.frame(rect);
                if (!item.text.isEmpty())
                    band.text(QRectF(rect.x() + 0.8, rect.y() + 0.4, rect.width() - 1.6, 3), item.text, font(5.5));
                break;
            case Vat7FormItem::Kind::Check:
                band.frame(QRectF(rect.x(), rect.y() + 0.5, 4 * zoom, 4 * zoom));
                band.text(QRectF(rect.x() + 5 * zoom, rect.y(), rect.width() - 5 * zoom, rect.height()), item.text, font(6.5),
                          Qt::AlignLeft | Qt::AlignVCenter);
                break;
            case Vat7FormItem::Kind::Footer:
                band.text(rect, item.text, font(6), Qt::AlignRight | Qt::AlignVCenter);
                break;
            }
        }
        // Headings, labels and empty boxes are finished here; when only the values are printed
        // they leave nothing on the page.
        if (item.field.isEmpty())
            continue;
        if (item.kind == Vat7FormItem::Kind::Check) {
            // The "X" is centred in the same 4 mm square that is framed above, so the two
            // rectangles must change together.
            if (isTicked(item.field))
                band.text(QRectF(rect.x(), rect.y() + 0.5, 4 * zoom, 4 * zoom), QStringLiteral("X"), font(9, true),
                          Qt::AlignCenter);
            continue;
        }
        const QString value = valueOf(item.field);
        if (value.isEmpty())
            continue;
        // The value sits below the box's caption, amounts to the right.
        // A low box leaves room for its number on the left; one without a caption (a row's cell) does not.
        const double indent = item.text.isEmpty() ? 1.2 : 7 * zoom;
        // The height is tested before scaling, so the zoom cannot switch a box to the other
        // layout. At zoom 100 a 10 mm box keeps 3.2 mm free above the value and 0.5 mm below,
        // leaving 6.3 mm; an 8 mm box with a caption uses nearly its full height but starts 7 mm
        // from the left.
        const QRectF inside = item.rect.height() >= 9.5 ? rect.adjusted(1.5, 3.2 * zoom, -1.5, -0.5) : rect.adjusted(indent, 0.5, -1.5, -0.5);
        band.text(inside, value, font(item.amount ? 10 : 9, item.amount),
                  (item.amount ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    r.add(band);
    return r;
}

} // namespace qx
