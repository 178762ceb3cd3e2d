#pragma once

#include "foundation/core/Money.h"

#include <QList>
#include <QString>
#include <optional>

namespace qx {

class InvoicingDataModule;
class Table;

// The header totals of a document from its lines, with VAT per line or per rate group.
class DocumentTotals {
public:
    struct Line {
        QString rateCode;         // SVAT
        Money net;                // WNETTO
        std::optional<Money> vat; // VAT (blank in EU registers)
        Money gross;              // WBRUTTO
        int position = 0;         // POZ
    };
    enum class VatMode { PerLine, PerRateGroup };

    struct Result {
        Money net;   // NETTO
        Money vat;   // VAT
        Money gross; // KWOTA
        // The lines with the VAT and the derived value that per-group VAT gives them (the
        // same lines, unchanged, with VAT per line).
        QList<Line> lines;
        int nextPosition = 1;
    };

    // Per rate group: the lines are grouped by rate code in order of first appearance; the
    // group's VAT is computed once on its summed base (net under net pricing, else gross) and
    // shown on its first line, with the group's derived value (gross, or net); later lines of
    // the group show 0 for both.
    static Result compute(const QList<Line> &lines, VatMode mode, bool netPricing);

    // Recomputes the totals of the document under dm.headers from its lines (dm.lines), writes
    // the per-group values into the lines, and saves the header unless it is being inserted.
    // Nothing happens while bulk work runs. The lines cursor keeps its record.
    // With VAT per line, too many lines give the warnings of the editor. False when a save
    // failed. nextPosition receives the last line's POZ + 1.
    static bool recompute(InvoicingDataModule &dm, int *nextPosition = nullptr);
    // The same on given cursors: header standing on the document, lines showing its lines in
    // their order (a document repaired after an interrupted write). Runs also under bulk.
    static bool recompute(InvoicingDataModule &dm, Table &header, Table &lines, int *nextPosition = nullptr);

    // The mode of a register: its L3 flag, except that bills and margin invoices, whose VAT
    // is not a rate of their whole value, always add up their lines.
    static VatMode modeOf(InvoicingDataModule &dm, const QString &registerCode);

    static constexpr int MaxNvLines = 10;
    static constexpr int MaxLines = 500;
};

} // namespace qx
