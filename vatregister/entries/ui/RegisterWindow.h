#pragma once

#include <QHash>
#include <QMainWindow>
#include <QPointer>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace qx {

class EntryEditor;
class GroupedHeaderView;
class ProgressWindow;
class TableGrid;
class TableModel;
class VatDataModule;

// The VAT program's main window: the register list, the period buttons styled by the posted
// marks, the grid of the register view with the columns of the register's class, the five
// searches and the remarks of the current entry, and the menus of the monthly work. Every
// command calls the rules of vatregister; the window only binds them to widgets.
class RegisterWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit RegisterWindow(VatDataModule &dm, QWidget *parent = nullptr);
    ~RegisterWindow() override;

    // The grid's columns, by number (0 LP .. 44 VATRP).
    static constexpr int ColumnCount = 45;

    QComboBox *registerList() const { return registerList_; }
    TableGrid *grid() const { return grid_; }
    TableModel *model() const { return model_; }
    QPushButton *monthButton(int month) const { return monthButtons_.value(month); } // 13: "Wszystkie"
    QPushButton *quarterButton(int quarter) const { return quarterButtons_.value(quarter); }
    QLabel *postedLabel() const { return postedLabel_; }
    QLineEdit *searchField(int which) const { return searches_.value(which); }
    QPlainTextEdit *remarks() const { return remarks_; }
    QMenu *gridMenu() const { return gridMenu_; }
    // An action of the menus by its caption.
    QAction *action(const QString &caption) const;
    // The editor the last "Nowy wpis" or "Edycja wpisu" opened (kept until the next one).
    EntryEditor *editor() const;

    void chooseRegister(const QString &registerCode);
    void choosePeriod(int month); // 1..12, 13 = all
    void rebuildRegisterList();
    void restylePeriodButtons();
    void refreshView();
    // Whether the grid's column of a field is shown for the current register.
    bool isColumnShown(const QString &field) const;

    // Commands (also run by tests without the menus). The editors open modeless when
    // `modal` is false, so a test can type into them.
    void newEntry(bool modal = true);
    void editEntry(bool modal = true);
    void cancelEntry();
    void importInvoices();
    void post();
    void unpost();
    void renumber();
    void recomputeProportional();
    void deletePeriod();
    void showSummary();
    // "Wydruk ewidencji VAT" and "Wydruk zestawienia zbiorczego": the preview of the printout.
    void printRegister();
    void printSummary();
    void showDeclaration();
    void showEuDeclaration();
    // "JPK": the purpose ("Generowanie JPK"), the file, then the audit file of the selected
    // month; writeJpk is the work after the dialogs.
    void exportJpk();
    void showJpkV7();
    bool writeJpk(int purpose, const QString &fileName);
    void showRegisters();
    void showParameters();
    void showCatalog();
    void changeYear();

private:
    void buildMenus();
    void buildPeriodButtons(QWidget *host);
    void applyColumns();
    void updateTitle();
    void updateRemarks();
    void search(int which, const QString &text);
    void sortByColumn(int column);
    void prepareGridMenu();
    void openEditor(bool modal);

    VatDataModule &dm_;
    TableModel *model_ = nullptr;
    TableGrid *grid_ = nullptr;
    GroupedHeaderView *header_ = nullptr;
    QComboBox *registerList_ = nullptr;
    QHash<int, QPushButton *> monthButtons_;
    QHash<int, QPushButton *> quarterButtons_;
    QLabel *postedLabel_ = nullptr;
    QLabel *yearLabel_ = nullptr;
    QHash<int, QLineEdit *> searches_;
    QPlainTextEdit *remarks_ = nullptr;
    QMenu *gridMenu_ = nullptr;
    QList<QAction *> actions_;
    QAction *gridNew_ = nullptr, *gridEdit_ = nullptr, *gridCancel_ = nullptr, *gridRenumber_ = nullptr;
    ProgressWindow *progress_ = nullptr;
    QPointer<EntryEditor> editor_;
    QTimer *refreshTimer_ = nullptr;
    int scrollListener_ = -1;
};

} // namespace qx
