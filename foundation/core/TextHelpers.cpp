/*
 * Pads, groups, filters and cuts short texts for display. Each function works only on its
 * arguments and returns a new text, so there is no order of calls to keep. Money builds its
 * printed digits from zeroPadded and groupThousands.
 */
#include "foundation/core/TextHelpers.h"

#include <QStringList>
#include <array>

namespace qx::text {

QString digitsOnly(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (QChar c : text) {
        // Compared with the range 0-9 because QChar::isDigit would also let through the digits of
        // other scripts.
        if (c >= u'0' && c <= u'9')
            result.append(c);
    }
    return result;
}

QString removeSpaces(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (QChar c : text) {
        if (c != u' ' && c != QChar(0x00A0) && c != QChar(0x202F))
            result.append(c);
    }
    return result;
}

QString leftPadded(const QString &text, int n)
{
    if (n <= 0)
        return {};
    // The last argument makes leftJustified cut a longer text: "abcdef" in 4 gives "abcd".
    return text.leftJustified(n, u' ', true);
}

QString rightAligned(const QString &text, int width)
{
    return text.rightJustified(width, u' ', false);
}

QString zeroPadded(qint64 number, int width)
{
    const bool negative = number < 0;
    // Negated as unsigned, since the lowest qint64 has no positive counterpart.
    const quint64 magnitude = negative ? quint64(0) - quint64(number) : quint64(number);
    const QString digits = QString::number(magnitude);
    if (!negative)
        return digits.rightJustified(width, u'0');
    // The minus takes one place of the width. A number with more digits than the width is kept
    // whole.
    return QLatin1Char('-') + digits.rightJustified(width - 1, u'0');
}

QString groupThousands(const QString &text, const QString &separator)
{
    qsizetype start = 0;
    if (!text.isEmpty() && (text[0] == u'-' || text[0] == u'+'))
        start = 1;
    qsizetype end = start;
    while (end < text.size() && text[end] >= u'0' && text[end] <= u'9')
        ++end;

    QString result = text.left(start);
    const qsizetype count = end - start;
    for (qsizetype i = 0; i < count; ++i) {
        // A separator goes in wherever the digits still to come are a multiple of three: with
        // seven digits, before the second and the fifth.
        if (i > 0 && (count - i) % 3 == 0)
            result += separator;
        result += text[start + i];
    }
    result += text.mid(end);
    return result;
}

QString romanMonth(int month)
{
    static const std::array<const char *, 12> numerals = {
        "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X", "XI", "XII"};
    if (month < 1 || month > 12)
        return {};
    return QString::fromLatin1(numerals[std::size_t(month - 1)]);
}

QString shortened(const QString &text, int width)
{
    if (width <= 0)
        return {};
    QString fitted = text;
    while (fitted.endsWith(u' '))
        fitted.chop(1);
    if (fitted.size() <= width)
        return fitted;
    // The space after the last word that fits ends the text.
    const int space = fitted.lastIndexOf(u' ', width);
    // The search began at index width itself, so a word ending exactly at the width is kept whole.
    // With no space, or one only at the very start, the text is cut at the width.
    fitted = space > 0 ? fitted.left(space) : fitted.left(width);
    while (fitted.endsWith(u' '))
        fitted.chop(1);
    return fitted;
}

QString lineOf(const QString &text, int n)
{
    if (n < 1)
        return {};
    // Empty lines are kept by the split, so they count in the numbering.
    const QStringList lines = text.split(u'\n');
    if (n > lines.size())
        return {};
    QString line = lines[n - 1];
    if (line.endsWith(u'\r')) // texts typed on Windows keep CR LF
        line.chop(1);
    return line;
}

} // namespace qx::text
