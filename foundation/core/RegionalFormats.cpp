/*
 * Formats dates, times and currency amounts from the settings held in the struct. formatDate and
 * formatTime both send their pattern through expandPattern, which splits it into letter runs,
 * quoted text and the rest, and asks a callback for the value of each letter run. An invalid date
 * or time gives an empty text before the pattern is looked at. apply changes only Qt's default
 * locale; the formatting here does not depend on it.
 */
#include "foundation/core/RegionalFormats.h"

#include "foundation/core/TextHelpers.h"

#include <QLocale>

namespace qx {

namespace {

// Length of the run of the same character starting at position i.
qsizetype runLength(const QString &pattern, qsizetype i)
{
    // The caller keeps i inside the pattern. The character at i is counted from the outset, so the
    // result is at least 1 and the loop in expandPattern always moves forward.
    qsizetype n = 1;
    while (i + n < pattern.size() && pattern[i + n] == pattern[i])
        ++n;
    return n;
}

// Walks a pattern, handing every letter run to the callback (which returns false for a
// letter it does not know) and copying everything else.
template <typename Field>
QString expandPattern(const QString &pattern, Field field)
{
    QString result;
    qsizetype i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern[i];
        if (c == u'\'') {
            const qsizetype close = pattern.indexOf(u'\'', i + 1);
            // A quote that is never closed runs to the end of the pattern; i then lands past the
            // end and the loop stops.
            const qsizetype stop = close < 0 ? pattern.size() : close;
            result += pattern.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        const qsizetype n = runLength(pattern, i);
        QString piece;
        // A run the callback refuses is copied whole, just like the hyphens in "yyyy-MM-dd".
        if (c.isLetter() && field(c, int(n), piece))
            result += piece;
        else
            result += pattern.mid(i, n);
        i += n;
    }
    return result;
}

} // namespace

const RegionalFormats &RegionalFormats::standard()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const RegionalFormats formats;
    return formats;
}

void RegionalFormats::apply() const
{
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
}

QString RegionalFormats::monthName(int month) const
{
    return month >= 1 && month <= 12 ? longMonthNames.value(month - 1) : QString();
}

QString RegionalFormats::dayName(const QDate &date) const
{
    // Qt numbers the days from Monday 1 to Sunday 7 and the list starts with Sunday: 7 % 7 gives
    // 0, "niedziela".
    return date.isValid() ? longDayNames.value(date.dayOfWeek() % 7) : QString();
}

QString RegionalFormats::formatDate(const QDate &date, const QString &pattern) const
{
    if (!date.isValid())
        return {};
    return expandPattern(pattern, [&](QChar c, int n, QString &out) {
        if (c == u'd') {
            if (n == 1)
                out = QString::number(date.day());
            else if (n == 2)
                out = text::zeroPadded(date.day(), 2);
            else if (n == 3)
                out = shortDayNames.value(date.dayOfWeek() % 7);
            else
                out = longDayNames.value(date.dayOfWeek() % 7);
        } else if (c == u'M') {
            if (n == 1)
                out = QString::number(date.month());
            else if (n == 2)
                out = text::zeroPadded(date.month(), 2);
            else if (n == 3)
                out = shortMonthNames.value(date.month() - 1);
            else
                out = longMonthNames.value(date.month() - 1);
        } else if (c == u'y') {
            // One or two letters give the year within its century, 2007 as "07"; three or more
            // give "2007".
            out = n <= 2 ? text::zeroPadded(date.year() % 100, 2) : text::zeroPadded(date.year(), 4);
        } else {
            return false;
        }
        return true;
    });
}

QString RegionalFormats::formatTime(const QTime &time, const QString &pattern) const
{
    if (!time.isValid())
        return {};
    return expandPattern(pattern, [&](QChar c, int n, QString &out) {
        int value = 0;
        // Both letters mean the 24-hour clock: "h:mm" at five past three in the afternoon gives
        // "15:05".
        if (c == u'h' || c == u'H')
            value = time.hour();
        else if (c == u'm')
            value = time.minute();
        else if (c == u's')
            value = time.second();
        else
            return false;
        out = n == 1 ? QString::number(value) : text::zeroPadded(value, 2);
        return true;
    });
}

QString RegionalFormats::withCurrency(const QString &amount) const
{
    // A minus stays with the amount, so with the symbol in front the result is "zł -12,50".
    return currencyAfterAmount ? amount + u' ' + currencySymbol : currencySymbol + u' ' + amount;
}

} // namespace qx
