#pragma once

#include "foundation/core/Money.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

namespace qx {

class InvoicingDataModule;
class Progress;

// "Weryfikacja błędów": the checks of the document files a user runs when something looks
// wrong. Lines whose document is gone, numbers missing or repeated in a register's month, and
// header totals that are not the sums of their lines are found and reported; the lines without
// a document can be deleted and the totals recomputed. A numbering error is only reported: a
// number given is never changed behind the user's back.
class DatabaseVerification {
public:
    enum class Kind : char {
        OrphanLine = 'P', // "Brak nagłówka dla pozycji"
        Numbering = 'N',  // "Błąd numeratora dla numeru :" and the number expected
        WrongTotal = 'S', // "Błąd sumy w nagłówku faktury "
    };
    struct Finding {
        Kind kind;
        QString text; // the report's line
        // The record's key: a line's whole key (RD, ROK, MC, NRD, AUTO, POZ, KOREKTA), a
        // header's (RD, ROK, MC, NRD, AUTO), or for numbering RD, ROK, MC and the number expected.
        QVariantList key;
    };
    struct Result {
        QList<Finding> findings;
        int count(Kind kind) const;
        bool has(Kind kind) const { return count(kind) > 0; }
        // "Raport błędów": a line per finding, lines first, then numbering and totals.
        QStringList report() const;
    };

    explicit DatabaseVerification(InvoicingDataModule &dm);

    // Runs the three checks over the working year's documents: the lines (progress titled
    // "Weryfikacja pozycji"), then the headers ("Weryfikacja nagłówków"). Nothing when the
    // files cannot be read; `error` says why.
    std::optional<Result> run(Progress &progress, QString *error = nullptr);

    // "USUŃ": deletes every line found without its document, each by its whole key. Gives how
    // many were deleted.
    std::optional<qint64> removeOrphanLines(const Result &result, QString *error = nullptr);
    // "NAPRAW": sets NETTO, VAT and KWOTA of every header found with a wrong total to the sums
    // of its lines. Gives how many headers were repaired.
    std::optional<qint64> repairTotals(const Result &result, QString *error = nullptr);

    static const QStringList &lineKeyFields();
    static const QStringList &headerKeyFields();

private:
    InvoicingDataModule &dm_;
};

} // namespace qx
