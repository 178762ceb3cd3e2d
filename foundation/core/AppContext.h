#pragma once

#include "foundation/core/CommandLine.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace qx {

// The values the whole program shares, set during start-up and handed to whoever needs them.
struct AppContext {
    static constexpr int InvoicingProgram = 2;
    static constexpr int VatProgram = 5;

    QString today;        // "YYYY.MM.DD", read from the clock once at start
    QString workingDate;  // date of new documents; starts as today
    QString workingYear;  // year whose directory is open, "2019"
    QString currentMonth; // today's month, "03"
    QStringList monthLengths; // 12 texts, "31", "28"/"29", ...
    QString workingDirectory; // the program's own directory, ends with "/"
    QString companyDirectory; // ends with "/"; empty until found
    QStringList yearList;     // year directories of the company, ascending
    int programNumber = 0;    // InvoicingProgram or VatProgram
    CommandLine commandLine;
    int commandIndex = 1;
    bool stopFlag = false; // start-up must not go on
    QString userName;
    int lastClosedMonth = 0; // 0..12, from the bookkeeping program's sums
    bool ledgerPresent = false;
    qint64 highestVatRate = 0; // rate × 10000
    bool netPricing = false;

    // The date values for a program started on the given day.
    static AppContext forToday(const QDate &today, int programNumber);

    // A stored date ("YYYY.MM.DD") in a month the bookkeeping program has closed: documents
    // dated there are neither added, changed nor deleted. Not a date: not closed.
    bool isMonthClosed(const QString &date) const;
    bool isMonthClosed(int month) const { return ledgerPresent && month >= 1 && month <= lastClosedMonth; }

    // companyDirectory + workingYear + "/".
    QString yearDirectory() const;
    // A table of the year's FIN directory, by its base path: ".../2019/FIN/NAGFAKS".
    QString finPath(const QString &table) const;
};

} // namespace qx
