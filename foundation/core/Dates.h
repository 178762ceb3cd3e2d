#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace qx {

// Dates as the tables keep them: 10-character strings YYYY.MM.DD with dots, which sort
// correctly as text. XML files write YYYY-MM-DD.
class Dates {
public:
    // Today's date (or any date) in the stored form "2019.03.05"; empty for an invalid date.
    static QString todayString(const QDate &today = QDate::currentDate());
    // The date a stored string names; an invalid QDate for anything not a real YYYY.MM.DD date.
    static QDate fromStored(const QString &stored);
    static bool isValidStoredDate(const QString &stored);
    // Days in each month as text, "31", "28" or "29", ... By the full Gregorian rule, so
    // 1900 and 2100 have a 28-day February and 2000 has 29.
    static QStringList monthLengths(int year);
    // "2019.03.05" gives "2019-03-05"; empty when the stored date is not valid.
    static QString toXmlDate(const QString &stored);
    // The stored date moved by the given number of days; empty when it is not valid.
    static QString addDays(const QString &stored, int days);
    // Month and day of a stored date, "03.05": text that sorts by the calendar within a year.
    static QString monthDay(const QString &stored);
};

} // namespace qx
