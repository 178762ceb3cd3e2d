/*
 * Presents the registers table as an editable grid and decides cell by cell what may be changed.
 * flags() narrows the base model's answer by asking RegisterMaintenance about the field, the
 * register's code and, for L2, whether the register has documents. That last answer is cached per
 * code until the model is reset or the owner calls forgetDocuments(). KKONTO is translated in both
 * directions: data() and the column's formatter turn the stored code into its description, and
 * setData() turns the chosen description back into the code.
 */
#include "invoicing/registers/ui/RegisterGridModel.h"

#include "invoicing/registers/RegisterMaintenance.h"

namespace qx {

namespace {

const QStringList kYesNo = {QStringLiteral("Tak"), QStringLiteral("Nie")};

} // namespace

// Static because the constructor calls it for the base class, before this object is built.
QList<GridColumn> RegisterGridModel::registerColumns()
{
    GridColumn ledger{QStringLiteral("KKONTO"), QStringLiteral("Kolumna Księgi"), 372};
    ledger.choices = RegisterMaintenance::ledgerColumnChoices();
    ledger.formatter = [](const QVariant &v) { return RegisterMaintenance::ledgerColumnChoice(v.toString()); };
    auto flag = [](const char *field, const QString &caption, int width) {
        GridColumn def{QLatin1String(field), caption, width, Qt::AlignCenter};
        def.choices = kYesNo;
        return def;
    };
    return {
        {QStringLiteral("RD"), QStringLiteral("REJESTR"), 72, {}, true},
        {QStringLiteral("NAZWA"), QStringLiteral("NAZWA"), 178},
        {QStringLiteral("WZOR"), QStringLiteral("Maska numeratora na wydruku"), 160},
        flag("L2", QStringLiteral("Numerator miesięczny"), 96),
        {QStringLiteral("POWIAZANIE"), QStringLiteral("Dokument nadrzędny"), 92},
        ledger,
        flag("L1", QStringLiteral("Import z rejestru do dekl. VAT7 i Księgi podat."), 170),
        flag("L3", QStringLiteral("Naliczenie podatku VAT w pozycji"), 128),
        flag("L4", QStringLiteral("Rejestr UE (WNT,WDT)"), 100),
    };
}

// The headers are held by reference and must outlive the model.
RegisterGridModel::RegisterGridModel(Table &registers, const Table &headers, QObject *parent)
    : TableModel(registers, registerColumns(), parent), headers_(headers)
{
    // Rows read again may belong to registers whose documents have changed meanwhile.
    connect(this, &QAbstractItemModel::modelReset, this, [this] { forgetDocuments(); });
}

QString RegisterGridModel::registerCodeAt(int row) const
{
    return data(index(row, columnOf(QStringLiteral("RD"))), ValueRole).toString();
}

// Views ask for flags often, so the search of the headers is made once per code; the cache is
// mutable because flags() is const.
bool RegisterGridModel::hasDocuments(const QString &code) const
{
    auto it = documents_.constFind(code);
    // A stored false is a valid answer too, so the test is for presence, not for the value.
    if (it != documents_.constEnd())
        return *it;
    const bool found = RegisterMaintenance::hasDocuments(headers_, code);
    documents_.insert(code, found);
    return found;
}

QVariant RegisterGridModel::data(const QModelIndex &index, int role) const
{
    // The editor's list starts on the register's column by its full description.
    if (role == Qt::EditRole && index.isValid() && index.column() == columnOf(QStringLiteral("KKONTO")))
        return RegisterMaintenance::ledgerColumnChoice(TableModel::data(index, ValueRole).toString());
    return TableModel::data(index, role);
}

QVariant RegisterGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    return TableModel::headerData(section, orientation, role);
}

Qt::ItemFlags RegisterGridModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = TableModel::flags(index);
    // The rules can take editability away but not grant it. A pending row keeps the base's answer.
    if (!(f & Qt::ItemIsEditable) || isPendingRow(index.row()))
        return f;
    const QString field = column(index.column()).field;
    const QString code = registerCodeAt(index.row());
    // Documents are looked up for L2 alone; for other fields isEditable() receives false even when
    // there are some. With one document in AFV, its L2 is locked while NAZWA stays editable.
    const bool documents = field.compare(QLatin1String("L2"), Qt::CaseInsensitive) == 0 && hasDocuments(code);
    if (!RegisterMaintenance::isEditable(field, code, documents))
        f &= ~Qt::ItemIsEditable;
    return f;
}

bool RegisterGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // The editor delivers a description; storing it untranslated would put the long text where the
    // code belongs.
    if (role == Qt::EditRole && index.isValid() && index.column() == columnOf(QStringLiteral("KKONTO")))
        return TableModel::setData(index, RegisterMaintenance::ledgerColumnCode(value.toString()), role);
    return TableModel::setData(index, value, role);
}

} // namespace qx
