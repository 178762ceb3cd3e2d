/*
 * Holds the one table of VAT rates and the ways into it: by stored code, by P_12 value and as a
 * list in table order. The pointers handed out lead into a static array, so they stay valid for
 * the whole run and are not to be freed.
 */
#include "exchange/KsefInvoiceWriter.h"

#include "foundation/core/TextHelpers.h"

#include <QList>

// The e-invoice's rates, shared by the writer and the reader of supplier's files.

namespace qx {

namespace {

const KsefInvoiceWriter::Rate kRates[] = {
    {"23", "23", "P_13_1", "P_14_1"}, {"22", "22", "P_13_1", "P_14_1"}, {"8", "8", "P_13_2", "P_14_2"},
    {"7", "7", "P_13_2", "P_14_2"},   {"5", "5", "P_13_3", "P_14_3"},   {"4", "4", "P_13_4", "P_14_4"},
    {"3", "3", "P_13_4", "P_14_4"},   {"0", "0 KR", "P_13_6_1", nullptr}, {"ZW", "zw", "P_13_7", nullptr},
    {"NP", "np I", "P_13_8", nullptr}, {"OO", "oo", "P_13_10", nullptr},
};

} // namespace

const KsefInvoiceWriter::Rate *KsefInvoiceWriter::rateOf(const QString &storedCode)
{
    // Brings " 8" and "zw" to the table's spelling, "8" and "ZW".
    const QString key = text::removeSpaces(storedCode).toUpper();
    for (const Rate &r : kRates)
        if (key == QLatin1String(r.code))
            return &r;
    return nullptr;
}

const KsefInvoiceWriter::Rate *KsefInvoiceWriter::rateOfValue(const QString &p12)
{
    // Case and inner spaces count here, unlike in rateOf: " np I " matches, "NP I" does not.
    for (const Rate &r : kRates)
        if (p12.trimmed() == QLatin1String(r.value))
            return &r;
    return nullptr;
}

QList<const KsefInvoiceWriter::Rate *> KsefInvoiceWriter::rates()
{
    QList<const Rate *> list;
    for (const Rate &r : kRates)
        list << &r;
    return list;
}

} // namespace qx
