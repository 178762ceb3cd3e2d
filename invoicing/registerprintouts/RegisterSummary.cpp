/*
 * Gathers amounts into groups and prints them as a numbered table with a total. Documents or lines
 * are added one at a time, each to the group of its identity and to the running total. Printing
 * sorts the groups, works out how wide the amount columns must be, and then fills fixed row
 * templates by position. The templates, captions, pictures and positions describe one layout of
 * 107 characters and must be changed together.
 */
#include "invoicing/registerprintouts/RegisterSummary.h"

#include "foundation/printing/LineBuilder.h"
#include "foundation/printing/TextPrintModule.h"
#include "invoicing/registerprintouts/AmountColumns.h"

#include <algorithm>

namespace qx {

namespace {

// The wording of one kind of summary. The title starts with a space because it is appended
// directly to the register's name.
struct KindText {
    RegisterSummary::Kind kind;
    const char *title;
    const char *caption;
};

// Each caption must line up with the row template. The contractor caption has no quantity heading,
// as documents are added with a zero quantity and that column stays blank.
const KindText kKinds[] = {
    {RegisterSummary::Kind::Contractors, " WG KONTRAHENTÓW",
     "|LP |Nazwa odbiorcy                                                    | WART.NETTO| KWOTA VAT|WART.BRUTTO|"},
    {RegisterSummary::Kind::Materials, " WG INDEKSU MATERIAŁOWEGO",
     "|LP |NR    Nazwa Materiału                                   |ILOŚĆ SZT| WART.NETTO| KWOTA VAT|WART.BRUTTO|"},
    {RegisterSummary::Kind::Pkwiu, " WG PKWIU ",
     "|LP |PKWIU              Stawka VAT                           |ILOŚĆ SZT| WART.NETTO| KWOTA VAT|WART.BRUTTO|"},
    {RegisterSummary::Kind::Marks, " WG OZNACZENIA SPRZEDAŻY/ZAKUPU",
     "|LP |Oznaczenie sprzedaży                                    |ILOŚĆ SZT| WART.NETTO| KWOTA VAT|WART.BRUTTO|"},
    {RegisterSummary::Kind::Rates, " WG STAWEK VAT",
     "|LP |Stawka VAT                                              |ILOŚĆ SZT| WART.NETTO| KWOTA VAT|WART.BRUTTO|"},
};

// The search result is used without a test, so a new kind must get its entry in the table before
// it is asked for here.
const KindText &textOf(RegisterSummary::Kind kind)
{
    return *std::find_if(std::begin(kKinds), std::end(kKinds), [&](const KindText &k) { return k.kind == kind; });
}

// Width of the unwidened row: the number takes places 2 to 4, the key 6 to 61, the quantity 63 to
// 71, net 73 to 83, VAT 85 to 94 and gross 96 to 106, with bars between them and at both ends.
constexpr int kWidth = 107;
const char *kDoubleLine = "====|========================================================|=========|===========|==========|===========|";
const char *kRow = "|   |                                                        |         |           |          |           |";
const char *kSeparator = "|---|--------------------------------------------------------|---------|-----------|----------|-----------|";
// The word runs across the number and key columns, so this row has no bar at place 5.
const char *kTotal = "|RAZEM                                                       |         |           |          |           |";

QString quantityText(const Decimal &quantity) { return quantity.normalized().toString().replace(u'.', u','); }

// Each picture is as long as its column: 11 places for net and gross, 10 for VAT.
const QString kNetPicture = QStringLiteral("#######9,99");
const QString kVatPicture = QStringLiteral("######9,99");
const QString kGrossPicture = QStringLiteral("#######9,99");

// The values of a row: the quantity right-aligned in its 9 places when there is one, the
// amounts through their pictures.
QString withValues(const AmountColumns &c, const QString &row, const RegisterSummary::Group &g, int number = 0)
{
    QString l = c.line(row);
    // Rows count from 1, so the default 0 marks the total row, whose number and key places must
    // keep the template's text.
    if (number > 0) {
        l = line::overwrite(l, 2, QString::number(number));
        l = line::overwrite(l, c.at(6), line::leftFixed(g.key, 56));
    }
    if (!g.quantity.isZero())
        l = line::overwrite(l, c.at(63), line::rightFixed(quantityText(g.quantity), 9));
    l = line::overwrite(l, c.at(73), line::picture(g.net, c.picture(kNetPicture)));
    l = line::overwrite(l, c.at(85), line::picture(g.vat, c.picture(kVatPicture)));
    return line::overwrite(l, c.at(96), line::picture(g.gross, c.picture(kGrossPicture)));
}

// The amount columns made wider when a group's or the total's amount would not fit.
AmountColumns columnsFor(const QList<RegisterSummary::Group> &groups)
{
    AmountBound net, vat, gross;
    for (const RegisterSummary::Group &g : groups) {
        net.add(g.net);
        vat.add(g.vat);
        gross.add(g.gross);
    }
    // One widening serves all three amount columns, namely the largest shortfall: if net lacks 2
    // places, VAT none and gross 1, the value passed on is 2. The number column is measured
    // separately against its 3 digits, which hold up to 999 groups.
    const int extra = qMax(AmountColumns::shortfall(net, kNetPicture),
                           qMax(AmountColumns::shortfall(vat, kVatPicture), AmountColumns::shortfall(gross, kGrossPicture)));
    return AmountColumns({73, 85, 96}, extra, 2, AmountColumns::shortfall(groups.size(), 3));
}

QStringList headerOf(RegisterSummary::Kind kind, const AmountColumns &c);

} // namespace

QString RegisterSummary::titleSuffix(Kind kind) { return QString::fromUtf8(textOf(kind).title); }

namespace {

// Titles and captions hold Polish letters and are read as UTF-8, while the line templates are
// plain ASCII.
QStringList headerOf(RegisterSummary::Kind kind, const AmountColumns &c)
{
    return {line::repeat(u'=', c.width(kWidth)), c.line(QString::fromUtf8(textOf(kind).caption)),
            c.line(QLatin1String(kDoubleLine))};
}

} // namespace

// Gives the header at its normal width; print builds its own from the actual amounts, which may be
// wider.
QStringList RegisterSummary::headerLines(Kind kind) { return headerOf(kind, AmountColumns()); }

// Identity decides the group, while the printed text is taken from the first call only: "Alfa"
// with 100 and then "Alfa II" with 50 under one identity give a single group "Alfa" with 150. The
// group list and the identity list grow together, and the hash stores positions in them, so
// entries must not be removed or reordered.
void RegisterSummary::add(const QString &identity, const QString &printed, const Decimal &quantity, Money net, Money vat,
                          Money gross)
{
    auto it = byIdentity_.constFind(identity);
    int at = 0;
    if (it == byIdentity_.constEnd()) {
        at = int(groups_.size());
        byIdentity_.insert(identity, at);
        groups_.append({printed, Decimal(), Money(), Money(), Money()});
        identities_.append(identity);
    } else
        at = *it;
    Group &g = groups_[at];
    g.quantity = g.quantity + quantity;
    g.net += net;
    g.vat += vat;
    g.gross += gross;
    // The total grows in the same call as the group, so it matches the sum of the groups at any
    // time.
    total_.quantity = total_.quantity + quantity;
    total_.net += net;
    total_.vat += vat;
    total_.gross += gross;
}

void RegisterSummary::addDocument(const QString &contractorNumber, const QString &printedName, Money net, Money vat,
                                  Money gross)
{
    const QString number = contractorNumber.trimmed();
    // The prefixes keep the two sorts of identity apart: a buyer without a number but named "17"
    // does not fall into the group of contractor number 17.
    const QString identity = number.isEmpty() ? QStringLiteral("T") + printedName : QStringLiteral("N") + number;
    add(identity, printedName, Decimal(), net, vat, gross);
}

// Builds the text that both identifies and prints a group. The fixed widths, 6 for the index and
// 19 for PKWIU, put the second part under its heading in the caption. Materials with one index but
// different names therefore form separate groups.
QString RegisterSummary::keyOf(const SummaryLine &l) const
{
    switch (kind_) {
    case Kind::Materials:
        return line::leftFixed(l.index, 6) + l.name;
    case Kind::Pkwiu:
        return line::leftFixed(l.pkwiu, 19) + l.rate;
    case Kind::Marks:
        return line::leftFixed(l.mark, 30);
    case Kind::Rates:
    case Kind::Contractors:
        break;
    }
    return l.rate;
}

void RegisterSummary::addLine(const SummaryLine &l)
{
    const QString key = keyOf(l);
    add(key, key, Decimal::fromDouble(l.quantity), l.net, l.vat, l.gross);
}

// Sorts positions rather than the groups themselves, because the tie-break needs the identity kept
// in the parallel list. Two contractors with the same printed name thus come out in a fixed order,
// and the stored lists stay as they were.
QList<RegisterSummary::Group> RegisterSummary::groups() const
{
    QList<int> order(groups_.size());
    for (int i = 0; i < order.size(); ++i)
        order[i] = i;
    // Ordinal text order of the printed key, as the rows read.
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const int c = QString::compare(groups_[a].key, groups_[b].key, Qt::CaseSensitive);
        return c != 0 ? c < 0 : identities_[a] < identities_[b];
    });
    QList<Group> sorted;
    sorted.reserve(order.size());
    for (int i : order)
        sorted.append(groups_[i]);
    return sorted;
}

// The groups are sorted and measured first, since header, rows and total must share the same
// columns. The header lines are put in TextNag before START, which is given their count, and are
// also written out below the lines above the table.
void RegisterSummary::print(TextPrintModule &module, const QString &title, const QStringList &linesAbove) const
{
    const QList<Group> sorted = groups();
    const AmountColumns columns = columnsFor(sorted);
    const QStringList header = headerOf(kind_, columns);
    module.TextNag.clear();
    for (const QString &l : header)
        module.TextNag << QStringLiteral("&G") + l;
    module.START(title, false, int(sorted.size()), int(header.size()), true);
    for (const QString &l : linesAbove)
        module.PISZ(QStringLiteral("&G   ") + l);
    for (const QString &l : header)
        module.PISZ(QStringLiteral("&G") + l);
    int number = 0;
    for (const Group &g : sorted) {
        module.PISZ(QStringLiteral("&G") + withValues(columns, QLatin1String(kRow), g, ++number));
        // Called once per group, to match the group count given to START.
        module.Postep();
    }
    module.PISZ(QStringLiteral("&G") + columns.line(QLatin1String(kSeparator)));
    module.PISZ(QStringLiteral("&G") + withValues(columns, QLatin1String(kTotal), total_));
    module.PISZ(QStringLiteral("&G") + line::repeat(u'=', columns.width(kWidth)));
    module.STOP(true);
}

} // namespace qx
