// A supplier's e-invoice (FA(3)) as it comes from outside: any bytes pass the schema and the
// reader or are refused with a reason; an invoice taken has lines and totals that add up.
#include "FuzzCheck.h"

#include "exchange/KsefInvoice.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray xml(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    const auto invoice = qx::KsefInvoice::parse(xml, &error);
    if (!invoice) {
        QX_FUZZ_CHECK(!error.isEmpty(), QStringLiteral("refused without a reason"));
        return 0;
    }
    QX_FUZZ_CHECK(!invoice->lines.isEmpty(), invoice->number);
    QX_FUZZ_CHECK(invoice->totalsError().isEmpty(), invoice->number);
    QX_FUZZ_CHECK(invoice->net() + invoice->vat() == invoice->gross, invoice->number);
    QX_FUZZ_CHECK(invoice->hash.size() == 43, invoice->hash);
    return 0;
}
