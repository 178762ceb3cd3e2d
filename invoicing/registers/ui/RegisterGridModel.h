#pragma once

#include "foundation/ui/TableModel.h"

#include <QHash>

namespace qx {

// The registers grid's model: the standard grid model with the registers' editing rules (which
// flags a register's kind and documents let the user change) and the revenue-ledger column
// shown and chosen by its full description while the register keeps its code.
class RegisterGridModel : public TableModel {
    Q_OBJECT
public:
    RegisterGridModel(Table &registers, const Table &headers, QObject *parent = nullptr);

    static QList<GridColumn> registerColumns();

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Long captions wrap onto a second line rather than being cut.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // Whether documents were found is remembered per register until the user moves or the rows
    // are read again, so that another copy's first document is seen then.
    void forgetDocuments() const { documents_.clear(); }

private:
    QString registerCodeAt(int row) const;
    bool hasDocuments(const QString &code) const;

    const Table &headers_;
    mutable QHash<QString, bool> documents_;
};

} // namespace qx
