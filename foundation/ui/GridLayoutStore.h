#pragma once

#include <QString>
#include <QStringList>

class QHeaderView;

namespace qx {

// Saves and restores a grid's column layout (order, widths, hidden columns) in an ini file of
// the program's configuration directory: STER/<name>, falling back to EKRAN/<name>. The layout
// in force before loading is kept in STER/kopia.ini and put back when the loaded file lacks a
// column the program needs, so a layout never drops a column.
class GridLayoutStore {
public:
    // The configuration directory ("~/.config/QX" unless QX_CONFIG names another).
    static QString configDirectory();

    // fields: the field name of each column, in the model's order.
    static bool load(QHeaderView *header, const QString &name, const QStringList &fields);
    static void save(QHeaderView *header, const QString &name, const QStringList &fields);
};

} // namespace qx
