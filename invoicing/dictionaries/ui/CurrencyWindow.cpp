/*
 * Sets up the dictionary grid for currencies: a checked one-digit code, the currency's symbol, six
 * unit words and the number of units a rate is for. The static columns() builds the list, since
 * the base constructor needs it before this object exists; the constructor body then sets what a
 * new row starts with and which field it waits for.
 */
#include "invoicing/dictionaries/ui/CurrencyWindow.h"
#include "qx/FieldNames.h"

#include "foundation/core/Money.h"
#include "foundation/ui/TableNavigator.h"

namespace qx {

namespace {

// KOD picks the exchange-rate column W1..W9, so it is one digit or nothing.
QString checkCode(const QString &text)
{
    const QString code = text.trimmed();
    // isDigit() also accepts the digits of other scripts, so the limit of 128 keeps to ASCII: "7"
    // and " 7 " pass, "12" and "x" get the message.
    if (code.isEmpty() || (code.size() == 1 && code[0].isDigit() && code[0].unicode() < 128))
        return {};
    return QStringLiteral("Kod waluty (KOL.) to jedna cyfra od 0 do 9.");
}

} // namespace

QList<GridColumn> CurrencyWindow::columns()
{
    const QString unit = QStringLiteral("JEDNOSTKA\n");
    const QString fraction = QStringLiteral("JEDNOSTKA ZDAWKOWA\n");
    QList<GridColumn> list = {
        {.field = fld::KOD, .caption = QStringLiteral("KOL."), .width = 44,
         .alignment = Qt::AlignCenter, .check = checkCode},
        {.field = fld::WALUTA, .caption = QStringLiteral("OZNACZENIE\nWALUTY"),
         .width = 96, .alignment = Qt::AlignCenter},
    };
    const struct {
        const char *field;
        const char16_t *word;
    } words[] = {{"1", u"JEDEN"}, {"2", u"DWA"}, {"3", u"DZIESIĘĆ"}};
    // Field names are joined from the group and the word: Z with 2 gives Z2, captioned JEDNOSTKA
    // over DWA. The order is Z1, Z2, Z3, G1, G2, G3.
    for (const QString &group : {QStringLiteral("Z"), QStringLiteral("G")})
        for (const auto &w : words)
            list.append({.field = group + QLatin1String(w.field),
                         .caption = (group == QLatin1String("Z") ? unit : fraction)
                             + QString::fromUtf16(w.word),
                         .width = 92});
    list.append({.field = fld::L1, .caption = QStringLiteral("ZA ILE\nJEDNOSTEK"),
                 .width = 84});
    return list;
}

CurrencyWindow::CurrencyWindow(Table &currencies, QWidget *parent)
    : DictionaryWindow(currencies, columns(), QStringLiteral("Słownik rodzajów waluty"), parent)
{
    setObjectName(QStringLiteral("currencyWindow"));
    navigator()->setNewRecordHandler(
        [](Table &t) { t.setMoney(fld::L1, Money::fromUnits(Money::UnitsPerZloty)); });
    // The currency is the key: a new row is written once it is given.
    model()->setWaitForKey({QStringLiteral("WALUTA")});
    setGridWidth(820, 340);
}

} // namespace qx
