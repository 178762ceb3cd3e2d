#pragma once

#include "vatregister/declarations/Vat7Declaration.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace qx {

class Table;
class VatDataModule;

// The VAT-7 declaration records of DVAT7, one per period: reading and writing them as plain
// values, "Sumuj" (a period's record made or brought up to date from the summary table and the
// previous period's surplus), "Zapisz" and "Kasuj". Refusals and failures come back as false
// or nothing with the Polish reason in lastError(); warnings that do not stop the work are
// added to the list given.
class Vat7Records {
public:
    explicit Vat7Records(VatDataModule &dm) : dm_(dm) {}

    // Whether a period's record is there ("03"); nothing when the table cannot be read.
    std::optional<bool> exists(const QString &period);
    // A period's record; nothing when there is none (lastError empty) or it cannot be read.
    std::optional<Vat7Declaration> read(const QString &period);
    // The periods that have a record, ascending.
    QStringList periods();

    // A new record of a period as "Sumuj" starts it: a first filing, the boxes 63..68 "no",
    // 69..71 unanswered, the signatory of the settings ("first name|surname|phone") and the
    // date of filling today.
    Vat7Declaration fresh(const QString &period, const QDate &today) const;
    // Adds a record; refused with "Deklaracja za dany okres istnieje." when its period has one.
    bool add(const Vat7Declaration &declaration);
    // Writes a record over its period's one. When asRead is given, the stored record must still
    // be as it was read, otherwise the save is refused (another copy of the program changed it).
    bool save(const Vat7Declaration &declaration, const std::optional<Vat7Declaration> &asRead = std::nullopt);
    // "Kasuj": deletes a period's record.
    bool remove(const QString &period);

    // "Sumuj" for a period (a month 1..12, or a quarter 1..4 with quarterly settlement): the
    // summary computed, the record made when missing, the positions of the summary's month
    // (the quarter's first month) taken, the surplus of the previous period carried into P42
    // whenever that period has a record (the previous year's last period for the first one),
    // the totals recomputed and the record saved. Positions the user typed are kept.
    std::optional<Vat7Declaration> sum(int period, const QDate &today, QStringList *warnings = nullptr);

    // P62 of the period before; nothing when it has no record (or its year no table).
    std::optional<Money> previousSurplus(int period);

    // The values of the current record of an open DVAT7 cursor; writing them into its edit.
    static Vat7Declaration fromRecord(const Table &table);
    static bool toRecord(const Vat7Declaration &declaration, Table &table);

    QString lastError() const { return lastError_; }

private:
    bool fail(const QString &why);
    QString previousYearPath() const;

    VatDataModule &dm_;
    QString lastError_;
};

} // namespace qx
