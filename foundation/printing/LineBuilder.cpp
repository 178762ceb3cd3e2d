/*
 * Helpers that cut, pad and fill the fixed-width pieces of a printed line. They hold no state and
 * return new strings, and out-of-range widths or positions give an empty or adjusted result
 * instead of an error. The number formatter works in two passes: it first makes the digits exactly
 * as long as the picture's places, then drops them into those places one by one.
 */
#include "foundation/printing/LineBuilder.h"

#include "foundation/core/TextHelpers.h"

namespace qx::line {

namespace {

bool isDigitPlace(QChar c) { return c == u'#' || c == u'9'; }
bool isMaskChar(QChar c) { return isDigitPlace(c) || c == u',' || c == u'.'; }

} // namespace

QString repeat(QChar c, int n) { return n > 0 ? QString(n, c) : QString(); }

QString leftFixed(const QString &text, int n) { return text::leftPadded(text, n); }

// Cuts from the right as leftFixed does, so a text that is too long keeps its beginning.
QString rightFixed(const QString &text, int n)
{
    if (n <= 0)
        return {};
    const QString cut = text.left(n);
    return QString(n - cut.size(), u' ') + cut;
}

QString overwrite(const QString &line, int position, const QString &text)
{
    // Positions below 1 count as 1. Writing "xy" at 5 into "AB" gives at = 4, lengthens the line
    // to 6 and yields "AB  xy".
    const int at = qMax(position, 1) - 1;
    QString out = line;
    if (out.size() < at + text.size())
        out += QString(at + text.size() - out.size(), u' ');
    out.replace(at, text.size(), text);
    return out;
}

std::optional<QString> nthLine(const QString &text, int n)
{
    if (n < 1)
        return std::nullopt;
    int start = 0;
    for (int line = 1; start <= text.size(); ++line) {
        int end = start;
        while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        if (line == n)
            return start < text.size() ? std::optional<QString>(text.mid(start, end - start)) : std::nullopt;
        // The text ended before line n; this also keeps text[end] below in range.
        if (end >= text.size())
            return std::nullopt;
        start = end + ((text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n') ? 2 : 1);
    }
    return std::nullopt;
}

QString picture(const Decimal &number, const QString &pic)
{
    QString mask;
    for (QChar c : pic)
        if (isMaskChar(c))
            mask += c;
    // The last comma or point is the decimal separator: "##9,99" has it at index 3 of 6, which
    // leaves 6 - 3 - 1 = 2 decimals.
    const int separator = qMax(mask.lastIndexOf(u','), mask.lastIndexOf(u'.'));
    const int decimals = separator < 0 ? 0 : int(mask.size()) - separator - 1;

    QString digits = number.isValid() ? number.roundTo(decimals).toString() : QString();
    // Invalid numbers take the overflow form too. A minus sign needs a place like a digit.
    if (digits.isEmpty() || digits.size() > mask.size()) {
        QString overflow = pic;
        for (QChar &c : overflow)
            if (isDigitPlace(c))
                c = u'#';
        return overflow;
    }
    // The separator is counted on both sides, so digits and places match once it is removed: 7.5
    // in "##9,99" becomes "007.50", then "00750", and fills the picture as "  7,50".
    digits = QString(mask.size() - digits.size(), u'0') + digits;
    digits.remove(u'.');

    QString out = pic;
    int next = 0;
    bool onlyZeros = true;
    for (QChar &c : out) {
        if (!isDigitPlace(c) || next >= digits.size())
            continue;
        const QChar d = digits[next++];
        if (d != u'0')
            onlyZeros = false;
        c = (c == u'#' && onlyZeros) ? u' ' : d;
    }
    return out;
}

} // namespace qx::line
