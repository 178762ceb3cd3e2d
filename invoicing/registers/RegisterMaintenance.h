#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace qx {

class Table;

// The register rules the registers window and the document rules share, kept free of widgets:
// reading a register's flags, whether it holds documents, its deletion, which of its fields
// may be edited, and the counters and revenue-ledger columns the window offers.
class RegisterMaintenance {
public:
    struct Register {
        QString code;
        QString name;
        QString mask;            // WZOR
        bool transfer = false;   // L1: to the VAT declaration and the revenue ledger
        bool monthly = false;    // L2: numbers restart every month
        bool vatPerLine = true;  // L3
        bool eu = false;         // L4: intra-Community supply and acquisition
    };

    // The register's record read from the register file itself, whatever the cursor shows.
    static std::optional<Register> find(const Table &registers, const QString &code);
    // Whether any header of the register is in the headers' file (filters and ranges aside).
    static bool hasDocuments(const Table &headers, const QString &code);
    // "Kasuj zbiór dokumentów": deletes the register the cursor stands on. A register with
    // documents is kept and the user told why.
    static bool remove(Table &registers, const Table &headers);

    // Whether the registers grid lets the user change the field of a register.
    static bool isEditable(const QString &field, const QString &registerCode, bool hasDocuments);

    // The counters under "Numerator :": NR1..NR12 as "I".."XII" for monthly numbering, else NR
    // as "Roczny". Pairs of field and caption.
    static QList<std::pair<QString, QString>> counterFields(bool monthly);
    // The counter a document of the month uses: "NR4" for "04", "NR" for a blank month.
    static QString counterField(const QString &month);

    // The revenue-ledger columns a register may post to ("Kolumna Księgi"), as offered; the
    // register keeps the column's code ("KOL.7"), which the document lines copy.
    static const QStringList &ledgerColumnChoices();
    static QString ledgerColumnCode(const QString &choice);
    static QString ledgerColumnChoice(const QString &code);
};

} // namespace qx
