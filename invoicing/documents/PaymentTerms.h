#pragma once

#include <QString>

namespace qx {

class Table;

// The payment due date: the number of days named in the payment method's text after the
// issue date.
class PaymentTerms {
public:
    // The first number in the text: "przelew 14 dni" is 14, "30/60 dni" is 30 (the first
    // term; joining every digit would make it 3060 days), a text without digits is 0.
    static int days(const QString &paymentMethod);
    // The issue date moved by those days by the calendar; empty when the date is not valid.
    static QString dueDate(const QString &issueDate, const QString &paymentMethod);
    // Sets the header's TERMINZ from its DATA and SPZ; a header without a valid issue date
    // keeps its due date. The header must be in edit or insert state.
    static void applyTo(Table &header);
};

} // namespace qx
