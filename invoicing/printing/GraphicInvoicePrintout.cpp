/*
 * Lays out an invoice as a graphic report of bands positioned in millimetres, ready for a PDF.
 * writePdf() reads a TextInvoice from the data module, report() hands it to a short-lived Builder,
 * and build() assembles the header, title block, one band per line, an optional verification band,
 * the summary and the footer. Builder's constructor settles the document's kind, currency and
 * column flags first, and the band methods only read them. The static helpers of
 * GraphicInvoicePrintout work out the texts and sums from the document alone, so the bands just
 * place their results.
 */
#include "invoicing/printing/GraphicInvoicePrintout.h"

#include "foundation/core/TextHelpers.h"
#include "foundation/printing/LineBuilder.h"
#include "invoicing/data/InvoicingDataModule.h"
#include "invoicing/documents/KsefState.h"
#include "invoicing/printing/PrintoutRules.h"
#include "invoicing/printing/QrCode.h"

#include <QImageReader>

#include <algorithm>

namespace qx {

namespace {

using printout::kindIn;
using report::Band;
using report::Font;

// Columns of the line table: left and right edges in millimetres from the left margin.
struct Column {
    double left, right;
    double width() const { return right - left; }
};
// Each column starts where the previous one ends, so neighbouring boxes share an edge. Moving an
// edge means changing it in both columns.
constexpr Column Lp{0.3, 7.9};
constexpr Column Name{7.9, 76.5};
constexpr Column Unit{76.5, 87.0};
constexpr Column Quantity{87.0, 103.3};
constexpr Column Price{103.3, 124.5};
constexpr Column Value{124.5, 145.7};
constexpr Column VatColumn{145.7, 166.8};
constexpr Column Gross{166.8, 189.7};
constexpr double TableRight = Gross.right;

constexpr int Right = Qt::AlignRight | Qt::AlignVCenter;
constexpr int Left = Qt::AlignLeft | Qt::AlignVCenter;
constexpr int Centre = Qt::AlignHCenter | Qt::AlignVCenter;
// Background of a correction's "Było" lines.
const QColor Grey(0xd9, 0xd9, 0xd9);

Font serif(double points = 10, bool bold = false) { return Font::serif(points, bold); }
Font sans(double points = 10, bool bold = false) { return Font::sans(points, bold); }

bool blank(const QString &text) { return text.trimmed().isEmpty(); }

// "0.00": two decimals, a decimal comma, no thousands separator.
QString plain(Money amount) { return amount.round2().formatPlain().replace(u'.', u','); }
// Through a picture of the text print module, without its padding.
QString pictured(Money amount, const QString &pic) { return line::picture(amount, pic).trimmed(); }

// "### ### ##0.00##": grouped thousands, two to four decimals.
QString priceText(Money price)
{
    Decimal d = price.toDecimal().normalized();
    // Two decimals are the minimum, which also guarantees the decimal point that the split below
    // looks for: 1234.5 becomes "1234.50" and prints as "1 234,50".
    if (d.scale() < 2)
        d = d.roundTo(2);
    const QString plainText = d.toString();
    const int dot = int(plainText.indexOf(u'.'));
    QString whole = plainText.left(dot);
    const bool negative = whole.startsWith(u'-');
    // The sign comes off before grouping; otherwise "-123" would have four characters and turn
    // into "- 123".
    if (negative)
        whole.remove(0, 1);
    // Working from the right keeps the positions still to come valid: 1234567 gets spaces at 4 and
    // then at 1, giving "1 234 567".
    for (int i = int(whole.size()) - 3; i > 0; i -= 3)
        whole.insert(i, u' ');
    return (negative ? QStringLiteral("-") : QString()) + whole + u',' + plainText.mid(dot + 1);
}

QString rateText(Money rate)
{
    return rate.toDecimal().roundTo(4).toString().replace(u'.', u',');
}

// A dotted line for a signature or a stamp: n dots separated by spaces.
QString dots(int n)
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << QStringLiteral(".");
    return out.join(u' ');
}

// Corrections show line quantities and values without their sign, the "Było"/"Jest" marks telling
// the two states apart. The VAT table in the summary does not go through here.
QString withoutMinus(QString text, bool drop) { return drop ? text.remove(u'-') : text; }

// Text centred on a point: a rectangle wide enough either side.
QRectF centredOn(double x, double y, double height, double half = 60) { return QRectF(x - half, y, 2 * half, height); }
// Text ending at a right edge.
QRectF endingAt(double right, double y, double height, double width = 80) { return QRectF(right - width, y, width, height); }

// Holds the document and options by reference, so both must outlive it. The flags are fixed in the
// constructor and the band methods are const, so the bands can be built in any order and still
// agree on which columns exist.
class Builder {
public:
    Builder(const TextInvoice &doc, const GraphicInvoicePrintout::Options &options) : d(doc), o(options)
    {
        kind = d.kind();
        rsx = kindIn(kind, "RSX");
        correction = kindIn(kind, "BS");
        foreign = printout::foreignCurrency(d.WALUTA);
        // A foreign currency alone is not enough: without a rate in L1 the amount due stays in
        // złoty and is labelled PLN.
        converting = foreign && !d.L1.isZero();
        // What the line table shows, decided for this document alone.
        showVatColumns = !rsx;
        // With registerPerLineVat set, a line shows net value, VAT and gross. Without it, a line
        // shows a single value: net when prices are net, gross when they are not. Kinds R, S and X
        // have no VAT columns and keep just the value column.
        lineVat = !rsx && d.registerPerLineVat;
        lineValue = true;
        lineGross = lineVat;
        if (!d.registerPerLineVat && !d.NETTO && !rsx) {
            lineGross = true;
            lineValue = false;
        }
    }

    report::Report build() const
    {
        report::Report r;
        // Some kinds have a title that starts with a run of spaces, which the page header keeps
        // but the report's name should not.
        r.title = GraphicInvoicePrintout::title(d).trimmed();
        r.pageHeader = pageHeader();
        r.columnHeader = columnHeader();
        r.pageFooter = pageFooter();
        r.add(titleBlock());
        for (const TextInvoice::Line &l : d.lines)
            r.add(lineBand(l));
        // An empty link means there is nothing to encode, so the band is left out altogether. When
        // present, it follows the last line and precedes the summary.
        if (!GraphicInvoicePrintout::verificationLink(d).isEmpty())
            r.add(verificationBand());
        r.add(summary());
        return r;
    }

private:
    Band pageHeader() const;
    Band titleBlock() const;
    Band columnHeader() const;
    Band lineBand(const TextInvoice::Line &l) const;
    Band summary() const;
    Band pageFooter() const;
    Band verificationBand() const;

    // References, not copies: the builder must not be kept longer than the call that supplied
    // them.
    const TextInvoice &d;
    const GraphicInvoicePrintout::Options &o;
    QChar kind;
    bool rsx = false, correction = false, foreign = false, converting = false;
    bool showVatColumns = true, lineVat = true, lineValue = true, lineGross = true;
};

Band Builder::pageHeader() const
{
    Band b(Band::PageHeader, 42.3);
    if (!d.logoFile.isEmpty()) {
        // A logo that cannot be read leaves its place empty.
        const QImage logo = QImageReader(d.logoFile).read();
        if (!logo.isNull())
            b.picture({2.1, 0.0, 74.1, 29.1}, logo);
    }
    b.text(endingAt(170.9, 0.0, 3.5), QStringLiteral("Miejsce i data wystawienia:"), serif(7), Right);
    b.text(endingAt(149.7, 3.7, 4.5), d.MIEJSCOWOSC.trimmed(), serif(), Right);
    b.text({150.3, 3.7, 12, 4.5}, QStringLiteral(", dnia "), serif(), Left);
    b.text({160.9, 3.7, 29, 4.5}, d.DATA, serif(), Left);
    // The page number: filled in on each page, and only for a document of several pages.
    b.text({145.3, 8.5, 12.4, 4.5}, QString(), serif(), Left);
    b.text({157.7, 8.5, 7.9, 4.5}, QString(), serif(), Right);
    b.text({167.2, 8.5, 3, 4.5}, QString(), serif(), Left);
    b.text({169.7, 8.5, 20, 4.5}, QString(), serif(), Left);
    // Index of the first of the four page number items just added. An index stays right when the
    // items below are appended or the band is copied, where a pointer might not. Nothing may be
    // inserted before these four, and no item may come between them and this line.
    const int pageItems = int(b.items().size()) - 4;
    // The number of pages is known only when printing, so the texts are set then, on the band
    // passed in. The lambda captures just the index, so it does not depend on the builder still
    // existing.
    b.beforePrint = [pageItems](Band &band, const report::PageInfo &page) {
        QList<report::Item> &items = band.items();
        const bool shown = page.pages > 1;
        const QString texts[] = {QStringLiteral("Strona :"), QString::number(page.page), QStringLiteral("/"),
                                 QString::number(page.pages)};
        // The texts are written on each call, blank ones included, so a one-page document shows no
        // page number at all.
        for (int i = 0; i < 4; ++i)
            items[pageItems + i].text = shown ? texts[i] : QString();
        return true;
    };
    // The issue date of a duplicate comes from the options, not from the system clock.
    if (o.duplicate) {
        b.text({110.0, 20.6, 56.5, 4.5}, QStringLiteral("DUPLIKAT wystawiony w dniu :"), serif(10, true), Right);
        b.text({168.3, 20.6, 22, 4.5}, o.today, serif(10, true), Left);
    }
    b.text({9.3, 21.2, 60, 4}, dots(26), sans(9), Left);
    b.text({16.4, 25.4, 60, 4}, QStringLiteral("pieczątka firmowa"), sans(9), Left);
    // The rectangle is centred on 95.8 with a half width of 95.8, so it runs from 0 to 191.6 mm,
    // the full width of the table.
    b.text(centredOn(95.8, 30.7, 5.5, 95.8), GraphicInvoicePrintout::title(d), sans(12, true), Centre);
    b.text(centredOn(93.5, 36.0, 5, 93.5), GraphicInvoicePrintout::subtitle(d), serif(10, true), Centre);
    return b;
}

Band Builder::titleBlock() const
{
    Band b(Band::Title, 70.1);
    // Seller and buyer boxes: a strip with the caption over a body.
    b.frame({1.9, 1.3, 93.6, 5.3}, 0.6);
    b.frame({1.9, 6.6, 93.6, 25.4}, 0.4);
    b.frame({95.5, 1.3, 93.4, 5.3}, 0.4);
    b.frame({95.5, 6.6, 93.4, 25.4}, 0.4);
    b.text(endingAt(57.4, 1.3, 5.3), QStringLiteral("Sprzedawca:"), serif(9, true), Right);
    b.text(endingAt(150.6, 1.3, 5.3), QStringLiteral("Nabywca:"), serif(9, true), Right);

    b.text({4.5, 7.1, 90, 4}, QStringLiteral("NIP : ") + d.NIP, serif(10, true), Left);
    // The second name line and the flat number are added only when filled in, so they leave
    // neither an empty row nor a stray slash. Street "Polna", number 5 and flat 12 give "Polna 5
    // /12".
    QStringList seller{d.NAZWA1};
    if (!blank(d.NAZWA2))
        seller << d.NAZWA2;
    QString street = d.ULICA + u' ' + d.NUMER;
    if (!blank(d.LOKAL))
        street += QStringLiteral(" /") + d.LOKAL;
    seller << street << d.KOD + QStringLiteral("  ") + d.POCZTA << d.EMAIL;
    report::Item sellerBlock;
    sellerBlock.rect = {4.8, 11.1, 89.2, 20.6};
    // Trimming the joined text removes blank rows at the ends only: a missing e-mail leaves no
    // trace, while an empty row in the middle remains.
    sellerBlock.text = seller.join(u'\n').trimmed();
    sellerBlock.font = serif(10, true);
    sellerBlock.wrap = true;
    b.add(sellerBlock);

    b.text({97.6, 7.1, 66, 4}, QStringLiteral("NIP : ") + d.ONIP, serif(10, true), Left);
    b.text({165.4, 7.1, 23, 4}, d.NRK, serif(7), Left);
    QStringList buyer{d.ONAZ1};
    if (!blank(d.ONAZ2))
        buyer << d.ONAZ2;
    buyer << d.OUL << d.OKOD + u' ' + d.OMIEJSC;
    // Copied from the seller's block to take over its font and wrapping; the rectangle and text
    // must then be replaced.
    report::Item buyerBlock = sellerBlock;
    buyerBlock.rect = {97.4, 11.1, 91.3, 20.9};
    buyerBlock.text = buyer.join(u'\n').trimmed();
    b.add(buyerBlock);

    // A second party goes under the buyer's box, to the right of the dates and terms, which end at
    // 95.5 mm. It prints only when its first name field is filled in.
    if (!blank(d.ZNAZ1)) {
        report::Item second = sellerBlock;
        second.rect = {97.4, 33.6, 91.3, 27.5};
        second.font = serif();
        second.text = QStringList{d.P1, d.ZNAZ1 + u' ' + d.ZNAZ2, d.ZUL, d.ZKOD + u' ' + d.ZMIEJSC}.join(u'\n');
        b.add(second);
    }

    // Dates and terms; the optional ones print nothing when their value is empty.
    const struct {
        // Positions are fixed, so a skipped optional row leaves a gap instead of pulling up the
        // rows after it.
        double y;
        QString caption, value;
        bool bold, optional;
    } rows[] = {
        {33.6, QStringLiteral("Data wydania towaru/realizacji usługi :"), d.DATAS, false, false},
        {38.1, QStringLiteral("Termin płatnosci :"), d.TERMINZ, true, false},
        {42.1, QStringLiteral("Sposób zapłaty :"), d.SPZ, true, false},
        {46.0, QStringLiteral("Nazwa banku :"), d.ZBANK, false, false},
        {50.0, QStringLiteral("Numer rachunku :"), d.A1, false, false},
        {54.0, QStringLiteral("Zamówienie :"), d.NRZAM, false, true},
        {57.9, QStringLiteral("Sposób dostawy :"), d.TYT1, false, true},
        {61.9, QStringLiteral("Kurs:"), d.L1.isZero() ? QString() : rateText(d.L1), false, true},
    };
    // The first row is recognised by its y of 33.6, which gives it a value column at 56.4 instead
    // of 29.1. If that row moves, the number in the comparison has to move with it.
    for (const auto &row : rows) {
        // Rows that are not optional print their caption even when the value is empty.
        if (row.optional && blank(row.value))
            continue;
        // A value starts at its column, or after a caption longer than the column allows.
        const double valueX = std::max(row.y == 33.6 ? 56.4 : 29.1, 0.5 + report::textWidth(row.caption, serif(10, row.bold)) + 1.5);
        // Caption and value share the value's starting point: the caption's box ends there and the
        // value's box runs from there to 95.5 mm, so neither overlaps the other.
        b.text({0.5, row.y, valueX - 0.5, 4}, row.caption, serif(10, row.bold), Left);
        b.text({valueX, row.y, 95.5 - valueX, 4}, row.value, serif(10, row.bold), Left);
    }
    if (!blank(d.TYT2)) {
        b.text({0.5, 65.9, 28.6, 4}, QStringLiteral("Uwagi :"), serif(), Left);
        b.growingText({29.1, 65.9, 159.5, 4}, d.TYT2, serif());
    }
    return b;
}

Band Builder::columnHeader() const
{
    Band b(Band::ColumnHeader, 8.2);
    // Must match what lineBand() prints: the price is l.CENA in each case, and NETTO says whether
    // it is a net or a gross price.
    const QString priceCaption = rsx ? QStringLiteral("Cena") : d.NETTO ? QStringLiteral("Cena netto") : QStringLiteral("Cena brutto");
    const QString valueCaption = rsx ? QStringLiteral("Wartość") : QStringLiteral("Wartość netto");
    struct Box {
        Column column;
        QString caption;
        Font font;
    };
    // Drawn whether or not the lines fill them: a document with gross prices and no VAT per line
    // still has the net value box, with empty cells below.
    QList<Box> boxes{{Lp, QStringLiteral("Lp"), serif(9)},
                     {Name, QStringLiteral("Nazwa wyrobu, towaru, usługi"), serif(9)},
                     {Unit, QStringLiteral("Jm"), serif(8)},
                     {Quantity, QStringLiteral("Ilość"), serif(9)},
                     {Price, priceCaption, serif(9)},
                     {Value, valueCaption, serif(9)}};
    // The VAT box gets no caption here, because its heading is split into two rows further down.
    if (showVatColumns)
        boxes << Box{VatColumn, QString(), serif(9)} << Box{Gross, QStringLiteral("Wartość brutto"), serif(9)};
    for (const Box &box : boxes) {
        const QRectF r(box.column.left, 0.15, box.column.width(), 7.9);
        b.fill(r, QColor(0xee, 0xee, 0xee));
        b.frame(r, 0.3);
        if (!box.caption.isEmpty()) {
            report::Item caption;
            caption.rect = r.adjusted(0.5, 0, -0.5, 0);
            caption.text = box.caption;
            caption.font = box.font;
            caption.align = Centre;
            caption.wrap = true;
            b.add(caption);
        }
    }
    // The lower half is divided at 5.6 mm, the same offset lineBand() and summary() use to
    // separate the rate from the amount. The 21.1 mm column leaves 15.5 mm for the amount.
    if (showVatColumns) {
        b.text({VatColumn.left, 0.15, VatColumn.width(), 3.9}, QStringLiteral("VAT"), serif(9), Centre);
        b.line({VatColumn.left, 4.1}, {VatColumn.right, 4.1}, 0.2);
        b.text({VatColumn.left, 4.1, 5.6, 3.9}, QStringLiteral("%"), serif(9), Centre);
        b.text({VatColumn.left + 5.6, 4.1, VatColumn.width() - 5.6, 3.9}, QStringLiteral("Kwota"), serif(9), Centre);
    }
    return b;
}

// The extras under a line's name: index, PKWiU, discount and the price after it.
QString extrasOf(const TextInvoice &d, const TextInvoice::Line &l)
{
    QString extras;
    // The index needs both the PrintIndex bit in settingsL3 and a filled-in field; PKWiU and the
    // discount depend on the line's data alone.
    if ((d.settingsL3 & TextInvoicePrintout::PrintIndex) && !blank(l.INDEKS))
        extras += QStringLiteral("Indeks: ") + l.INDEKS + QStringLiteral("  ");
    if (!blank(l.KWIU))
        extras += QStringLiteral("Pkwiu: ") + l.KWIU + QStringLiteral("  ");
    if (!l.BON.isZero())
        extras += QStringLiteral("Upust: ") + l.BON.toDecimal().normalized().toString().replace(u'.', u',') + QStringLiteral(" %  ");
    // The discounted price appears only if it differs from the listed one, is not zero and is
    // switched on in settingsL3.
    if (l.L1 != l.CENA && (d.settingsL3 & TextInvoicePrintout::PriceAfterDiscount) && !l.L1.isZero())
        extras += QStringLiteral("Cena po upuście:") + line::picture(l.L1, QStringLiteral("### ### ##9,99"));
    return extras;
}

Band Builder::lineBand(const TextInvoice::Line &l) const
{
    const bool correctionLine = l.RD.startsWith(u'B');
    const bool before = correctionLine && l.KOREKTA == QLatin1String("*");
    // Decided from the VAT of the whole document, so the lines of one document all get the
    // currency row or none does. That row replaces the usual extras.
    const bool currencyValues = foreign && d.VAT > Money();
    const QString extras = currencyValues ? QStringLiteral("ROZLICZENIE W WALUCIE :    ") + d.WALUTA : extrasOf(d, l);
    const bool secondRow = !extras.isEmpty() || currencyValues;
    // 15.6 mm with the extras row and a row for the description; each row left out takes 4.5
    // off. A correction's line keeps room for its "Było"/"Jest" mark.
    double height = 15.6;
    // Top of the description: 9.0 mm under an extras row, or 4.5 mm when that row is missing and
    // the description takes its place.
    double ffTop = 9.0;
    if (!secondRow) {
        height -= 4.5;
        ffTop -= 4.5;
    }
    // A line with neither extras nor description is 15.6 - 4.5 - 4.5 = 6.6 mm high. A correction's
    // line stops at 11.1, because its mark occupies 4.6 to 8.6 mm.
    if (blank(l.FF) && !correctionLine)
        height -= 4.5;
    Band b(Band::Detail, height);
    if (before)
        b.shade(Grey);

    const double y = 0.8;
    const double rowHeight = 4.2;
    b.text({0.5, y, 7.4, rowHeight}, QString::number(l.POZ), serif(), Centre);
    // The name's smaller letters stand on the same line as the row's other values.
    b.growingText({Name.left, y + 0.6, Name.width() - 0.6, rowHeight - 0.6}, l.NAZWA, serif(8));
    b.text({Unit.left, y, Unit.width(), rowHeight}, l.JM, serif(), Centre);
    b.text({Quantity.left, y, Quantity.width(), rowHeight}, withoutMinus(printout::quantityText(l.ILOSC), correction), serif(), Centre);
    // The price keeps its sign even on a correction, unlike the quantity and the values beside it.
    b.text({Price.left, y, Price.width() - 0.8, rowHeight}, priceText(l.CENA), serif(), Right);
    // Kinds R, S and X have no gross column, so their single value column carries the gross
    // amount.
    if (lineValue)
        b.text({Value.left, y, Value.width() - 0.8, rowHeight}, withoutMinus(plain(rsx ? l.WBRUTTO : l.WNETTO), correction), serif(), Right);
    if (showVatColumns && lineVat) {
        b.text({VatColumn.left, y, 5.6, rowHeight}, l.SVAT.trimmed(), serif(), Centre);
        // 6.4 is the 5.6 mm of the rate plus the 0.8 mm right margin that the other amounts have
        // too.
        b.text({VatColumn.left + 5.6, y, VatColumn.width() - 6.4, rowHeight}, withoutMinus(plain(l.VAT), correction), serif(), Right);
    }
    if (showVatColumns && lineGross)
        b.text({Gross.left, y, Gross.width() - 0.8, rowHeight}, withoutMinus(plain(l.WBRUTTO), correction), serif(), Right);

    if (correctionLine)
        b.text({0.5, 4.6, 7.4, 4}, before ? QStringLiteral("Było") : QStringLiteral("Jest"), serif(8, true), Centre);
    if (secondRow) {
        // Limited to the space before the value column, since the currency amounts stand in the
        // same row from there on.
        b.text({Name.left, 4.6, Value.left - Name.left, 4}, extras, serif(9), Left);
        if (currencyValues) {
            const Money vat = printout::inCurrency(d.VAT, d.L1);
            const QString pic = QStringLiteral("#######9,99");
            b.text(endingAt(Value.right - 0.8, 4.6, 4, 20), pictured(l.WWALUTA, pic), serif(9), Right);
            if (showVatColumns) {
                b.text(endingAt(VatColumn.right - 0.8, 4.6, 4, 20), pictured(vat, pic), serif(9), Right);
                b.text(endingAt(Gross.right - 0.8, 4.6, 4, 20), pictured(l.WWALUTA + vat, pic), serif(9), Right);
            }
        }
    }
    // The test matches the one that set the band's height, so a description that prints has had
    // its row reserved.
    if (!blank(l.FF))
        b.growingText({Name.left, ffTop, 116.7, 4}, l.FF.trimmed(), serif(9));
    // A rule under the line; the column edges run down beside it.
    b.line({Lp.left, height}, {TableRight, height}, 0.2);
    return b;
}

Band Builder::summary() const
{
    const QList<GraphicInvoicePrintout::VatRow> rows = GraphicInvoicePrintout::vatTable(d);
    // Six rows fit beside the amount due; each further rate moves what is under the table down.
    const double extra = std::max(0, int(rows.size()) - 7) * 4.5;
    // With eight rates and the totals there are nine rows, so extra is 2 * 4.5 = 9 mm. Only the
    // notes and signatures, and the band itself, take it into account; the amount due, the words
    // and the payment state stand to the left of the table and stay put.
    Band b(Band::Summary, 69.1 + extra);
    const double rowHeight = 4.5;
    for (int k = 0; k < rows.size(); ++k) {
        const GraphicInvoicePrintout::VatRow &row = rows[k];
        const double y = 0.3 + k * rowHeight;
        // Relies on vatTable() putting the totals last. That row is always there, so rows is never
        // empty.
        const bool totals = k == rows.size() - 1;
        QString net = plain(row.net);
        // Kind X shows no net amounts: the first row's value stays blank and the later ones,
        // totals included, show gross.
        if (kind == u'X')
            net = k == 0 ? QString() : plain(row.gross);
        if (totals) {
            // The rule is shorter for kinds R, S and X, which have no VAT and gross columns to run
            // under.
            b.line({112.2, y - 0.3}, {112.2 + (rsx ? 42.3 : 78.6), y - 0.3}, 0.3);
            b.text(endingAt(124.0, y, rowHeight, 20), QStringLiteral("Razem :"), serif(10, true), Right);
        }
        // The sums keep their signs: a correction that gives money back shows it here.
        const Font f = serif(10, totals);
        b.text({Value.left, y, Value.width() - 0.8, rowHeight}, net, f, Right);
        if (!rsx) {
            b.text({VatColumn.left, y, 5.6, rowHeight}, row.rate, f, Centre);
            b.text({VatColumn.left + 5.6, y, VatColumn.width() - 6.4, rowHeight}, plain(row.vat), f, Right);
            b.text({Gross.left, y, Gross.width() - 0.8, rowHeight}, plain(row.gross), f, Right);
        }
    }

    b.text({2.1, 16.1, 40, 5}, correction ? QStringLiteral("Należność ogółem:") : QStringLiteral("Należność ogółem :"), serif(10, true), Left);
    b.text(endingAt(53.2, 16.1, 5, 30), GraphicInvoicePrintout::amountDue(d), serif(10, true), Right);
    // Goes with amountDue(): a foreign document without a rate has its amount left in złoty, so
    // the label must be PLN and not the document's currency.
    b.text({55.0, 16.1, 40, 5}, converting || !foreign ? d.WALUTA.trimmed() : QStringLiteral("PLN"), serif(10, true), Left);
    b.growingText({2.1, 22.8, 108, 5}, QStringLiteral("Słownie: ") + GraphicInvoicePrintout::amountInWords(d), serif());
    b.text({2.1, 28.8, 108, 5}, GraphicInvoicePrintout::paymentState(d), serif(10, true), Left);

    // Three sources share one growing field. FF and TEKST bring their own line break, so a blank
    // one adds no empty row.
    QString notes = d.UWAGI.trimmed();
    if (!blank(d.FF))
        notes += u'\n' + d.FF.trimmed();
    if (!blank(d.TEKST))
        notes += u'\n' + d.TEKST.trimmed();
    b.growingText({2.1, 33.9 + extra, 182.6, 18.0}, notes, sans(10));

    // The two signature blocks differ in the height of name and dots, but both captions sit at
    // 63.5 mm. Each vertical position needs extra added, or a long VAT table would run into the
    // block.
    const struct {
        double centre, nameY, dotsX, dotsY, captionX;
        QString name, caption;
    } signatures[] = {
        {28.3, 54.0, 8.7, 57.1, 10.6, d.ODBIERA, QStringLiteral("(podpis osoby odbierającej)")},
        {150.3, 56.1, 127.3, 59.3, 128.3, d.WYSTAWIA, QStringLiteral("(podpis osoby wystawiającej)")},
    };
    for (const auto &s : signatures) {
        b.text(centredOn(s.centre, s.nameY + extra, 4, 40), s.name.trimmed(), serif(), Centre);
        b.text({s.dotsX, s.dotsY + extra, 60, 4}, dots(28), sans(8), Left);
        b.text({s.captionX, 63.5 + extra, 60, 4}, s.caption, serif(8), Left);
    }
    return b;
}

// The e-invoice's verification code ("KOD I") under the lines: the QR code of the link, the
// KSeF number under it ("OFFLINE" until the system gives one), the link beside it.
Band Builder::verificationBand() const
{
    // build() asks for this band only when the link is not empty, so the code here does not check
    // it again.
    Band b(Band::Detail, 30.0);
    const QString link = GraphicInvoicePrintout::verificationLink(d);
    b.picture({4.1, 0.5, 25.0, 25.0}, qrCodeImage(link));
    // Blank KSEF switches the text and its weight together: bold "OFFLINE", otherwise the number
    // in regular type. The row to the right makes the same test, so both agree.
    b.text({0.0, 25.8, 33.2, 3.5}, blank(d.KSEF) ? QStringLiteral("OFFLINE") : d.KSEF, sans(4.8, blank(d.KSEF)), Centre);
    b.text({36.0, 2.0, 150.0, 5.0}, QStringLiteral("Faktura w Krajowym Systemie e-Faktur (KSeF)"), serif(10, true), Left);
    b.text({36.0, 7.5, 150.0, 5.0},
           blank(d.KSEF) ? QStringLiteral("Numer KSeF nie został jeszcze nadany.") : QStringLiteral("Numer KSeF: ") + d.KSEF,
           serif(10), Left);
    b.text({36.0, 13.0, 150.0, 5.0}, QStringLiteral("Zeskanuj kod, aby sprawdzić fakturę:"), serif(9), Left);
    // The same string the QR code holds, printed so it can be typed in by hand.
    b.growingText({36.0, 18.0, 150.0, 5.0}, link, sans(7));
    return b;
}

Band Builder::pageFooter() const
{
    Band b(Band::PageFooter, 4.5);
    b.line({0, 0}, {TableRight, 0}, 0.2);
    b.text({1.9, 0.5, 150, 3.5}, GraphicInvoicePrintout::advertisement(), sans(6, true), Left);
    return b;
}

} // namespace

// Each letter accepted here has a branch in title(). A kind added only here would print its number
// with no wording before it.
bool GraphicInvoicePrintout::printable(QChar kind) { return kindIn(kind, "ABEFGINORSWX"); }

QString GraphicInvoicePrintout::title(const TextInvoice &doc)
{
    // These masks print the number alone, whatever the kind, so this test has to precede the
    // choice by kind.
    if (doc.numberMask.startsWith(u'F') || doc.numberMask.startsWith(u'R'))
        return doc.number;
    const QChar kind = doc.kind();
    QString prefix;
    if (kindIn(kind, "AN"))
        prefix = QStringLiteral("FAKTURA VAT NR");
    else if (kindIn(kind, "BO"))
        prefix = QStringLiteral("FAKTURA KOREKTA NR");
    else if (kindIn(kind, "EFGIW"))
        prefix = QString(10, u' ');
    else if (kind == u'R')
        prefix = QStringLiteral("RACHUNEK NR");
    else if (kind == u'S')
        prefix = QStringLiteral("RACHUNEK KOREKTA NR");
    else if (kind == u'X')
        prefix = QStringLiteral("Faktura VAT marża ");
    return prefix + u' ' + doc.number;
}

QString GraphicInvoicePrintout::verificationLink(const TextInvoice &doc)
{
    return KsefState::verificationLink(doc.NIP, doc.DATA, doc.SKROTKSEF);
}

// Returns text in two cases only: kinds A and N with B2 set, and corrections of kinds B and S that
// know the number they correct. Otherwise the line under the title stays empty.
QString GraphicInvoicePrintout::subtitle(const TextInvoice &doc)
{
    const QChar kind = doc.kind();
    if (kindIn(kind, "AN") && doc.B2)
        return QStringLiteral("Metoda kasowa ");
    if (kindIn(kind, "BS") && !doc.correctedNumber.isEmpty())
        return printout::correctedDocumentWords(doc.correctedKind) + doc.correctedNumber + QStringLiteral(" z dnia ")
               + doc.correctedDate;
    return {};
}

// Sums the lines by VAT rate in order of first appearance, with the grand totals as the last row
// and an empty rate. A document without lines yields the totals row alone.
QList<GraphicInvoicePrintout::VatRow> GraphicInvoicePrintout::vatTable(const TextInvoice &doc)
{
    VatRow totals;
    QList<VatRow> rates;
    for (const TextInvoice::Line &l : doc.lines) {
        // Spaces go before the cut to two characters, so differently spaced codes share a row: "8
        // %" and "8%" both give "8%", and "23 %" gives "23".
        const QString code = text::removeSpaces(l.SVAT).left(2);
        auto entry = std::find_if(rates.begin(), rates.end(), [&](const VatRow &r) { return r.rate == code; });
        if (entry == rates.end())
            entry = rates.insert(rates.end(), VatRow{code, {}, {}, {}});
        // Adding each line to its rate and to the totals in one pass keeps the last row equal to
        // the sum of those above. The pointer into the list is used before another insertion could
        // invalidate it.
        for (VatRow *r : {&*entry, &totals}) {
            r->net += l.WNETTO;
            r->vat += l.VAT;
            r->gross += l.WBRUTTO;
        }
    }
    rates << totals;
    return rates;
}

QString GraphicInvoicePrintout::amountDue(const TextInvoice &doc)
{
    const bool foreign = printout::foreignCurrency(doc.WALUTA);
    // Converts only a positive amount with a rate present; anything else prints as stored.
    if (foreign && doc.KWOTA > Money() && !doc.L1.isZero())
        return pictured(printout::inCurrency(doc.KWOTA, doc.L1), QStringLiteral("#######9,99"));
    return plain(doc.KWOTA);
}

QString GraphicInvoicePrintout::amountInWords(const TextInvoice &doc)
{
    // The same three conditions as in amountDue(), so figures and words describe the same amount.
    // Change them together.
    const bool converted = printout::foreignCurrency(doc.WALUTA) && doc.KWOTA > Money() && !doc.L1.isZero();
    if (converted)
        return AmountInWords::words(printout::inCurrency(doc.KWOTA, doc.L1), doc.currencyWords);
    const Money amount = doc.KWOTA.round2();
    // Without its rate a foreign-currency document's amount is złoty, and is said so.
    const auto words = printout::foreignCurrency(doc.WALUTA) ? AmountInWords::CurrencyWords::zloty() : doc.currencyWords;
    return AmountInWords::words(amount.isNegative() ? -amount : amount, words);
}

QString GraphicInvoicePrintout::paymentState(const TextInvoice &doc)
{
    // Nothing to pay, or money to give back, has no payment state.
    if (doc.KWOTA <= Money())
        return {};
    const Money toPay = doc.KWOTA - doc.KWOTAZ; // DOZAP
    // A balance remains, so "Zapłacono" would be untrue. Only an advance is reported, with the
    // rest counted from it: 1000 less an advance of 300 leaves 700. Without an advance the line
    // stays empty.
    if (!toPay.isZero()) {
        if (doc.KWOTAZAL > Money())
            return QStringLiteral("Wpłacona zaliczka        :") + line::picture(doc.KWOTAZAL, QStringLiteral("### ### ##9,99"))
                   + QStringLiteral("  Pozostało do rozliczenia :")
                   + line::picture(doc.KWOTA - doc.KWOTAZAL, QStringLiteral("### ### ##9,99"));
        return {};
    }
    // Only the first three letters count, in upper case, so "gotówka" and "Gotówką" are both cash.
    // Any other way of paying gets the bare "Zapłacono".
    const QString way = doc.SPZ.toUpper();
    if (way.startsWith(QLatin1String("GOT")))
        return QStringLiteral("Zapłacono gotówką");
    if (way.startsWith(QLatin1String("PRZ")))
        return QStringLiteral("Zapłacono przelewem");
    return QStringLiteral("Zapłacono");
}

report::Report GraphicInvoicePrintout::report(const TextInvoice &doc, const Options &options)
{
    // The builder is gone once the report is returned. That works because the texts are already in
    // the bands and the page number callback holds only an integer.
    return Builder(doc, options).build();
}

bool GraphicInvoicePrintout::writePdf(InvoicingDataModule &dm, const QString &fileName, const Options &options, QString *error)
{
    // The document is read once and passed on by reference, so the bands all print from the same
    // snapshot.
    const TextInvoice doc = TextInvoice::read(dm);
    return report(doc, options).writePdf(fileName, error);
}

QString GraphicInvoicePrintout::fileNameFor(const QString &printedNumber)
{
    return report::pdfFileName(printedNumber);
}

} // namespace qx
