/*
 * Adds a document's lines up to net, VAT and gross, line by line or per rate group, and writes the
 * result back to the lines and the header. The arithmetic in compute works on copied values and
 * touches no table; recompute feeds it from the line cursor, saves the rows that came out
 * different and then the header. Calculation is switched off during these writes so that they do
 * not set off the field rules again. While the bulk switch is on, the overload without tables does
 * nothing, so totals need a run of their own after bulk work.
 */
#include "invoicing/documents/DocumentTotals.h"
#include "invoicing/corrections/Correction.h"
#include "qx/FieldNames.h"

#include "invoicing/registers/DocumentKinds.h"

#include "foundation/core/Messages.h"
#include "foundation/startup/Session.h"
#include "invoicing/data/InvoicingDataModule.h"
#include "invoicing/documents/LineCalculator.h"

namespace qx {

namespace {

// Rounds at each addition, not once at the end: 0.004 added twice from zero gives 0.00, where
// rounding the full sum would give 0.01.
Money addRounded(Money sum, Money value) { return round2(sum.toDecimal() + value.toDecimal()); }

} // namespace

DocumentTotals::Result DocumentTotals::compute(const QList<Line> &lines, VatMode mode, bool netPricing)
{
    Result r;
    r.lines = lines;
    // The last line in the given order decides, not the highest position, so lines must come
    // sorted by position. With no lines the default of Result stays.
    for (const Line &l : lines)
        r.nextPosition = l.position + 1;

    if (mode == VatMode::PerLine) {
        for (const Line &l : lines) {
            r.net = addRounded(r.net, l.net);
            r.gross = addRounded(r.gross, l.gross);
            r.vat = addRounded(r.vat, l.vat.value_or(Money()));
        }
        return r;
    }

    // The first line of a rate carries the VAT and the derived amount of its whole group.
    struct Group {
        QString code;
        int firstLine = 0;
        Money base;
    };
    QList<Group> groups;
    for (int i = 0; i < r.lines.size(); ++i) {
        Line &l = r.lines[i];
        const Money base = netPricing ? l.net : l.gross;
        auto it = std::find_if(groups.begin(), groups.end(), [&](const Group &g) { return g.code == l.rateCode; });
        if (it == groups.end()) {
            groups.append({l.rateCode, i, base});
            continue;
        }
        // Later lines keep their priced amount and give up the rest, so the columns still add up.
        // With net pricing, 100 and 50 at 23% make a base of 150: the first line gets VAT 34.50
        // and gross 184.50, the second keeps net 50 with VAT and gross 0.
        it->base += base;
        if (l.vat) // a blank VAT of an EU register stays blank
            l.vat = Money();
        (netPricing ? l.gross : l.net) = Money();
    }
    for (const Group &g : groups) {
        const Decimal percent = LineCalculator::ratePercent(g.code);
        Line &first = r.lines[g.firstLine];
        Money vat, derived;
        if (netPricing) {
            vat = LineCalculator::vatOfNet(g.base, percent);
            derived = round2(vat.toDecimal() + g.base.toDecimal());
            first.gross = derived;
        } else {
            vat = LineCalculator::vatOfGross(g.base, percent);
            // Net is what remains of the gross after VAT, so the two always add up to the group's
            // gross: 123.00 at 23% gives VAT 23.00 and net 100.00.
            derived = round2(g.base.toDecimal() - vat.toDecimal());
            first.net = derived;
        }
        // A blank VAT (EU register) stays blank when the group has none.
        if (!(vat.isZero() && !first.vat))
            first.vat = vat;
        r.net = addRounded(r.net, netPricing ? g.base : derived);
        r.gross = addRounded(r.gross, netPricing ? derived : g.base);
        r.vat = addRounded(r.vat, vat);
    }
    return r;
}

DocumentTotals::VatMode DocumentTotals::modeOf(InvoicingDataModule &dm, const QString &registerCode)
{
    // The document kind comes first; the register's own flag is read only when the kind does not
    // demand VAT per line.
    if (DocumentKinds::is(registerCode, &DocumentKind::vatPerLine))
        return VatMode::PerLine;
    const auto perLine = dm.registers.firstValue(QStringLiteral("L3"), Condition().equal(QStringLiteral("RD"), registerCode));
    // A register not found, or one without the flag, counts VAT per line (the start-up default).
    if (!perLine || perLine->isNull())
        return VatMode::PerLine;
    return perLine->toLongLong() != 0 ? VatMode::PerLine : VatMode::PerRateGroup;
}

bool DocumentTotals::recompute(InvoicingDataModule &dm, int *nextPosition)
{
    if (dm.switches.isBulk())
        return true;
    return recompute(dm, dm.headers, dm.lines, nextPosition);
}

bool DocumentTotals::recompute(InvoicingDataModule &dm, Table &header, Table &lines, int *nextPosition)
{
    // This return and the next leave nextPosition untouched, so the caller must give it a starting
    // value.
    if (!header.isOpen() || !lines.isOpen())
        return true;
    if (header.isEmpty() && header.state() != TableState::Insert)
        return true;
    // The walk below moves the cursor and reads saved rows, so a pending line is saved first.
    if (lines.state() != TableState::Browse && !saveTable(lines))
        return false;

    // Prices count as net when the settings are not open.
    const bool netPricing = dm.settings.isOpen() ? dm.settings.logical(fld::NETTO) : true;
    const VatMode mode = modeOf(dm, header.string(fld::RD));
    const Bookmark current = lines.bookmark();
    // Every path from here must reach enableControls, so failures are gathered in saved and do not
    // return early.
    lines.disableControls();

    QList<Line> values;
    QList<Bookmark> marks;
    int nvLines = 0;
    for (lines.first(); !lines.eof(); lines.next()) {
        Line l;
        l.rateCode = lines.string(fld::SVAT);
        l.net = lines.money(fld::WNETTO);
        // Keeps a blank VAT apart from a zero one, which compute treats differently.
        if (!lines.isNull(fld::VAT))
            l.vat = lines.money(fld::VAT);
        l.gross = lines.money(fld::WBRUTTO);
        l.position = int(lines.integer(fld::POZ));
        if (l.rateCode == QStringLiteral("NV"))
            ++nvLines;
        values.append(l);
        marks.append(lines.bookmark());
    }
    const Result r = compute(values, mode, netPricing);

    bool saved = true;
    {
        CalculationOffGuard off(dm.switches);
        for (int i = 0; i < values.size(); ++i) {
            const Line &before = values[i];
            const Line &after = r.lines[i];
            if (before.vat == after.vat && before.net == after.net && before.gross == after.gross)
                continue;
            // A row that cannot be edited is skipped and makes the result false; the other rows
            // and the header are still written.
            if (!lines.gotoBookmark(marks[i]) || !lines.edit()) {
                saved = false;
                continue;
            }
            if (after.vat)
                lines.setMoney(fld::VAT, *after.vat);
            else
                lines.clearValue(fld::VAT);
            lines.setMoney(fld::WNETTO, after.net);
            lines.setMoney(fld::WBRUTTO, after.gross);
            saved = saveTable(lines) && saved;
        }

        if (header.state() == TableState::Browse)
            header.edit();
        header.setMoney(fld::NETTO, r.net);
        header.setMoney(fld::VAT, r.vat);
        header.setMoney(fld::KWOTA, r.gross);
        Correction::settlePostingPeriods(dm, header);
        // A header still being inserted only receives the totals, and saving it is left to the
        // caller. One already being edited is saved here with its other pending changes.
        if (header.state() == TableState::Edit)
            saved = saveTable(header) && saved;
    }
    if (nextPosition)
        *nextPosition = r.nextPosition;

    // Saving the header moves the lines to the header's first line; put the cursor back.
    if (current.isValid())
        lines.gotoBookmark(current);
    lines.enableControls();

    // The limits apply to VAT per line only, and passing them warns without changing the result.
    if (mode == VatMode::PerLine) {
        if (nvLines > MaxNvLines)
            lines.report(RuleOutcome::warning(QStringLiteral("Przekroczona ilość pozycji typu NV")));
        if (values.size() > MaxLines)
            lines.report(RuleOutcome::warning(QStringLiteral("Przekroczona ilość pozycji")));
    }
    return saved;
}

} // namespace qx
