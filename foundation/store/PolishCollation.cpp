#include "foundation/store/PolishCollation.h"

#include <array>

namespace qx {

namespace {

struct Letter {
    QChar lower;
    QChar upper;
    const char *key;
};

// The nine Polish letters in both cases; the key places each right after its base letter.
const std::array<Letter, 9> kPolishLetters = {{
    {QChar(0x0105), QChar(0x0104), "A~"},  // ą Ą
    {QChar(0x0107), QChar(0x0106), "C~"},  // ć Ć
    {QChar(0x0119), QChar(0x0118), "E~"},  // ę Ę
    {QChar(0x0142), QChar(0x0141), "L~"},  // ł Ł
    {QChar(0x0144), QChar(0x0143), "N~"},  // ń Ń
    {QChar(0x00F3), QChar(0x00D3), "O~"},  // ó Ó
    {QChar(0x015B), QChar(0x015A), "S~"},  // ś Ś
    {QChar(0x017A), QChar(0x0179), "Z~"},  // ź Ź
    {QChar(0x017C), QChar(0x017B), "Z~~"}, // ż Ż
}};

} // namespace

QString polishSortKey(const QString &text)
{
    QString key;
    key.reserve(text.size() + 4);
    for (QChar c : text) {
        const ushort u = c.unicode();
        if (u >= 'a' && u <= 'z') {
            key.append(QChar(u - 'a' + 'A'));
            continue;
        }
        if (u < 0x80) {
            key.append(c);
            continue;
        }
        bool mapped = false;
        for (const Letter &l : kPolishLetters) {
            if (c == l.lower || c == l.upper) {
                key.append(QLatin1String(l.key));
                mapped = true;
                break;
            }
        }
        if (!mapped)
            key.append(c);
    }
    return key;
}

QString polishSortKeySql(const QString &columnExpression)
{
    QString expr = QStringLiteral("ifnull(%1,'')").arg(columnExpression);
    for (const Letter &l : kPolishLetters) {
        expr = QStringLiteral("replace(replace(%1,'%2','%4'),'%3','%4')")
                   .arg(expr, QString(l.lower), QString(l.upper), QLatin1String(l.key));
    }
    return QStringLiteral("upper(%1)").arg(expr);
}

int comparePolish(const QString &a, const QString &b)
{
    return polishSortKey(a).compare(polishSortKey(b), Qt::CaseSensitive);
}

} // namespace qx
