#pragma once

#include <QString>
#include <QStringList>

namespace qx {

// How the months of a year group into periods. Before 2018 quarterly settlement made the
// quarter the period of the register window, of posting and of the import; from 2018 the
// window works by months whatever the setting.
struct VatPeriod {
    QString year;        // the working year, "2017"
    bool quarterly = false; // the settings' B1

    // Quarter buttons instead of month buttons: years before "2018" with quarterly settlement.
    bool byQuarters() const { return quarterly && year < QStringLiteral("2018"); }
    static int firstMonthOfQuarter(int month) { return (month - 1) / 3 * 3 + 1; }
    // The month a chosen month stands for: its quarter's first month when working by quarters.
    int selectable(int month) const { return byQuarters() ? firstMonthOfQuarter(month) : month; }
    // The period before and after a month for posting order; 0 when there is none in the year.
    int previous(int month) const;
    int next(int month) const;
    // The register view's month filter: the months an entry's MC may have to be listed for the
    // selected month ("13" lists every month).
    bool accepts(const QString &selectedMonth, const QString &entryMonth) const;
    // The months of a period starting at a month (three by quarters, otherwise one), within the
    // year.
    QList<int> monthsOf(int month) const;

    static QString monthText(int month) { return QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0')); }
    // "01".."12" read as 1..12; 0 for anything else.
    static int monthOf(const QString &text);
};

} // namespace qx
