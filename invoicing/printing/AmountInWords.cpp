/*
 * Spells a money amount as Polish text for invoices. words() rounds the amount to the grosz,
 * splits it into whole units and hundredths, passes each through numberWords(), and uses the
 * grammatical form that comes back to pick the matching unit word from CurrencyWords. The marked
 * style leaves that path early and writes one code per digit instead. forCurrency() fills the unit
 * words from a currency table the caller has open; everything else works on its arguments and the
 * constant word tables alone.
 */
#include "invoicing/printing/AmountInWords.h"

#include "foundation/store/Table.h"

namespace qx {

namespace {

const char16_t *const kOnes[] = {u"",          u"jeden",       u"dwa",        u"trzy",        u"cztery",
                                 u"pięć",      u"sześć",       u"siedem",     u"osiem",       u"dziewięć",
                                 u"dziesięć",  u"jedenaście",  u"dwanaście",  u"trzynaście",  u"czternaście",
                                 u"piętnaście", u"szesnaście", u"siedemnaście", u"osiemnaście", u"dziewiętnaście"};
const char16_t *const kTens[] = {u"", u"", u"dwadzieścia", u"trzydzieści", u"czterdzieści", u"pięćdziesiąt",
                                 u"sześćdziesiąt", u"siedemdziesiąt", u"osiemdziesiąt", u"dziewięćdziesiąt"};
const char16_t *const kHundreds[] = {u"", u"sto", u"dwieście", u"trzysta", u"czterysta", u"pięćset",
                                     u"sześćset", u"siedemset", u"osiemset", u"dziewięćset"};

// Scale words of the three upper groups, in the three forms.
const char16_t *const kScales[3][3] = {
    {u"miliard", u"miliardy", u"miliardów"},
    {u"milion", u"miliony", u"milionów"},
    {u"tysiąc", u"tysiące", u"tysięcy"},
};

const char16_t *const kDigitCodes[] = {u"ZER*", u"JED*", u"DWA*", u"TRZ*", u"CZT*",
                                       u"PIE*", u"SZE*", u"SIE*", u"OSI*", u"DZI*"};

QString s(const char16_t *text) { return QString::fromUtf16(text); }

// Form of a group of three digits: 1 for exactly one, 2 when it ends in 2-4 outside the
// teens, 3 otherwise.
int formOf(int group)
{
    // One is singular only as the whole group: 101 ends in 1 but takes form 3.
    if (group == 1)
        return 1;
    const int t = group % 100;
    // Teens are kept whole so they miss the 2-4 test: 12 stays 12 and gives form 3, while 22
    // becomes 2 and gives form 2. A group of 0 gives 3.
    const int last = t >= 20 ? t % 10 : t;
    return last >= 2 && last <= 4 ? 2 : 3;
}

QString codes(qint64 number, int minimumDigits)
{
    // Zero-padding keeps both digits of the hundredths: 5 with a minimum of 2 becomes "05", then
    // "ZER*PIE*".
    const QString digits = QStringLiteral("%1").arg(number, minimumDigits, 10, QLatin1Char('0'));
    QString out;
    for (QChar d : digits)
        out += s(kDigitCodes[d.digitValue()]);
    return out;
}

} // namespace

AmountInWords::CurrencyWords AmountInWords::CurrencyWords::zloty()
{
    return {{QStringLiteral("złoty"), QStringLiteral("złote"), QStringLiteral("złotych"), QStringLiteral("grosz"),
             QStringLiteral("grosze"), QStringLiteral("groszy")}};
}

AmountInWords::CurrencyWords AmountInWords::CurrencyWords::forCurrency(Table &currencies,
                                                                       const QString &currencyCode)
{
    // The six blanks are also the result when nothing is found, and words() turns them into the
    // złoty's words.
    CurrencyWords found{QStringList(6, QString())};
    const QString code = currencyCode.trimmed();
    if (!currencies.isOpen() || currencies.isEmpty() || code.isEmpty())
        return found;
    const Bookmark here = currencies.bookmark();
    if (currencies.locate({QStringLiteral("WALUTA")}, {code}, Table::PartialKey)) {
        found.words.clear();
        for (const char *f : {"Z1", "Z2", "Z3", "G1", "G2", "G3"})
            found.words.append(currencies.string(QLatin1String(f)));
    }
    currencies.gotoBookmark(here);
    return found;
}

QString AmountInWords::numberWords(qint64 number, int *form)
{
    // Zero has to be handled here, because the loop below skips empty groups and would return an
    // empty string.
    if (number <= 0) {
        if (form)
            *form = 3;
        return QStringLiteral("zero ");
    }
    // Groups run from milliards down to units, so index i also selects the row of kScales. 2000000
    // splits into 0, 2, 0, 0.
    const int groups[4] = {int(number / 1000000000 % 1000), int(number / 1000000 % 1000), int(number / 1000 % 1000),
                           int(number % 1000)};
    QString out;
    // Stays 3 when the last group is empty, since the loop skips it: 2000 gives "dwa tysiące " and
    // form 3, hence "złotych".
    int unitsForm = 3;
    for (int i = 0; i < 4; ++i) {
        const int g = groups[i];
        if (g == 0)
            continue;
        if (g >= 100)
            out += s(kHundreds[g / 100]) + u' ';
        int t = g % 100;
        // Below 20 the number has a word of its own, so only larger remainders are split: 312
        // gives "trzysta dwanaście ", 342 gives "trzysta czterdzieści dwa ".
        if (t >= 20) {
            out += s(kTens[t / 10]) + u' ';
            t %= 10;
        }
        if (t > 0)
            out += s(kOnes[t]) + u' ';
        const int f = formOf(g);
        if (i < 3)
            out += s(kScales[i][f - 1]) + u' ';
        else
            unitsForm = f;
    }
    if (form)
        *form = unitsForm;
    return out;
}

QString AmountInWords::words(Money amount, const CurrencyWords &currency, Style style)
{
    // Rounded to the grosz first, so a fraction that rounds up becomes a whole złoty.
    const qint64 grosze = (amount.isNegative() ? -amount : amount).round2().units() / 100;
    const qint64 whole = grosze / 100;
    const int hundredths = int(grosze % 100);

    // For 12.05 this style gives "*JED*DWA*ZŁ*ZER*PIE*GR*"; the currency words are not consulted.
    if (style.marked) {
        QString out = u'*' + codes(whole, 1) + QStringLiteral("ZŁ*");
        if (style.fractionInWords)
            return out + codes(hundredths, 2) + QStringLiteral("GR*");
        return out + QString::number(hundredths) + QStringLiteral("/100");
    }

    QStringList unit = currency.words;
    // The form indexes reach up to unit[5], so a shorter list is padded before it is read.
    while (unit.size() < 6)
        unit.append(QString());
    if (unit.join(QString()).remove(u' ').isEmpty())
        unit = CurrencyWords::zloty().words;

    int wholeForm = 3;
    const QString wholeWords = numberWords(whole, &wholeForm);
    QString out = wholeWords + unit[wholeForm - 1] + u' ';
    if (style.fractionInWords) {
        int fractionForm = 3;
        const QString fraction = numberWords(hundredths, &fractionForm);
        // The whole part already ends in a space, so two spaces separate it from the hundredths.
        return out + u' ' + fraction + unit[3 + fractionForm - 1] + u' ';
    }
    if (hundredths > 0)
        out += QString::number(hundredths) + QStringLiteral("/100");
    return out;
}

} // namespace qx
