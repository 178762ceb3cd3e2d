// Amounts and dates as a user types them or an imported file holds them: whatever the text, the
// readers answer without crashing, and what they accept reads back to the same value.
#include "FuzzCheck.h"

#include "foundation/core/Dates.h"
#include "foundation/core/Decimal.h"
#include "foundation/core/Money.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    if (const auto d = qx::Decimal::fromString(text)) {
        QX_FUZZ_CHECK(d->isValid(), text);
        const auto again = qx::Decimal::fromString(d->toString());
        QX_FUZZ_CHECK(again && *again == *d, text);
        // The arithmetic stays exact or says it cannot.
        const qx::Decimal sum = *d + *d;
        QX_FUZZ_CHECK(!sum.isValid() || sum == *d * qx::Decimal::fromInt(2), text);
        (void)d->roundTo(2);
        (void)d->div(qx::Decimal(3, 0), 4);
    }

    QString reason;
    if (const auto m = qx::Money::parseInput(text, &reason)) {
        QX_FUZZ_CHECK(m->isInRange(), text);
        // What the program writes back into a file or shows reads as the amount to the grosz.
        const auto plain = qx::Money::parse(m->formatPlain());
        QX_FUZZ_CHECK(plain && *plain == m->round2(), text);
        const auto shown = qx::Money::parse(m->format());
        QX_FUZZ_CHECK(shown && *shown == m->round2(), text);
    } else {
        QX_FUZZ_CHECK(!reason.isEmpty(), text);
    }

    if (qx::Dates::isValidStoredDate(text)) {
        const QDate d = qx::Dates::fromStored(text);
        QX_FUZZ_CHECK(d.isValid(), text);
        QX_FUZZ_CHECK(qx::Dates::isValidStoredDate(qx::Dates::addDays(text, 1)), text);
    }
    return 0;
}
