#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace qx {

// The codes a register entry carries into the audit file with the declaration, as kept in its
// fields GTU, OZNACZ, TYPDOK, KSEF and KSEFOZN: the groups of goods and services GTU_01..13, the
// procedure marks, the payment-split mark MPP, the import mark IMP, the kind of document and
// the invoice's KSeF number or its mark when it has none.
struct RowCodes {
    QList<int> gtu;      // 1..13, ascending
    QStringList marks;   // from marks(), in that order
    QString documentType;
    QString ksefNumber;
    QString ksefMark;    // OFF, BFK or DI

    // The procedure marks of a sale in the file's order, then MPP and IMP.
    static const QStringList &marksOfSales();
    static const QStringList &allMarks();
    static const QStringList &salesDocumentTypes();    // RO, WEW, FP
    static const QStringList &purchaseDocumentTypes(); // MK, VAT_RR, WEW
    static const QStringList &ksefMarks();             // OFF, BFK, DI

    // The fields as stored; unknown codes are kept aside for problems().
    static RowCodes parse(const QString &gtuText, const QString &marksText, const QString &type, const QString &ksef,
                          const QString &ksefMark);
    QString gtuText() const;   // "01 12"
    QString marksText() const; // "MPP TP"
    bool has(const QString &mark) const { return marks.contains(mark); }

    // What the file refuses, one Polish note each: an unknown group or mark, a kind of document
    // that is neither a sale's nor a purchase's, a KSeF number of the wrong form, a number and
    // a mark together.
    QStringList problems() const;
    // The KSeF element of the row: "NrKSeF" with the number, else the mark given, else DI for a
    // document other than an invoice (a receipt, an internal document), else BFK.
    QString ksefElement(bool internalDocument) const;

    static bool validKsefNumber(const QString &number);

private:
    QStringList unknown_;
};

} // namespace qx
