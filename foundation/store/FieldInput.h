#pragma once

#include "foundation/core/Decimal.h"
#include "foundation/store/FieldDef.h"

#include <QString>
#include <QVariant>
#include <optional>

namespace qx {

// What a field takes from typed text, or why it cannot: one rule, with one set of messages, for
// the grids, the editors' fields, the clipboard document and the command line. `label` names
// the field in the message: the caption a window shows, or the field's name in a text file.
struct FieldInput {
    QVariant value;
    QString error; // empty when the text was taken

    bool ok() const { return error.isEmpty(); }

    // By the field's type: text as typed (refused when longer than the field); a number, an
    // amount or a yes/no word with the blanks around it ignored; blank text is an empty value.
    static FieldInput parse(const FieldDef &field, const QString &text, const QString &label = {});
    // A date "RRRR.MM.DD", checked as a calendar date; blank only when allowed.
    static FieldInput date(const QString &text, const QString &label, bool blankAllowed = false);
    // A period "RRRR.MM"; blank allowed (no period).
    static FieldInput period(const QString &text, const QString &label);
    // A number as typed, exactly ("1 234,5" and "1234.5" alike); nothing when it is not one.
    static std::optional<Decimal> number(const QString &text);
    // A yes/no word: T, TAK, 1 or N, NIE, 0, in any case.
    static std::optional<bool> yesNo(const QString &text);
};

} // namespace qx
