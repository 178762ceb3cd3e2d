#pragma once

#include "foundation/core/Decimal.h"
#include "foundation/core/Money.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace qx {

class TextPrintModule;

// One line of a document as the summaries group it.
struct SummaryLine {
    QString index;    // INDEKS
    QString name;     // NAZWA
    QString pkwiu;    // KWIU
    QString rate;     // SVAT
    QString mark;     // KONTO: the sales (purchase) mark
    double quantity = 0;
    Money net;        // WNETTO
    Money vat;        // VAT
    Money gross;      // WBRUTTO
};

// The summaries of a register's documents: by contractor (per document), by material index,
// by PKWiU and rate, by sales mark and by rate (per line). Groups add up under their key and
// print sorted by it, as many as there are.
class RegisterSummary {
public:
    enum class Kind { Contractors = 2, Materials = 5, Pkwiu = 6, Marks = 7, Rates = 8 };

    struct Group {
        QString key;      // what the row prints
        Decimal quantity;
        Money net, vat, gross;
    };

    explicit RegisterSummary(Kind kind) : kind_(kind) {}
    Kind kind() const { return kind_; }

    // " WG KONTRAHENTÓW", ... : what follows the register's name in the title.
    static QString titleSuffix(Kind kind);
    // The repeated header lines: the rule, the kind's captions, the double line.
    static QStringList headerLines(Kind kind);

    // A document of the contractor summary: grouped by the contractor's number when it has
    // one (two contractors of one name stay apart), by the printed name otherwise.
    void addDocument(const QString &contractorNumber, const QString &printedName, Money net, Money vat, Money gross);
    // A line of the other summaries.
    void addLine(const SummaryLine &line);
    // The line's group key of this summary's kind (not for the contractor summary).
    QString keyOf(const SummaryLine &line) const;

    // The groups sorted by their printed key (ties by the contractor's number).
    QList<Group> groups() const;
    Group grandTotal() const { return total_; }

    // START with the title and the header lines, a row per group, "RAZEM", STOP.
    void print(TextPrintModule &module, const QString &title, const QStringList &linesAbove = {}) const;

private:
    void add(const QString &identity, const QString &printed, const Decimal &quantity, Money net, Money vat, Money gross);

    Kind kind_;
    QHash<QString, int> byIdentity_;
    QList<Group> groups_;
    QStringList identities_;
    Group total_;
};

} // namespace qx
