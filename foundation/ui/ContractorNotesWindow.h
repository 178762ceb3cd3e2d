#pragma once

#include <QDialog>
#include <QHash>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace qx {

class ContractorCatalog;
class RecordForm;
class TableGrid;
class TableModel;
class TableNavigator;

// "Opis kontrahenta": the description of the catalog's current contractor, not modal. It follows
// the catalog as it moves (its own navigator moves the catalog too); the description row is made
// the first time something is typed, and saved when the catalog leaves the contractor and when
// the window is hidden.
class ContractorNotesWindow : public QDialog {
    Q_OBJECT
public:
    // The catalog window's model and grid: moving here moves the catalog window's row.
    ContractorNotesWindow(ContractorCatalog &rules, TableModel *catalogModel, TableGrid *catalogGrid,
                          QWidget *parent = nullptr);
    ~ContractorNotesWindow() override;

    // The editor of a description field (its object name is the field name), or of "NR" and
    // "SKROT" from the catalog.
    QWidget *editor(const QString &field) const;
    TableNavigator *navigator() const { return navigator_; }

    // Shows the current contractor's description.
    void load();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void store(const QString &field, const QString &text);
    void saveNotes();

    ContractorCatalog &rules_;
    QLineEdit *number_;
    QLineEdit *shortName_;
    RecordForm *form_;
    bool notesShown_ = false; // the notes cursor stands on the contractor's row
    TableNavigator *navigator_;
    int listenerId_ = -1;
    bool loading_ = false;
};

} // namespace qx
