/*
 * Converts between QDate and the stored text form. One strict parser decides what counts as a
 * stored date, and the validity check, the XML form and day arithmetic all go through it, so they
 * agree on what they refuse. Failures come back as empty values.
 */
#include "foundation/core/Dates.h"

#include "foundation/core/TextHelpers.h"

namespace qx {

QString Dates::todayString(const QDate &today)
{
    // The year bounds keep the text at exactly 10 characters, which sorting as text relies on.
    if (!today.isValid() || today.year() < 1 || today.year() > 9999)
        return {};
    return text::zeroPadded(today.year(), 4) + u'.' + text::zeroPadded(today.month(), 2) + u'.'
        + text::zeroPadded(today.day(), 2);
}

QDate Dates::fromStored(const QString &stored)
{
    // The length test must come first, as it makes the indexing below valid.
    if (stored.size() != 10 || stored[4] != u'.' || stored[7] != u'.')
        return {};
    // toInt() alone would accept a sign, as in "2019.+3.05".
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (stored[i] < u'0' || stored[i] > u'9')
            return {};
    }
    // QDate refuses 2019.02.30 and 2019.13.01 by itself.
    return QDate(stored.left(4).toInt(), stored.mid(5, 2).toInt(), stored.mid(8, 2).toInt());
}

bool Dates::isValidStoredDate(const QString &stored)
{
    return fromStored(stored).isValid();
}

QStringList Dates::monthLengths(int year)
{
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return {QStringLiteral("31"), leap ? QStringLiteral("29") : QStringLiteral("28"),
            QStringLiteral("31"), QStringLiteral("30"), QStringLiteral("31"),
            QStringLiteral("30"), QStringLiteral("31"), QStringLiteral("31"),
            QStringLiteral("30"), QStringLiteral("31"), QStringLiteral("30"),
            QStringLiteral("31")};
}

QString Dates::toXmlDate(const QString &stored)
{
    if (!isValidStoredDate(stored))
        return {};
    return QString(stored).replace(u'.', u'-');
}

QString Dates::addDays(const QString &stored, int days)
{
    const QDate date = fromStored(stored);
    // "2019.02.28" plus 1 gives "2019.03.01"; a result past year 9999 is empty.
    return date.isValid() ? todayString(date.addDays(days)) : QString();
}

QString Dates::monthDay(const QString &stored)
{
    // Nothing is validated here: a text of five characters or fewer gives an empty result.
    return stored.mid(5, 5);
}

} // namespace qx
