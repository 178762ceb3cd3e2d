/*
 * Builds the exchange-rate grid with a column for each of W1 to W10 and hides those that no
 * currency owns. ExchangeRateColumns decides this from the currencies, which are read twice: once
 * for the columns passed to the base constructor and once for rateColumns_, because members are
 * initialised after the base class. Both reads happen while the window is built, so a currency
 * edited later shows up in the next window.
 */
#include "invoicing/dictionaries/ui/ExchangeRateWindow.h"
#include "qx/FieldNames.h"

#include "foundation/core/Dates.h"
#include "foundation/ui/TableGrid.h"
#include "foundation/ui/TableNavigator.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>

namespace qx {

namespace {

constexpr int RateFields = 10;

QString checkDate(const QString &text)
{
    if (Dates::isValidStoredDate(text.trimmed()))
        return {};
    return QStringLiteral("„%1” nie jest poprawną datą. Wpisz datę w postaci RRRR.MM.DD.")
        .arg(text.trimmed());
}

} // namespace

QList<GridColumn> ExchangeRateWindow::columns(const QList<ExchangeRateColumns::Column> &rateColumns)
{
    QList<GridColumn> list = {
        {.field = fld::DATA, .caption = QStringLiteral("DATA"), .width = 96,
         .alignment = Qt::AlignCenter, .check = checkDate},
        {.field = fld::TABELA, .caption = QStringLiteral("TABELA"), .width = 150},
    };
    for (int code = 1; code <= RateFields; ++code) {
        // A code that no currency has still gets its column, without a caption, and the
        // constructor hides it.
        GridColumn rate{.field = QStringLiteral("W%1").arg(code), .width = 84, .moneyDecimals = 4};
        for (const auto &c : rateColumns)
            if (c.code == code)
                rate.caption = c.title;
        list.append(rate);
    }
    return list;
}

ExchangeRateWindow::ExchangeRateWindow(Table &rates, const Table &currencies, const QString &today,
                                       QWidget *parent)
    : DictionaryWindow(rates, columns(ExchangeRateColumns::fromCurrencies(currencies)),
                       QStringLiteral("Tabela Kursów"), parent),
      rateColumns_(ExchangeRateColumns::fromCurrencies(currencies))
{
    setObjectName(QStringLiteral("exchangeRateWindow"));
    for (int c = 0; c < model()->columnCount(); ++c) {
        const QString field = model()->column(c).field;
        const bool rate = field.startsWith(QLatin1Char('W'));
        // Whole names are compared, which keeps W1 and W10 apart. DATA and TABELA don't start with
        // W, so they stay visible.
        const bool shown = std::any_of(rateColumns_.begin(), rateColumns_.end(),
                                       [&](const auto &r) { return r.field() == field; });
        grid()->setColumnHidden(c, rate && !shown);
    }
    // today is copied into the handler, which runs after the constructor's reference parameter is
    // gone.
    navigator()->setNewRecordHandler(
        [today](Table &t) { t.setValue(fld::DATA, today); });
    // The date and the table's number are the key: a new row is written once both are given.
    model()->setWaitForKey({QStringLiteral("DATA"), QStringLiteral("TABELA")});

    www_ = new QLabel(QStringLiteral("<a href=\"rates\">WWW</a>"), this);
    www_->setObjectName(QStringLiteral("www"));
    www_->setToolTip(QStringLiteral("Kursy średnie walut obcych"));
    www_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(www_, &QLabel::linkActivated, this, &ExchangeRateWindow::openRatesPage);
    toolRow()->addWidget(www_);

    // This has to follow the base constructor, whose refresh and model setup come first.
    rates.last();
    // With two currencies this asks for 96 + 150 + 168 + 40 = 454, before the base class applies
    // the navigator's minimum.
    setGridWidth(96 + 150 + 84 * int(rateColumns_.size()) + 40, 400);
}

void ExchangeRateWindow::openRatesPage()
{
    QDesktopServices::openUrl(ratesPage_);
}

} // namespace qx
