#include "foundation/settings/ParameterStore.h"
#include "qx/FieldNames.h"

#include "foundation/core/Messages.h"
#include "foundation/startup/Session.h"
#include "foundation/store/Table.h"

namespace qx {

std::optional<ParameterStore::Default> ParameterStore::defaultFor(int number)
{
    if (number < 0 || number >= Count)
        return std::nullopt;
    // The other numbers belong to the suite's other programs; they start empty.
    if (number == SymfoniaExport)
        return Default{QStringLiteral("Parametry eksportu Symfonia"),
                       QStringLiteral("200-01-;200-03-;721;226;")};
    return Default{QStringLiteral("Parametr %1").arg(number), QString()};
}

bool ParameterStore::findOrCreate(int number)
{
    table_.setIndex(QString());
    if (table_.findKey({number}))
        return true;
    const auto def = defaultFor(number);
    if (!def)
        return false;
    table_.insert();
    table_.setValue(fld::PAR_ID, number);
    table_.setValue(fld::PAR_NAZWA, def->description);
    table_.setValue(fld::PAR_WARTOSC, def->value);
    if (table_.post())
        return true;
    // Another reader created it first: the unique key refused the second row, so read theirs.
    const QString reason = table_.lastError();
    table_.cancel();
    table_.refresh();
    if (table_.findKey({number}))
        return true;
    showSaveError(reason);
    return false;
}

QString ParameterStore::read(int number, const std::optional<QString> &newValue)
{
    if (!table_.isOpen())
        return QString();
    if (!newValue)
        return findOrCreate(number) ? table_.string(fld::PAR_WARTOSC) : QString();
    // A new value and the record it goes into are written together, or neither is.
    if (!table_.beginTransaction()) {
        showSaveError(table_.lastError());
        return QString();
    }
    bool saved = findOrCreate(number);
    if (saved) {
        ensureEditing(table_);
        table_.setValue(fld::PAR_WARTOSC, *newValue);
        saved = saveTable(table_);
    }
    if (!saved || !table_.commitTransaction()) {
        if (saved)
            showSaveError(table_.lastError());
        table_.rollbackTransaction();
        table_.refresh();
        return QString();
    }
    return table_.string(fld::PAR_WARTOSC);
}

} // namespace qx
