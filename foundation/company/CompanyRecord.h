#pragma once

#include <QString>
#include <QStringList>

namespace qx {

class Table;

// Rules of the company record (FIRMA) that the company window binds to, kept free of widgets.
class CompanyRecord {
public:
    // The seat-address fields whose leaving completes the record; each has a home twin.
    static const QStringList &seatAddressFields();
    static bool isSeatAddressField(const QString &field);
    // The owner's home-address field matching a seat-address field ("Z" + name).
    static QString homeTwin(const QString &seatField);

    // Puts the record into edit (an empty table gets its one record, NR 1).
    static bool beginEdit(Table &company);
    // Called when the user leaves a seat-address field: the record goes into edit, the empty
    // home twin takes the seat value and, after POCZTA, the empty districts, communes and towns
    // of both addresses take the post office. Only empty fields are filled. Returns the fields
    // it filled.
    static QStringList completeAddress(Table &company, const QString &leftField);

    // Offered by both voivodeship fields (typed text is accepted too).
    static const QStringList &voivodeships();

    // The kind of taxpayer: the list shown, and the one character the record keeps.
    static const QStringList &taxpayerKinds();
    static QString taxpayerKindCode(const QString &choice);
    // Position of a stored code in taxpayerKinds(); -1 when it is none of them.
    static int taxpayerKindIndex(const QString &code);

    // Values that new documents copy from the record (or from the settings) into fields of
    // their own: the fields, joined by single spaces as a document joins them ("ULICA NUMER
    // LOKAL"), and the width of the document's field.
    struct DocumentCopy {
        QStringList fields;
        int width = 0;
    };
    // The record's fields joined as a document copies them.
    static QString joinedForDocument(const Table &record, const QStringList &fields);
    // What a window says when a value is longer than a document can hold (a new document
    // takes it shortened); "" when it fits.
    static QString documentWidthWarning(const QString &value, int width);

    // The logo printed on documents: "logo.bmp" in the company directory, found whatever the
    // case of its name. Empty when there is none.
    static QString logoFilePath(const QString &companyDirectory);
    static QString logoSizeLine(int width, int height);
    // The help shown beside the logo, naming the directory the file goes to.
    static QStringList logoHelpLines(const QString &companyDirectory);
};

} // namespace qx
