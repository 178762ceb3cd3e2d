#pragma once

#include "foundation/core/Money.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

namespace qx {

class VatDataModule;

// What the audit files of the registers share: the entries of a period read once with their
// contractor and dates, the data a row must have before a file is written, the creation time
// in UTC and the saving that leaves an earlier file whole on failure.
class JpkEntries {
public:
    // One entry as read, with the fields asked for.
    class Entry {
    public:
        Entry(const QStringList *fields, const QVariantList *values, QDate latest)
            : fields_(fields), values_(values), latest_(latest)
        {
        }
        QString text(const QString &field) const;
        Money money(const QString &field) const;
        QString registerCode() const;
        qint64 lp() const;
        QString number() const;         // the entry's own number
        QString documentNumber() const; // the corrected invoice's number for a correction, else the number
        QString contractor() const;     // both name lines
        QString address() const;        // street, postal code and town
        QString taxNumber() const;      // the stored NIP without blanks and dashes ("" for none)
        QString issueDate() const;      // DATA as yyyy-MM-dd ("" when missing or out of range)
        QString otherDate() const;      // DATAW likewise
        // Import of services other than art. 28b (net or tax): an entry both in the services and
        // the art. 28b columns is taxed once, the art. 28b part taken off the services.
        Money servicesOtherThan28b(bool tax) const;
        // "AFV Lp. 3 FV/3": the entry in a report.
        QString heading() const;
        // "AFV Lp. 3 FV/3: brak nazwy kontrahenta, daty sprzedaży" for the notes given.
        QString fault(const QStringList &notes) const;
        // The data a sale (purchase) row cannot do without: a contractor with a tax number has
        // a name (and an address when withAddress), every row a number and its date.
        QStringList missing(bool sales, bool withAddress) const;

    private:
        const QStringList *fields_;
        const QVariantList *values_;
        QDate latest_;
    };

    // The entries settled in the given months ("01".."12"), every register, in register and Lp.
    // order, with the common fields and the extra ones asked for. Dates after latest are taken
    // as missing (the file's schema refuses them).
    static std::optional<JpkEntries> read(VatDataModule &dm, const QList<int> &months, const QStringList &extraFields,
                                          QDate latest, QString *error);

    int size() const { return int(rows_.size()); }
    Entry at(int i) const { return Entry(&fields_, &rows_[i], latest_); }

    // DataWytworzeniaJPK: the time in UTC with "Z"; now when not valid.
    static QString createdText(const QDateTime &created);
    // A stored date "yyyy.MM.dd" as yyyy-MM-dd when between 2006 and latest, else "".
    static QString isoDate(const QString &stored, QDate latest);
    // Writes the bytes to the file through a temporary one swapped in when complete.
    static bool save(const QByteArray &bytes, const QString &fileName, QString *error);

private:
    QStringList fields_;
    QList<QVariantList> rows_;
    QDate latest_;
};

} // namespace qx
