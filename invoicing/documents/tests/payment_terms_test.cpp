/*
 * Checks that the number of days is read from the text of a payment method and that the due date
 * follows from it by calendar days.
 */
#include "invoicing/documents/PaymentTerms.h"

#include <gtest/gtest.h>

using namespace qx;

TEST(PaymentTermsTest, DaysAndDueDateFromThePaymentMethod)
{
    // The first number counts, so "30/60 dni" gives 30; no number, or one as long as an account
    // number, gives 0 and the issue date itself. A blank or impossible issue date such as
    // 2019.02.30 gives a blank due date.
    const struct {
        const char *method;
        int days;
        const char *issued;
        const char *due;
    } cases[] = {
        {"przelew 14 dni", 14, "2019.01.25", "2019.02.08"},
        {"przelew 14 dni", 14, "2020.02.20", "2020.03.05"}, // leap February
        {"przelew 14 dni", 14, "2019.02.20", "2019.03.06"},
        {"przelew 14 dni", 14, "2019.12.25", "2020.01.08"}, // into the next year
        {"30/60 dni", 30, "2019.01.25", "2019.02.24"},
        {"przelew 7", 7, "2019.01.25", "2019.02.01"},
        {"gotówka", 0, "2019.01.25", "2019.01.25"},
        {"", 0, "2019.01.25", "2019.01.25"},
        {"konto 12345678901234567890", 0, "2019.01.25", "2019.01.25"},
        {"przelew 14 dni", 14, "", ""},
        {"przelew 14 dni", 14, "2019.02.30", ""},
    };
    for (const auto &c : cases) {
        const QString method = QString::fromUtf8(c.method);
        EXPECT_EQ(PaymentTerms::days(method), c.days) << c.method;
        EXPECT_EQ(PaymentTerms::dueDate(QString::fromLatin1(c.issued), method), QString::fromLatin1(c.due))
            << c.method << " " << c.issued;
    }
}
