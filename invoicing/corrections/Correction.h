#pragma once

#include "foundation/core/RuleOutcome.h"
#include "invoicing/corrections/DocumentSnapshot.h"

#include <QString>
#include <optional>

namespace qx {

class InvoicingDataModule;
class Table;

// A correction (registers of a correcting kind: B corrects A, D corrects C, S corrects R) names
// the document it corrects in NRDZ1: its year (4 characters), month (2, blank for yearly
// registers) and number. Each corrected position is two lines with the same POZ: the line as it
// is now (KOREKTA "*", edited by the user) and the line as it was (KOREKTA blank, the corrected
// line with quantity and values negated, never edited). The totals add both, so a correction's
// NETTO, VAT and KWOTA are the changes it makes.
class Correction {
public:
    // The register a correction register corrects: "B" + rest → "A" + rest, "D" → "C", "S" →
    // "R"; "" for a register that corrects nothing.
    static QString correctedRegister(const QString &correctionRegister);
    // NRDZ1 from the three boxes of "Korekta :": the year padded or cut to 4, the month to 2,
    // then the number.
    static QString reference(const QString &year, const QString &month, const QString &number);

    // The key of the document NRDZ1 names for a correction of the register: the number is read
    // after removing spaces, 0 when it is not a number.
    static DocumentKey correctedKey(const QString &correctionRegister, const QString &nrdz1);
    // Reads the document NRDZ1 names for a correction of the register, from the files of the
    // year it names (another year's tree as well). Nothing when it is not there; when a file
    // of that year cannot be opened, also nothing, and error receives the message
    // ("Błąd otwarcia bazy : Baza faktur nagłówki <path>").
    static std::optional<DocumentSnapshot> load(InvoicingDataModule &dm, const QString &correctionRegister,
                                                const QString &nrdz1, QString *error = nullptr);
    // The corrected document of the correction under dm.headers.
    static std::optional<DocumentSnapshot> loadFor(InvoicingDataModule &dm, QString *error = nullptr);

    // NRDZ1 changed in a correction under dm.headers: the corrected document's header fields
    // are copied into it (all but the keys, totals, dates, payment and link fields). A
    // document not found leaves the correction as it is. The header is left editing.
    static RuleOutcome referenceChanged(InvoicingDataModule &dm);

    // A position typed into a new line (KOREKTA "*") of the correction under dm.headers: when
    // the corrected document has that position, the line becomes a copy of it (the line as it
    // is now, saved) and the line as it was is added under it, negated; the cursor stays on the
    // first. A position the corrected document lacks stays a new position. A position already
    // corrected in this correction is refused.
    static RuleOutcome positionTyped(InvoicingDataModule &dm);

    // Whether the current line of the cursor is the line as it was before the correction:
    // such a line is never edited.
    static bool isBeforeLine(const Table &lines);

    // The posting periods A2 and A3 of a correction header whose totals are set: a correction
    // lowering the tax base is booked in its own month (its issue date's), one raising it in
    // the corrected document's periods. Periods the user typed (neither of those nor blank)
    // stay. Does nothing for other documents or registers not transferred to the ledger.
    static void settlePostingPeriods(InvoicingDataModule &dm, Table &header);

    // Adds the rules above to the data module's cursors (NRDZ1 of the header, POZ of a line).
    static void install(InvoicingDataModule &dm);
};

} // namespace qx
