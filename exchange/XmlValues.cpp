/*
 * Stateless conversions from stored values to the text the schemas take; unusable input gives an
 * empty text or false, not an error.
 */
#include "exchange/XmlValues.h"

#include <QDate>
#include <QRegularExpression>

namespace qx::xmlvalue {

QString amount(Money m) { return m.round2().formatPlain(); }

bool isNip(const QString &digits)
{
    // The second and third digits cannot both be 0: "1010000000" passes, "1000000000" does not.
    static const QRegularExpression nip(QStringLiteral("^[1-9]((\\d[1-9])|([1-9]\\d))\\d{7}$"));
    return nip.match(digits).hasMatch();
}

QString joined(const QStringList &parts, const QString &separator)
{
    QStringList kept;
    for (const QString &p : parts)
        if (!p.trimmed().isEmpty())
            kept << p.trimmed();
    return kept.join(separator);
}

QString isoDate(const QString &stored)
{
    return QDate::fromString(stored.trimmed(), QStringLiteral("yyyy.MM.dd")).toString(Qt::ISODate);
}

} // namespace qx::xmlvalue
