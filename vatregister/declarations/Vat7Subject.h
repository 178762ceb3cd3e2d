#pragma once

#include "vatregister/declarations/Vat7Declaration.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace qx {

class Table;

// The taxpayer as the VAT declarations name it, read from the company record.
struct Vat7Taxpayer {
    QString nip;           // NIP as stored
    QString taxOffice;     // Urzad: the tax office's name
    QString taxOfficeCode; // ZAPAS1: its four-digit code
    QString kind;          // RP: "F" a natural person
    QString name1, name2, regon;
    QString surname, firstName, birthDate, pesel; // NAZWISKO, IMIE, DATAUR, PESEL
    QString email;
    // The address of the seat or residence.
    QString country, voivodeship, county, commune, street, house, flat, town, postCode, post;

    bool naturalPerson() const { return kind.trimmed().compare(QStringLiteral("F"), Qt::CaseInsensitive) == 0; }
    // The date of birth as stored ("05.11.1970", also with "-" or "/"); invalid when malformed.
    QDate birthDay() const;
    // What an electronic form cannot take about the taxpayer, one Polish line each: the tax
    // office code, the NIP, a person's names and date of birth, a company's name.
    QStringList problems() const;
    // The current record of FIRMA (empty values when it is not open).
    static Vat7Taxpayer read(const Table &company);
};

// The positions of a declaration that are not kept in DVAT7 but computed each time a record
// is shown, printed or written: the window, the printout and the electronic file take them
// from here.
struct Vat7Subject {
    QString p1;  // the company's NIP
    QString p5;  // the year
    QString p6;  // the tax office
    bool p7a = false;  // a correction (not P7)
    bool p8a = false;  // not a natural person
    bool p8b = false;  // a natural person
    QString p9;  // name and REGON, or surname, first name, date of birth and PESEL
    std::optional<bool> p69a, p70a, p71a; // the "no" boxes of P69..P71; empty when unanswered

    static Vat7Subject compute(const Vat7Taxpayer &taxpayer, const QString &year, const Vat7Declaration &declaration);
};

} // namespace qx
