/*
 * Turns text typed by a user into a value ready to store, or into a Polish message saying why it
 * was refused. parse chooses the conversion by the field's type, while date and period check text
 * that is stored as text but must have a fixed form. Both results travel in the same FieldInput,
 * and a refusal carries an empty value.
 */
#include "foundation/store/FieldInput.h"

#include "foundation/core/Dates.h"
#include "foundation/core/Decimal.h"
#include "foundation/core/Money.h"
#include "foundation/core/TextHelpers.h"

namespace qx {

namespace {

// Words are in capitals because yesNo raises its input before comparing: " tak " becomes "TAK" and
// gives true.
const struct {
    const char *word;
    bool value;
} kYesNo[] = {
    {"T", true}, {"TAK", true}, {"1", true}, {"N", false}, {"NIE", false}, {"0", false},
};

FieldInput refused(const QString &message)
{
    return {{}, message};
}

} // namespace

std::optional<bool> FieldInput::yesNo(const QString &text)
{
    const QString word = text.trimmed().toUpper();
    for (const auto &w : kYesNo)
        if (word == QLatin1String(w.word))
            return w.value;
    return std::nullopt;
}

std::optional<Decimal> FieldInput::number(const QString &text)
{
    // Accepts the Polish way of writing numbers: "1 234,5" is read as "1234.5".
    return Decimal::fromString(text::removeSpaces(text.trimmed()).replace(QLatin1Char(','), QLatin1Char('.')));
}

FieldInput FieldInput::parse(const FieldDef &field, const QString &text, const QString &label)
{
    const QString name = label.isEmpty() ? field.name : label;
    // Only the start of the text is quoted in messages, so a long paste does not flood them.
    const QString shown = text.trimmed().left(40);
    if (field.isText()) {
        // Length is measured on the untrimmed text, since that is what gets stored, spaces
        // included. A size of 0 sets no limit.
        if (field.type == FieldType::Alpha && field.size > 0 && text.size() > field.size)
            return refused(QStringLiteral("Wartość pola %1 jest za długa: %2 znaków, najwyżej %3.")
                               .arg(name, QString::number(text.size()), QString::number(field.size)));
        return {QVariant(text), {}};
    }
    const QString trimmed = text.trimmed();
    // A blank entry in a field that is not text means no value, not zero or false, and is accepted
    // even for a required field.
    if (trimmed.isEmpty())
        return {QVariant(), {}};
    switch (field.type) {
    case FieldType::Integer:
    case FieldType::AutoIncrement: {
        bool ok = false;
        const qint64 n = text::removeSpaces(trimmed).toLongLong(&ok);
        if (!ok)
            return refused(QStringLiteral("Niepoprawna liczba w polu %1: %2").arg(name, shown));
        return {QVariant(n), {}};
    }
    case FieldType::Number: {
        const auto d = number(trimmed);
        if (!d)
            return refused(QStringLiteral("Niepoprawna liczba w polu %1: %2").arg(name, shown));
        return {QVariant(d->toDouble()), {}};
    }
    case FieldType::Money: {
        QString reason;
        const auto m = Money::parseInput(trimmed, &reason);
        if (!m)
            return refused(QStringLiteral("Pole %1: %2").arg(name, reason));
        // Money is stored as whole ten-thousandths of a złoty, so 12.50 becomes 125000.
        return {QVariant(qint64(m->units())), {}};
    }
    case FieldType::Logical:
        if (const auto v = yesNo(trimmed))
            return {QVariant(*v), {}};
        return refused(QStringLiteral("Niepoprawna wartość logiczna w polu %1: %2 (T lub N)").arg(name, shown));
    // Text fields have returned above; they are listed so that the switch names every type.
    case FieldType::Alpha:
    case FieldType::Memo:
        break;
    }
    return {QVariant(text), {}};
}

FieldInput FieldInput::date(const QString &text, const QString &label, bool blankAllowed)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() && blankAllowed)
        return {QVariant(QString()), {}};
    if (!Dates::isValidStoredDate(trimmed))
        return refused(QStringLiteral("Niepoprawna data w polu %1: %2 (RRRR.MM.DD)").arg(label, trimmed.left(40)));
    return {QVariant(trimmed), {}};
}

FieldInput FieldInput::period(const QString &text, const QString &label)
{
    const QString trimmed = text.trimmed();
    // A month is checked as its first day: "2026.03" is tested as "2026.03.01". The length must be
    // 7, so "2026.3" is refused before the date check. Blank is accepted.
    if (!trimmed.isEmpty() && (trimmed.size() != 7 || !Dates::isValidStoredDate(trimmed + QStringLiteral(".01"))))
        return refused(QStringLiteral("Niepoprawny okres w polu %1: %2 (RRRR.MM)").arg(label, trimmed.left(40)));
    return {QVariant(trimmed), {}};
}

} // namespace qx
