/*
 * Reads the register entries of the asked months in one query and turns stored values into the
 * texts and amounts an audit file needs. The column list and the rows stay side by side in
 * JpkEntries, and an Entry is a light view that finds a value by its field's position in that
 * list. A writer calls read first, walks the rows through at, asks missing and fault about
 * incomplete ones, and hands the finished bytes to save. An Entry points into its JpkEntries, so
 * it must not outlive it.
 */
#include "vatregister/jpkvat/JpkEntries.h"
#include "qx/VatFieldNames.h"

#include "vatregister/data/VatDataModule.h"
#include "vatregister/data/VatPeriod.h"

#include "foundation/core/TextHelpers.h"
#include "foundation/store/Table.h"

#include <QSaveFile>

namespace qx {

namespace {

const QStringList &commonFields()
{
    static const QStringList fields = {fld::RD,  fld::LP,   fld::NUMER, fld::NUMERK, fld::DATA,   fld::DATAW,
                                       fld::NIP, fld::NAZ1, fld::NAZ2,  fld::UL,     fld::KOD,    fld::MIEJSC};
    return fields;
}

} // namespace

// A field that was not read has index -1, for which value gives an empty QVariant: the text is
// then "" and the amount below zero, with no error.
QString JpkEntries::Entry::text(const QString &field) const { return values_->value(fields_->indexOf(field)).toString(); }

Money JpkEntries::Entry::money(const QString &field) const
{
    return Money::fromUnits(values_->value(fields_->indexOf(field)).toLongLong());
}

QString JpkEntries::Entry::registerCode() const { return text(fld::RD).trimmed(); }
qint64 JpkEntries::Entry::lp() const { return values_->value(fields_->indexOf(fld::LP)).toLongLong(); }
QString JpkEntries::Entry::number() const { return text(fld::NUMER).trimmed(); }

QString JpkEntries::Entry::documentNumber() const
{
    const QString corrected = text(fld::NUMERK).trimmed();
    return corrected.isEmpty() ? number() : corrected;
}

QString JpkEntries::Entry::contractor() const
{
    return QStringList{text(fld::NAZ1).trimmed(), text(fld::NAZ2).trimmed()}.join(QLatin1Char(' ')).trimmed();
}

QString JpkEntries::Entry::address() const
{
    // A missing part leaves two blanks in the joined text; simplified reduces them to one.
    return QStringList{text(fld::UL).trimmed(), text(fld::KOD).trimmed(), text(fld::MIEJSC).trimmed()}
        .join(QLatin1Char(' '))
        .simplified();
}

QString JpkEntries::Entry::taxNumber() const { return text::removeSpaces(text(fld::NIP)).remove(QLatin1Char('-')); }
QString JpkEntries::Entry::issueDate() const { return isoDate(text(fld::DATA), latest_); }
QString JpkEntries::Entry::otherDate() const { return isoDate(text(fld::DATAW), latest_); }

Money JpkEntries::Entry::servicesOtherThan28b(bool tax) const
{
    // Without a net amount in NETTOU nothing is taken off, so an entry holding only NETTO28 500
    // gives 0 here and not -500. With 500 in both columns the result is 500 - 500 = 0.
    const Money services = money(tax ? fld::VATU : fld::NETTOU);
    if (money(fld::NETTOU).isZero())
        return services;
    return services - money(tax ? fld::VAT28 : fld::NETTO28);
}

QString JpkEntries::Entry::heading() const
{
    return QStringLiteral("%1 Lp. %2 %3")
        .arg(registerCode())
        .arg(lp())
        .arg(number().isEmpty() ? QStringLiteral("(bez numeru)") : number());
}

QString JpkEntries::Entry::fault(const QStringList &notes) const
{
    return heading() + QStringLiteral(": brak ") + notes.join(QStringLiteral(", "));
}

QStringList JpkEntries::Entry::missing(bool sales, bool withAddress) const
{
    // A sale without a tax number (a receipts summary, a private buyer) is written with "brak"
    // where the buyer's data are missing; a contractor with a tax number must have its name
    // (and address).
    const bool anonymous = taxNumber().isEmpty();
    QStringList notes;
    if (contractor().isEmpty() && !anonymous)
        notes << QStringLiteral("nazwy kontrahenta");
    if (withAddress && address().isEmpty() && !anonymous)
        notes << QStringLiteral("adresu kontrahenta");
    if (documentNumber().isEmpty())
        notes << QStringLiteral("numeru dokumentu");
    // A sale is dated by DATA and a purchase by DATAW. A date outside the accepted range reads as
    // "" and is reported as missing too.
    if ((sales ? issueDate() : otherDate()).isEmpty())
        notes << (sales ? QStringLiteral("daty sprzedaży") : QStringLiteral("daty zakupu"));
    return notes;
}

std::optional<JpkEntries> JpkEntries::read(VatDataModule &dm, const QList<int> &months, const QStringList &extraFields,
                                           QDate latest, QString *error)
{
    JpkEntries e;
    e.latest_ = latest;
    e.fields_ = commonFields();
    // Repeats are dropped, so a caller may name a common field again without reading it twice.
    for (const QString &f : extraFields)
        if (!e.fields_.contains(f))
            e.fields_ << f;
    QVariantList monthTexts;
    for (int m : months)
        monthTexts << VatPeriod::monthText(m);
    // The values of a row follow the order of fields_, which must stay unchanged after this call
    // because entries are looked up by position.
    auto rows = dm.workingEntries.readValues(e.fields_, Condition().oneOf(fld::MC, monthTexts), {fld::RD, fld::LP});
    if (!rows) {
        if (error)
            *error = QStringLiteral("Błąd odczytu rejestru VAT: ") + dm.workingEntries.lastError();
        return std::nullopt;
    }
    e.rows_ = std::move(*rows);
    return e;
}

QString JpkEntries::createdText(const QDateTime &created)
{
    return (created.isValid() ? created : QDateTime::currentDateTimeUtc()).toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")) +
           QLatin1Char('Z');
}

QString JpkEntries::isoDate(const QString &stored, QDate latest)
{
    // "2026.03.10" becomes "2026-03-10"; "2005.12.31" or a text in another format gives "".
    const QDate d = QDate::fromString(stored.trimmed(), QStringLiteral("yyyy.MM.dd"));
    return d.isValid() && d >= QDate(2006, 1, 1) && d <= latest ? d.toString(Qt::ISODate) : QString();
}

bool JpkEntries::save(const QByteArray &bytes, const QString &fileName, QString *error)
{
    QSaveFile file(fileName);
    // A short write counts as a failure. Without a successful commit QSaveFile discards its
    // temporary file and the target keeps its earlier content.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("Nie można zapisać pliku %1: %2").arg(fileName, file.errorString());
        return false;
    }
    return true;
}

} // namespace qx
