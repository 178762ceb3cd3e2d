/*
 * Takes one document from its first header row to the closing of the editor by moving the data
 * module's header, line and payment cursors through insert, edit and save. Header changes end in
 * saveHeader, which writes and numbers the row in one transaction while NRD is 0; adding a line or
 * working on payments calls it first, so that lines and entries belong to a saved header.
 * Calculated line values go through InvoiceRules, and payment sums are read from the table, so a
 * pending entry has to be saved before it counts. Between calls the session remembers nothing
 * itself: table states and cursor positions carry everything.
 */
#include "invoicing/documents/DocumentSession.h"
#include "qx/FieldNames.h"

#include "vatregister/PurchaseVatCode.h"

#include "invoicing/data/InvoicingTables.h"

#include "foundation/core/Messages.h"
#include "foundation/startup/Session.h"
#include "foundation/store/Table.h"
#include "invoicing/registers/DocumentKinds.h"
#include "invoicing/registers/DocumentNumbering.h"
#include "invoicing/documents/DocumentTransaction.h"
#include "invoicing/documents/InvoiceRules.h"
#include "invoicing/data/InvoicingDataModule.h"
#include "invoicing/documents/NewDocument.h"
#include "invoicing/registers/RegisterMaintenance.h"
#include "invoicing/payments/SettlementsHandOff.h"

namespace qx {

namespace {

const QString kPaymentsExceed = QStringLiteral("Wartość zapłat przekracza wartość faktury.");
const QString kSaveChanges = QStringLiteral("Czy zapisać zmiany ?");
const QString kSettle = QStringLiteral("Czy rozliczyć zapłatę ");
const QString kBookingMonth = QStringLiteral("Miesiąc księgowania niezgodny z datą wystawienia.");
const QString kNoBuyer = QStringLiteral("Dokument nie ma nabywcy ani numeru NIP.\rCzy zapisać go i nadać mu numer ?");

// New-line defaults by the register's first letter.
enum class RateDefault { None, Highest };
// Found by the upper-cased first letter of the register code; a letter in no row leaves rate and
// DEK blank. "AFV" matches "ABEFI": a register outside the EU gets the highest rate and "S.00", an
// EU register a blank rate and "S.11".
const struct {
    const char *kinds;
    RateDefault rate;       // outside EU registers; an EU register always leaves SVAT blank
    const char *dek;        // outside EU registers
    const char *euDek;
} kLineDefaults[] = {
    {"ABEFI", RateDefault::Highest, "S.00", "S.11"},
    {"CD", RateDefault::Highest, "VXP1", "VXP1"},
    {"NO", RateDefault::None, "VCP1", "VAP1"},
};

// Blank text and a bare ".." count as no date. The digits are not checked, so other text passes as
// a date.
bool isDate(const QString &text)
{
    const QString t = text.trimmed();
    return !t.isEmpty() && t != QStringLiteral("..");
}

// A row being inserted counts as well as one being changed, since both hold values not yet saved.
bool isEditing(const Table &t)
{
    return t.state() == TableState::Edit || t.state() == TableState::Insert;
}

} // namespace

// Holds only a reference, so the data module must outlive the session.
DocumentSession::DocumentSession(InvoicingDataModule &dm)
    : dm_(dm)
{
}

bool DocumentSession::begin(const QString &registerCode)
{
    const auto reg = RegisterMaintenance::find(dm_.registers, registerCode);
    if (!reg) {
        showError(QStringLiteral("Nieznany rejestr dokumentów: %1").arg(registerCode));
        return false;
    }
    // The code as the register table gives it, not as typed, goes into both the selection and the
    // new header, so the two agree.
    dm_.selectDocuments(reg->code, QStringLiteral("13"), false);
    return NewDocument::insertHeader(dm_, reg->code);
}

bool DocumentSession::create(const QString &registerCode)
{
    return begin(registerCode) && saveHeader();
}

bool DocumentSession::setHeaderField(const QString &field, const QVariant &value)
{
    ensureEditing(dm_.headers);
    if (!dm_.headers.setValue(field, value)) {
        showError(dm_.headers.lastError());
        // Cancelling drops every pending header change, not just this field; a header still being
        // inserted is given up altogether.
        dm_.headers.cancel();
        return false;
    }
    return saveHeader();
}

bool DocumentSession::setHeaderMoney(const QString &field, Money value)
{
    // Money travels as whole ten-thousandths: 12.50 is handed over as 125000.
    return setHeaderField(field, QVariant(qint64(value.units())));
}

bool DocumentSession::saveHeader()
{
    const Table &h = dm_.headers;
    // NRD 0 alone is not enough: with no row at all there is nothing to number, so a row on file
    // or one being inserted is required too.
    const bool firstNumber = h.integer(fld::NRD) == 0
                             && (h.state() == TableState::Insert || !h.isEmpty());
    if (!firstNumber)
        return writeHeader();
    // The header and its number are written together: a refusal gives the number back and
    // leaves no header without a number behind.
    DocumentTransaction numbered(dm_, DocumentTransaction::Scope::NewDocument);
    QString reason;
    if (!numbered.begin(&reason)) {
        showSaveError(reason);
        return false;
    }
    // Leaving here without commit lets the transaction object go out of scope, which takes back
    // the written header and the number together.
    if (!writeHeader() || !numberHeader())
        return false;
    if (!numbered.commit(&reason)) {
        showSaveError(reason);
        return false;
    }
    return true;
}

// Uses the same test for an unnumbered header as saveHeader, which does not ask this itself: a
// caller that wants the question put must call it before saving. A name or a tax number alone is
// enough to keep it quiet, but spaces do not count as either.
QString DocumentSession::numberingQuestion() const
{
    const Table &h = dm_.headers;
    const bool unnumbered = h.integer(fld::NRD) == 0
                            && (h.state() == TableState::Insert || !h.isEmpty());
    if (!unnumbered || isPurchase())
        return {};
    const bool named = !h.string(fld::ONAZ1).trimmed().isEmpty()
                       || !h.string(fld::ONIP).trimmed().isEmpty();
    return named ? QString() : kNoBuyer;
}

bool DocumentSession::writeHeader()
{
    // Nothing pending counts as success, so a header already on file without a number goes
    // straight on to numbering.
    if (!isEditing(dm_.headers))
        return true;
    // Fills fields of the header, so it has to run while the row can still be changed.
    NewDocument::beforeSave(dm_, dm_.headers);
    return saveTable(dm_.headers);
}

bool DocumentSession::numberHeader()
{
    const Table &h = dm_.headers;
    if (h.isEmpty() || h.integer(fld::NRD) != 0)
        return true;
    // A result of 0 or less means no number was assigned; saveHeader then leaves without
    // committing.
    return DocumentNumbering(dm_).assign(dm_.headers) > 0;
}

bool DocumentSession::discard()
{
    Table &h = dm_.headers;
    // A header never saved has nothing on file, so cancelling the insert is enough.
    if (h.state() == TableState::Insert) {
        h.cancel();
        return true;
    }
    if (dm_.lines.state() != TableState::Browse)
        dm_.lines.cancel();
    if (dm_.payments.state() != TableState::Browse)
        dm_.payments.cancel();
    // Dropping the edit first makes documentKey below build the key from the filed values, not
    // from an unsaved change to them.
    if (h.state() == TableState::Edit)
        h.cancel();
    if (h.isEmpty())
        return true;
    // Lines and payment entries share the document's key; one statement takes both.
    const auto removed = dm_.lines.removeWhere(InvoicingTables::documentKey(h));
    if (!removed || !h.remove()) {
        showSaveError(removed ? h.lastError() : dm_.lines.lastError());
        return false;
    }
    h.flush();
    // The rows were removed by condition and not through the cursors, so both cursors have to be
    // read again.
    dm_.lines.refresh();
    dm_.payments.refresh();
    return true;
}

qint64 DocumentSession::number() const
{
    return dm_.headers.integer(fld::NRD);
}

QString DocumentSession::printedNumber() const
{
    return DocumentNumbering(dm_).printedNumber(dm_.headers);
}

bool DocumentSession::addLine()
{
    // Inserting the first line saves the header first.
    if (!saveHeader())
        return false;
    const QString code = dm_.headers.string(fld::RD);
    const auto reg = RegisterMaintenance::find(dm_.registers, code);
    if (!reg)
        return false;
    const DocumentKind *kind = DocumentKinds::of(code);
    const QChar letter = code.isEmpty() ? QChar() : code.at(0).toUpper();
    // Worked out before the insert below adds a half-filled row.
    const int position = InvoiceRules::nextPosition(dm_);

    QString rate;
    QString dek;
    for (const auto &d : kLineDefaults) {
        if (!QLatin1String(d.kinds).contains(letter))
            continue;
        dek = QLatin1String(reg->eu ? d.euDek : d.dek);
        // C and D take the highest rate in every register, the others not in EU registers.
        const bool euBlank = reg->eu && letter != QLatin1Char('C') && letter != QLatin1Char('D');
        if (d.rate == RateDefault::Highest && !euBlank)
            rate = dm_.highestRateCode();
    }
    QString ledgerColumn;
    if (const auto k = dm_.registers.firstValue(QStringLiteral("KKONTO"), Condition().equal(QStringLiteral("RD"), reg->code)))
        ledgerColumn = k->toString();
    // A register without transfer gets neither ledger column nor DEK on its lines; the default
    // rate stays.
    if (!reg->transfer) {
        ledgerColumn.clear();
        dek.clear();
    }

    // Stays in force until the function returns. With calculation on, setting a default such as
    // SVAT could calculate and save the line before it is filled in.
    CalculationOffGuard quiet(dm_.switches);
    dm_.lines.insert();
    if (dm_.lines.state() != TableState::Insert)
        return false;
    // Lines and payment entries lie in one table; AUTO 0 makes this row a line, 1 would make it a
    // payment entry.
    dm_.lines.setValue(fld::AUTO, 0);
    dm_.lines.setValue(fld::POZ, position);
    // An unknown document kind is treated as no correction and leaves the mark blank.
    dm_.lines.setValue(fld::KOREKTA, kind && kind->correction ? QStringLiteral("*") : QString());
    if (!rate.isEmpty())
        dm_.lines.setValue(fld::SVAT, rate);
    if (!dek.isEmpty())
        dm_.lines.setValue(fld::DEK, dek);
    if (!ledgerColumn.isEmpty())
        dm_.lines.setValue(fld::KKONTO, ledgerColumn);
    return true;
}

bool DocumentSession::setLineField(const QString &field, const QVariant &value)
{
    ensureEditing(dm_.lines);
    const auto calculated = InvoiceRules::lineFieldOf(field);
    // A field outside the calculation, or any field while calculation is off, is only stored and
    // waits for saveLine.
    if (!calculated || dm_.switches.isCalculationOff()) {
        if (dm_.lines.setValue(field, value))
            return true;
        showError(dm_.lines.lastError());
        return false;
    }
    // What the field's rule does, here with the save's outcome known.
    {
        // Keeps the field's own rule from calculating too, so the work is done once, below, where
        // the save's result can be returned. The guard ends with this block: calculateLine and
        // saveLine must run with the switch back as it was.
        CalculationOffGuard quiet(dm_.switches);
        if (!dm_.lines.setValue(field, value)) {
            showError(dm_.lines.lastError());
            return false;
        }
    }
    InvoiceRules::calculateLine(dm_, *calculated);
    return InvoiceRules::saveLine(dm_);
}

bool DocumentSession::setLineMoney(const QString &field, Money value)
{
    return setLineField(field, QVariant(qint64(value.units())));
}

bool DocumentSession::saveLine()
{
    // With nothing pending this succeeds without recomputing the totals.
    if (!isEditing(dm_.lines))
        return true;
    return InvoiceRules::saveLine(dm_);
}

bool DocumentSession::deleteLine()
{
    return InvoiceRules::deleteLine(dm_);
}

int DocumentSession::nextPaymentPosition() const
{
    const Table &h = dm_.headers;
    // Continues from the highest POZ among the entries, not from their count: with entries 1 and 3
    // left the next is 4. With no entries it starts at 1.
    const auto last = dm_.payments.highest(QStringLiteral("POZ"),
                                           InvoicingTables::documentKey(h).equal(QStringLiteral("AUTO"), 1));
    return last && !last->isNull() ? int(last->toLongLong()) + 1 : 1;
}

bool DocumentSession::isPurchase() const
{
    const DocumentKind *kind = DocumentKinds::of(dm_.headers.string(fld::RD));
    // A register whose kind is unknown is treated as sales.
    return kind && kind->editor == EditorKind::Purchase;
}

Money DocumentSession::paymentsTotal() const
{
    // Money is stored as whole ten-thousandths, so the file's sum is exact.
    const Table &h = dm_.headers;
    const auto sum = dm_.payments.sum(QStringLiteral("WBRUTTO"),
                                      InvoicingTables::documentKey(h).equal(QStringLiteral("AUTO"), 1));
    return Money::fromUnits(sum ? sum->toLongLong() : 0);
}

bool DocumentSession::openPayments()
{
    if (!saveHeader())
        return false;
    dm_.payments.first();
    const Money paid = dm_.headers.money(fld::KWOTAZ);
    // Only an amount on the header with no entry behind it is turned into an entry, so opening the
    // payments again does not add it twice.
    if (!dm_.payments.isEmpty() || paid.isZero())
        return true;
    const QString paidOn = dm_.headers.string(fld::DATAZ);
    return addPayment(paid, isDate(paidOn) ? paidOn : dm_.headers.string(fld::DATAS));
}

bool DocumentSession::addPayment(const QString &paymentNumber)
{
    // With KWOTA 100 and KWOTAZ 30 the entry is 70. KWOTAZ follows the entries in closePayments,
    // so that has to run before the remainder is asked for again.
    return addPayment(dm_.headers.money(fld::KWOTA) - dm_.headers.money(fld::KWOTAZ),
                      dm_.context().workingDate, paymentNumber);
}

bool DocumentSession::addPayment(Money amount, const QString &date, const QString &paymentNumber)
{
    // The entry hangs on the document's key, so the header must be on file first.
    if (!saveHeader())
        return false;
    const int position = nextPaymentPosition();
    Table &p = dm_.payments;
    p.insert();
    if (p.state() != TableState::Insert)
        return false;
    p.setValue(fld::AUTO, 1);
    p.setValue(fld::POZ, position);
    p.setValue(fld::KOREKTA, QString());
    p.setValue(fld::DATA, date);
    if (!paymentNumber.isEmpty())
        p.setValue(fld::NAZWA, paymentNumber);
    p.setMoney(fld::WBRUTTO, amount);
    return saveTable(p);
}

bool DocumentSession::closePayments()
{
    // The sum below is read from the table, so an entry still being typed has to be saved to be
    // counted.
    if (isEditing(dm_.payments) && !saveTable(dm_.payments))
        return false;
    const Money sum = paymentsTotal();
    const Money total = dm_.headers.money(fld::KWOTA);
    if (sum > total) {
        showError(kPaymentsExceed);
        return false;
    }
    QString lastDate;
    if (!dm_.payments.isEmpty()) {
        // Takes the last entry in cursor order, which need not be the one with the latest date.
        dm_.payments.last();
        lastDate = dm_.payments.string(fld::DATA);
    }
    CalculationOffGuard quiet(dm_.switches);
    ensureEditing(dm_.headers);
    dm_.headers.setMoney(fld::KWOTAZ, sum);
    // With KWOTA 100, entries of 60 and 40 set DATAZ to the date of the last one; 60 alone sets
    // KWOTAZ to 60 and clears DATAZ.
    if (sum == total)
        dm_.headers.setValue(fld::DATAZ, lastDate);
    else
        dm_.headers.clearValue(fld::DATAZ);
    return saveHeader();
}

bool DocumentSession::setAdvance(Money amount)
{
    // Copying the advance to KWOTAZ is left to the field's change rule, so this must not run with
    // calculation switched off.
    return setHeaderMoney(fld::Kwotazal, amount);
}

QList<DocumentSession::ClosingQuestion> DocumentSession::closingQuestions() const
{
    QList<ClosingQuestion> questions;
    if (isEditing(dm_.headers))
        questions.append({Question::SaveHeader, kSaveChanges});
    if (isEditing(dm_.lines))
        questions.append({Question::SaveLine, kSaveChanges});
    const Table &h = dm_.headers;
    // The sales editor compares the due date with the issue date, the purchase editor with
    // the document date.
    const QString dated = h.string(isPurchase() ? QStringLiteral("DATAS") : QStringLiteral("DATA"));
    // Asked only when the payment falls due on the document's own day and the amounts differ. The
    // dates are compared as text, so both fields must be written alike.
    if (h.money(fld::KWOTA) != h.money(fld::KWOTAZ)
        && h.string(fld::TERMINZ) == dated)
        questions.append({Question::SettlePayment, kSettle});
    return questions;
}

bool DocumentSession::settlePayment()
{
    if (!saveHeader())
        return false;
    Table &h = dm_.headers;
    const Money total = h.money(fld::KWOTA);
    {
        CalculationOffGuard quiet(dm_.switches);
        ensureEditing(h);
        h.setValue(fld::DATAZ, h.string(isPurchase() ? QStringLiteral("DATAS") : QStringLiteral("DATA")));
        h.setMoney(fld::KWOTAZ, total);
    }
    if (!saveHeader())
        return false;
    // Without entries the header's amount and date are the whole settlement. Where entries exist
    // they must add up to it as well: with a total of 100 and entries of 60, one of 40 is added.
    dm_.payments.first();
    if (dm_.payments.isEmpty())
        return true;
    const Money sum = paymentsTotal();
    if (sum == total)
        return true;
    const QString paidOn = h.string(fld::DATAZ);
    return addPayment(total - sum, isDate(paidOn) ? paidOn : h.string(fld::DATAS));
}

bool DocumentSession::normalizePurchaseCodes()
{
    Table &l = dm_.lines;
    // A closed table has nothing to rewrite and counts as success. A line being edited is refused,
    // because the walk below would move the cursor off it.
    if (!l.isOpen() || isEditing(l))
        return !isEditing(l);
    const QString rd = dm_.headers.string(fld::RD);
    const QChar registerClass = rd.isEmpty() ? QChar() : rd.at(0);
    const Bookmark here = l.bookmark();
    bool saved = true;
    for (l.first(); !l.eof(); l.next()) {
        const QString code = l.string(fld::DEK);
        if (!code.startsWith(u'V'))
            continue;
        const QString normal = PurchaseVatCode::decode(registerClass, code).code;
        // Lines already in normalized form are not written again.
        if (normal == code)
            continue;
        ensureEditing(l);
        l.setValue(fld::DEK, normal);
        // The save stands before "&& saved" so that it still runs after an earlier failure; the
        // other way round, one failed line would leave the rest untouched.
        saved = saveTable(l) && saved;
    }
    l.gotoBookmark(here);
    return saved;
}

QString DocumentSession::bookingMonthWarning(const QString &monthFilter) const
{
    if (isPurchase() || monthFilter != QStringLiteral("13"))
        return {};
    // Characters 6 and 7 of DATA are the month in a date written year-month-day. MC "04" against a
    // date in month "03" gives the warning.
    const Table &h = dm_.headers;
    const QString month = h.string(fld::MC);
    // A yearly register's documents have no booking month to disagree with.
    return !month.isEmpty() && month != h.string(fld::DATA).mid(5, 2) ? kBookingMonth : QString();
}

DocumentSession::ClosingOutcome DocumentSession::close(const Closing &how)
{
    // Must be read before the questions, since saving or cancelling the header changes its state.
    const bool newDocument = dm_.headers.state() == TableState::Insert;
    QList<Question> asked;
    // The questions are worked out afresh each round because an answer can raise or remove
    // another. The asked list ends the loop: a refused settlement leaves its condition true and
    // would otherwise come back forever.
    for (;;) {
        const auto questions = closingQuestions();
        const auto next = std::find_if(questions.cbegin(), questions.cend(),
                                       [&asked](const ClosingQuestion &q) { return !asked.contains(q.kind); });
        if (next == questions.cend())
            break;
        // The caller must set ask; calling an empty std::function throws.
        const bool yes = how.ask(*next);
        switch (next->kind) {
        case Question::SaveHeader:
            if (yes && !(how.saveHeader ? how.saveHeader() : saveHeader()))
                return {Closed::StayOpen, {}};
            if (!yes)
                dm_.headers.cancel();
            break;
        case Question::SaveLine:
            if (yes && !saveLine())
                return {Closed::StayOpen, {}};
            if (!yes)
                dm_.lines.cancel();
            break;
        case Question::SettlePayment:
            if (yes)
                settlePayment();
            break;
        }
        asked.append(next->kind);
        // A new document given up is gone: nothing more is asked about it.
        if (newDocument && !yes && next->kind == Question::SaveHeader)
            return {Closed::Dropped, {}};
    }
    // True only for a header with no change pending, so neither the code rewriting nor the
    // hand-off runs on an unsaved one.
    const bool onFile = dm_.headers.state() == TableState::Browse && !dm_.headers.isEmpty();
    if (onFile && isPurchase())
        normalizePurchaseCodes();
    ClosingOutcome outcome{Closed::Done, bookingMonthWarning(how.monthFilter)};
    if (onFile)
        SettlementsHandOff::run(dm_, isPurchase());
    return outcome;
}

} // namespace qx
