/*
 * Copies documents into new ones of the same registers, either in the working year or in another
 * year. Both entry points switch the totals off, ask for the options, check them and read every
 * source into memory before the first copy is written. Each copy then has a transaction of its
 * own: header, dates and their rules, lines with an optional price change, totals, commit. A
 * failure therefore loses the copy in hand but not those already committed. For another year the
 * sources must be read before the data module changes over.
 */
#include "invoicing/corrections/DocumentCopy.h"
#include "qx/FieldNames.h"

#include "foundation/core/Messages.h"
#include "foundation/startup/Session.h"
#include "foundation/store/Table.h"
#include "invoicing/corrections/DocumentSnapshot.h"
#include "invoicing/data/InvoicingDataModule.h"
#include "invoicing/documents/DocumentSession.h"
#include "invoicing/documents/DocumentTotals.h"
#include "invoicing/documents/DocumentTransaction.h"
#include "invoicing/documents/InvoiceRules.h"
#include "invoicing/documents/LineCalculator.h"
#include "invoicing/documents/NewDocument.h"
#include "invoicing/documents/PaymentTerms.h"

#include <QDate>
#include <QFileInfo>
#include <QRegularExpression>

namespace qx {

namespace {

constexpr qint64 kFourDecimalPrices = 16; // bit of the settings' L3

// What a copy does not take from its source: its key and dates, what was paid, the posting
// periods, the corrected document and the invoice a source was turned into (a copied goods note
// would count as converted), the advance never paid on the copy.
const QStringList kHeaderNotCopied = {
    QStringLiteral("NRD"),    QStringLiteral("MC"),    QStringLiteral("AUTO"),  QStringLiteral("ROK"),
    QStringLiteral("DATA"),   QStringLiteral("DATAS"), QStringLiteral("DATAZ"), QStringLiteral("KWOTAZ"),
    QStringLiteral("A2"),     QStringLiteral("A3"),    QStringLiteral("NRDZ1"), QStringLiteral("NRDZ2"),
    QStringLiteral("Kwotazal"),
};
// The new line keeps the key that addLine gave it. POZ is not listed, so a copied line keeps its
// source's position, unlike in a conversion, where positions are counted anew.
const QStringList kLineKeys = {QStringLiteral("RD"), QStringLiteral("ROK"), QStringLiteral("NRD"),
                               QStringLiteral("MC"), QStringLiteral("AUTO")};

std::optional<Decimal> percentOf(const QString &typed)
{
    // A decimal comma is accepted: "-5,5" is parsed as -5.5. Blank text gives nothing, which
    // optionsRefusal treats as an error when prices are to change.
    QString text = typed.trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    if (text.isEmpty())
        return std::nullopt;
    return Decimal::fromString(text);
}

bool isDate(const QString &text)
{
    // The text must also name a real day: 2026.02.30 has the right shape but is not valid.
    return QDate::fromString(text.trimmed(), QStringLiteral("yyyy.MM.dd")).isValid();
}

// One copy, written whole or not at all; dm.headers stands on it afterwards.
std::optional<DocumentKey> writeCopy(InvoicingDataModule &dm, const DocumentSnapshot &source,
                                     const std::optional<Decimal> &percent, const QString &issueDate,
                                     const QString &saleDate)
{
    // Settings that are not open count as the bit being off. An L3 of 20 has the bit (20 & 16 =
    // 16), an L3 of 15 does not.
    const bool fourDecimals = dm.settings.isOpen() && (dm.settings.integer(fld::L3) & kFourDecimalPrices) != 0;
    DocumentTransaction whole(dm, DocumentTransaction::Scope::NewDocument);
    QString reason;
    if (!whole.begin(&reason)) {
        showSaveError(reason);
        return std::nullopt;
    }
    DocumentSession session(dm);
    if (!session.begin(source.key.registerCode))
        return std::nullopt;
    Table &h = dm.headers;
    {
        CalculationOffGuard quiet(dm.switches);
        // RD is not among the exceptions, but the session was begun on the source's own register,
        // so the value is the same. The dates are set after the copy and are themselves excluded
        // from it.
        source.copyHeaderInto(h, kHeaderNotCopied);
        h.setValue(fld::DATA, issueDate);
        h.setValue(fld::DATAS, saleDate);
    }
    // The issue date's rules: a closed month, the month of a monthly register; then the due date.
    if (const RuleOutcome date = NewDocument::issueDateChanged(dm, h, QString()); !date.isOk()) {
        // Only an error stops the copy, and the header not yet saved is cancelled with it. Any
        // other outcome that is not ok is shown as a warning and the copying goes on.
        if (date.isError()) {
            showError(date.text);
            h.cancel();
            return std::nullopt;
        }
        showWarning(date.text);
    }
    InvoiceRules::updateDueDate(dm);
    if (!session.saveHeader())
        return std::nullopt;

    for (const DocumentSnapshot::Fields &line : source.lines) {
        if (!session.addLine())
            return std::nullopt;
        Table &l = dm.lines;
        {
            // The stored amounts are taken as they are. A line whose price does not change is
            // saved with them and is not calculated again.
            CalculationOffGuard quiet(dm.switches);
            DocumentSnapshot::copyInto(l, line, kLineKeys);
        }
        // percent is empty when no price change was asked for. A line with a material index keeps
        // its price even when one was.
        if (percent && l.string(fld::INDEKS).trimmed().isEmpty()) {
            {
                CalculationOffGuard quiet(dm.switches);
                l.setMoney(fld::CENA, DocumentCopy::raisedPrice(l.money(fld::CENA), *percent, fourDecimals));
            }
            // The copied amounts still belong to the old price, so the line is worked out again
            // from the new one. The guard above covers only the setting of the price and has ended
            // by now.
            InvoiceRules::calculateLine(dm, LineField::Price);
        }
        if (!saveTable(l))
            return std::nullopt;
    }
    // The copy's totals at once, from the lines as they now are.
    if (!DocumentTotals::recompute(dm, h, dm.lines))
        return std::nullopt;
    if (!whole.commit(&reason)) {
        showSaveError(reason);
        return std::nullopt;
    }
    // Read back from the header, because the year, month and number belong to the new document and
    // not to the source.
    return DocumentKey{h.string(fld::RD), h.string(fld::ROK), h.string(fld::MC), h.integer(fld::NRD)};
}

// The sources as they are on file now; nothing when one cannot be read (said).
std::optional<QList<DocumentSnapshot>> readAll(InvoicingDataModule &dm, const QList<DocumentKey> &sources)
{
    QList<DocumentSnapshot> out;
    for (const DocumentKey &key : sources) {
        // Fresh for each source. read leaves it empty when the key is incomplete or the document
        // is not there, and the general message below is then shown in its place.
        QString error;
        auto doc = DocumentSnapshot::read(dm, key, &error);
        if (!doc) {
            showError(error.isEmpty() ? QStringLiteral("Nie ma dokumentu %1 nr %2 z roku %3.")
                                            .arg(key.registerCode)
                                            .arg(key.number)
                                            .arg(key.year)
                                      : error);
            return std::nullopt;
        }
        out.append(std::move(*doc));
    }
    return out;
}

QList<DocumentKey> writeAll(InvoicingDataModule &dm, const QList<DocumentSnapshot> &sources,
                            const DocumentCopy::Options &options, const QString &issueDate, const QString &saleDate)
{
    const std::optional<Decimal> percent = options.changePrices ? percentOf(options.percent) : std::nullopt;
    QList<DocumentKey> made;
    for (const DocumentSnapshot &source : sources) {
        const auto key = writeCopy(dm, source, percent, issueDate, saleDate);
        // Copies made before the failure stay and are returned: if the second of three sources
        // fails, the list holds one key and the third is not tried.
        if (!key)
            break;
        made.append(*key);
    }
    return made;
}

} // namespace

QString DocumentCopy::optionsRefusal(const Options &options)
{
    // The percentage is looked at only when prices are to change, so bad text left in an unused
    // box refuses nothing.
    if (options.changePrices) {
        const auto percent = percentOf(options.percent);
        if (!percent || !percent->isValid())
            return QStringLiteral("Błędny procent zmiany ceny.");
    }
    return {};
}

QString DocumentCopy::yearRefusal(InvoicingDataModule &dm, const Options &options)
{
    // "2027.01.05" gives 2027. The year is checked before it becomes part of a path below.
    const QString year = options.issueDate.trimmed().left(4);
    static const QRegularExpression fourDigits(QStringLiteral("^\\d{4}$"));
    if (!fourDigits.match(year).hasMatch() || !isDate(options.issueDate))
        return QStringLiteral("Błędna data wystawienia „%1”: podaj datę w nowym roku jako RRRR.MM.DD.")
            .arg(options.issueDate.trimmed());
    if (!isDate(options.saleDate))
        return QStringLiteral("Błędna data sprzedaży „%1”: podaj datę jako RRRR.MM.DD.").arg(options.saleDate.trimmed());
    // The header file stands for the whole year here: if it exists, the year is taken as opened.
    const QString path = dm.finPathOfYear(QStringLiteral("NAGFAKS"), year) + QStringLiteral(".DB");
    if (!Table::tableExists(path))
        return QStringLiteral("Brak danych roku %1 (nie ma pliku %2). Najpierw otwórz nowy rok.").arg(year, path);
    return {};
}

Money DocumentCopy::raisedPrice(Money price, const Decimal &percent, bool fourDecimals)
{
    // For 10 the factor is 1.10, so 50.00 becomes 55.00; for -5.5 it is 0.945, so 200.00 becomes
    // 189.00. Rounding comes once, after the multiplication.
    const Decimal factor = Decimal::fromInt(1) + percent * *Decimal::fromString(u"0.01");
    return LineCalculator::roundPrice(price.toDecimal() * factor, fourDecimals);
}

QList<DocumentKey> DocumentCopy::copy(InvoicingDataModule &dm, const QList<DocumentKey> &sources,
                                      const std::function<std::optional<Options>()> &choose)
{
    // Set before choose is called, so the totals are already off while the user is deciding.
    BulkGuard noTotals(dm.switches); // on again on every way out
    const std::optional<Options> options = choose();
    if (!options || sources.isEmpty())
        return {};
    if (const QString refusal = optionsRefusal(*options); !refusal.isEmpty()) {
        showError(refusal);
        return {};
    }
    const auto read = readAll(dm, sources);
    if (!read)
        return {};
    // The dates in the options are not used here; the working date serves as both issue and sale
    // date.
    const QString today = dm.context().workingDate;
    return writeAll(dm, *read, *options, today, today);
}

QList<DocumentKey> DocumentCopy::copyToNewYear(InvoicingDataModule &dm, const QList<DocumentKey> &sources,
                                               const std::function<std::optional<Options>()> &choose)
{
    BulkGuard noTotals(dm.switches);
    const std::optional<Options> options = choose();
    if (!options || sources.isEmpty())
        return {};
    // Both checks are run before the loop starts, but only the first refusal is shown, so a wrong
    // percentage is reported ahead of a wrong date.
    for (const QString &refusal : {optionsRefusal(*options), yearRefusal(dm, *options)})
        if (!refusal.isEmpty()) {
            showError(refusal);
            return {};
        }
    // Read from this year's files before the new year's are opened.
    const auto read = readAll(dm, sources);
    if (!read)
        return {};
    // From here on dm works in the new year, which is why writeAll gets snapshots and not keys.
    // The year was checked by yearRefusal above.
    if (!dm.changeYear(options->issueDate.trimmed().left(4)))
        return {};
    return writeAll(dm, *read, *options, options->issueDate.trimmed(), options->saleDate.trimmed());
}

} // namespace qx
