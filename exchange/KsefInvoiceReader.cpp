/*
 * Brings a supplier's e-invoice file into a purchase register as a new document. Reading and
 * importing are separate steps: the first yields a KsefInvoice without touching the database, the
 * second maps it to a ClipboardDocument, creates the document in a transaction and commits only if
 * the totals the program calculated equal those of the file. A supplier not yet in the catalog is
 * added after the commit, so that step can fail while the document stays.
 */
#include "exchange/KsefInvoiceReader.h"
#include "qx/FieldNames.h"

#include "exchange/KsefInvoiceWriter.h"
#include "foundation/contractors/ContractorCatalog.h"
#include "foundation/core/TextHelpers.h"
#include "invoicing/data/InvoicingDataModule.h"
#include "invoicing/documents/ClipboardDocument.h"
#include "invoicing/documents/DocumentTransaction.h"
#include "invoicing/documents/KsefState.h"
#include "invoicing/registers/DocumentKinds.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace qx {

namespace {

// Pairs a P_12 value with its dictionary code. One-digit codes carry a leading space, and several
// values share a code: 0 KR, 0 WDT and 0 EX all become " 0", so the kind of zero rate cannot be
// told from the code.
struct RateCode {
    const char *p12;
    const char *code;
};

// The e-invoice's rates as the rate dictionary writes them.
const RateCode kRateCodes[] = {{"23", "23"}, {"22", "22"}, {"8", " 8"},     {"7", " 7"},      {"5", " 5"},
                               {"4", " 4"},  {"3", " 3"},  {"0 KR", " 0"},  {"0 WDT", " 0"},  {"0 EX", " 0"},
                               {"zw", "ZW"}, {"np I", "NP"}, {"np II", "NP"}, {"oo", "OO"}};

// Changes 2026-02-15 into 2026.02.15. An empty or impossible date gives an empty string, which
// callers use as the sign of no date.
QString stored(const QString &isoDate)
{
    const QDate d = QDate::fromString(isoDate.trimmed(), Qt::ISODate);
    return d.isValid() ? d.toString(QStringLiteral("yyyy.MM.dd")) : QString();
}

// A text cut at a word boundary to fit a field, and the rest.
std::pair<QString, QString> split(const QString &text, int width)
{
    const QString t = text.simplified();
    if (t.size() <= width)
        return {t, QString()};
    // The search runs backwards from index width, so a space right after a full-width part still
    // counts. With width 10, "Alfa Beta Gamma" is cut at index 9 into "Alfa Beta" and "Gamma".
    // Without a space in reach the word itself is cut at the width.
    int cut = t.lastIndexOf(QLatin1Char(' '), width);
    if (cut <= 0)
        cut = width;
    return {t.left(cut).trimmed(), t.mid(cut).trimmed()};
}

} // namespace

std::optional<KsefInvoice> KsefInvoiceReader::readFile(const QString &fileName, QString *error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Nie można odczytać pliku %1: %2").arg(fileName, file.errorString());
        return std::nullopt;
    }
    auto inv = KsefInvoice::parse(file.readAll(), error);
    if (inv) {
        // The KSeF number is taken from the file name without its last suffix, and only if it has
        // a valid form. A renamed file is still read, but ksefNumber then stays empty and the
        // import writes no KSeF fields.
        const QString base = QFileInfo(fileName).completeBaseName();
        if (KsefState::isValidNumber(base))
            inv->ksefNumber = base;
    }
    return inv;
}

// The match is exact in case and inner spaces, so "zw" is found and "ZW" is not; an unknown value
// gives an empty string.
QString KsefInvoiceReader::rateCode(const QString &p12)
{
    for (const RateCode &r : kRateCodes)
        if (p12.trimmed() == QLatin1String(r.p12))
            return QLatin1String(r.code);
    return {};
}

bool KsefInvoiceReader::import(InvoicingDataModule &dm, const QString &registerCode, const KsefInvoice &inv,
                               QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const DocumentKind *kind = DocumentKinds::of(registerCode);
    if (!kind || !kind->purchase())
        return fail(QStringLiteral("Rejestr %1 nie jest rejestrem zakupu").arg(registerCode));
    // An unreadable issue date is empty here and fails the year test too, so it cannot reach the
    // document.
    const QString issued = stored(inv.issueDate);
    if (issued.left(4) != dm.context().workingYear)
        return fail(QStringLiteral("Faktura z dnia %1 nie należy do roku %2").arg(issued, dm.context().workingYear));

    ClipboardDocument doc;
    doc.registerCode = registerCode;
    const auto [name1, name2] = split(inv.sellerName, 50);
    static const QRegularExpression postCode(QStringLiteral("^(\\d{2}-\\d{3})\\s*(.*)$"));
    const auto town = postCode.match(inv.sellerTown);
    // The town line is split by its postal code: "00-950 Warszawa" gives OKOD "00-950" and OMIEJSC
    // "Warszawa". Without a leading code the whole text goes to OMIEJSC. A missing sale date is
    // replaced by the issue date.
    doc.header = {{fld::DATA, issued},
                  {fld::DATAS, stored(inv.saleDate.isEmpty() ? inv.issueDate : inv.saleDate)},
                  {fld::ZBANK, inv.number},
                  {fld::ONAZ1, name1},
                  {fld::ONAZ2, name2},
                  {fld::OUL, inv.sellerAddress},
                  {fld::OKOD, town.hasMatch() ? town.captured(1) : QString()},
                  {fld::OMIEJSC, town.hasMatch() ? town.captured(2) : inv.sellerTown},
                  {fld::ONIP, inv.sellerNip},
                  {fld::SKROTKSEF, inv.hash}};
    // The field is added only for a readable date, so an invoice without a payment term carries no
    // empty TERMINZ.
    if (!stored(inv.dueDate).isEmpty())
        doc.header.append({fld::TERMINZ, stored(inv.dueDate)});
    if (!inv.ksefNumber.isEmpty()) {
        // The number's own date: characters 12-19, RRRRMMDD.
        const QString d = inv.ksefNumber.mid(11, 8);
        // All three KSeF fields go in together. The date is cut from the number, so 20260215
        // inside it becomes 2026.02.15.
        doc.header.append({fld::KSEF, inv.ksefNumber});
        doc.header.append({fld::DATAKSEF, QString(d.left(4) + u'.' + d.mid(4, 2) + u'.' + d.mid(6, 2))});
        doc.header.append({fld::STANKSEF, KsefState::code(KsefState::Stage::Accepted)});
    }
    for (const KsefInvoice::Line &l : inv.lines) {
        const auto [shortName, rest] = split(l.name, 40);
        // Fifteen significant digits keep the noise of binary fractions out of the quantity: 0.1
        // is written as 0.1. The price read from the file is not passed on.
        ClipboardDocument::Fields line = {{fld::NAZWA, shortName},
                                          {fld::JM, l.unit},
                                          {fld::SVAT, rateCode(l.rate)},
                                          {fld::ILOSC, QString::number(l.quantity, 'g', 15)},
                                          // The line is calculated from its value, so it keeps
                                          // the file's; the unit price follows from it.
                                          {fld::WNETTO, l.net.formatPlain()}};
        if (!rest.isEmpty()) // the whole name stays with the line
            line.append({fld::FF, l.name});
        doc.lines.append(line);
    }
    // Runs before the transaction begins, so a refusal here has nothing to undo.
    if (const QString wrong = doc.check(dm); !wrong.isEmpty())
        return fail(wrong);

    DocumentTransaction transaction(dm, DocumentTransaction::Scope::NewDocument);
    QString why;
    if (!transaction.begin(&why))
        return fail(why);
    if (!doc.create(dm, &why))
        return fail(why);
    // These totals are read from the header after create() and copied, so the message can still
    // quote them after the rollback. The comparison has no tolerance: a difference of 0.01 in net,
    // VAT or gross is enough to drop the document.
    const Money net = dm.headers.money(fld::NETTO), vat = dm.headers.money(fld::VAT), gross = dm.headers.money(fld::KWOTA);
    if (net != inv.net() || vat != inv.vat() || gross != inv.gross) {
        transaction.rollback();
        return fail(QStringLiteral("Sumy dokumentu (netto %1, VAT %2, brutto %3) nie zgadzają się z sumami pliku "
                                   "(netto %4, VAT %5, brutto %6); dokumentu nie zapisano.")
                        .arg(net.formatPlain(), vat.formatPlain(), gross.formatPlain(), inv.net().formatPlain(),
                             inv.vat().formatPlain(), inv.gross.formatPlain()));
    }
    if (!transaction.commit(&why))
        return fail(why);

    // A supplier the catalog does not know yet is added to it.
    ContractorCatalog catalog(dm.contractors, dm.contractorNotes);
    // Without a tax number no lookup is made and nothing is added. The document is already
    // committed here, so false from this block does not mean that it was not saved; importing
    // again after it would try to create a second one.
    if (!inv.sellerNip.isEmpty() && !catalog.findByNip(inv.sellerNip)) {
        if (catalog.saveFrom(dm.headers) > 0 && !dm.headers.post())
            return fail(QStringLiteral("Dokument zapisano, ale nie zapisano numeru dostawcy: ") + dm.headers.lastError());
    }
    return true;
}

} // namespace qx
