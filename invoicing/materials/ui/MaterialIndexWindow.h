#pragma once

#include "invoicing/materials/MaterialIndex.h"

#include <QDialog>
#include <QHash>
#include <QStringList>

class QLineEdit;
class QPushButton;

namespace qx {

class InvoicingDataModule;
class TableGrid;
class TableModel;
class TableNavigator;

// The material index window: every item in a grid that edits them, searches by number and by
// name, the item's description, and "Przenieś dane", which accepts the window so that the
// caller takes the chosen items (chosenNumbers). Opened from the main window's dictionaries
// and by the windows that choose goods. It saves the pending change whenever it closes; while
// it is shown, saving an edited item asks first (MaterialIndex::setConfirmingEdits).
class MaterialIndexWindow : public QDialog {
    Q_OBJECT
public:
    MaterialIndexWindow(InvoicingDataModule &dm, QWidget *parent = nullptr);
    ~MaterialIndexWindow() override;

    // The index numbers "Przenieś dane" took: the marked rows in row order, or the current
    // item when none is marked. Empty until then.
    QStringList chosenNumbers() const { return chosen_; }

    MaterialIndex &rules() { return rules_; }
    TableGrid *grid() const { return grid_; }
    TableModel *model() const { return model_; }
    TableNavigator *navigator() const { return navigator_; }
    QLineEdit *searchField(MaterialIndex::Order order) const { return searches_.value(order); }
    QPushButton *describeButton() const { return describe_; }
    QPushButton *transferButton() const { return transfer_; }

    void orderBy(MaterialIndex::Order order);
    void search(MaterialIndex::Order order, const QString &typed);
    void describe();
    void transfer();

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // Ends the pending change: a new row nothing was typed into is dropped, anything else is
    // saved through the rules. False when the save was refused (the record stays in edit).
    bool settle();
    void post();
    void removeCurrent();
    void reloadRows();
    void updateSortIndicator();

    InvoicingDataModule &dm_;
    MaterialIndex rules_;
    TableModel *model_ = nullptr;
    TableGrid *grid_ = nullptr;
    TableNavigator *navigator_ = nullptr;
    QHash<MaterialIndex::Order, QLineEdit *> searches_;
    QPushButton *describe_ = nullptr;
    QPushButton *transfer_ = nullptr;
    QStringList chosen_;
};

} // namespace qx
