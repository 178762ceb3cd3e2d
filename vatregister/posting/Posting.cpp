/*
 * Sets and clears a month's posted mark in the summary table, telling the user why when it
 * refuses. Posting checks the mark row, the month's own mark and the previous period's, then
 * recomputes the sums and writes the mark last, so a failed computation leaves the month open.
 * Unposting changes the mark alone and does not touch the sums.
 */
#include "vatregister/posting/Posting.h"

#include "vatregister/data/PostedMonths.h"
#include "vatregister/data/SummaryTable.h"
#include "vatregister/data/VatDataModule.h"

#include "foundation/core/Messages.h"

namespace qx {

namespace {

const QString kNoMarks = QStringLiteral("Błąd struktury bazy proszę o kontakt z producentem oprogramowania.");

} // namespace

bool Posting::post(int month)
{
    PostedMonths marks(dm_.summary);
    if (month < 1 || month > 12 || !marks.available()) {
        showError(kNoMarks);
        return false;
    }
    // A mark that cannot be read counts as not posted.
    if (marks.isPosted(month).value_or(false)) {
        showWarning(QStringLiteral("Miesiąc zaksięgowany. BRAK możliwości powtórnego księgowania"));
        return false;
    }
    // A previous of 0 means there is no earlier period to check, as for January.
    if (const int previous = dm_.period().previous(month); previous != 0 && !marks.isPosted(previous).value_or(false)) {
        showWarning(QStringLiteral("Okres poprzedni nie jest zaksięowany. BRAK mozliwości księgowania"));
        return false;
    }
    QString why;
    QList<SummaryTable::Unplaced> unplaced;
    if (!SummaryTable::recompute(dm_.workingEntries, dm_.summary, dm_.quarterly(), &why, &unplaced)) {
        showError(QStringLiteral("Nie można obliczyć zestawienia: ") + why);
        return false;
    }
    // Unplaced entries only bring a warning; the month is still posted.
    if (!unplaced.isEmpty())
        showWarning(SummaryTable::unplacedWarning(unplaced));
    if (!marks.setPosted(month, true)) {
        showError(QStringLiteral("Błąd zapisu\n") + marks.lastError());
        return false;
    }
    return true;
}

bool Posting::unpost(int month)
{
    PostedMonths marks(dm_.summary);
    if (month < 1 || month > 12 || !marks.available()) {
        showError(kNoMarks);
        return false;
    }
    if (const int next = dm_.period().next(month); next != 0 && marks.isPosted(next).value_or(false)) {
        showWarning(QStringLiteral("Miesiąc następny zaksięgowany. BRAK możliwości odksięgowania"));
        return false;
    }
    if (!marks.setPosted(month, false)) {
        showError(QStringLiteral("Błąd zapisu\n") + marks.lastError());
        return false;
    }
    return true;
}

} // namespace qx
