/*
 * Reads the taxpayer from the company record, lists what an electronic form would refuse, and
 * derives the positions shown but not stored. read() is the one step that touches a table; the
 * checks and compute() work on the texts it filled. Whether the taxpayer is a natural person
 * decides both which checks apply and how the name line is put together.
 */
#include "vatregister/declarations/Vat7Subject.h"
#include "qx/FieldNames.h"

#include <QRegularExpression>
#include <QStringList>

#include "foundation/company/TaxOffices.h"
#include "foundation/core/TextHelpers.h"
#include "foundation/store/Table.h"

namespace qx {

Vat7Taxpayer Vat7Taxpayer::read(const Table &company)
{
    // With the table closed each field is empty, so the result counts as a company without a name
    // and problems() reports it.
    auto s = [&company](const QString &field) { return company.isOpen() ? company.string(field).trimmed() : QString(); };
    Vat7Taxpayer t;
    t.nip = s(fld::NIP);
    t.taxOffice = s(fld::Urzad);
    t.taxOfficeCode = s(fld::ZAPAS1);
    t.kind = s(fld::RP);
    t.name1 = s(fld::NAZWA1);
    t.name2 = s(fld::NAZWA2);
    t.regon = s(fld::REGON);
    t.surname = s(fld::NAZWISKO);
    t.firstName = s(fld::IMIE);
    t.birthDate = s(fld::DATAUR);
    t.pesel = s(fld::PESEL);
    t.email = s(fld::EMAIL);
    t.country = s(fld::KRAJ);
    t.voivodeship = s(fld::WOJEWODZTWO);
    t.county = s(fld::POWIAT);
    t.commune = s(fld::GMINA);
    t.street = s(fld::ULICA);
    t.house = s(fld::NUMER);
    t.flat = s(fld::LOKAL);
    t.town = s(fld::MIEJSCOWOSC);
    t.postCode = s(fld::KOD);
    t.post = s(fld::POCZTA);
    return t;
}

QDate Vat7Taxpayer::birthDay() const
{
    // Day and month may have one digit, the year needs four, and the two separators may differ:
    // "5-11.1970" is accepted.
    static const QRegularExpression form(QStringLiteral("^(\\d{1,2})[.\\-/](\\d{1,2})[.\\-/](\\d{4})$"));
    const auto m = form.match(birthDate.trimmed());
    if (!m.hasMatch())
        return {};
    // The text runs day, month, year while QDate takes the year first. A date such as 31.02
    // matches the pattern but is invalid, and so is the result for one outside 1900 to 2030.
    const QDate date(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    return date.isValid() && date >= QDate(1900, 1, 1) && date <= QDate(2030, 12, 31) ? date : QDate();
}

QStringList Vat7Taxpayer::problems() const
{
    // Ten digits, the first not 0 and the next two not both 0: "106..." and "160..." pass,
    // "100..." does not. The check digit is not computed.
    static const QRegularExpression nipPattern(QStringLiteral("^[1-9]((\\d[1-9])|([1-9]\\d))\\d{7}$"));
    QStringList list;
    const QString office = text::removeSpaces(taxOfficeCode);
    // The list of offices is consulted only for a code of four digits, so a bad code gives one
    // line, not two.
    if (!QRegularExpression(QStringLiteral("^\\d{4}$")).match(office).hasMatch())
        list << QStringLiteral("Błędny numer Urzędu Skarbowego: \"%1\" (cztery cyfry w polu \"Numer urzędu:\" danych o firmie).")
                    .arg(taxOfficeCode);
    else if (!TaxOffices::isKnown(office))
        list << QStringLiteral("Nieznany numer Urzędu Skarbowego: \"%1\" (nie ma go w wykazie urzędów skarbowych; pole \"Numer urzędu:\" danych o firmie).")
                    .arg(office);
    // Separators are dropped before the test, while the message shows the NIP as stored.
    if (!nipPattern.match(text::digitsOnly(nip)).hasMatch())
        list << QStringLiteral("Błędny NIP firmy: \"%1\".").arg(nip);
    if (naturalPerson()) {
        // The length limits share the line of the missing name: 31 characters are reported just
        // like none.
        if (firstName.trimmed().isEmpty() || firstName.trimmed().size() > 30)
            list << QStringLiteral("Brak imienia podatnika (osoba fizyczna) w danych o firmie.");
        if (surname.trimmed().isEmpty() || surname.trimmed().size() > 81)
            list << QStringLiteral("Brak nazwiska podatnika (osoba fizyczna) w danych o firmie.");
        if (!birthDay().isValid())
            list << QStringLiteral("Błędna data urodzenia podatnika: \"%1\" (dzień.miesiąc.rok, np. 05.11.1970).").arg(birthDate);
    } else if (QStringList{name1, name2}.join(QLatin1Char(' ')).simplified().isEmpty()) {
        list << QStringLiteral("Brak nazwy firmy w danych o firmie.");
    }
    return list;
}

Vat7Subject Vat7Subject::compute(const Vat7Taxpayer &t, const QString &year, const Vat7Declaration &d)
{
    Vat7Subject s;
    s.p1 = t.nip;
    s.p5 = year;
    s.p6 = t.taxOffice;
    s.p7a = !d.firstFiling;
    s.p8b = t.naturalPerson();
    s.p8a = !s.p8b;
    // The commas stay even when a part is empty, so a company without REGON ends in ", ". Trimming
    // the joined names removes the blank left by an empty second name.
    s.p9 = s.p8b ? QString(t.surname + QLatin1Char(' ') + t.firstName + QStringLiteral(", ") + t.birthDate + QStringLiteral(", ")
                           + t.pesel)
                 : QString(QStringList{t.name1, t.name2}.join(QLatin1Char(' ')).trimmed() + QStringLiteral(", ") + t.regon);
    // Turns a stored answer into the state of the "no" box: "yes" gives false, "no" gives true,
    // and unanswered stays empty so that neither side is claimed.
    auto opposite = [&d](int position) -> std::optional<bool> {
        const auto answer = d.flag(position);
        return answer ? std::optional<bool>(!*answer) : std::nullopt;
    };
    s.p69a = opposite(69);
    s.p70a = opposite(70);
    s.p71a = opposite(71);
    return s;
}

} // namespace qx
