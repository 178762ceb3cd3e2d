#pragma once

#include "vatregister/jpkv7/JpkV7Declaration.h"

#include <QString>
#include <optional>

namespace qx {

class VatDataModule;

// The declaration parts kept per period in DJPKV7 (keyed by the period's last month): what the
// user stated and the surplus carried on (P_62). The surplus carried over into a period (P_39)
// is the previous period's P_62 when that period has a record (for the first period of the year,
// the last one of the year before, from that year's table); a period after one never kept takes
// what the user typed.
class JpkV7Records {
public:
    explicit JpkV7Records(VatDataModule &dm) : dm_(dm) {}

    // The statement of the period of the month (its quarter with quarterly settlement): as kept,
    // or empty for a new one, with the surplus carried over.
    std::optional<JpkV7Declaration::Statement> statement(int month, bool quarterly);
    // Keeps the statement and the result of the period's declaration.
    bool save(int month, bool quarterly, const JpkV7Declaration &declaration);
    // Whether P_39 comes from the previous period's record (and is then not typed).
    std::optional<bool> carriedFromPrevious(int month, bool quarterly);

    QString lastError() const { return error_; }

private:
    static QString periodKey(int month, bool quarterly);
    // The previous period's P_62: none when it has no record; nothing on a read error.
    std::optional<std::optional<Money>> previousSurplus(int month, bool quarterly);
    VatDataModule &dm_;
    QString error_;
};

} // namespace qx
