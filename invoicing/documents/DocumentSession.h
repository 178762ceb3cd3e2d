#pragma once

#include "foundation/core/Money.h"

#include <QList>
#include <functional>
#include <QString>
#include <QVariant>

namespace qx {

class InvoicingDataModule;

// The life of one document in the invoice editor, without a window: the editor windows bind
// their widgets to it, imports and the command line drive it directly.
//
// It works on the data module's editor cursors: dm.headers (the document), dm.lines (its
// lines, AUTO = 0) and dm.payments (its payment entries, AUTO = 1).
//
//   DocumentSession s(dm);            // installs the editor's field rules on dm
//   s.create("AFV");                   // new header, saved and numbered
//   s.addLine();                       // new line with the register's defaults (not saved)
//   s.setLineMoney("CENA", price);     // calculated, saved, totals follow
//   s.addPayment();                    // payment entry for what is still unpaid
//   s.closePayments();                 // KWOTAZ/DATAZ from the entries, or refused
//
// Every function returns false when the work was refused or a save failed; the reason has
// then been shown through qx::showError.
class DocumentSession {
public:
    explicit DocumentSession(InvoicingDataModule &dm);

    // --- the document ------------------------------------------------------------------------
    // A new document in the register: the header with its defaults, left inserting and not
    // numbered, for fields of its own to be set before its first save. dm.headers then shows
    // the register's documents.
    bool begin(const QString &registerCode);
    // A new document in the register with its defaults, saved and so numbered. dm.headers then
    // shows the register's documents and stands on the new one.
    bool create(const QString &registerCode);
    // Sets a header field through its change rules (due date, advance, currency) and saves.
    bool setHeaderField(const QString &field, const QVariant &value);
    bool setHeaderMoney(const QString &field, Money value);
    // Saves a pending header change (with the posting periods filled as before every save).
    // The first save numbers the document, in the register, year and month of its fields as
    // they are then; a header without a number gets it at whatever save comes first.
    bool saveHeader();
    // What the editor asks before a save that numbers a sales document naming neither a buyer
    // nor a tax number (a number given is never taken back); "" when there is nothing to ask.
    QString numberingQuestion() const;
    // Removes the current document with its lines and payment entries (a new document given
    // up, or one whose filling failed). Its number is not given back.
    bool discard();
    qint64 number() const;
    QString printedNumber() const;

    // --- lines ---------------------------------------------------------------------------------
    // Inserts a new line into dm.lines with the defaults of the register; left inserting.
    bool addLine();
    // Sets a field of the current line as the user types it: the calculated fields run the
    // line calculation and save the line; other fields stay pending until saveLine().
    bool setLineField(const QString &field, const QVariant &value);
    bool setLineMoney(const QString &field, Money value);
    // Saves a pending change of the current line and recomputes the totals.
    bool saveLine();
    // Deletes the current line; the totals follow.
    bool deleteLine();

    // --- payments ("Rozliczenie zapłaty") --------------------------------------------------
    // What the payment window does on showing: an amount paid before entries were kept
    // becomes the first entry.
    bool openPayments();
    // Appends a saved entry dated with the working date; by default for what is unpaid
    // (KWOTA − KWOTAZ).
    bool addPayment(const QString &paymentNumber = {});
    bool addPayment(Money amount, const QString &date, const QString &paymentNumber = {});
    // What the window does on closing: refused with "Wartość zapłat przekracza wartość
    // faktury." when the entries exceed KWOTA; otherwise KWOTAZ becomes their sum and DATAZ the
    // last entry's date when fully paid (blank otherwise), and the header is saved.
    bool closePayments();
    // The sum of the document's payment entries, exact.
    Money paymentsTotal() const;
    // The advance "Wpłacona zaliczka :": Kwotazal, copied to KWOTAZ; saved.
    bool setAdvance(Money amount);

    // --- closing the editor --------------------------------------------------------------
    enum class Question { SaveHeader, SaveLine, SettlePayment };
    struct ClosingQuestion {
        Question kind;
        QString text; // the Yes/No question as asked
    };
    // What closing the editor asks now, in order. Answer one (saveHeader/saveLine or cancel,
    // settlePayment) and ask again: later questions depend on earlier answers.
    QList<ClosingQuestion> closingQuestions() const;
    // Yes to "Czy rozliczyć zapłatę ": the document is paid in full, dated with its issue
    // (sales) or document (purchase) date; existing entries get one for the difference.
    bool settlePayment();
    // What the purchase editor does after the save questions: every line whose declaration
    // code is a purchase code ("V...") is rewritten in the normalized form for its register and
    // saved. Returns false when a save failed.
    bool normalizePurchaseCodes();
    // The warning the sales editor shows on closing under the month filter, "" for none.
    QString bookingMonthWarning(const QString &monthFilter) const;

    // Closing a document, for the editor and the command line alike: the closing questions in
    // turn (an answer may change what is asked next; each is asked once), then, for a document
    // on file, the purchase lines' codes in their normalized form and the hand-off to the
    // settlements program. The caller asks (a window asks the user, the command line answers
    // "No") and shows the warning it is given.
    struct Closing {
        std::function<bool(const ClosingQuestion &)> ask;
        // Saves the header when the user says so; empty: saveHeader(). The editor's own save
        // asks its numbering question and shows the saved header.
        std::function<bool()> saveHeader = {};
        QString monthFilter = {};
    };
    enum class Closed {
        Done,     // closed; the document is as the answers left it
        StayOpen, // a save the user asked for failed: the document stays open to be mended
        Dropped,  // a new document the user chose not to save: it is gone
    };
    struct ClosingOutcome {
        Closed result;
        QString warning; // the posting-month warning, "" for none
    };
    ClosingOutcome close(const Closing &how);

private:
    // The two halves of saveHeader: writing a pending change, and numbering an unnumbered header.
    bool writeHeader();
    bool numberHeader();
    int nextPaymentPosition() const;
    bool isPurchase() const;

    InvoicingDataModule &dm_;
};

} // namespace qx
