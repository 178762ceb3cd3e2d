/*
 * Derives the start-up date values from one day and joins the year paths by plain concatenation,
 * so companyDirectory must already end with "/".
 */
#include "foundation/core/AppContext.h"

#include "foundation/core/Dates.h"

namespace qx {

AppContext AppContext::forToday(const QDate &today, int programNumber)
{
    AppContext context;
    context.today = Dates::todayString(today);
    context.workingDate = context.today;
    // For "2019.03.05" this gives "2019" and the next line "03"; an invalid day leaves both empty.
    context.workingYear = context.today.left(4);
    context.currentMonth = context.today.mid(5, 2);
    context.monthLengths = Dates::monthLengths(today.year());
    context.programNumber = programNumber;
    return context;
}

bool AppContext::isMonthClosed(const QString &date) const
{
    // Validity comes first, so "2019.02.30" is not closed even when February is.
    return Dates::isValidStoredDate(date) && isMonthClosed(date.mid(5, 2).toInt());
}

QString AppContext::yearDirectory() const
{
    return companyDirectory + workingYear + u'/';
}

QString AppContext::finPath(const QString &table) const
{
    return yearDirectory() + QStringLiteral("FIN/") + table;
}

} // namespace qx
