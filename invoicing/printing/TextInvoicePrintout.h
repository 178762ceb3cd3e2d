#pragma once

#include "foundation/core/Money.h"
#include "invoicing/printing/AmountInWords.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace qx {

class InvoicingDataModule;
class TextPrintModule;

// One sales document as the printouts read it (the text printout and the graphic one): the
// header, its lines, the register, the company record and the settings, as plain values.
struct TextInvoice {
    struct Line {
        int POZ = 0;
        QString RD, NAZWA, JM, SVAT, FF, KWIU, INDEKS, KOREKTA, DEK;
        double ILOSC = 0;
        Money CENA, BON, WNETTO, VAT, WBRUTTO, L1, L2, WWALUTA;
        bool vatBlank = false; // the line's VAT field is empty
    };
    // Header.
    QString RD, DATA, DATAS, TERMINZ, SPZ, ZBANK, ZBANK2, A1, NRZAM, TYT1, TYT2;
    QString ONIP, ONAZ1, ONAZ2, OUL, OKOD, OMIEJSC;
    QString ZNAZ1, ZNAZ2, ZUL, ZKOD, ZMIEJSC;
    QString WALUTA, UWAGI, FF, ODBIERA, WYSTAWIA, NRK;
    Money KWOTA, KWOTAZ, KWOTAZAL, L1, VAT;
    bool B2 = false;
    // The e-invoice: the KSeF number and the hash of the XML file (none before it is written).
    QString KSEF, SKROTKSEF;
    QList<Line> lines;
    // The number printed after the title, and the corrected document of a correction
    // ("" when it is not found): its kind, printed number and date.
    QString number;
    QString numberMask; // the register's WZOR
    QChar correctedKind;
    QString correctedNumber, correctedDate, correctedKsef;
    // Register.
    bool registerPerLineVat = false; // L3
    bool registerEu = false;         // L4
    // Company record.
    QString NIP, NAZWA1, NAZWA2, ULICA, NUMER, LOKAL, KOD, POCZTA, MIEJSCOWOSC, REGON;
    QString BANK2, ADRES2, NUM2, BANK3, ADRES3, NUM3, EMAIL;
    bool companyLogo = false;
    QString logoFile; // "logo.bmp" of the company directory when companyLogo
    // Settings.
    bool NETTO = false;
    int settingsL3 = 0;
    int L6 = 0;
    QString P1, P3, TEKST;
    bool ZL2 = false;
    int ILOSCKOPI = 0;
    AmountInWords::CurrencyWords currencyWords = AmountInWords::CurrencyWords::zloty();

    QChar kind() const { return RD.isEmpty() ? QChar() : RD.at(0); }

    // The current document of dm.headers with its lines; the cursors are left where they were.
    static TextInvoice read(InvoicingDataModule &dm);
};

// The text invoice printout: the document as fixed-width lines, each beginning with its
// density code, cut into the pages of the printer port or text file.
class TextInvoicePrintout {
public:
    struct Options {
        bool port = false;       // printed on a printer port (a narrower layout)
        bool duplicate = false;  // "Drukuj duplikat"
        QString today;           // "YYYY.MM.DD", the duplicate's date
        int linesPerPage = 70;
    };

    // Settings L3 bits.
    enum Bits {
        PrintIndex = 1,
        PriceAfterDiscount = 2,
        DiscountColumn = 4,
        Compact = 8,
        DiscountSummary = 16,
        SecondBank = 64,
        ThirdBank = 128,
        SignatureNames = 256,
    };

    static constexpr int MaxRows = 1500;
    static constexpr int MaxRates = 10;

    // Every printout of the document in order (each page of each copy, the description pages,
    // or the one compact printout), each a list of lines with their codes.
    static QList<QStringList> printouts(const TextInvoice &doc, const Options &options);

    // Prints the current document of dm.headers through the module: the zero-amount question
    // first; each printout printed at once. False when nothing was printed.
    static bool print(InvoicingDataModule &dm, TextPrintModule &module, bool duplicate);

    // The title given to each printout.
    static QString title() { return QStringLiteral("Faktura"); }
};

} // namespace qx
