/*
 * Builds a number's text from a mask: plain characters are copied and each [token] is replaced by
 * a value obtained through a lookup function. That function is the one link to the data, so the
 * same decoding serves an open table, a record view and fields(), which merely notes the names
 * asked for. A token that cannot be resolved becomes empty text.
 */
#include "foundation/registers/NumberMask.h"

#include "foundation/core/Money.h"
#include "foundation/core/TextHelpers.h"
#include "foundation/store/Record.h"
#include "foundation/store/Table.h"

namespace qx {

namespace {

bool isDigitPosition(QChar c) { return c == QLatin1Char('9') || c == QLatin1Char('#'); }

QString valueText(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<Money>())
        return value.value<Money>().format();
    return value.toString();
}

// Month of a stored date "YYYY.MM.DD"; 0 when the text carries none.
int monthOfDate(const QString &date)
{
    bool ok = false;
    // In "2024.03.15" the two characters from index 5 are "03", which gives 3; an empty text or a
    // month of 13 gives 0.
    const int month = date.mid(5, 2).toInt(&ok);
    return ok && month >= 1 && month <= 12 ? month : 0;
}

// With NR equal to 7, the token "(999)NR" gives 007, "NR{10}" gives 17 and "NR" gives 7.
QString decodeToken(const QString &token, const NumberMask::FieldLookup &lookup)
{
    // The two month tokens are told apart by their case, so they are matched before any field.
    if (token == QLatin1String("MC") || token == QLatin1String("mc")) {
        const auto date = lookup(QStringLiteral("DATA"));
        const int month = date ? monthOfDate(date->toString()) : 0;
        if (month == 0)
            return {};
        return token == QLatin1String("MC") ? text::romanMonth(month) : text::zeroPadded(month, 2);
    }
    if (token.startsWith(QLatin1Char('('))) {
        const qsizetype close = token.indexOf(QLatin1Char(')'));
        if (close < 0)
            return {};
        const auto value = lookup(token.mid(close + 1).trimmed());
        if (!value)
            return {};
        return NumberMask::formatNumber(token.mid(1, close - 1), value->toLongLong());
    }
    if (token.endsWith(QLatin1Char('}'))) {
        const qsizetype open = token.indexOf(QLatin1Char('{'));
        if (open < 0)
            return {};
        bool ok = false;
        // In "NR{10}" the brace is at 2 and the size is 6, so two characters from index 3 are
        // taken. A negative addend such as {-1} works too.
        const qint64 addend = token.mid(open + 1, token.size() - open - 2).trimmed().toLongLong(&ok);
        // Looked up before the addend is checked, so fields() lists the name even when the addend
        // is not a number.
        const auto value = lookup(token.left(open).trimmed());
        if (!ok || !value)
            return {};
        return QString::number(value->toLongLong() + addend);
    }
    const auto value = lookup(token.trimmed());
    return value ? valueText(*value) : QString();
}

// Field lookup over a record's stored fields; money values keep their type for formatting.
NumberMask::FieldLookup lookupIn(const QList<FieldDef> &fields, std::function<QVariant(const QString &)> read)
{
    // The field list is captured by reference, so the lookup must not outlive it; the decode()
    // overloads below use it within a single call.
    return [&fields, read = std::move(read)](const QString &name) -> std::optional<QVariant> {
        for (const FieldDef &f : fields)
            if (f.name.compare(name, Qt::CaseInsensitive) == 0) {
                const QVariant v = read(f.name);
                if (f.type == FieldType::Money)
                    return QVariant::fromValue(Money::fromUnits(v.toLongLong()));
                return v;
            }
        return std::nullopt;
    };
}

} // namespace

QStringList NumberMask::fields(const QString &mask)
{
    QStringList names;
    // Decodes with a lookup that records each name and answers with a null value, then drops the
    // text. So [MC] lists DATA, and names differing just in case appear once.
    decode(mask, [&names](const QString &field) -> std::optional<QVariant> {
        if (!names.contains(field, Qt::CaseInsensitive))
            names << field;
        return QVariant();
    });
    return names;
}

QString NumberMask::formatNumber(const QString &digitMask, qint64 value)
{
    const bool negative = value < 0;
    // Negated as an unsigned number, because the smallest qint64 has no positive counterpart.
    const quint64 magnitude = negative ? quint64(0) - quint64(value) : quint64(value);
    QString digits = QString::number(magnitude);
    QString out;
    // Filled from the right: the units digit goes into the last digit position.
    for (qsizetype i = digitMask.size() - 1; i >= 0; --i) {
        const QChar c = digitMask.at(i);
        if (!isDigitPosition(c)) {
            out.prepend(c);
            continue;
        }
        if (!digits.isEmpty()) {
            out.prepend(digits.back());
            digits.chop(1);
        } else {
            // A 9 pads with a zero and a # with a space: 7 in "999" gives "007", in "###" it gives
            // two spaces and 7.
            out.prepend(c == QLatin1Char('9') ? QLatin1Char('0') : QLatin1Char(' '));
        }
    }
    // No digit is lost: 12345 in "99" still gives "12345".
    out.prepend(digits); // what the mask has no room for
    if (negative) {
        // The sign goes before the first digit, not before the padding spaces.
        qsizetype at = 0;
        while (at < out.size() && out.at(at) == QLatin1Char(' '))
            ++at;
        // The sign adds a character: -7 in "###" becomes two spaces and "-7", four characters in
        // all.
        out.insert(at, QLatin1Char('-'));
    }
    return out;
}

QString NumberMask::decode(const QString &mask, const FieldLookup &lookup)
{
    QString out;
    qsizetype i = 0;
    while (i < mask.size()) {
        const QChar c = mask.at(i);
        if (c != QLatin1Char('[')) {
            out += c;
            ++i;
            continue;
        }
        const qsizetype close = mask.indexOf(QLatin1Char(']'), i + 1);
        // A bracket that is never closed is copied as it stands, with everything after it: "A[NR"
        // stays "A[NR".
        if (close < 0) {
            out += mask.mid(i);
            break;
        }
        out += decodeToken(mask.mid(i + 1, close - i - 1), lookup);
        // Continues behind the bracket in the mask, so brackets inside an inserted value are not
        // decoded again.
        i = close + 1;
    }
    return out;
}

QString NumberMask::decode(const QString &mask, const Table &header)
{
    return decode(mask, lookupIn(header.fields(), [&](const QString &f) { return header.value(f); }));
}

QString NumberMask::decode(const QString &mask, const RecordView &header, const QList<FieldDef> &fields)
{
    return decode(mask, lookupIn(fields, [&](const QString &f) { return header.value(f); }));
}

} // namespace qx
