/*
 * Holds the rules for filling in the company record, finding its logo and judging whether its
 * values fit on documents. The functions keep no state: the record is the caller's Table, which
 * beginEdit() puts into edit and completeAddress() then fills. Neither of them posts the record,
 * so saving or cancelling is left to the caller. The remaining functions return fixed lists,
 * convert codes or build texts for the window to show.
 */
#include "foundation/company/CompanyRecord.h"
#include "qx/FieldNames.h"

#include "foundation/core/TextHelpers.h"
#include "foundation/startup/Session.h"
#include "foundation/store/Table.h"

#include <QDir>
#include <QFileInfo>

namespace qx {

namespace {

// A null value and one of spaces alone both count as empty, so either can be filled.
bool isEmptyText(const QVariant &value) { return value.toString().trimmed().isEmpty(); }

// Filled from POCZTA when empty: the post office usually names the district, commune and town.
const QStringList kFilledFromPostOffice = {
    QStringLiteral("POWIAT"),  QStringLiteral("GMINA"),  QStringLiteral("MIEJSCOWOSC"),
    QStringLiteral("ZPOWIAT"), QStringLiteral("ZGMINA"), QStringLiteral("ZMIEJSCOWOSC"),
};

} // namespace

// completeAddress() reacts to these names alone and writes to the "Z" twin of the field left, so a
// name added here needs such a twin in the table.
const QStringList &CompanyRecord::seatAddressFields()
{
    static const QStringList fields = {
        QStringLiteral("ULICA"),  QStringLiteral("NUMER"),       QStringLiteral("LOKAL"),
        QStringLiteral("KOD"),    QStringLiteral("POCZTA"),      QStringLiteral("KRAJ"),
        QStringLiteral("WOJEWODZTWO"), QStringLiteral("POWIAT"), QStringLiteral("GMINA"),
        QStringLiteral("MIEJSCOWOSC"),
    };
    return fields;
}

bool CompanyRecord::isSeatAddressField(const QString &field)
{
    return seatAddressFields().contains(field, Qt::CaseInsensitive);
}

// "kod" gives "ZKOD". The name isn't checked against the list; completeAddress() does that before
// it calls this.
QString CompanyRecord::homeTwin(const QString &seatField) { return QStringLiteral("Z") + seatField.toUpper(); }

bool CompanyRecord::beginEdit(Table &company)
{
    if (!company.isOpen())
        return false;
    // Tested before first(), which would move the cursor away from the record being edited.
    if (company.state() == TableState::Edit || company.state() == TableState::Insert)
        return true;
    company.first();
    // An empty table gets its record here, numbered 1 and left in the insert state.
    if (company.isEmpty()) {
        company.insert();
        return company.setValue(fld::NR, 1);
    }
    ensureEditing(company);
    // The state is asked again after ensureEditing(), so the caller learns whether the record
    // really went into edit.
    return company.state() == TableState::Edit;
}

QStringList CompanyRecord::completeAddress(Table &company, const QString &leftField)
{
    QStringList filled;
    // The name is tested first, so leaving some other field doesn't put the record into edit.
    if (!isSeatAddressField(leftField) || !beginEdit(company))
        return filled;
    const QString field = leftField.toUpper();
    const QVariant seatValue = company.value(field);

    // The twin comes first in the list; POCZTA adds six more targets, all taking the same seat
    // value.
    QList<QPair<QString, QVariant>> fills = {{homeTwin(field), seatValue}};
    if (field == QLatin1String("POCZTA"))
        for (const QString &target : kFilledFromPostOffice)
            fills.append({target, seatValue});

    for (const auto &[target, value] : std::as_const(fills)) {
        // Text already entered is never overwritten, and an empty seat value fills nothing. If
        // POCZTA is "Łódź" and only GMINA is filled besides it, six fields take "Łódź": ZPOCZTA,
        // POWIAT, MIEJSCOWOSC, ZPOWIAT, ZGMINA and ZMIEJSCOWOSC.
        if (isEmptyText(company.value(target)) && !isEmptyText(value) && !filled.contains(target)) {
            company.setValue(target, value);
            filled << target;
        }
    }
    return filled;
}

const QStringList &CompanyRecord::voivodeships()
{
    static const QStringList list = {
        QStringLiteral("DOLNOŚLĄSKIE"),   QStringLiteral("KUJAWSKO - POMORSKIE"),
        QStringLiteral("LUBELSKIE"),      QStringLiteral("LUBUSKIE"),
        QStringLiteral("ŁÓDZKIE"),        QStringLiteral("MAŁOPOLSKIE"),
        QStringLiteral("MAZOWIECKIE"),    QStringLiteral("OPOLSKIE"),
        QStringLiteral("PODKARPACKIE"),   QStringLiteral("PODLASKIE"),
        QStringLiteral("POMORSKIE"),      QStringLiteral("ŚLĄSKIE"),
        QStringLiteral("ŚWIĘTOKRZYSKIE"), QStringLiteral("WARMIŃSKO - MAZURSKIE"),
        QStringLiteral("WIELKOPOLSKIE"),  QStringLiteral("ZACHODNIPOMORSKIE"),
    };
    return list;
}

const QStringList &CompanyRecord::taxpayerKinds()
{
    // The first character of each text is the code kept in the record, so rewording a text must
    // leave that character alone and different from the other's.
    static const QStringList list = {QStringLiteral("P - Osoba Prawna"), QStringLiteral("F - Osoba Fizyczna")};
    return list;
}

QString CompanyRecord::taxpayerKindCode(const QString &choice) { return choice.left(1); }

// Spaces and case are ignored: " f " gives 1. An unknown code, or the whole text "P - Osoba
// Prawna" in place of its letter, gives -1.
int CompanyRecord::taxpayerKindIndex(const QString &code)
{
    const QString c = code.trimmed();
    if (c.isEmpty())
        return -1;
    for (int i = 0; i < taxpayerKinds().size(); ++i)
        if (taxpayerKindCode(taxpayerKinds()[i]).compare(c, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString CompanyRecord::logoFilePath(const QString &companyDirectory)
{
    // Users copy the file from Windows as "LOGO.BMP" as often as "logo.bmp".
    const QDir dir(companyDirectory.isEmpty() ? QStringLiteral(".") : companyDirectory);
    // The exact name is tried first and wins if a differently spelled copy lies beside it; the
    // directory is listed only when it is missing.
    const QString exact = dir.filePath(QStringLiteral("logo.bmp"));
    if (QFileInfo(exact).isFile())
        return exact;
    // The path returned keeps the spelling found on disk, which matters where file names are
    // case-sensitive.
    for (const QFileInfo &fi : dir.entryInfoList(QDir::Files))
        if (fi.fileName().compare(QStringLiteral("logo.bmp"), Qt::CaseInsensitive) == 0)
            return fi.filePath();
    return {};
}

QString CompanyRecord::logoSizeLine(int width, int height)
{
    return QStringLiteral("Wymiar rysuknku :  ") + QString::number(width) + QStringLiteral(" / ")
        + QString::number(height);
}

QStringList CompanyRecord::logoHelpLines(const QString &companyDirectory)
{
    // The sizes are rounded: 5 cm at 300 dots per inch is 5 / 2.54 x 300, about 591 pixels, given
    // as 600, and 2.5 cm is about 295, given as 300.
    return {
        QStringLiteral("W programie można  zastosować logo w "),
        QStringLiteral("formacie BMP i nazwie LOGO. "),
        QStringLiteral("Plik proszę umiescić w katalogu:"),
        QDir::toNativeSeparators(companyDirectory),
        QStringLiteral("Rozmiar logo w pixelach zależy od rozdzielczości "),
        QStringLiteral("drukarki:"),
        QStringLiteral("Aby uzyskać na wydruku logo wielkości 5 cm na 2,5 "),
        QStringLiteral("cm należy wczytać rysunek wielkości:"),
        QString(),
        QStringLiteral("rozdzielczość 300x300  -   600 x 300 pikseli"),
        QStringLiteral("rozdzielczość 600x600  -  1200 x 600 pikseli"),
    };
}

QString CompanyRecord::joinedForDocument(const Table &record, const QStringList &fields)
{
    QStringList values;
    for (const QString &field : fields)
        values << record.string(field);
    // An empty field still brings its separator: "Długa", "" and "5" give "Długa  5" with two
    // spaces, and that length counts against the document's width.
    return values.join(QLatin1Char(' '));
}

QString CompanyRecord::documentWidthWarning(const QString &value, int width)
{
    // Trailing spaces don't count towards the length, so "ABC  " fits a width of 3; leading ones
    // do.
    QString whole = value;
    while (whole.endsWith(u' '))
        whole.chop(1);
    // A width of 0 or less means that no limit is known, and no warning is given.
    if (width <= 0 || whole.size() <= width)
        return {};
    const QString fitted = text::shortened(value, width);
    return QStringLiteral("„%1” nie zmieści się na dokumencie (najwyżej %2 znaków).\r"
                          "Na nowych dokumentach będzie: „%3”.")
        .arg(value.trimmed())
        .arg(width)
        .arg(fitted);
}

} // namespace qx
