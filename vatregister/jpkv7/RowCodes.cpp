/*
 * Turns the stored code texts of a register entry into checked values and back. parse() splits and
 * normalises the texts, keeps the groups and marks it knows and puts a note on each other one into
 * unknown_. Nothing is refused at that point: problems() starts from these notes and adds its
 * checks of the document type and the KSeF data. The static lists serve as vocabulary for the
 * checks, and the list of marks also fixes the order of the result.
 */
#include "vatregister/jpkv7/RowCodes.h"

#include <QRegularExpression>

#include <algorithm>

namespace qx {

namespace {

// Splits at any run of whitespace and upper-cases, so codes match in either case; blank text gives
// an empty list.
QStringList words(const QString &text) { return text.simplified().toUpper().split(QLatin1Char(' '), Qt::SkipEmptyParts); }

} // namespace

const QStringList &RowCodes::marksOfSales()
{
    static const QStringList marks = {QStringLiteral("WSTO_EE"), QStringLiteral("IED"),   QStringLiteral("TP"),
                                      QStringLiteral("TT_WNT"),  QStringLiteral("TT_D"),  QStringLiteral("MR_T"),
                                      QStringLiteral("MR_UZ"),   QStringLiteral("I_42"),  QStringLiteral("I_63"),
                                      QStringLiteral("B_SPV"),   QStringLiteral("B_SPV_DOSTAWA"),
                                      QStringLiteral("B_MPV_PROWIZJA")};
    return marks;
}

const QStringList &RowCodes::allMarks()
{
    // The order matters: parse() walks this list to sort the marks, so MPP and IMP come last.
    static const QStringList marks = marksOfSales() + QStringList{QStringLiteral("MPP"), QStringLiteral("IMP")};
    return marks;
}

const QStringList &RowCodes::salesDocumentTypes()
{
    static const QStringList types = {QStringLiteral("RO"), QStringLiteral("WEW"), QStringLiteral("FP")};
    return types;
}

const QStringList &RowCodes::purchaseDocumentTypes()
{
    static const QStringList types = {QStringLiteral("MK"), QStringLiteral("VAT_RR"), QStringLiteral("WEW")};
    return types;
}

const QStringList &RowCodes::ksefMarks()
{
    static const QStringList marks = {QStringLiteral("OFF"), QStringLiteral("BFK"), QStringLiteral("DI")};
    return marks;
}

RowCodes RowCodes::parse(const QString &gtuText, const QString &marksText, const QString &type, const QString &ksef,
                         const QString &ksefMark)
{
    RowCodes c;
    // Commas separate like spaces: "gtu_03, 1 01" gives 1 and 3, the repeated group dropped.
    for (const QString &g : words(QString(gtuText).replace(QLatin1Char(','), QLatin1Char(' ')))) {
        QString digits = g;
        digits.remove(QStringLiteral("GTU_"));
        bool ok = false;
        const int n = digits.toInt(&ok);
        if (ok && n >= 1 && n <= 13) {
            if (!c.gtu.contains(n))
                c.gtu << n;
        } else {
            c.unknown_ << QStringLiteral("nieznana grupa GTU \"%1\"").arg(g);
        }
    }
    std::sort(c.gtu.begin(), c.gtu.end());
    const QStringList given = words(QString(marksText).replace(QLatin1Char(','), QLatin1Char(' ')));
    for (const QString &m : given)
        if (!allMarks().contains(m))
            c.unknown_ << QStringLiteral("nieznane oznaczenie \"%1\"").arg(m);
    // Walking the known marks, not the given ones, sorts them and drops repeats: "MPP TP TP"
    // becomes TP, MPP.
    for (const QString &m : allMarks())
        if (given.contains(m))
            c.marks << m;
    c.documentType = type.trimmed().toUpper();
    // The number is trimmed but not upper-cased, so lower-case hex digits fail validKsefNumber().
    c.ksefNumber = ksef.trimmed();
    c.ksefMark = ksefMark.trimmed().toUpper();
    return c;
}

QString RowCodes::gtuText() const
{
    QStringList list;
    for (int g : gtu)
        list << QStringLiteral("%1").arg(g, 2, 10, QLatin1Char('0'));
    return list.join(QLatin1Char(' '));
}

QString RowCodes::marksText() const { return marks.join(QLatin1Char(' ')); }

bool RowCodes::validKsefNumber(const QString &number)
{
    // Checks the form alone: a day up to 31 passes in any month, and the dash between the two
    // six-digit hex groups is optional.
    static const QRegularExpression pattern(QStringLiteral(
        "^([1-9]((\\d[1-9])|([1-9]\\d))\\d{7}|M\\d{9}|[A-Z]{3}\\d{7})-(20[2-9][0-9]|2[1-9][0-9]{2}|[3-9][0-9]{3})"
        "(0[1-9]|1[0-2])(0[1-9]|[1-2][0-9]|3[0-1])-([0-9A-F]{6})-?([0-9A-F]{6})-([0-9A-F]{2})$"));
    return pattern.match(number).hasMatch();
}

QStringList RowCodes::problems() const
{
    QStringList list = unknown_;
    // A type from either list passes, since the side of the entry is not known here.
    if (!documentType.isEmpty() && !salesDocumentTypes().contains(documentType) &&
        !purchaseDocumentTypes().contains(documentType))
        list << QStringLiteral("nieznany rodzaj dowodu \"%1\"").arg(documentType);
    if (!ksefNumber.isEmpty() && !validKsefNumber(ksefNumber))
        list << QStringLiteral("błędny numer KSeF \"%1\"").arg(ksefNumber);
    if (!ksefMark.isEmpty() && !ksefMarks().contains(ksefMark))
        list << QStringLiteral("nieznane oznaczenie KSeF \"%1\"").arg(ksefMark);
    if (!ksefNumber.isEmpty() && !ksefMark.isEmpty())
        list << QStringLiteral("numer KSeF i oznaczenie %1 razem").arg(ksefMark);
    return list;
}

QString RowCodes::ksefElement(bool internalDocument) const
{
    if (!ksefNumber.isEmpty())
        return QStringLiteral("NrKSeF");
    if (!ksefMark.isEmpty())
        return ksefMark;
    // Reached with neither number nor mark. FP, being an invoice, falls through to BFK unless the
    // caller says the document is internal.
    if (internalDocument || documentType == QStringLiteral("RO") || documentType == QStringLiteral("WEW"))
        return QStringLiteral("DI");
    return QStringLiteral("BFK");
}

} // namespace qx
