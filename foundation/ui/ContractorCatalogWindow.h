#pragma once

#include "foundation/contractors/ContractorCatalog.h"

#include <QDialog>
#include <QHash>
#include <QPointer>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;

namespace qx {

class ContractorNotesWindow;
class RecordForm;
class Table;
class TableGrid;
class TableModel;
class TableNavigator;

// "KATALOG KONTRAHENTÓW", shown modally by both programs: the catalog on the left (grid, four
// searches as the user types, navigator), the current contractor's fields on the right. It closes
// accepted ("Przenieś dane kontrahenta", a double click on a row) when the caller is to take the
// current contractor over, rejected otherwise. The rules live in ContractorCatalog; the window
// only binds widgets to them.
class ContractorCatalogWindow : public QDialog {
    Q_OBJECT
public:
    enum class Command { AddNew, Save, Delete, TakeOver, Close, Notes, Envelope, Margins };

    // The description table may be closed: "Opis kontrahenta" is then hidden. Margines.dan is
    // kept in the working directory.
    ContractorCatalogWindow(Table &catalog, Table &notes, const QString &workingDirectory,
                            QWidget *parent = nullptr);
    ~ContractorCatalogWindow() override;

    ContractorCatalog &rules() { return rules_; }
    TableGrid *grid() const { return grid_; }
    TableModel *model() const { return model_; }
    TableNavigator *navigator() const { return navigator_; }
    QLineEdit *searchField(ContractorCatalog::Order order) const { return searches_.value(order); }
    // The editor bound to a catalog field (its object name is the field name).
    QWidget *editor(const QString &field) const;
    QAction *action(Command command) const { return actions_.value(command); }
    QPushButton *button(Command command) const { return buttons_.value(command); }
    QStatusBar *statusBar() const { return statusBar_; }
    QString countText() const;
    // The description window, once "Opis kontrahenta" has opened it.
    ContractorNotesWindow *notesWindow() const;

    void addNew();
    void save();
    void removeCurrent();
    void takeOver();
    void openNotes();
    void editMargins();
    void printEnvelope();
    void renumber();
    void orderBy(ContractorCatalog::Order order);
    void search(ContractorCatalog::Order order, const QString &typed);

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildCatalogSide();
    QWidget *buildRecordSide();
    QLineEdit *fieldEditor(const QString &field);
    void createCommands();
    void run(Command command);
    // Shows the current contractor in the editors.
    void load();
    void refreshCount();
    // Re-reads the rows after the order or the number of rows changed.
    void reloadRows();
    void updateSortIndicator();

    ContractorCatalog rules_;
    QString workingDirectory_;
    TableModel *model_ = nullptr;
    TableGrid *grid_ = nullptr;
    TableNavigator *navigator_ = nullptr;
    QHash<ContractorCatalog::Order, QLineEdit *> searches_;
    RecordForm *form_;
    QLineEdit *number_ = nullptr;
    QHash<Command, QAction *> actions_;
    QHash<Command, QPushButton *> buttons_;
    QStatusBar *statusBar_ = nullptr;
    QLabel *count_ = nullptr;
    QPointer<ContractorNotesWindow> notesWindow_;
    int listenerId_ = -1;
};

} // namespace qx
