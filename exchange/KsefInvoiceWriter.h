#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

namespace qx {

class InvoicingDataModule;
struct TextInvoice;

// The structured e-invoice (KSeF, schema FA(3)) of a sales document: an invoice, a correction
// (KOR, the corrected invoice named as printed; its lines as they were marked StanPrzed) or an
// advance invoice (ZAL, its lines as the order). Seller from the company record, buyer, lines,
// rates, totals by rate, payment with the due date, the form and the bank account, the
// currency with its rate (amounts in the currency, the tax also in złoty).
class KsefInvoiceWriter {
public:
    static constexpr const char *Namespace = "http://crd.gov.pl/wzor/2025/06/25/13775/";

    // The FA(3) of a sales document, in its rate groups: the P_12 value, the net and tax
    // elements. Rates outside the table are refused (an e-invoice names every rate).
    struct Rate {
        const char *code;  // the rate code as stored, spaces removed, upper case
        const char *value; // P_12
        const char *net;
        const char *tax;   // nullptr: no tax
    };
    static const Rate *rateOf(const QString &storedCode);
    static const Rate *rateOfValue(const QString &p12);
    // The rates in the order the invoice writes their sums.
    static QList<const Rate *> rates();

    // The XML of the document; nothing and the reason when it cannot be an e-invoice.
    static std::optional<QByteArray> xml(const TextInvoice &doc, const QDateTime &created, QString *error);
    // The current document of dm.headers written to a file; its hash is kept on the header
    // (SKROTKSEF) for the verification code. A document already sent keeps the file it was
    // sent as: it is refused (a refused one may be made again). Returns the hash.
    static std::optional<QString> writeFile(InvoicingDataModule &dm, const QString &fileName, QString *error);
};

} // namespace qx
