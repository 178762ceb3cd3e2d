#pragma once

#include "foundation/core/Decimal.h"
#include "foundation/core/Money.h"

#include <QChar>
#include <QString>
#include <optional>

namespace qx {

// The field of a document line whose change starts the calculation.
enum class LineField {
    Quantity,           // ILOSC
    Rate,               // SVAT
    Discount,           // BON
    Price,              // CENA
    PriceAfterDiscount, // L1
    CurrencyPrice,      // L2
    Vat,                // VAT
    Net,                // WNETTO
    Gross,              // WBRUTTO
};

// What the calculation of a line depends on besides the line itself.
struct LineSettings {
    bool netPricing = true;         // settings NETTO: prices entered net, VAT added
    bool fourDecimalPrices = false; // settings L3 bit 16
    QChar kind = QLatin1Char('A');  // first letter of the register code
    bool euRegister = false;        // register L4
    Money exchangeRate;             // header L1; zero for a document in złoty

    bool isBill() const;
    bool isMargin() const;
};

// The calculated fields of one line, in and out of the calculation.
struct LineValues {
    Decimal quantity = Decimal::fromInt(0); // ILOSC at its shortest decimal form
    QString rateCode;                       // SVAT
    Money discount;                         // BON, percent
    Money price;                            // CENA
    Money priceAfterDiscount;               // L1
    Money currencyPrice;                    // L2
    Money currencyPriceAfterDiscount;       // L3
    Money net;                              // WNETTO (purchase value on a margin invoice)
    Money gross;                            // WBRUTTO (sale value on a margin invoice)
    std::optional<Money> vat;               // VAT; blank when a zero VAT of an EU register

    Money vatOrZero() const { return vat.value_or(Money()); }
};

// The calculation of a document line: prices, discount, currency and the values, each step
// rounded exactly on the decimal amounts shown to the user, halves away from zero.
class LineCalculator {
public:
    static LineValues calculate(LineValues line, const LineSettings &settings, LineField changed);

    // The largest quantity a line takes, either way.
    static constexpr qint64 MaxQuantity = 999'999'999;
    // Why a value given for a line's quantity or discount cannot be taken, "" when it can: a
    // quantity beyond MaxQuantity, a discount above 100 %.
    static QString inputRefusal(LineField field, const Decimal &value);

    // A rate code read as a whole percent: " 5" is 5; "ZW", "NP", blanks and any other text
    // are 0.
    static Decimal ratePercent(const QString &code);
    static bool isNumericRate(const QString &code);
    // VAT added to a net amount and VAT contained in a gross amount, to the grosz.
    static Money vatOfNet(Money net, const Decimal &percent);
    static Money vatOfGross(Money gross, const Decimal &percent);
    // A unit price rounded to 2 or 4 decimals.
    static Money roundPrice(const Decimal &price, bool fourDecimals);
    // price × (1 − discount ÷ 100), unrounded.
    static Decimal discounted(Money price, Money discountPercent);
    // A quotient rounded once, straight to the given decimals; nothing for a zero divisor.
    static std::optional<Money> quotient(Money dividend, Money divisor, int decimals);
};

} // namespace qx
