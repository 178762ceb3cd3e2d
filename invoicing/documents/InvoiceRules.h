#pragma once

#include "invoicing/documents/LineCalculator.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace qx {

class InvoicingDataModule;
class Table;

// The editor's rules as field-change handlers of the data module, so that they run whichever
// window (or import) sets a field: a line is calculated and saved when one of its calculated
// fields changes, the header totals follow every saved or deleted line, the due date follows
// the payment method and the issue date, the lines follow the exchange rate.
// Nothing runs while calculation is off; totals are not recomputed during bulk work.
class InvoiceRules {
public:
    // Adds every field rule of the program, once, as the data module is made: the lines', the
    // header's and the material index's, each field's rules in the order they run.
    static void install(InvoicingDataModule &dm);
    // The issue date the current header has on file (empty for one being inserted).
    static QString storedIssueDate(const Table &header);

    // The line field a table field stands for (ILOSC, SVAT, BON, CENA, L1, L2, VAT, WNETTO,
    // WBRUTTO); nothing for the others.
    static std::optional<LineField> lineFieldOf(const QString &field);

    // What the calculation of the current line depends on: the settings' pricing and price
    // decimals, the register of the line (kind, EU flag) and the header's rate.
    static LineSettings settingsFor(InvoicingDataModule &dm);
    static LineValues readLine(const Table &lines);
    static void writeLine(Table &lines, const LineValues &values);

    // Calculates the current line of dm.lines (in edit or insert state) as after a change of
    // the field, with calculation off while its fields are filled. Does not save.
    static void calculateLine(InvoicingDataModule &dm, LineField changed);

    // Saves the current line with flush and recomputes the header totals. False when the save
    // was refused (the message has been shown and the line re-read).
    static bool saveLine(InvoicingDataModule &dm);
    // Deletes the current line and recomputes the totals.
    static bool deleteLine(InvoicingDataModule &dm);

    // The POZ of the next new line of the document under dm.headers: its last line's POZ + 1.
    static int nextPosition(InvoicingDataModule &dm);

    // A material index number typed or chosen into the current line: name, unit, PKWiU,
    // description and rate come from the index, then its price (in the document's currency,
    // its export price) is set and the line is calculated and saved. An unknown number only
    // stays typed.
    static void goodsChosen(InvoicingDataModule &dm);
    // The purchase value of a sales line about to be saved: its quantity at the warehouse
    // card's purchase price, blank for goods not kept on the card.
    static void fillPurchaseValue(InvoicingDataModule &dm);

    // The rate codes of the VAT rate dictionary as it writes them (" 8", "23", "ZW"), in its
    // order; the code a typed rate stands for ("8" is " 8", spaces and case aside), "" for a
    // blank one and nothing for a rate the dictionary does not hold; and the refusal of such a
    // rate in Polish ("" when it is acceptable).
    static QStringList rateCodes(Table &vatRates);
    static std::optional<QString> dictionaryRate(Table &vatRates, const QString &typed);
    static QString rateRefusal(Table &vatRates, const QString &typed);

    // Header rules, also called by the handlers: the due date from DATA and SPZ; the advance
    // Kwotazal copied to KWOTAZ.
    static void updateDueDate(InvoicingDataModule &dm);
    static void advanceChanged(InvoicingDataModule &dm);
};

} // namespace qx
