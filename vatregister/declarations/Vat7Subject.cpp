#include "vatregister/declarations/Vat7Subject.h"
#include "qx/FieldNames.h"

#include <QStringList>

#include "foundation/store/Table.h"

namespace qx {

Vat7Taxpayer Vat7Taxpayer::read(const Table &company)
{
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

Vat7Subject Vat7Subject::compute(const Vat7Taxpayer &t, const QString &year, const Vat7Declaration &d)
{
    Vat7Subject s;
    s.p1 = t.nip;
    s.p5 = year;
    s.p6 = t.taxOffice;
    s.p7a = !d.firstFiling;
    s.p8b = t.naturalPerson();
    s.p8a = !s.p8b;
    s.p9 = s.p8b ? QString(t.surname + QLatin1Char(' ') + t.firstName + QStringLiteral(", ") + t.birthDate + QStringLiteral(", ")
                           + t.pesel)
                 : QString(QStringList{t.name1, t.name2}.join(QLatin1Char(' ')).trimmed() + QStringLiteral(", ") + t.regon);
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
