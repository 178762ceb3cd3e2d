#pragma once

#include "foundation/core/Money.h"
#include "invoicing/registerprintouts/AmountColumns.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace qx {

class TextPrintModule;

// Net, VAT and gross of one rate code.
struct RateAmounts {
    QString rate;
    Money net;
    Money vat;
    Money gross;
};

// Amounts by rate code, the rates in the order they first came.
class RateTable {
public:
    void add(const QString &rate, Money net, Money vat, Money gross);
    void add(const RateTable &other);
    const QList<RateAmounts> &entries() const { return entries_; }
    int size() const { return int(entries_.size()); }
    bool isEmpty() const { return entries_.isEmpty(); }
    void clear() { entries_.clear(); }

private:
    QList<RateAmounts> entries_;
};

// One document as a register prints it: its header's values and its lines' amounts by rate.
struct RegisterDocument {
    QString registerCode;
    qint64 number = 0;         // NRD
    QString date;              // DATA: issue date, on purchases the date of receipt
    QString saleDate;          // DATAS: on purchases the supplier's document date
    QString nip;               // ONIP
    QString shortName;         // the catalog's SKROT of the contractor, or the buyer's name
    QString name;              // ONAZ1
    QString supplierDocument;  // ZBANK: on purchases the supplier's document number
    Money net;                 // NETTO
    Money vat;                 // VAT
    Money gross;               // KWOTA
    RateTable rates;
};

// The register printout of a register's documents: the sales layout (117 characters) or the
// purchase one (118, two lines per document), a row per further rate, a separator after each
// document, "RAZEM STRONA" with the page's rates when a page is full, and the grand totals by
// rate at the end. Written line by line through the text print module, which it hands pages
// to itself (the module's own page division is switched off).
class RegisterPrintout {
public:
    enum class Layout { Sales, Purchase };

    // Registers of purchases (C, D) print the purchase layout, all others the sales one.
    static Layout layoutOf(const QString &registerCode);
    // "<name> za okres od <from> do <to>", and the title of the marked documents.
    static QString periodTitle(const QString &registerName, const QString &from, const QString &to);
    static QString markedTitle(const QString &registerName);
    // The repeated header lines: the rule and the captions.
    static QStringList headerLines(Layout layout);

    // The largest amounts of the printout's columns (rate net, rate VAT, net, VAT, gross): the
    // amount columns are made wider when an amount would not fit.
    struct Bounds {
        AmountBound rateNet, rateVat, net, vat, gross;
        qint64 documents = 0;
        void add(const RegisterDocument &document);
    };

    RegisterPrintout(TextPrintModule &module, Layout layout, const Bounds &bounds);
    // The header lines as this printout prints them (wider amount columns included).
    QStringList header() const;

    // START with the title and the header lines; documents is the progress maximum.
    void begin(const QString &title, int documents);
    // The document's rows and separator; closes the page when it is full.
    void add(const RegisterDocument &document);
    // The grand totals, the rule and STOP.
    void end();

    const RateTable &grandRates() const { return totalRates_; }
    Money grandNet() const { return totalNet_; }
    Money grandVat() const { return totalVat_; }
    Money grandGross() const { return totalGross_; }

private:
    void write(const QString &line);
    void writeTotals(const QString &totalLine, const RateTable &rates, Money net, Money vat, Money gross);
    QString rateRow(const QString &line, const RateAmounts &rate) const;
    void closePage();
    QString templateLine(const char *line) const;
    QString put(const QString &line, int position, const QString &value, int width) const;
    QString amount(Money value, int position, const char *picture, const QString &line) const;

    TextPrintModule &module_;
    Layout layout_;
    AmountColumns columns_;
    int number_ = 0;
    RateTable pageRates_;
    RateTable totalRates_;
    Money pageNet_, pageVat_, pageGross_;
    Money totalNet_, totalVat_, totalGross_;
};

} // namespace qx
