#pragma once

#include <QDate>
#include <QMap>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace qx {

struct DemoOptions {
    int documents = 3000;
    quint64 seed = 1;
    int year = 0; // the working year the documents belong to
    // The last day documents, payments and exchange-rate tables reach: a company's data ends
    // today. Invalid: the whole year (a past year, or data that must not depend on the date).
    QDate today;
    QString companyName = QStringLiteral("Hurtownia Demo Sp. z o.o.");
    // The VAT registers filled too: every month up to today imported, the earlier ones posted.
    bool vatRegisters = true;
};

struct DemoSummary {
    int contractors = 0;
    int materials = 0;
    int exchangeTables = 0;
    int documents = 0;
    qint64 lines = 0;    // document lines (AUTO = 0)
    qint64 payments = 0; // payment entries (AUTO = 1)
    QMap<QString, int> documentsByRegister;
    int vatEntries = 0;      // register entries made (imported and typed by hand)
    int vatPostedMonths = 0; // months posted in the VAT program
    qint64 milliseconds = 0;
};

// A realistic company for trying the programs and for benchmarks: contractors with valid tax
// numbers and bank accounts, a material index, exchange-rate tables, and documents of every
// kind spread over the working year, numbered as the registers number them, with payments,
// corrections and converted goods notes. The same options always give the same data.
class DemoData {
public:
    // Creates a new company tree in directory (working directory and company directory at
    // once) for options.year and fills it. Refuses a directory that already holds a company.
    static std::optional<DemoSummary> create(const QString &directory, const DemoOptions &options,
                                             QString *error);
    // Fills a tree just created: the company record and settings in workingDirectory, the
    // tables of yearDirectory ("…/2026/"). Refuses a year that already has documents.
    static std::optional<DemoSummary> fill(const QString &workingDirectory, const QString &yearDirectory,
                                           const DemoOptions &options, QString *error);
};

} // namespace qx
