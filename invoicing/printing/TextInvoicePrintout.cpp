/*
 * Turns one sales document into fixed-width text pages and sends them to the text print module.
 * TextInvoice::read first copies the header, lines, register, company and settings into a plain
 * value, so the layout needs no tables. Layout then builds captions, rows and totals per rate in
 * its constructor, and its section methods only read that state. printouts measures those
 * sections, splits the rows over pages and repeats the set for each copy. print ties these steps
 * together inside one batch.
 */
#include "invoicing/printing/TextInvoicePrintout.h"
#include "qx/FieldNames.h"

#include "foundation/core/Messages.h"
#include "foundation/core/TextHelpers.h"
#include "foundation/printing/LineBuilder.h"
#include "foundation/printing/TextPrintModule.h"
#include "foundation/store/Condition.h"
#include "invoicing/registers/DocumentNumbering.h"
#include "invoicing/data/InvoicingDataModule.h"
#include "invoicing/documents/LineCalculator.h"
#include "foundation/registers/NumberMask.h"
#include "invoicing/printing/PrintoutRules.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace qx {

namespace {

using line::leftFixed;
using line::overwrite;
using line::picture;
using line::repeat;

// The item table: 115 characters, columns between "|" at these 1-based positions.
constexpr int TableWidth = 115;
// Cells lie between these positions: the name takes 6 to 45 (40 characters), the quantity 52 to
// 58, the price 60 to 70. The overwrite calls, the widths in rateCells and the cuts in cut() all
// rely on these numbers, so they must change together.
constexpr int Separators[] = {1, 5, 46, 51, 59, 71, 77, 89, 92, 103, 115};

QString tableLine(QChar fill)
{
    QString out(TableWidth, fill);
    for (int p : Separators)
        out[p - 1] = u'|';
    return out;
}

// A spacer still carries the "&G" prefix, like the printed lines; the sections count it as one
// line when pages are measured.
const QString Empty = QStringLiteral("&G");
const QString SixSpaces(6, u' ');
const QString ElevenSpaces(11, u' ');

bool isOneOf(QChar kind, const char *kinds) { return printout::kindIn(kind, kinds); }

bool blank(const QString &text) { return text.trimmed().isEmpty(); }

// The lines of a memo: line n ends at CR, LF or CR LF.
QStringList memoLines(const QString &text)
{
    QStringList out;
    for (int n = 1;; ++n) {
        const auto l = line::nthLine(text, n);
        if (!l)
            break;
        out << *l;
    }
    return out;
}

QString quantityText(double quantity) { return printout::quantityText(quantity); }

QString discountText(Money discount)
{
    return discount.toDecimal().normalized().toString().replace(u'.', u',');
}

// The rate of a line as a percent; nothing for "ZW", "NP", "NV" and blanks.
std::optional<Decimal> rateOf(const QString &svat)
{
    if (!LineCalculator::isNumericRate(svat))
        return std::nullopt;
    return LineCalculator::ratePercent(svat);
}

bool isNv(const TextInvoice::Line &l) { return l.SVAT.trimmed() == QLatin1String("NV"); }

// Keeps references to the document and the options, so both must outlive it. The compact form
// leaves out most spacer lines but prints the same data.
class Layout {
public:
    Layout(const TextInvoice &doc, const TextInvoicePrintout::Options &options, bool compact)
        : d(doc), o(options), compact(compact), kind(doc.kind())
    {
        // These flags must be set before the two build calls, which read them to choose captions
        // and price cells.
        rsx = isOneOf(kind, "RSX");
        currencyDisplay = printout::foreignCurrency(d.WALUTA);
        converting = currencyDisplay && d.L1 > Money();
        buildCaptions();
        buildRows();
    }

    QStringList header(int page, int pages) const;
    QStringList party() const;
    QStringList table(int firstRow, int count) const;
    QStringList totals() const;
    QStringList descriptionLines() const;
    int rowCount() const { return int(rows.size()); }

private:
    bool bit(int b) const { return (d.settingsL3 & b) != 0; }
    // Drops unused columns from a full 115-character line. For kinds R, S and X it removes
    // positions 77 to 102 (net, rate and VAT), then, without the discount setting, 71 to 76. The
    // right-hand cut comes first because the other would shift its position by six. The line ends
    // up 115, 109, 89 or 83 characters wide. Lines must be passed without their "&G" prefix, which
    // would move every column.
    QString cut(QString l) const
    {
        if (rsx)
            l.remove(76, 26);
        if (!bit(TextInvoicePrintout::DiscountColumn))
            l.remove(70, 6);
        return l;
    }
    void buildCaptions();
    void buildRows();
    QString rateCells(Money net, const QString &rate, Money vat, Money gross, bool vatShown) const;

    const TextInvoice &d;
    const TextInvoicePrintout::Options &o;
    bool compact;
    QChar kind;
    bool rsx = false;
    bool currencyDisplay = false;
    // A document in a foreign currency holds its values in złoty; with its rate the amounts to
    // pay are also given in the currency (the value in złoty divided by the rate, to the grosz).
    bool converting = false;
    Money inCurrency(Money zloty) const { return printout::inCurrency(zloty, d.L1); }
    // A foreign-currency document holds złoty, so its złoty amounts are labelled PLN; otherwise
    // the stored WALUTA is printed as it stands.
    QString zlotyCode() const { return currencyDisplay ? QStringLiteral("PLN") : d.WALUTA; }
    QString captions1, captions2;
    // Printed rows, not document lines: one line may give several entries, and "NV" lines give
    // none. Paging therefore counts these.
    QStringList rows;
    struct RateEntry {
        QString rate;
        Money net, vat, gross;
    };
    QList<RateEntry> rates;
    Money totalNet, totalVat, totalGross, totalNv;
};

void Layout::buildCaptions()
{
    captions1 = QStringLiteral("|LP |NAZWA WYROBU/TOWARU/USLUGI              | JM | ILOŚĆ |CENA BRUTTO|UPUST| WART.NETTO|%V| KWOTA VAT|WART. Z POD|");
    captions2 = QStringLiteral("|   |INDEKS                     PKWiU        |    |       |CENA NETTO | [%] |           |  |          |           |");
    // The rows hold złoty: a foreign-currency document says so over its price and value columns.
    const QString currencyCaption = currencyDisplay ? QStringLiteral("    PLN    ") : ElevenSpaces;
    captions2 = overwrite(captions2, 6, bit(TextInvoicePrintout::PrintIndex) ? QStringLiteral("INDEKS") : SixSpaces);
    if (d.NETTO) {
        captions1 = overwrite(captions1, 60, QStringLiteral("CENA NETTO "));
        captions2 = overwrite(captions2, 60, currencyCaption);
    } else {
        captions1 = overwrite(captions1, 60, QStringLiteral("CENA BRUTTO"));
        captions2 = overwrite(captions2, 60, QStringLiteral("CENA NETTO "));
    }
    // The net and gross value columns carry the same currency caption as the price, or blanks that
    // clear the second caption row there.
    captions2 = overwrite(captions2, 78, currencyCaption);
    captions2 = overwrite(captions2, 104, currencyCaption);
    // The net, rate and VAT columns are cut from these kinds later, so the last remaining column
    // is captioned as the plain value.
    if (rsx) {
        captions1 = overwrite(captions1, 60, QStringLiteral("   CENA    "));
        captions1 = overwrite(captions1, 104, QStringLiteral("  WARTOŚĆ  "));
        captions2 = overwrite(captions2, 60, ElevenSpaces);
    }
    // Comes last because it replaces whatever the branches above wrote under the price caption.
    if (bit(TextInvoicePrintout::PriceAfterDiscount))
        captions2 = overwrite(captions2, 60, QStringLiteral("CENA PO UP."));
}

// Each line gives a main row, then one row per line of its memo, then optionally a row with index,
// PKWiU and net price, then optionally its price in currency. The same pass adds up the totals, so
// it must run exactly once. "NV" lines only feed totalNv here, as totals() prints them in a table
// of their own.
void Layout::buildRows()
{
    const QString blankRow = tableLine(u' ');
    // With gross prices the net price is worked out and shown on the second row; with net prices
    // the main row already has it.
    const bool netPriceShown = !d.NETTO && !rsx;
    for (const TextInvoice::Line &l : d.lines) {
        if (isNv(l)) {
            totalNv += l.WBRUTTO;
            continue;
        }
        QString row = blankRow;
        row = overwrite(row, 2, QString::number(l.POZ).left(3));
        row = overwrite(row, 6, l.NAZWA.left(40));
        row = overwrite(row, 47, l.JM.left(4));
        row = overwrite(row, 52, line::rightFixed(quantityText(l.ILOSC), 7));
        // A price is held in ten-thousandths: 12,5000 has 125000 units and prints as 12,50, while
        // 12,3456 leaves a remainder of 56 and keeps four decimals. Both pictures are 11
        // characters, the width of the cell.
        const bool twoDecimals = l.CENA.units() % 100 == 0;
        row = overwrite(row, 60, picture(l.CENA, twoDecimals ? QStringLiteral("#######9,99") : QStringLiteral("#####9,9999")));
        row = overwrite(row, 73, discountText(l.BON).left(4));
        row = overwrite(row, 90, l.SVAT.left(2));
        // With VAT counted per line all three values are shown, and a null VAT leaves its cell
        // empty instead of printing a zero. Otherwise only the value on the side of the prices is
        // shown, net or gross, and VAT appears just in the totals.
        if (d.registerPerLineVat) {
            row = overwrite(row, 78, picture(l.WNETTO, QStringLiteral("#######9,99")));
            if (!l.vatBlank)
                row = overwrite(row, 93, picture(l.VAT, QStringLiteral("######9,99")));
            row = overwrite(row, 104, picture(l.WBRUTTO, QStringLiteral("#######9,99")));
        } else if (d.NETTO) {
            row = overwrite(row, 78, picture(l.WNETTO, QStringLiteral("#######9,99")));
        } else {
            row = overwrite(row, 104, picture(l.WBRUTTO, QStringLiteral("#######9,99")));
        }
        rows << row;

        for (const QString &text : memoLines(l.FF))
            rows << overwrite(blankRow, 6, leftFixed(text, 40));

        const bool index = bit(TextInvoicePrintout::PrintIndex) && !blank(l.INDEKS);
        // The second row is added only when it has something to show. The index fills 6 to 31 and
        // PKWiU 32 to 45, so together they use exactly the name column.
        if (!blank(l.KWIU) || netPriceShown || index) {
            QString second = blankRow;
            if (!blank(l.KWIU))
                second = overwrite(second, 32, l.KWIU.left(14));
            if (bit(TextInvoicePrintout::PrintIndex))
                second = overwrite(second, 6, l.INDEKS.left(26));
            if (netPriceShown) {
                Decimal net = l.CENA.toDecimal();
                // Takes the VAT out of a gross price: 123,00 at 23 percent is 12300 / 123 =
                // 100,00. A line without a numeric rate keeps its price unchanged.
                if (const auto rate = rateOf(l.SVAT))
                    net = (l.CENA.toDecimal() * Decimal::fromInt(100)).div(Decimal::fromInt(100) + *rate, 2);
                second = overwrite(second, 60, picture(net, QStringLiteral("#######9,99")));
            }
            rows << second;
        }
        // Applies to documents in PLN that still have a rate; foreign-currency documents show
        // their converted amounts in totals() instead. Removing spaces strips the padding that the
        // picture adds.
        if (text::removeSpaces(d.WALUTA) == QLatin1String("PLN") && d.L1 > Money())
            rows << overwrite(blankRow, 6,
                              QStringLiteral("Cena w walucie : ")
                                  + text::removeSpaces(picture(l.L2, QStringLiteral("########9,99"))));

        totalNet += l.WNETTO;
        totalVat += l.VAT;
        totalGross += l.WBRUTTO;
        const QString rate = l.SVAT;
        // Rates are matched by their exact text, and a new one goes to the end, which keeps them
        // in order of first occurrence. insert returns the new entry, so the sums below serve both
        // cases.
        auto entry = std::find_if(rates.begin(), rates.end(), [&](const RateEntry &e) { return e.rate == rate; });
        if (entry == rates.end())
            entry = rates.insert(rates.end(), RateEntry{rate, {}, {}, {}});
        entry->net += l.WNETTO;
        entry->vat += l.VAT;
        entry->gross += l.WBRUTTO;
    }
}

// The number of lines must not depend on the page: printouts measures header(1, 1) and uses that
// height for all pages. This is why the page number and the stamp each have a branch that prints
// the same count of empty lines.
QStringList Layout::header(int page, int pages) const
{
    QStringList h;
    for (int i = 0; i < d.L6; ++i)
        h << Empty;
    h << QStringLiteral("&G") + line::rightFixed(d.MIEJSCOWOSC.trimmed(), 90) + QStringLiteral(" , dnia ") + d.DATA;
    h << Empty;
    if (pages >= 2)
        h << QStringLiteral("&G") + repeat(u' ', 85) + QStringLiteral("Strona : ") + picture(Decimal::fromInt(page), QStringLiteral("#9"))
                 + u'/' + picture(Decimal::fromInt(pages), QStringLiteral("#9"));
    else
        h << Empty;
    if (!o.port && !compact)
        h << Empty << Empty << Empty << Empty;
    if (page == 1 && !d.companyLogo)
        h << QStringLiteral("&G     .......................") << QStringLiteral("&G       (pieczęć sprzedawcy)");
    else
        h << Empty << Empty;
    if (!compact)
        h << Empty << Empty;

    QString prefix;
    if (isOneOf(kind, "AN"))
        prefix = d.B2 ? QStringLiteral("             FAKTURA VAT-MP ") : QStringLiteral("                FAKTURA VAT ");
    else if (isOneOf(kind, "BO"))
        prefix = QStringLiteral("            FAKTURA KOREKTA ");
    else if (isOneOf(kind, "EFGIW"))
        prefix = QString(10, u' ');
    else if (kind == u'R')
        prefix = QStringLiteral("                   RACHUNEK ");
    else if (kind == u'S')
        prefix = QStringLiteral("           RACHUNEK KOREKTA ");
    else if (kind == u'X')
        prefix = QStringLiteral("           FAKTURA MARŻA ");
    if (currencyDisplay)
        prefix = QStringLiteral("               FAKTURA VAT "); // a space before the number, as in every title
    // Each title set above begins with at least ten spaces, so this only moves it left. A title
    // with fewer would lose letters here.
    if (o.port)
        prefix = prefix.mid(10);
    h << QStringLiteral("&R") + prefix + d.number;

    // read fills the corrected number only when the corrected document was found; without it the
    // reference line is left out.
    if (isOneOf(kind, "BS") && !d.correctedNumber.isEmpty()) {
        QString reference;
        if (isOneOf(d.correctedKind, "AC"))
            reference = QStringLiteral("                                  DO FAKTURY VAT ");
        else if (d.correctedKind == u'B')
            reference = QStringLiteral("                              DO KOREKTY FAKTURY VAT ");
        else
            reference = QStringLiteral("                                     DO RACHUNKU ");
        h << QStringLiteral("&G") + reference + d.correctedNumber + QStringLiteral(" z dnia ") + d.correctedDate;
    }
    if (o.duplicate)
        h << QStringLiteral("&G") + QStringLiteral("                                 D U P L I K A T  wystawiony w dniu ") + o.today;
    h << Empty << Empty;
    return h;
}

QStringList Layout::party() const
{
    QStringList p;
    // The company's own data is printed on the left in either case. For kinds G, N and O it is the
    // buyer, so only the captions change sides.
    QString sides = isOneOf(kind, "GNO") ? QStringLiteral("&NNABYWCA:                                DOSTAWCA:")
                                         : QStringLiteral("&NSPRZEDAWCA:                             NABYWCA:");
    // The NIP line below loses five characters from its gap too, which keeps both right-hand
    // halves aligned.
    if (o.port)
        sides.remove(19, 5);
    p << sides;

    QString nip = d.NIP.trimmed();
    // A register with the EU flag prints the number with its country prefix, so "12-34" becomes
    // "PL1234". Other registers drop the prefix, so "PL1234" becomes "1234". A number that already
    // has the right form is left as it is.
    if (d.registerEu) {
        if (!nip.startsWith(QLatin1String("PL")))
            nip = QStringLiteral("PL") + text::digitsOnly(nip);
    } else if (nip.startsWith(QLatin1String("PL"))) {
        nip = nip.mid(2);
    }
    QString nips = QStringLiteral("&N") + leftFixed(QStringLiteral("NIP: ") + nip, 40) + QStringLiteral("NIP: ") + d.ONIP;
    if (o.port)
        nips.remove(29, 5);
    p << nips;
    if (!compact)
        p << Empty;

    p << QStringLiteral("&G") + leftFixed(QStringLiteral("Nazwa:") + d.NAZWA1, 60) + QStringLiteral("Nazwa:") + d.ONAZ1;
    p << QStringLiteral("&G") + leftFixed(SixSpaces + d.NAZWA2, 60) + SixSpaces + d.ONAZ2;
    p << QStringLiteral("&G") + leftFixed(QStringLiteral("Adres:") + d.KOD + QStringLiteral("  ") + d.POCZTA, 60)
             + QStringLiteral("Adres:") + d.OKOD + QStringLiteral("  ") + d.OMIEJSC;
    QString street = SixSpaces + d.ULICA + u' ' + d.NUMER;
    if (!blank(d.LOKAL))
        street += QStringLiteral(" /") + d.LOKAL;
    const QString streets = leftFixed(street, 60) + SixSpaces + d.OUL;
    if (!blank(streets))
        p << QStringLiteral("&G") + streets;
    if (!blank(d.REGON))
        p << QStringLiteral("&GREGON:") + d.REGON;
    if (!compact)
        p << Empty;

    // The terms on the left; the second address block, when there is one, on the right.
    const bool second = !blank(d.ZNAZ1);
    p << QStringLiteral("&G")
             + (second ? leftFixed(QStringLiteral("Data  sprzedaży :") + d.DATAS, 48) + d.P1
                       : QStringLiteral("Data  sprzedaży :") + d.DATAS);
    // Each payment term shares its row with one line of the second address. The row stays when
    // either side has text, so a missing bank name does not swallow the address beside it.
    const struct {
        QString caption, value, right;
    } terms[] = {
        {QStringLiteral("Termin płatności:"), d.TERMINZ, QStringLiteral("Nazwa:") + d.ZNAZ1},
        {QStringLiteral("Sposób  zapłaty :"), d.SPZ, SixSpaces + d.ZNAZ2},
        {QStringLiteral("Nazwa banku     :"), d.ZBANK, QStringLiteral("Adres:") + d.ZKOD + QStringLiteral("  ") + d.ZMIEJSC},
        {QStringLiteral("Adres banku     :"), d.ZBANK2, SixSpaces + d.ZUL},
    };
    for (const auto &t : terms) {
        if (second) {
            if (!blank(t.value) || !blank(t.right))
                p << QStringLiteral("&G") + leftFixed(t.caption + t.value, 43) + t.right;
        } else if (!blank(t.value)) {
            p << QStringLiteral("&G") + t.caption + t.value;
        }
    }
    // A dash, with or without spaces around it, suppresses this line.
    if (text::removeSpaces(d.A1) != QLatin1String("-"))
        p << QStringLiteral("&GNumer  rachunku :") + d.A1;
    const struct {
        int bit;
        QString bank, address, number, n;
    } banks[] = {{TextInvoicePrintout::SecondBank, d.BANK2, d.ADRES2, d.NUM2, QStringLiteral("2")},
                 {TextInvoicePrintout::ThirdBank, d.BANK3, d.ADRES3, d.NUM3, QStringLiteral("3")}};
    for (const auto &b : banks) {
        // An extra account needs both its settings bit and a number; a bank name or address alone
        // prints nothing.
        if (!bit(b.bit) || blank(b.number))
            continue;
        if (!blank(b.bank))
            p << QStringLiteral("&GNazwa banku ") + b.n + QStringLiteral("   :") + b.bank;
        if (!blank(b.address))
            p << QStringLiteral("&GAdres banku ") + b.n + QStringLiteral("   :") + b.address;
        p << QStringLiteral("&GNumer rachunku ") + b.n + QStringLiteral(":") + b.number;
    }
    if (!blank(d.NRZAM))
        p << QStringLiteral("&GNumer zamówienia:") + d.NRZAM;
    if (!blank(d.TYT1))
        p << QStringLiteral("&GSposób  dostawy :") + d.TYT1;
    if (!blank(d.TYT2))
        p << QStringLiteral("&GUwagi           :") + d.TYT2;
    if (d.L1 > Money() && !d.registerEu)
        p << QStringLiteral("&GKurs            :") + text::removeSpaces(picture(d.L1, QStringLiteral("#9,999999")));
    if (!compact)
        p << Empty;
    // P3 decides where the description goes: "2" puts it here below the parties, "3" after the
    // totals, and "1" on a page of its own, added by printouts.
    if (d.P3 == QLatin1String("2"))
        p << descriptionLines();
    return p;
}

QStringList Layout::descriptionLines() const
{
    QStringList out;
    for (const QString &l : memoLines(d.FF))
        out << QStringLiteral("&G  ") + leftFixed(l, 100);
    return out;
}

// Prints the given slice of rows between a four-line caption block and a closing rule, so the
// height is the row count plus five. printouts adds the same five for each page. With no rows the
// frame is still printed.
QStringList Layout::table(int firstRow, int count) const
{
    QStringList t;
    for (const QString &l : {repeat(u'=', TableWidth), captions1, captions2, tableLine(u'=')})
        t << QStringLiteral("&G") + cut(l);
    for (int i = firstRow; i < firstRow + count && i < rows.size(); ++i)
        t << QStringLiteral("&G") + cut(rows[i]);
    t << QStringLiteral("&G") + cut(repeat(u'=', TableWidth));
    return t;
}

// Gives the cells from position 78 on, with widths 11, 2, 10 and 11, so the totals stand under the
// columns of the table. A hidden VAT still takes ten blanks to keep the gross in place.
QString Layout::rateCells(Money net, const QString &rate, Money vat, Money gross, bool vatShown) const
{
    return picture(net, QStringLiteral("#######9,99")) + u'|' + leftFixed(rate, 2) + u'|'
           + (vatShown ? picture(vat, QStringLiteral("######9,99")) : repeat(u' ', 10)) + u'|'
           + picture(gross, QStringLiteral("#######9,99")) + u'|';
}

QStringList Layout::totals() const
{
    QStringList t;
    // The 58 blanks and the 19-character label cell end at position 77, where rateCells continues.
    // The totals lines thus have the full 115 characters and can go through the same cut() as the
    // rows.
    const QString indent(58, u' ');
    for (const RateEntry &e : rates)
        t << QStringLiteral("&G") + cut(indent + QStringLiteral("|                 |") + rateCells(e.net, e.rate, e.vat, e.gross, !blank(e.rate)));
    // This sum and the amounts printed under it leave out "NV" lines, which are added only to the
    // amount to pay.
    t << QStringLiteral("&G") + cut(indent + QStringLiteral("|RAZEM            |") + rateCells(totalNet, QString(), totalVat, totalGross, true));
    t << QStringLiteral("&G") + cut(indent + repeat(u'=', 57));
    if (!o.port && !compact)
        t << Empty;
    t << QStringLiteral("&GRAZEM : ") + picture(totalGross, QStringLiteral("### ### ##9,99")) + u' ' + zlotyCode();
    if (converting)
        t << QStringLiteral("&GRAZEM : ") + picture(inCurrency(totalGross), QStringLiteral("### ### ##9,99")) + u' ' + d.WALUTA;
    if (!compact)
        t << Empty;

    // The pointers refer to elements of the document's own list, which the layout never changes.
    QList<const TextInvoice::Line *> nvLines;
    for (const TextInvoice::Line &l : d.lines)
        if (isNv(l))
            nvLines << &l;
    // This table is 83 characters wide and does not go through cut(), as its rows have neither
    // discount nor VAT cells. The price comes from L1 here, not from CENA.
    if (!nvLines.isEmpty()) {
        t << QStringLiteral("&GNie podlega ustawie o VAT.");
        t << QStringLiteral("&G") + repeat(u'=', 83);
        t << QStringLiteral("&G|LP |NAZWA WYROBU/TOWARU/USLUGI              | JM | ILOŚĆ |   CENA    |  WARTOŚĆ  |");
        t << QStringLiteral("&G|---|----------------------------------------|----|-------|-----------|-----------|");
        for (const TextInvoice::Line *l : nvLines) {
            QString row = QStringLiteral("|   |                                        |    |       |           |           |");
            row = overwrite(row, 2, QString::number(l->POZ).left(3));
            row = overwrite(row, 6, l->NAZWA.left(40));
            row = overwrite(row, 47, l->JM.left(4));
            row = overwrite(row, 52, line::rightFixed(quantityText(l->ILOSC), 7));
            row = overwrite(row, 60, picture(l->L1, QStringLiteral("#######9,99")));
            row = overwrite(row, 72, picture(l->WBRUTTO, QStringLiteral("#######9,99")));
            t << QStringLiteral("&G") + row;
        }
        t << QStringLiteral("&G|---------------------------------------------------------------------|-----------|");
        t << QStringLiteral("&G| RAZEM                                                               |")
                 + picture(totalNv, QStringLiteral("#######9,99")) + u'|';
        t << QStringLiteral("&G") + repeat(u'=', 83);
        t << Empty;
    }

    const Money toPay = totalGross + totalNv;
    // The amount to pay is said in the document's currency; in złoty when it has no rate.
    const Money shown = converting ? inCurrency(toPay) : toPay;
    const QString unit = converting ? d.WALUTA : zlotyCode();
    // A negative amount is printed as a refund with its sign turned, and zero prints neither line.
    // The words below follow in all three cases, also without a sign.
    if (shown > Money())
        t << QStringLiteral("&NDo zapłaty :") + picture(shown, QStringLiteral("### ### ##9,99")) + u' ' + unit;
    else if (shown < Money())
        t << QStringLiteral("&NDo zwrotu  :") + picture(-shown, QStringLiteral("### ### ##9,99")) + u' ' + unit;
    t << Empty;
    // Without a rate the amount stays in złoty, so the words must be in złoty too, although the
    // document names another currency.
    const auto words = currencyDisplay && !converting ? AmountInWords::CurrencyWords::zloty() : d.currencyWords;
    t << QStringLiteral("&GSłownie:") + AmountInWords::words(shown.isNegative() ? -shown : shown, words);
    // Compares the złoty amounts, not the converted one. The way of payment is recognised by its
    // first three letters in any case; other texts leave the sentence without it.
    if (toPay == d.KWOTAZ) {
        QString paid = QStringLiteral("&NZapłacono ");
        if (d.SPZ.startsWith(QLatin1String("Got"), Qt::CaseInsensitive))
            paid += QStringLiteral("gotówką");
        else if (d.SPZ.startsWith(QLatin1String("Prz"), Qt::CaseInsensitive))
            paid += QStringLiteral("przelewem");
        t << Empty << paid;
    }
    // An advance is shown only when it is positive and differs from the amount to pay. With
    // 1000,00 to pay and 300,00 advanced, 700,00 is left.
    if (toPay != d.KWOTAZAL && d.KWOTAZAL > Money()) {
        t << Empty;
        t << QStringLiteral("&NWpłacona zaliczka        :") + picture(d.KWOTAZAL, QStringLiteral("### ### ##9,99"));
        t << QStringLiteral("&NPozostało do rozliczenia :") + picture(toPay - d.KWOTAZAL, QStringLiteral("### ### ##9,99"));
    }
    if (!compact)
        t << Empty;

    if (bit(TextInvoicePrintout::DiscountSummary)) {
        // The lines at their list prices against their values after the discounts.
        Decimal listNet, listGross;
        Money net, gross;
        for (const TextInvoice::Line &l : d.lines) {
            if (isNv(l))
                continue;
            const Decimal list = round2(l.CENA.toDecimal() * Decimal::fromDouble(l.ILOSC)).toDecimal();
            const auto rate = rateOf(l.SVAT);
            const Decimal hundred = Decimal::fromInt(100);
            // The list value is on the side the prices are on, and the other side follows from the
            // rate: 100,00 net at 23 percent gives 123,00 gross, and 123,00 gross gives 100,00
            // net. Without a numeric rate both sides are equal.
            if (d.NETTO) {
                listNet = listNet + list;
                listGross = listGross + (rate ? round2((list * (hundred + *rate)).div(hundred, 6)).toDecimal() : list);
            } else {
                listGross = listGross + list;
                listNet = listNet + (rate ? round2((list * hundred).div(hundred + *rate, 6)).toDecimal() : list);
            }
            net += l.WNETTO;
            gross += l.WBRUTTO;
        }
        const Decimal before = d.NETTO ? listNet : listGross;
        const Decimal after = (d.NETTO ? net : gross).toDecimal();
        // A difference of up to 0,10 prints nothing, so small rounding differences do not appear
        // as a discount. A list value of 200,00 against 180,00 gives 100 - 18000 / 200 = 10,00
        // percent.
        if (before - after > *Decimal::fromString(u"0.10")) {
            const Decimal percent = Decimal::fromInt(100) - (after * Decimal::fromInt(100)).div(before, 6);
            const QString amount = QStringLiteral("########9,99");
            QString text = QStringLiteral("&GUdzielono ") + picture(percent, QStringLiteral("#9,99"));
            if (rsx)
                text += QStringLiteral("% upustu, wartość upustu : ")
                        + text::removeSpaces(picture(before - after, amount)) + QStringLiteral(" zł");
            else
                text += QStringLiteral("% upustu, wartość upustu netto : ")
                        + text::removeSpaces(picture(listNet - net.toDecimal(), amount)) + QStringLiteral(" zł, brutto : ")
                        + text::removeSpaces(picture(listGross - gross.toDecimal(), amount)) + QStringLiteral(" zł");
            t << text;
            if (!compact)
                t << Empty;
        }
    }

    // The dates are compared as text, which works because they begin with the year, then month and
    // day. The number of days is whatever digits the payment method contains, such as 14 in
    // "Przelew 14 dni".
    if (d.ZL2 && isOneOf(kind, "ABIRSX") && d.TERMINZ > d.DATA) {
        t << QStringLiteral("&G  Niniejsza faktura stanowi wezwanie do zapłaty w ciągu ") + text::digitsOnly(d.SPZ)
                 + QStringLiteral(" - dni.");
        for (const QString &l : memoLines(d.TEKST))
            t << QStringLiteral("&G  ") + leftFixed(l, 100);
        if (!compact)
            t << Empty;
    }
    for (const QString &l : memoLines(d.UWAGI))
        t << QStringLiteral("&G ") + leftFixed(l, 100);
    const bool names = !d.registerEu && bit(TextInvoicePrintout::SignatureNames);
    if (names)
        t << Empty << Empty;
    if (!o.port)
        t << Empty;

    // 47 dots, 16 blanks and 48 dots. Kinds E, N and O get the right-hand line alone, and their 63
    // blanks keep it in the same place. Kinds outside the three groups get no signature block.
    const QString dots = repeat(u'.', 47) + repeat(u' ', 16) + repeat(u'.', 48);
    QString dotted, captions;
    if (isOneOf(kind, "AB")) {
        dotted = dots;
        captions = QStringLiteral("         (podpis osoby odbierającej)                                      (podpis osoby wystawiającej)");
    } else if (isOneOf(kind, "ENO")) {
        dotted = repeat(u' ', 63) + repeat(u'.', 48);
    } else if (isOneOf(kind, "FGIRSX")) {
        dotted = dots;
        captions = QStringLiteral("              ( odbierający )                                                   ( wystawiający )");
    }
    if (!dotted.isEmpty()) {
        // Names go directly above the dots, the receiver after ten blanks and the issuer from the
        // 76th character.
        if (names)
            t << QStringLiteral("&G") + leftFixed(repeat(u' ', 10) + d.ODBIERA, 75) + d.WYSTAWIA;
        t << QStringLiteral("&G") + dotted;
        if (!captions.isEmpty())
            t << QStringLiteral("&G") + captions;
        t << Empty;
    }
    if (d.P3 == QLatin1String("3"))
        t << descriptionLines();
    return t;
}

} // namespace

QList<QStringList> TextInvoicePrintout::printouts(const TextInvoice &doc, const Options &options)
{
    const int m = options.linesPerPage;
    // With exactly one extra copy and the compact setting, original and copy may share a page. Any
    // failed condition falls through to the normal layout.
    if ((doc.settingsL3 & Compact) && doc.ILOSCKOPI == 1) {
        const Layout compact(doc, options, true);
        const QStringList copy = compact.header(1, 1) + compact.party() + compact.table(0, compact.rowCount())
                                 + compact.totals();
        // With 72 lines per page a copy of 34 lines passes, as 70 < 72, and the pair with its
        // spacers takes 72 lines. A copy of 35 lines fails, as 72 is not below 72.
        if (2 * (copy.size() + 1) < m) {
            QStringList both;
            for (int i = 0; i < 2; ++i)
                both << copy << Empty << Empty;
            return {both};
        }
    }

    const Layout layout(doc, options, false);
    const int h = int(layout.header(1, 1).size());
    const int p = int(layout.party().size());
    const int n = layout.rowCount();
    const int t = int(layout.totals().size());
    int pages = 1;
    // Every further page adds m lines but also costs another header and table frame. With m = 60,
    // h = 15, p = 20, n = 40 and t = 15 the need is 95; a second page raises it to 115, which fits
    // in 120. The page length must exceed h + 5, or the capacity could never catch up.
    int need = h + p + n + t + 5;
    for (int capacity = m; capacity < need; capacity += m) {
        ++pages;
        need += h + 5;
    }
    QList<int> rowsOnPage(pages, 0);
    int left = n;
    for (int i = 0; i < pages; ++i) {
        // Earlier pages take as many rows as they have room for, and the last takes the rest. In
        // the example above page one has room for 60 - 15 - 20 - 4 = 21 rows, leaving 19 for page
        // two.
        const int room = i + 1 == pages ? left : qMax(0, m - h - (i == 0 ? p : 0) - 4);
        rowsOnPage[i] = qMin(room, left);
        left -= rowsOnPage[i];
    }
    // A page left without rows borrows one from the page before, so that the totals do not stand
    // under an empty table: 21 and 0 become 20 and 1.
    for (int i = 1; i < pages; ++i)
        if (rowsOnPage[i] == 0 && rowsOnPage[i - 1] > 0) {
            --rowsOnPage[i - 1];
            ++rowsOnPage[i];
        }

    QList<QStringList> out;
    // The loop includes its upper bound: ILOSCKOPI counts the copies beyond the original, so 0
    // gives one set and 1 gives two. A negative setting counts as 0.
    for (int copy = 0; copy <= qMax(0, doc.ILOSCKOPI); ++copy) {
        // Restarts for each copy, since every set prints the rows from the beginning.
        int first = 0;
        for (int page = 1; page <= pages; ++page) {
            QStringList lines = layout.header(page, pages);
            if (page == 1)
                lines << layout.party();
            lines << layout.table(first, rowsOnPage[page - 1]);
            first += rowsOnPage[page - 1];
            if (page == pages)
                lines << layout.totals();
            out << lines;
        }
        if (doc.P3 == QLatin1String("1") && !blank(doc.FF))
            out << layout.descriptionLines();
    }
    return out;
}

// Prints the document under the current header row. It returns false when the user stops at the
// zero-value question or the batch cannot begin, and otherwise the result of endBatch.
bool TextInvoicePrintout::print(InvoicingDataModule &dm, TextPrintModule &module, bool duplicate)
{
    const TextInvoice doc = TextInvoice::read(dm);
    // The question asks whether to stop, so a yes ends the method before any output has begun.
    if (isOneOf(doc.kind(), "ARX") && doc.KWOTA.isZero()
        && askYesNo(QStringLiteral("Wartość dokumentu równa 0\nCzy przerwać wydruk"), MessageIcon::Warning))
        return false;
    Options options;
    options.port = module.settings.typWydruku == PrintSettings::drDOS;
    options.duplicate = duplicate;
    options.today = dm.context().today;
    options.linesPerPage = module.settings.maxLiniaDOS;
    const QList<QStringList> all = printouts(doc, options);
    // The pages of a port or a text file go into one job or one file.
    if (!module.beginBatch())
        return false;
    // Each page has its own START and STOP, and the surrounding batch joins them.
    for (const QStringList &printout : all) {
        module.START(title(), false, 0, 0, false);
        for (const QString &l : printout)
            module.PISZ(l);
        module.Auto = true;
        module.STOP(false);
    }
    return module.endBatch();
}

// Takes the header, company and settings from the rows that are current, so the caller must have
// placed dm.headers on the document and have its lines in dm.lines.
TextInvoice TextInvoice::read(InvoicingDataModule &dm)
{
    TextInvoice d;
    const Table &h = dm.headers;
    auto s = [&](const char *field) { return h.string(QLatin1String(field)); };
    d.RD = s("RD");
    d.DATA = s("DATA");
    d.DATAS = s("DATAS");
    d.TERMINZ = s("TERMINZ");
    d.SPZ = s("SPZ");
    d.ZBANK = s("ZBANK");
    d.ZBANK2 = s("ZBANK2");
    d.A1 = s("A1");
    d.NRZAM = s("NRZAM");
    d.TYT1 = s("TYT1");
    d.TYT2 = s("TYT2");
    d.ONIP = s("ONIP");
    d.ONAZ1 = s("ONAZ1");
    d.ONAZ2 = s("ONAZ2");
    d.OUL = s("OUL");
    d.OKOD = s("OKOD");
    d.OMIEJSC = s("OMIEJSC");
    d.ZNAZ1 = s("ZNAZ1");
    d.ZNAZ2 = s("ZNAZ2");
    d.ZUL = s("ZUL");
    d.ZKOD = s("ZKOD");
    d.ZMIEJSC = s("ZMIEJSC");
    d.WALUTA = s("WALUTA");
    d.UWAGI = s("UWAGI");
    d.FF = s("Ff");
    d.ODBIERA = s("ODBIERA");
    d.WYSTAWIA = s("WYSTAWIA");
    d.KWOTA = h.money(fld::KWOTA);
    d.KWOTAZ = h.money(fld::KWOTAZ);
    d.KWOTAZAL = h.money(fld::Kwotazal);
    d.L1 = h.money(fld::L1);
    d.VAT = h.money(fld::VAT);
    d.NRK = s("NRK");
    d.B2 = h.value(fld::B2).toBool();
    // Both fields are read only when the table has the KSEF field; otherwise they keep their
    // defaults.
    if (h.hasField(fld::KSEF)) {
        d.KSEF = s("KSEF").trimmed();
        d.SKROTKSEF = s("SKROTKSEF").trimmed();
    }

    // The loop moves the cursor of the shared lines table, so its place is remembered here and
    // restored afterwards.
    const Bookmark at = dm.lines.bookmark();
    for (dm.lines.first(); !dm.lines.eof(); dm.lines.next()) {
        Line l;
        const Table &t = dm.lines;
        l.POZ = int(t.integer(fld::POZ));
        l.RD = t.string(fld::RD);
        l.KOREKTA = t.string(fld::KOREKTA);
        l.WWALUTA = t.money(QStringLiteral("WWALUTA"));
        l.NAZWA = t.string(fld::NAZWA);
        l.JM = t.string(fld::JM);
        l.SVAT = t.string(fld::SVAT);
        l.DEK = t.string(fld::DEK);
        l.FF = t.string(fld::FF);
        l.KWIU = t.string(fld::KWIU);
        l.INDEKS = t.string(fld::INDEKS);
        l.ILOSC = t.number(fld::ILOSC);
        l.CENA = t.money(fld::CENA);
        l.BON = t.money(fld::BON);
        l.WNETTO = t.money(fld::WNETTO);
        l.VAT = t.money(fld::VAT);
        // Keeps a null VAT apart from a zero, since buildRows prints the two differently.
        l.vatBlank = t.isNull(fld::VAT);
        l.WBRUTTO = t.money(fld::WBRUTTO);
        l.L1 = t.money(fld::L1);
        l.L2 = t.money(fld::L2);
        d.lines << l;
    }
    dm.lines.gotoBookmark(at);

    d.number = DocumentNumbering(dm).printedNumber(dm.headers);
    // The values come back in the order the fields are named. L3 of the register is a flag for VAT
    // per line and has nothing to do with L3 of the settings, which holds the option bits. Without
    // a matching register the defaults stay.
    if (const auto reg = dm.registers.firstValues({QStringLiteral("L3"), QStringLiteral("L4"), QStringLiteral("WZOR")},
                                                  Condition::key({QStringLiteral("RD")}, {d.RD}))) {
        d.registerPerLineVat = reg->at(0).toBool();
        d.registerEu = reg->at(1).toBool();
        d.numberMask = reg->at(2).toString();
    }

    const Table &c = dm.company;
    auto cs = [&](const char *field) { return c.string(QLatin1String(field)); };
    d.NIP = cs("NIP");
    d.NAZWA1 = cs("NAZWA1");
    d.NAZWA2 = cs("NAZWA2");
    d.ULICA = cs("ULICA");
    d.NUMER = cs("NUMER");
    d.LOKAL = cs("LOKAL");
    d.KOD = cs("KOD");
    d.POCZTA = cs("POCZTA");
    d.MIEJSCOWOSC = cs("MIEJSCOWOSC");
    d.REGON = cs("REGON");
    d.BANK2 = cs("BANK2");
    d.ADRES2 = cs("ADRES2");
    d.NUM2 = cs("NUM2");
    d.BANK3 = cs("BANK3");
    d.ADRES3 = cs("ADRES3");
    d.NUM3 = cs("NUM3");
    d.EMAIL = cs("EMAIL");
    d.logoFile = QDir(dm.context().companyDirectory).filePath(QStringLiteral("logo.bmp"));
    // The logo needs both the company's flag and an existing file. The path is cleared otherwise,
    // so a path that is not empty means a logo to print.
    d.companyLogo = c.value(fld::LOGO).toBool() && QFile::exists(d.logoFile);
    if (!d.companyLogo)
        d.logoFile.clear();

    const Table &st = dm.settings;
    d.NETTO = st.value(fld::NETTO).toBool();
    d.settingsL3 = int(st.integer(fld::L3));
    d.L6 = int(st.integer(fld::L6));
    d.P1 = st.string(fld::P1);
    // Trimmed because the layout compares it exactly with "1", "2" and "3".
    d.P3 = st.string(fld::P3).trimmed();
    d.TEKST = st.string(fld::TEKST);
    d.ZL2 = st.value(fld::ZL2).toBool();
    d.ILOSCKOPI = int(st.integer(fld::ILOSCKOPI));
    d.currencyWords = AmountInWords::CurrencyWords::forCurrency(dm.currencies, d.WALUTA);

    // A correction names the document it corrects: year, month and number in NRDZ1.
    if (isOneOf(d.kind(), "BS")) {
        // The finder lives only for this statement, but its result is a value and stays valid.
        // When nothing is found the corrected fields stay empty.
        if (const auto corrected = printout::CorrectedDocuments(dm).find(h)) {
            d.correctedKind = corrected->kind;
            d.correctedNumber = corrected->number;
            d.correctedDate = corrected->date;
            d.correctedKsef = corrected->ksef;
        }
    }
    return d;
}

} // namespace qx
