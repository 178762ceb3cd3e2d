#pragma once

#include <QDialog>

class QHeaderView;
class QListWidget;

namespace qx {

// "Wybór kolumn": which columns of a grid are shown, a box per column in the order shown.
// "OK" shows and hides them at once; at least one column stays. The grid's layout file then
// keeps the choice with the order and widths.
class ColumnChooser : public QDialog {
    Q_OBJECT
public:
    explicit ColumnChooser(QHeaderView *header, QWidget *parent = nullptr);

    QListWidget *list() const { return list_; }
    // Applies the boxes to the header; false (and a message) when none is ticked.
    bool apply();

private:
    QHeaderView *header_;
    QListWidget *list_;
};

} // namespace qx
