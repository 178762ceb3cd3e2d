/*
 * Shared helpers answer by value and keep no state, while CorrectedDocuments follows a correction
 * back to its source document. find splits the key in NRDZ1, picks the register, opens the files
 * of that year through the data module and reads the row it lands on. Whatever cannot be resolved
 * on the way ends in nullopt.
 */
#include "invoicing/printing/PrintoutRules.h"

#include "foundation/core/TextHelpers.h"
#include "foundation/store/Table.h"
#include "invoicing/data/InvoicingDataModule.h"
#include "foundation/registers/NumberMask.h"
#include "qx/FieldNames.h"

namespace qx::printout {

bool kindIn(QChar kind, const char *kinds)
{
    for (const char *k = kinds; *k; ++k)
        if (kind == QLatin1Char(*k))
            return true;
    return false;
}

bool foreignCurrency(const QString &waluta)
{
    const QString currency = text::removeSpaces(waluta);
    return !currency.isEmpty() && currency != QLatin1String("PLN");
}

Money inCurrency(Money zloty, Money rate)
{
    if (rate.isZero())
        return Money();
    // The quotient keeps six places before the final rounding: 100,00 at 4,3210 is 23,1427... and
    // becomes 23,14.
    return round2(zloty.toDecimal().div(rate.toDecimal(), 6));
}

QString quantityText(double quantity)
{
    return Decimal::fromDouble(quantity).normalized().toString().replace(u'.', u',');
}

QString correctedDocumentWords(QChar correctedKind)
{
    if (kindIn(correctedKind, "AC"))
        return QStringLiteral("DO FAKTURY VAT ");
    if (correctedKind == u'B')
        return QStringLiteral("DO KOREKTY FAKTURY VAT ");
    return QStringLiteral("DO RACHUNKU ");
}

struct CorrectedDocuments::YearFiles {
    Table headers{QStringLiteral("NAGFAKS")};
    Table registers{QStringLiteral("RD")};
    bool open = false;
};

CorrectedDocuments::CorrectedDocuments(InvoicingDataModule &dm) : dm_(dm) {}

CorrectedDocuments::~CorrectedDocuments() = default;

std::optional<CorrectedDocuments::Found> CorrectedDocuments::find(const Table &h)
{
    const QString key = h.string(fld::NRDZ1);
    const QString year = key.left(4);
    const QString month = key.mid(4, 2).trimmed();
    // A key of "202403   17" splits into year "2024", month "03" and number 17. Text that is not a
    // number converts to 0, which the check below rejects.
    const qint64 number = text::removeSpaces(key.mid(6)).toLongLong();
    QString rd = h.string(fld::RD);
    if (!h.value(fld::B1).toBool() && !rd.isEmpty()) {
        const QChar first = rd[0];
        rd[0] = first == u'B' ? u'A' : first == u'D' ? u'C' : first == u'S' ? u'R' : first;
    }
    if (number <= 0 || rd.isEmpty())
        return std::nullopt;
    std::shared_ptr<YearFiles> &files = years_[year];
    // A year whose files failed to open stays in the hash as well, so later look-ups there return
    // nothing without another attempt.
    if (!files) {
        files = std::make_shared<YearFiles>();
        files->open = dm_.openOfYear(files->headers, QStringLiteral("NAGFAKS"), year)
            && dm_.openOfYear(files->registers, QStringLiteral("RD"), year);
    }
    // locate must come first: the mask, the date and the KSeF number are all taken from the row it
    // leaves current.
    if (!files->open
        || !files->headers.locate({QStringLiteral("RD"), QStringLiteral("ROK"), QStringLiteral("MC"), QStringLiteral("NRD")},
                                  {rd, year, month, number}))
        return std::nullopt;
    const auto mask = files->registers.firstValue(QStringLiteral("WZOR"), Condition::key({QStringLiteral("RD")}, {rd}));
    if (!mask || mask->isNull())
        return std::nullopt;
    return Found{rd[0], NumberMask::decode(mask->toString(), files->headers), files->headers.string(fld::DATA),
                 files->headers.hasField(fld::KSEF) ? files->headers.string(fld::KSEF).trimmed() : QString()};
}

} // namespace qx::printout
