#pragma once

#include "foundation/core/CommandLine.h"
#include "foundation/core/Money.h"
#include "foundation/core/Progress.h"
#include "foundation/store/Table.h"
#include "invoicing/data/InvoicingDataModule.h"

#include <QList>
#include <QString>

namespace qx {

// What the document index window does, without the window: the register choice, the month,
// the orders and searches, deletion with its checks, totals and the cell colours.
class DocumentIndex {
public:
    using Order = InvoicingDataModule::DocumentOrder;

    struct RegisterEntry {
        QString code;
        QString name;
        bool monthly = false;
        QString text() const { return entryText(code, name); }
    };
    struct Totals {
        qint64 count = 0;
        Money amount;   // KWOTA
        Money toPay;    // DOZAP
        Money net;      // NETTO
    };
    enum class DeleteResult { Deleted, Nothing, ClosedMonth, Cancelled, LinesRemain };
    enum class Tone { Normal, Due, Overdue, NotConverted, CashMethod };

    explicit DocumentIndex(InvoicingDataModule &dm) : dm_(dm) {}

    // The registers of the main window's list (J to M hidden), ordered by code.
    QList<RegisterEntry> registerEntries();
    // "AFV  - Faktury sprzedaży": the code padded to four characters.
    static QString entryText(const QString &code, const QString &name);

    // Applies a register: the month becomes today's month for monthly registers, else "13";
    // the view goes to its last document.
    bool chooseRegister(const QString &code);
    QString currentRegister() const { return register_; }
    bool isMonthly() const { return monthly_; }
    QString month() const { return month_; }
    void setMonth(const QString &month);
    // After a document was edited: a month filter that would not show it follows it to its
    // month ("13" for a yearly register's blank month), so that a document saved in another
    // month stays in sight. Returns whether the month changed.
    bool followDocumentMonth(const QString &documentMonth);
    bool unsettledOnly() const { return unsettled_; }
    void setUnsettledOnly(bool only);
    Order order() const { return order_; }
    void setOrder(Order order);
    // Column 0-4 of the grid give the orders; other columns none.
    static std::optional<Order> orderOfColumn(int column);
    // A click on a column's title: its order, or the order shown turned the other way when it
    // is already that column's. False for a column that gives no order.
    bool clickColumn(int column);
    // The view is shown from its end to its start (the grid reads it backwards).
    bool descending() const { return descending_; }

    // "Zamień na fakturę" and the invoice-number column belong to these kinds.
    bool canConvert() const;
    bool showsInvoiceNumber() const;
    QString counterpartyCaption() const;

    // Searches move to the nearest document as the user types.
    bool searchNumber(const QString &typed);
    bool searchDate(const QString &typed);
    bool searchNip(const QString &typed);
    bool searchCounterparty(const QString &typed);

    // Deletes the current document: refused in a closed month, asks "Czy Kasować ?", deletes
    // its lines and payments and then the header (kept when anything remains).
    DeleteResult deleteCurrent();

    // "Oznacz wg Kontrahentów": for every contractor whose grouping mark (KONTRAHO Tel2) begins
    // with the symbol, the last document of the view by number. Warns and gives nothing when
    // the description table is closed or no contractor has such a mark.
    QList<Bookmark> markByContractorGroup(const QString &symbol, Progress *progress = nullptr);

    // Totals of the whole view and of the marked documents.
    Totals viewTotals() const;
    Totals totalsOf(const QList<Bookmark> &marked) const;

    // Colours of the amount-to-pay, number and date cells of a document.
    static Tone toPayTone(Money toPay, const QString &dueDate, const QString &today);
    static Tone numberTone(const QString &registerCode, const QString &invoiceNumber);
    static Tone dateTone(bool firmCashMethod, bool documentCashMethod);

    // The command word "szukaj RD=.. ROK=.. MC=.. NRD=..": shows that document. Returns whether
    // a document was found.
    bool showFromCommandLine(const CommandLine &commandLine);

private:
    void apply();
    bool search(Order order, const QVariant &value);
    Condition conditionOfView() const;

    InvoicingDataModule &dm_;
    QString register_;
    bool monthly_ = false;
    QString month_ = QStringLiteral("13");
    bool unsettled_ = false;
    Order order_ = Order::Number;
    bool descending_ = false;
};

} // namespace qx
