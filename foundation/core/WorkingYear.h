#pragma once

#include "foundation/core/CommandLine.h"

#include <QString>
#include <QStringList>

namespace qx {

// What the choice of the working year starts from.
struct WorkingYearInput {
    QString today;        // "YYYY.MM.DD"
    QString startYear;    // the working year before the choice: today's year at start
    QStringList yearList; // year directories of the company, ascending
    QString fiscalStart;  // the company record's OBRDATA as stored ("07.01"); may be empty
    CommandLine commandLine;
};

struct WorkingYearChoice {
    QString workingYear;
    int commandIndex = 1;
    QStringList warnings; // to be shown to the user in this order
};

// Picks the year directory to work in: the fiscal year shift, the rok argument, the
// fallback to the last existing year, and the reminder to open the next year in late December.
class WorkingYear {
public:
    static WorkingYearChoice choose(const WorkingYearInput &input);

    // Names of the year directories inside the company directory, ascending.
    static QStringList listYearDirectories(const QString &companyDirectory);

    // OBRDATA rebuilt as "MM.DD" ("7.1" gives "07.01"); empty when it is not a month.day.
    static QString fiscalStartMonthDay(const QString &fiscalStart);
};

} // namespace qx
