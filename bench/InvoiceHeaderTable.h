#pragma once

#include "foundation/store/FieldDef.h"

#include <QString>
#include <QVariant>
#include <QVector>

#include <map>
#include <tuple>

namespace qx {

// The table the store benchmarks run on: the program's invoice-header table with realistic values
// (thousands of Polish contractors, five registers over two years, mostly empty remarks).
// Generating a million records takes a while, so the file is built once into a cache
// directory and reused by later runs.
class InvoiceHeaderTable {
public:
    static constexpr const char *kName = "NAGFAKS";

    explicit InvoiceHeaderTable(qint64 records);

    static TableDef definition();
    // The position of a field of the table (fatal for one it does not have).
    static int at(const char *field);

    // The cached table file of that many records, generated first when it is missing or does
    // not hold exactly that many records (a run cut short, a benchmark that left rows behind).
    static QString ensureCached(const QString &cacheDir, qint64 records, QString *error);

    // Values of the next record in field order, in the order the documents were written
    // (by month). AUTO is what the store would have given: one more than the highest so far.
    QVector<QVariant> nextRecord();

    // A record for the posting benchmarks: a realistic document of the given register and
    // month whose number is beyond the generated ones. AUTO is left for the store.
    QVector<QVariant> extraRecord(const QString &rd, const QString &rok, const QString &mc,
                                  qint64 nrd);

private:
    struct Contractor {
        QString name;
        QString nip;
    };
    quint64 random();
    int randomBelow(int n) { return int(random() % quint64(n)); }
    QString registerByShare();
    void fillDocument(QVector<QVariant> &values, int year, int month);
    static bool generate(const QString &filePath, qint64 records, QString *error);
    static qint64 countRecords(const QString &filePath);

    struct Positions {
        int rd, rok, mc, nrd, autoNumber, data, name, nip, net, vat, gross, remarks;
    } at_{};
    qint64 records_;
    qint64 written_ = 0;
    quint64 state_;
    int fieldCount_;
    QVector<Contractor> contractors_;
    std::map<std::tuple<QString, int, int>, qint64> numbers_; // last NRD per register and month
};

} // namespace qx
