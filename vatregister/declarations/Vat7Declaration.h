#pragma once

#include "foundation/core/Money.h"

#include <QString>
#include <array>
#include <optional>

namespace qx {

// One VAT-7 (VAT-7K) declaration as plain values: the record of DVAT7 without its table.
// Amounts are positions 10..62 in whole złoty; the yes/no positions 63..71 may be empty (no
// answer given), which P63..P68 read as "no".
struct Vat7Declaration {
    static constexpr int FirstAmount = 10;
    static constexpr int LastAmount = 62;
    static constexpr int FirstFlag = 63;
    static constexpr int LastFlag = 71;

    QString period;          // MC: the month "01".."12", or the quarter "01".."04" when quarterly
    bool firstFiling = true; // P7: true a first filing, false a correction
    std::array<Money, LastAmount - FirstAmount + 1> amounts{};
    std::array<std::optional<bool>, LastFlag - FirstFlag + 1> flags{};
    QString firstName; // P72
    QString surname;   // P73
    QString contact;   // P74
    QString phone;     // P75
    QString filledOn;  // P76: DD-MM-YYYY

    static bool isAmount(int position) { return position >= FirstAmount && position <= LastAmount; }
    static bool isFlag(int position) { return position >= FirstFlag && position <= LastFlag; }
    Money amount(int position) const { return isAmount(position) ? amounts[size_t(position - FirstAmount)] : Money(); }
    void setAmount(int position, Money value)
    {
        if (isAmount(position))
            amounts[size_t(position - FirstAmount)] = value;
    }
    std::optional<bool> flag(int position) const
    {
        return isFlag(position) ? flags[size_t(position - FirstFlag)] : std::nullopt;
    }
    bool isSet(int position) const { return flag(position).value_or(false); }
    void setFlag(int position, std::optional<bool> value)
    {
        if (isFlag(position))
            flags[size_t(position - FirstFlag)] = value;
    }
    // The field of DVAT7 holding a position: "P10".
    static QString field(int position) { return QStringLiteral("P%1").arg(position); }

    bool operator==(const Vat7Declaration &) const = default;
};

} // namespace qx
