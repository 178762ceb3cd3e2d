/*
 * Derives a due date from free text: the first run of digits in the payment method is taken as
 * days and added to the issue date, and applyTo writes the result into the header.
 */
#include "invoicing/documents/PaymentTerms.h"
#include "qx/FieldNames.h"

#include "foundation/core/Dates.h"
#include "foundation/store/Table.h"

namespace qx {

int PaymentTerms::days(const QString &paymentMethod)
{
    qsizetype i = 0;
    while (i < paymentMethod.size() && !paymentMethod.at(i).isDigit())
        ++i;
    qint64 n = 0;
    for (; i < paymentMethod.size() && paymentMethod.at(i).isDigit(); ++i) {
        // The limit is tested after each digit, so n stays below 1,000,000 and a long run cannot
        // overflow.
        n = n * 10 + paymentMethod.at(i).digitValue();
        if (n > 99999) // a run of digits that is no number of days (an account number)
            return 0;
    }
    return int(n);
}

QString PaymentTerms::dueDate(const QString &issueDate, const QString &paymentMethod)
{
    return Dates::addDays(issueDate, days(paymentMethod));
}

void PaymentTerms::applyTo(Table &header)
{
    const QString due = dueDate(header.string(fld::DATA), header.string(fld::SPZ));
    if (!due.isEmpty())
        header.setValue(fld::TERMINZ, due);
}

} // namespace qx
