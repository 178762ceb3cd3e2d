/*
 * Turns one or more source documents into a single invoice. Whatever can refuse or ask about a
 * source runs first: the first source picks the target register, then the sources are read into
 * snapshots and checked in turn, so a refusal or a declined question ends the work before the
 * transaction begins. Inside the transaction come the header, the lines from the snapshots, the
 * totals and the links written back to the sources, in that order. The links need the invoice's
 * number, so they cannot be written before the header is saved.
 */
#include "invoicing/corrections/DocumentConversion.h"
#include "qx/FieldNames.h"

#include "foundation/core/Messages.h"
#include "foundation/startup/Session.h"
#include "foundation/store/Table.h"
#include "invoicing/corrections/DocumentSnapshot.h"
#include "invoicing/data/InvoicingDataModule.h"
#include "invoicing/documents/DocumentSession.h"
#include "invoicing/documents/DocumentTotals.h"
#include "invoicing/documents/DocumentTransaction.h"
#include "invoicing/registers/DocumentKinds.h"

namespace qx {

namespace {

const QString kDifferentBuyers =
    QStringLiteral("Dokumenty wystawione są dla różnych kontrahentów.\rBrak możliwości wystawienia faktury.");
const QString kConvertedBefore = QStringLiteral("Na podstawie tego dokumentu została wcześniej utworzona faktura :");
const QString kAnotherInvoice = QStringLiteral("Czy wygenerować nową fakturę ?");

// The letter of the invoice a kind is turned into.
QChar invoiceLetterOf(const QString &sourceRegister)
{
    // An empty code leaves before at(0), which needs at least one character. The null QChar stands
    // for a kind with no invoice: targetRegister refuses on it, and convert compares it like a
    // letter.
    if (sourceRegister.isEmpty())
        return {};
    switch (sourceRegister.at(0).toUpper().unicode()) {
    case u'E':
    case u'F':
        return QLatin1Char('A');
    case u'G':
        return QLatin1Char('C');
    case u'Z':
        return QLatin1Char('X');
    default:
        return {};
    }
}

} // namespace

QString DocumentConversion::linkText(const QString &registerCode, const QString &year, qint64 number)
{
    // leftJustified pads but does not cut here. With a code of up to four characters and a
    // four-digit year, the year starts at index 4 and the number at index 9.
    return registerCode.leftJustified(4, QLatin1Char(' ')) + year.leftJustified(4, QLatin1Char(' '))
           + QLatin1Char(' ') + QString::number(number);
}

QString DocumentConversion::targetRegister(InvoicingDataModule &dm, const QString &sourceRegister, QString *error)
{
    auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return QString();
    };
    const QChar letter = invoiceLetterOf(sourceRegister);
    if (letter.isNull() || !DocumentKinds::is(sourceRegister, &DocumentKind::convertible))
        return fail(QStringLiteral("Dokumentu z rejestru %1 nie można zamienić na fakturę.").arg(sourceRegister));
    // The condition is only a lower bound, so the lookup can land past the wanted letter. For an
    // ET document the letter is A: with registers BT and CT and none under A, the first hit is BT,
    // and the test below turns it away.
    const auto first = dm.registers.firstValue(fld::RD, Condition().atLeast(fld::RD, QString(letter)), {fld::RD});
    const QString code = first ? first->toString() : QString();
    if (code.isEmpty() || code.at(0).toUpper() != letter)
        return fail(QStringLiteral("Brak rejestru faktur zaczynającego się literą %1: nie ma gdzie wystawić "
                                   "faktury z dokumentu rejestru %2. Utwórz taki rejestr w oknie Rejestry.")
                        .arg(letter)
                        .arg(sourceRegister));
    return code;
}

std::optional<DocumentKey> DocumentConversion::convert(InvoicingDataModule &dm, const QList<DocumentKey> &sources)
{
    if (sources.isEmpty())
        return std::nullopt;
    QString reason;
    // The first source alone picks the register; the loop below holds the others to the same
    // invoice letter. ET and FT both give A and can share an invoice, while ET with GT sets A
    // against C and is refused.
    const QString target = targetRegister(dm, sources.first().registerCode, &reason);
    if (target.isEmpty()) {
        showError(reason);
        return std::nullopt;
    }
    const bool margin = target.at(0).toUpper() == QLatin1Char('X');

    // The sources as they are on file, checked in order.
    QList<DocumentSnapshot> read;
    for (const DocumentKey &key : sources) {
        if (invoiceLetterOf(key.registerCode) != invoiceLetterOf(sources.first().registerCode)) {
            showError(QStringLiteral("Dokumenty z rejestrów %1 i %2 nie mogą tworzyć jednej faktury.")
                          .arg(sources.first().registerCode, key.registerCode));
            return std::nullopt;
        }
        auto doc = DocumentSnapshot::read(dm, key, &reason);
        if (!doc) {
            showError(reason);
            return std::nullopt;
        }
        // Comparing with the first source is enough, as documents equal to it are equal to one
        // another. Only surrounding blanks are ignored, so the same number typed with and without
        // dashes counts as two buyers.
        const bool exempt = key.registerCode.startsWith(QLatin1Char('Z'), Qt::CaseInsensitive);
        if (!read.isEmpty() && !exempt
            && doc->headerValue(fld::ONIP).toString().trimmed() != read.first().headerValue(fld::ONIP).toString().trimmed()) {
            showError(kDifferentBuyers);
            return std::nullopt;
        }
        // A declined question stops the whole conversion, not just this source.
        const QString link = doc->headerValue(fld::NRDZ2).toString().trimmed();
        if (!link.isEmpty() && !askYesNo(kConvertedBefore + link + QLatin1Char('\r') + kAnotherInvoice, MessageIcon::Warning))
            return std::nullopt;
        read.append(std::move(*doc));
    }

    const AppContext &ctx = dm.context();
    const QString ledgerColumn = dm.registers.firstValue(fld::KKONTO, Condition().equal(fld::RD, target)).value_or(QVariant()).toString();
    const QString highestRate = margin ? dm.highestRateCode() : QString();

    DocumentTransaction whole(dm, DocumentTransaction::Scope::NewDocument);
    if (!whole.begin(&reason)) {
        showSaveError(reason);
        return std::nullopt;
    }
    DocumentSession session(dm);
    if (!session.begin(target))
        return std::nullopt;
    Table &h = dm.headers;
    {
        CalculationOffGuard quiet(dm.switches);
        // A margin invoice takes only a link to the first document, so the source's buyer is not
        // carried over. The other branch copies the first source's header without its key and
        // issue date; DATAS is not among the exceptions, so the sale date comes along.
        if (margin) {
            h.setValue(fld::NRDZ2, linkText(sources.first().registerCode, sources.first().year, sources.first().number));
            h.setValue(fld::DATAS, ctx.workingDate);
        } else {
            // The source's own links stay with it: the invoice names no earlier invoice.
            read.first().copyHeaderInto(h, {fld::RD, fld::ROK, fld::MC, fld::NRD, fld::AUTO, fld::DATA, fld::NRDZ2});
        }
    }
    if (!session.saveHeader())
        return std::nullopt;

    {
        BulkGuard once(dm.switches); // the totals once, when every line is there
        CalculationOffGuard quiet(dm.switches);
        // Counts on across the sources: three lines from the first document and two from the
        // second become positions 1 to 5.
        int position = 0;
        for (const DocumentSnapshot &doc : read)
            for (const DocumentSnapshot::Fields &line : doc.lines) {
                Table &l = dm.lines;
                l.insert();
                DocumentSnapshot::copyInto(l, line, {fld::RD, fld::ROK, fld::MC, fld::NRD, fld::AUTO, fld::POZ});
                l.setValue(fld::POZ, ++position);
                // AUTO is kept out of the copy and set here, because DocumentSnapshot::read finds
                // a document's lines by AUTO = 0.
                l.setValue(fld::AUTO, 0);
                l.setValue(fld::KKONTO, ledgerColumn);
                if (margin) {
                    // The purchase value of the margin scheme is what was paid for the goods.
                    l.setValue(fld::SVAT, highestRate);
                    l.setMoney(fld::CENA, Money());
                    // The gross is taken from the snapshot and not from l, so the order of these
                    // assignments does not matter. A source line of 100.00 net and 123.00 gross
                    // ends with 123.00 in WNETTO.
                    l.setValue(fld::WNETTO, DocumentSnapshot::value(line, fld::WBRUTTO));
                    l.setMoney(fld::WBRUTTO, Money());
                }
                if (!saveTable(l))
                    return std::nullopt;
            }
    }
    // Stands outside the block above, so both guards have ended before the totals are computed.
    if (!DocumentTotals::recompute(dm))
        return std::nullopt;

    const DocumentKey made{target, h.string(fld::ROK), h.string(fld::MC), h.integer(fld::NRD)};
    const QString link = linkText(made.registerCode, made.year, made.number);
    for (const DocumentKey &key : sources) {
        // Replaces whatever NRDZ2 held, so a source converted a second time names the newer
        // invoice afterwards. Doing it before the commit keeps the invoice and the links to it in
        // one transaction.
        const auto updated = h.updateWhere(DocumentSnapshot::keyCondition(key), {fld::NRDZ2}, {link});
        if (!updated) {
            showSaveError(h.lastError());
            return std::nullopt;
        }
    }
    if (!whole.commit(&reason)) {
        showSaveError(reason);
        return std::nullopt;
    }
    h.refresh();
    return made;
}

} // namespace qx
