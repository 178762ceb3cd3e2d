/*
 * Finds neighbouring periods and the months they cover, with 0 standing for no such month.
 */
#include "vatregister/data/VatPeriod.h"

namespace qx {

int VatPeriod::previous(int month) const
{
    // By quarters 7 gives 4, while 1 gives -2 and so 0.
    const int m = month - (byQuarters() ? 3 : 1);
    return m >= 1 ? m : 0;
}

int VatPeriod::next(int month) const
{
    const int m = month + (byQuarters() ? 3 : 1);
    return m <= 12 ? m : 0;
}

bool VatPeriod::accepts(const QString &selectedMonth, const QString &entryMonth) const
{
    const int selected = monthOf(selectedMonth);
    if (selected == 0)
        return true; // "13": every month
    const int entry = monthOf(entryMonth);
    if (!byQuarters())
        return entry == selected;
    // A selected 4 takes 4, 5 and 6; an unreadable entry month is 0 and never matches.
    return entry >= selected && entry < selected + 3;
}

QList<int> VatPeriod::monthsOf(int month) const
{
    QList<int> months;
    const int count = byQuarters() ? 3 : 1;
    for (int m = month; m < month + count && m <= 12; ++m)
        months << m;
    return months;
}

int VatPeriod::monthOf(const QString &text)
{
    bool ok = false;
    // An empty or non-numeric text leaves ok false.
    const int m = text.trimmed().toInt(&ok);
    return ok && m >= 1 && m <= 12 ? m : 0;
}

} // namespace qx
