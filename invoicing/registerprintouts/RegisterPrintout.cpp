/*
 * Prints a register as fixed-width text, with totals for each page and for the whole printout.
 * Each line starts as a frame template, is widened by columns_ and then has its values written
 * over the blanks. The order of calls matters: the constructor needs the bounds of all documents
 * to fix the widths, begin writes the headings, add writes one document and may close the page,
 * and end writes the grand totals. add raises the page sums and the overall sums together, and
 * closePage clears only the page ones.
 */
#include "invoicing/registerprintouts/RegisterPrintout.h"

#include "foundation/printing/LineBuilder.h"
#include "foundation/printing/TextPrintModule.h"

namespace qx {

namespace {

// Where a layout writes its values (1-based columns) and through which pictures.
struct Places {
    // The templates, start columns and pictures of a layout describe the same frame and must
    // change together. A picture is as long as its cell, so an amount fills the space between two
    // bars; captions not given are null.
    int width;
    const char *captions[6];
    const char *row;
    const char *separator;
    const char *pageTotal;
    const char *total;
    int rate, rateNet, rateVat, net, vat, gross;
    const char *rateNetPicture, *rateVatPicture, *netPicture, *vatPicture, *grossPicture;
};

// One row for each document. The rate takes 60 and 61 and a bar stands at 62, so the net amount
// starts at 63 and its ten-character picture ends at 72, just before the next bar. Moving a bar
// means moving it in each template and correcting the numbers after it.
const Places kSales = {
    117,
    {"|LP |Numer  | DATA     | NIP         |NAZWA ODBIORCY      |%V|WART.NETTO|KWOTA VAT|              RAZEM              |",
     "|   |Dowodu |FAKTURY   |             |                    |  |          |         |WART.NETTO| KWOTA VAT|WART.BRUTTO|",
     "====|=======|==========|=============|====================|==|==========|=========|==========|==========|===========|"},
    "|   |       |          |             |                    |  |          |         |          |          |           |",
    "|---|-------|----------|-------------|--------------------|--|----------|---------|----------|----------|-----------|",
    "|RAZEM STRONA                                             |  |          |         |          |          |           |",
    "|                                                         |  |          |         |          |          |           |",
    60, 63, 74, 84, 95, 106,
    "######9,99", "#####9,99", "######9,99", "######9,99", "#######9,99",
};

// Two rows for each document, with the second parts of the supplier's number and name and the
// second date below the first. The totals' VAT and gross cells are one character narrower than in
// the sales layout, hence the shorter pictures.
const Places kPurchase = {
    118,
    {"|   |          |Data      |             |                    |  |          |         |                               |",
     "|   |NUMER     |wpływu    | NIP         |                    |  |          |         |                               |",
     "|LP |DOWODU    |----------| DOSTAWCY    | NAZWA DOSTAWCY     |%V|WART.NETTO|KWOTA VAT|               RAZEM           |",
     "|   |ZAKUPU    |Data      |             |                    |  |          |         |WART.NETTO|KWOTA VAT|WAR.BRUTTO|",
     "|   |          |wystaw.   |             |                    |  |          |         |          |         |          |",
     "====|==========|==========|=============|====================|==|==========|=========|==========|=========|==========|"},
    "|   |          |          |             |                    |  |          |         |          |         |          |",
    "|---|----------|----------|-------------|--------------------|--|----------|---------|----------|---------|----------|",
    "|RAZEM STRONA                                                |  |          |         |          |         |          |",
    "|                                                            |  |          |         |          |         |          |",
    63, 66, 77, 87, 98, 108,
    "######9,99", "#####9,99", "######9,99", "#####9,99", "######9,99",
};

const Places &placesOf(RegisterPrintout::Layout layout)
{
    return layout == RegisterPrintout::Layout::Purchase ? kPurchase : kSales;
}

QString text(const char *s) { return QString::fromUtf8(s); }


} // namespace

void RateTable::add(const QString &rate, Money net, Money vat, Money gross)
{
    // Rates are matched by their exact text and keep the order in which they first appeared, which
    // is also the order they are printed in.
    for (RateAmounts &e : entries_)
        if (e.rate == rate) {
            e.net += net;
            e.vat += vat;
            e.gross += gross;
            return;
        }
    entries_.append({rate, net, vat, gross});
}

void RateTable::add(const RateTable &other)
{
    for (const RateAmounts &e : other.entries_)
        add(e.rate, e.net, e.vat, e.gross);
}

RegisterPrintout::Layout RegisterPrintout::layoutOf(const QString &registerCode)
{
    // Only the first letter counts, in either case; an empty code falls to the sales layout.
    const QChar kind = registerCode.isEmpty() ? QChar() : registerCode[0].toUpper();
    return kind == u'C' || kind == u'D' ? Layout::Purchase : Layout::Sales;
}

QString RegisterPrintout::periodTitle(const QString &registerName, const QString &from, const QString &to)
{
    return registerName + QStringLiteral(" za okres od ") + from + QStringLiteral(" do ") + to;
}

QString RegisterPrintout::markedTitle(const QString &registerName)
{
    return registerName + QStringLiteral(" wg oznaczonych pozycji");
}

namespace {

QStringList headerOf(const Places &p, const AmountColumns &columns)
{
    QStringList lines{line::repeat(u'=', columns.width(p.width))};
    for (const char *caption : p.captions)
        if (caption)
            lines << columns.line(text(caption));
    return lines;
}

} // namespace

QStringList RegisterPrintout::headerLines(Layout layout) { return headerOf(placesOf(layout), AmountColumns()); }

// Has to be given each document that add() will print, because the widths are fixed from these
// sums before the first line is written. Amounts by rate are tracked apart from document totals,
// since they go into different columns.
void RegisterPrintout::Bounds::add(const RegisterDocument &d)
{
    for (const RateAmounts &r : d.rates.entries()) {
        rateNet.add(r.net);
        rateVat.add(r.vat);
    }
    net.add(d.net);
    vat.add(d.vat);
    gross.add(d.gross);
    ++documents;
}

RegisterPrintout::RegisterPrintout(TextPrintModule &module, Layout layout, const Bounds &b)
    : module_(module), layout_(layout)
{
    const Places &p = placesOf(layout);
    const struct {
        const AmountBound &bound;
        const char *picture;
    } columns[] = {{b.rateNet, p.rateNetPicture}, {b.rateVat, p.rateVatPicture}, {b.net, p.netPicture},
                   {b.vat, p.vatPicture}, {b.gross, p.grossPicture}};
    // The largest shortage is applied to all five amount columns: if one lacks 1 and another 2,
    // each becomes 2 wider.
    int extra = 0;
    for (const auto &c : columns)
        extra = qMax(extra, AmountColumns::shortfall(c.bound, QLatin1String(c.picture)));
    // The running number's cell starts at 2 and has 3 places, so 1000 documents make it one
    // character wider.
    columns_ = AmountColumns({p.rateNet, p.rateVat, p.net, p.vat, p.gross}, extra, 2, AmountColumns::shortfall(b.documents, 3));
}

QStringList RegisterPrintout::header() const { return headerOf(placesOf(layout_), columns_); }

QString RegisterPrintout::templateLine(const char *l) const { return columns_.line(text(l)); }

// A text written into its column, cut to the column's width so that the frame stays whole.
QString RegisterPrintout::put(const QString &l, int position, const QString &value, int width) const
{
    // The position is that of the designed layout and is translated here; the width is the
    // designed one too.
    return line::overwrite(l, columns_.at(position), value.left(width));
}

QString RegisterPrintout::amount(Money value, int position, const char *picture, const QString &l) const
{
    // The picture grows by the same number of places as its cell, so the last digit still stands
    // next to the closing bar.
    return line::overwrite(l, columns_.at(position), line::picture(value, columns_.picture(QLatin1String(picture))));
}

void RegisterPrintout::write(const QString &line) { module_.PISZ(QStringLiteral("&G") + line); }

void RegisterPrintout::begin(const QString &title, int documents)
{
    const QStringList lines = header();
    // The module may still hold the heading lines of an earlier printout.
    module_.TextNag.clear();
    for (const QString &l : lines)
        module_.TextNag << QStringLiteral("&G") + l;
    module_.START(title, false, documents, int(lines.size()), true);
    // The printout closes its pages itself, after whole documents.
    module_.settings.podzial = false;
    for (const QString &l : lines)
        write(l);
}

QString RegisterPrintout::rateRow(const QString &line, const RateAmounts &rate) const
{
    const Places &p = placesOf(layout_);
    // The rate is written first, then net, then VAT: the innermost call runs first and each one
    // passes its line on to the next.
    const QString l = put(line, p.rate, rate.rate, 2);
    return amount(rate.vat, p.rateVat, p.rateVatPicture, amount(rate.net, p.rateNet, p.rateNetPicture, l));
}

void RegisterPrintout::add(const RegisterDocument &d)
{
    const Places &p = placesOf(layout_);
    // Number and sums are raised before anything is written, so a page closed at the end of this
    // call already includes the document.
    ++number_;
    pageRates_.add(d.rates);
    totalRates_.add(d.rates);
    pageNet_ += d.net;
    pageVat_ += d.vat;
    pageGross_ += d.gross;
    totalNet_ += d.net;
    totalVat_ += d.vat;
    totalGross_ += d.gross;

    const QList<RateAmounts> &rates = d.rates.entries();
    // Past the last rate the line comes back unchanged, so a document with one rate, or none,
    // still gets its full set of rows.
    auto withRate = [&](QString l, int i) { return i < rates.size() ? rateRow(l, rates[i]) : l; };
    auto withTotals = [&](const QString &l) {
        return amount(d.gross, p.gross, p.grossPicture, amount(d.vat, p.vat, p.vatPicture, amount(d.net, p.net, p.netPicture, l)));
    };
    const QString row = templateLine(p.row);
    int rate = 0;
    if (layout_ == Layout::Sales) {
        // The limit of 20 is far beyond the column's places so that the number is not cut; room
        // for it comes from the widening set in the constructor.
        QString l = put(row, 2, QString::number(number_), 20);
        // The two characters after the first: "AFV" gives "FV", with the document's number
        // following from column 9.
        l = put(l, 6, d.registerCode.mid(1, 2), 2);
        l = line::overwrite(l, columns_.at(9), QString::number(d.number));
        l = put(l, 14, d.date, 10);
        l = put(l, 25, d.nip, 13);
        // A blank short name is replaced by the first 20 characters of the full name.
        l = put(l, 39, d.shortName.trimmed().isEmpty() ? d.name.left(20) : d.shortName, 20);
        write(withTotals(withRate(l, rate++)));
    } else {
        QString first = put(row, 2, QString::number(number_), 20);
        // The supplier's number is split over both rows: "FV/000123/ABC" shows "FV/000123/" here
        // and "ABC" below.
        first = put(first, 6, d.supplierDocument.left(10), 10);
        first = put(first, 17, d.date, 10);
        first = put(first, 28, d.nip, 13);
        first = put(first, 42, d.name.left(20), 20);
        write(withTotals(withRate(first, rate++)));
        QString second = put(row, 6, d.supplierDocument.mid(10, 10), 10);
        second = put(second, 17, d.saleDate, 10);
        second = put(second, 42, d.name.mid(20, 20), 20);
        // Written even when the document has a single rate. The totals stand only in the first
        // row, so this one gets just the second rate, if there is one.
        write(withRate(second, rate++));
    }
    // Rates that did not fit in the rows above get rows of their own: with three rates, sales adds
    // two and purchase one.
    for (; rate < rates.size(); ++rate)
        write(rateRow(row, rates[rate]));
    write(templateLine(p.separator));
    module_.Postep();
    if (module_.Linia + pageRates_.size() > module_.settings.maxLiniaDOS)
        closePage();
}

void RegisterPrintout::writeTotals(const QString &totalLine, const RateTable &rates, Money net, Money vat, Money gross)
{
    const Places &p = placesOf(layout_);
    // The first rate shares the line with the totals and the others follow in rows of their own;
    // without any rate the totals are still written.
    const QString l = rates.isEmpty() ? totalLine : rateRow(totalLine, rates.entries().first());
    write(amount(gross, p.gross, p.grossPicture, amount(vat, p.vat, p.vatPicture, amount(net, p.net, p.netPicture, l))));
    for (int i = 1; i < rates.size(); ++i)
        write(rateRow(templateLine(p.row), rates.entries()[i]));
    write(line::repeat(u'=', columns_.width(p.width)));
}

void RegisterPrintout::closePage()
{
    // The page's sums must be written before they are cleared below. The headings are then written
    // again for the new page, and the overall sums stay untouched.
    writeTotals(templateLine(placesOf(layout_).pageTotal), pageRates_, pageNet_, pageVat_, pageGross_);
    module_.PISZ(QStringLiteral("&W"));
    module_.Naglowek();
    for (const QString &l : header())
        write(l);
    pageRates_.clear();
    pageNet_ = pageVat_ = pageGross_ = Money();
}

void RegisterPrintout::end()
{
    // Column 2 needs no translation through columns_, as no cell starts before it and it therefore
    // never moves.
    writeTotals(line::overwrite(templateLine(placesOf(layout_).total), 2, QStringLiteral("RAZEM")), totalRates_, totalNet_,
                totalVat_, totalGross_);
    module_.STOP(true);
}

} // namespace qx
