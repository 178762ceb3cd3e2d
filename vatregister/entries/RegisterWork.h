#pragma once

#include <QString>

namespace qx {

class VatDataModule;

// The register window's work on entries, without a window: new entries, cancelling one,
// renumbering, the proportional tax and deleting a period. A posted month is protected: its
// entries are neither added, changed, deleted nor renumbered until it is unposted. Refusals
// and questions go through the message function.
class RegisterWork {
public:
    explicit RegisterWork(VatDataModule &dm) : dm_(dm) {}

    static const QString &protectedMonthText();

    // Whether entries of a month ("01".."12") may not be changed: the month is posted (with
    // quarterly settlement also when its quarter's first month is), or its mark cannot be read.
    bool isProtected(const QString &month) const;

    // A new entry of the current register in the selected month, left in insert state for the
    // editor: LP after the register's last, the month, both dates today. False (and nothing
    // inserted) for "all months", a posted month or no register.
    bool newEntry();
    // Whether the current entry may be changed; says why not. An imported entry asks first.
    bool mayEdit();
    // Checks and writes the entry being edited: the month must be 1..12 and open.
    bool saveEntry();
    // "Anulowanie zapisu": the current entry deleted after "Czy Anulować ?"; a failure is said.
    bool cancelEntry();

    // Renumbering by date of every register from a month on: yearly continues the numbers
    // across months, otherwise each month starts at 1; posted months keep their numbers and
    // a yearly sequence continues after their last. False with the reason said on failure.
    bool renumber(bool yearly, int fromMonth = 1);
    // Asks "Czy chcesz stosować numerację roczną ?" and renumbers.
    bool renumberAsking(int fromMonth = 1);

    // VATRPVAT of every entry of the selected period with VATRP above 0, in registers of
    // classes C and L: VATRP times the settings' coefficient P4, rounded to grosze.
    bool recomputeProportional();

    // Deletes every entry of every register in the selected period after the question; a
    // posted month in the period refuses it. Gives false when nothing was deleted.
    bool deletePeriod();

private:
    bool renumberRegister(const QString &registerCode, bool yearly, int fromMonth);
    VatDataModule &dm_;
};

} // namespace qx
