/*
 * Gives document headers their numbers by comparing two sources: the counter in the register's row
 * and the highest NRD among the headers. assign() and changeNumber() follow the same order: save a
 * pending header change, lock the registers, check the state, post the header, write the counter,
 * commit. Another copy may number at any moment before the lock, so the figures that decide a
 * number are read inside it. Production registers skip the counter in assign() and go by the
 * headers alone.
 */
#include "invoicing/registers/DocumentNumbering.h"
#include "qx/FieldNames.h"

#include "foundation/core/Messages.h"
#include "foundation/startup/Session.h"
#include "foundation/store/Table.h"
#include "invoicing/registers/DocumentKinds.h"
#include "invoicing/data/InvoicingDataModule.h"
#include "invoicing/data/InvoicingTables.h"
#include "foundation/registers/NumberMask.h"
#include "invoicing/registers/RegisterMaintenance.h"

namespace qx {

namespace {

const QString kCounterQuestion =
    QStringLiteral("Numerator jest niezgodny z numeracją dokumnetów.\r\rCzy poprawić numerator ?");
const QString kHasLines = QStringLiteral("Musisz usunąć wszystkie pozycje na fakturze przed zmianą numeru !!");
const QString kNumberTaken = QStringLiteral("Faktura o tym numerze już istnieje !!");
const QString kRegistersBusy = QStringLiteral(
    "Baza rodzaju dokumentów jest zajęta przez inny program.\rDokument nie otrzymał numeru - zapisz go ponownie.");
const QString kNoRegister =
    QStringLiteral("Brak rejestru %1 w bazie rodzaju dokumentów.\rDokument nie otrzymał numeru.");
const QString kInvalidNumber = QStringLiteral("Numer dokumentu musi być liczbą większą od zera.");

// How often the question is asked again when another copy numbered while it was on screen.
constexpr int kQuestionRounds = 3;

// Register, year and month of a document key, answered from the primary index.
Condition monthKey(const QString &registerCode, const QString &year, const QString &month)
{
    return Condition::key({QStringLiteral("RD"), QStringLiteral("ROK"), QStringLiteral("MC")},
                          {registerCode, year, month});
}

} // namespace

DocumentNumbering::DocumentNumbering(InvoicingDataModule &dm) : dm_(dm) {}

qint64 DocumentNumbering::lastNumber(const QString &registerCode, const QString &year, const QString &month) const
{
    const auto last = dm_.headers.highest(QStringLiteral("NRD"), monthKey(registerCode, year, month));
    // No value found gives 0, so a caller adding 1 starts the period at 1.
    return last ? last->toLongLong() : 0;
}

bool DocumentNumbering::isTaken(const QString &registerCode, const QString &year, const QString &month,
                                qint64 number, qint64 exceptAuto) const
{
    const auto found = dm_.headers.exists(monthKey(registerCode, year, month)
                                              .equal(QStringLiteral("NRD"), number)
                                              .notEqual(QStringLiteral("AUTO"), exceptAuto));
    // A look-up without an answer counts as taken: assign() then moves to last + 1 and
    // changeNumber() refuses.
    return found.value_or(true);
}

QString DocumentNumbering::printedNumber(const Table &header) const
{
    const auto reg = RegisterMaintenance::find(dm_.registers, header.string(fld::RD));
    // A code without a register row has no mask and prints as an empty string.
    return reg ? NumberMask::decode(reg->mask, header) : QString();
}

bool DocumentNumbering::lockRegisters()
{
    if (dm_.registers.beginTransaction())
        return true;
    showError(kRegistersBusy);
    return false;
}

std::optional<qint64> DocumentNumbering::readCounter(const QString &registerCode, const QString &counterField) const
{
    const auto value = dm_.registers.firstValues({counterField}, Condition().equal(QStringLiteral("RD"), registerCode));
    // A missing row is kept apart from a counter of 0: assign() stops at the first and counts on
    // from the second.
    if (!value || value->isEmpty())
        return std::nullopt;
    return value->first().toLongLong();
}

bool DocumentNumbering::writeCounter(const QString &registerCode, const QString &counterField, qint64 value)
{
    return dm_.registers.updateWhere(Condition().equal(QStringLiteral("RD"), registerCode), {counterField}, {value})
        .has_value();
}

bool DocumentNumbering::writeNumber(Table &header, qint64 number)
{
    if (!header.edit() || !header.setValue(fld::NRD, number))
        return false;
    if (header.post())
        return true;
    // Drops the change after a refused post, so that assign() can start a new edit with another
    // number.
    header.cancel();
    return false;
}

void DocumentNumbering::afterCommit()
{
    // The counters were written past the cursor: show them.
    dm_.registers.refresh();
}

qint64 DocumentNumbering::assign(Table &header)
{
    if (!header.isOpen())
        return 0;
    if (header.state() != TableState::Browse && !saveTable(header))
        return 0;
    if (header.isEmpty())
        return 0;
    // A numbered header leaves here before the lock and the counter are touched, so a repeated
    // call does not use up a number.
    if (const qint64 given = header.integer(fld::NRD); given != 0)
        return given;

    const QString code = header.string(fld::RD);
    const QString year = header.string(fld::ROK);
    const QString month = header.string(fld::MC);
    const bool production = DocumentKinds::isProduction(code);
    // Month 3 selects NR3, an empty month the yearly NR.
    const QString counterField = RegisterMaintenance::counterField(month);

    // The user's answer to the question, valid for the state it was asked about.
    struct Answer {
        // This and the highest number must both be unchanged once the lock is taken again;
        // otherwise the user answered about another state.
        qint64 counter;
        qint64 last;
        // Yes takes last + 1; No keeps counter + 1 unless that number is taken.
        bool correct;
    };
    std::optional<Answer> answer;
    // Must be read before lockRegisters(), because afterwards a transaction is open in either
    // case.
    const bool outerWrite = dm_.registers.inTransaction();

    // Each pass takes the lock and reads afresh. A question can be put in passes 0 to 2; in pass 3
    // a state without a matching answer gets last + 1 unasked, so the loop ends even when other
    // copies keep numbering.
    for (int round = 0;; ++round) {
        if (!lockRegisters())
            return 0;
        qint64 counter = 0;
        if (!production) {
            const auto read = readCounter(code, counterField);
            if (!read) {
                dm_.registers.rollbackTransaction();
                showError(kNoRegister.arg(code));
                return 0;
            }
            counter = *read;
        }
        const qint64 last = lastNumber(code, year, month);
        // Production documents follow the register's documents, not a counter.
        qint64 number = production ? 2 : counter + 1;
        // Counter 7 and last 7 give 8, which fits. Counter 9 and last 7 give 10 against 8, so the
        // question is put. Counter 0 gives 1 and skips the test, so a fresh register asks nothing.
        // Production starts from 2 just to pass the first half: last 5 gives 6, last 0 gives 1,
        // and last 1 leaves the 2.
        if (number > 1 && last + 1 != number) {
            if (production) {
                number = last + 1;
            } else {
                const bool answered = answer && answer->counter == counter && answer->last == last;
                if (!answered && round < kQuestionRounds) {
                    // Never keep other copies waiting while the user reads the question; inside
                    // a document written in one piece the lock stays with that document.
                    if (outerWrite)
                        dm_.registers.commitTransaction();
                    else
                        dm_.registers.rollbackTransaction();
                    answer = Answer{counter, last, askYesNo(kCounterQuestion, MessageIcon::Error)};
                    continue;
                }
                if (!answered || answer->correct)
                    number = last + 1;
            }
        }
        // With counter 5, last 7 and the answer No, 6 is used if it is a gap in the numbers;
        // otherwise the document gets 8.
        if (isTaken(code, year, month, number))
            number = last + 1;
        // The headers' file refuses a taken number: a copy that numbers past the lock (an old
        // program) costs one more look at the real highest number.
        if (!writeNumber(header, number) && !writeNumber(header, lastNumber(code, year, month) + 1)) {
            // Copied before the rollback, so the message tells why the header was refused.
            const QString reason = header.lastError();
            dm_.registers.rollbackTransaction();
            showSaveError(reason);
            return 0;
        }
        // Read back because the second attempt may have posted another number than the one held
        // here, and the counter must get the real one.
        number = header.integer(fld::NRD);
        // The header has been posted by now, so its number is returned even when the counter or
        // the commit fails.
        if (!production && !writeCounter(code, counterField, number)) {
            dm_.registers.rollbackTransaction();
            showSaveError(dm_.registers.lastError());
            return number;
        }
        if (!dm_.registers.commitTransaction())
            showSaveError(dm_.registers.lastError());
        afterCommit();
        return number;
    }
}

DocumentNumbering::Change DocumentNumbering::changeNumber(Table &header, qint64 newNumber)
{
    if (newNumber <= 0) {
        showError(kInvalidNumber);
        return Change::Invalid;
    }
    if (!header.isOpen() || header.isEmpty())
        return Change::Failed;
    if (header.state() != TableState::Browse && !saveTable(header))
        return Change::Failed;
    const QString code = header.string(fld::RD);
    const QString year = header.string(fld::ROK);
    const QString month = header.string(fld::MC);
    // Payment entries hang on the number as the lines do: both would lose their document.
    const auto entries = dm_.lines.exists(InvoicingTables::documentKey(header));
    // A look-up that fails counts as finding entries, so the number is left alone.
    if (entries.value_or(true)) {
        showError(kHasLines);
        return Change::HasLines;
    }
    if (!lockRegisters())
        return Change::Failed;
    // The header's own AUTO is excluded, so giving it the number it already has is not refused as
    // taken.
    if (isTaken(code, year, month, newNumber, header.integer(fld::AUTO))) {
        dm_.registers.rollbackTransaction();
        showError(kNumberTaken);
        return Change::NumberTaken;
    }
    if (!writeNumber(header, newNumber)) {
        const QString reason = header.lastError();
        dm_.registers.rollbackTransaction();
        showSaveError(reason);
        return Change::Failed;
    }
    // The commit is tried only once the counter is written, and failure of either leads to the
    // rollback. After a change to 20 in a yearly register assign() computes 21; with 20 also the
    // highest number, no question follows.
    if (!writeCounter(code, QStringLiteral("NR"), newNumber) || !dm_.registers.commitTransaction()) {
        dm_.registers.rollbackTransaction();
        showSaveError(dm_.registers.lastError());
        return Change::Failed;
    }
    afterCommit();
    return Change::Changed;
}

} // namespace qx
