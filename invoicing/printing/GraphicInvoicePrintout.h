#pragma once

#include "foundation/report/Report.h"
#include "invoicing/printing/TextInvoicePrintout.h"

namespace qx {

class InvoicingDataModule;

// The graphic invoice printout: one sales document as an A4 page layout (page header with the
// title, seller and buyer, the lines, the VAT table, the amount due in words, notes and
// signatures), for the preview, the printer and PDF files.
class GraphicInvoicePrintout {
public:
    struct Options {
        bool duplicate = false; // "Drukuj duplikat"
        QString today;          // "YYYY.MM.DD", the duplicate's date
    };

    // The kinds the document index window prints.
    static bool printable(QChar kind);
    // How many times the printer gets the document: twice when the settings ask for a copy
    // (ILOSCKOPI), and then without a preview.
    static int printerCopies(const TextInvoice &doc) { return doc.ILOSCKOPI != 0 ? 2 : 1; }

    // The pages of the document.
    static report::Report report(const TextInvoice &doc, const Options &options);

    // The title and its subtitle ("Metoda kasowa ", or the document a correction corrects).
    static QString title(const TextInvoice &doc);
    static QString subtitle(const TextInvoice &doc);

    // The e-invoice's verification link ("KOD I"), printed as a QR code under the lines; "" for
    // a document whose XML file has not been written (or received).
    static QString verificationLink(const TextInvoice &doc);

    // The VAT table: one row per rate in the order the rates first occur, then the totals.
    struct VatRow {
        QString rate;
        Money net, vat, gross;
    };
    static QList<VatRow> vatTable(const TextInvoice &doc);

    // The amount due as printed, and what is said in words.
    static QString amountDue(const TextInvoice &doc);
    static QString amountInWords(const TextInvoice &doc);
    // "Zapłacono ...", the advance and what is left, or "".
    static QString paymentState(const TextInvoice &doc);

    // The current document of dm.headers written as a PDF file; false with the reason in Polish.
    static bool writePdf(InvoicingDataModule &dm, const QString &fileName, const Options &options,
                         QString *error = nullptr);
    // The name of a PDF file of a document: its printed number with the characters a file
    // name cannot hold replaced by "_".
    static QString fileNameFor(const QString &printedNumber);

    static QString advertisement() { return QStringLiteral("Wydrukowano programem fakturnik"); }
};

} // namespace qx
