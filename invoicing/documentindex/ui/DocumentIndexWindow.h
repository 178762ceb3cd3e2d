#pragma once

#include "foundation/report/Report.h"
#include "foundation/ui/MenuEntries.h"

#include "foundation/ui/TableModel.h"
#include "invoicing/documentindex/DocumentIndex.h"

#include <QMainWindow>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace qx {

class InvoicingDataModule;
class TableGrid;

// The grid model of the document index: the header fields of the view, the amount still to
// pay, and the cell colours of the amount to pay, the number and the date.
class DocumentIndexModel : public TableModel {
    Q_OBJECT
public:
    DocumentIndexModel(InvoicingDataModule &dm, QObject *parent = nullptr);
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    static QStringList fieldsOfColumns();

private:
    InvoicingDataModule &dm_;
};

// The invoicing program's main window: the documents of one register by month, searches,
// orders, marking with totals, deletion, and the program's commands.
class DocumentIndexWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr const char *LayoutFile = "Fakind_DS.ini";

    explicit DocumentIndexWindow(InvoicingDataModule &dm, QWidget *parent = nullptr);
    ~DocumentIndexWindow() override;

    DocumentIndex &index() { return index_; }
    TableGrid *grid() const { return grid_; }
    DocumentIndexModel *model() const { return model_; }
    QComboBox *registerList() const { return registers_; }
    QCheckBox *unsettledBox() const { return unsettled_; }
    QWidget *monthBar() const { return monthBar_; }
    QLineEdit *searchField(int which) const { return searches_[which]; }
    QString headerTotalsText() const;
    QString footerTotalsText() const;

    // Runs the command word of the command line once the window shows.
    void handleCommandLine();
    // Commands of the libraries above the invoicing one (the exchange files), added to the
    // menus by the program.
    void addMenuEntries(const MenuEntries &entries);
    void chooseRegister(const QString &code);
    void chooseMonth(const QString &month);
    void deleteDocument();
    // "Nowy dokument" and "Podgląd dokumentu": the document editor of the register, modally.
    void newDocument();
    void showDocument();
    // A click on a column title: its order, or the same order turned round.
    void sortByColumn(int column);
    // "Zamknij" (Esc): ends the program when the user says so.
    void askToClose();
    void refillRegisters();
    // "Oznacz wg Kontrahentów" with the symbol given (the window asks for it).
    void markByContractorGroup(const QString &symbol);
    void askContractorGroup();
    // "Rozliczenie zapłaty" of the current document.
    void openPayments();
    // "Wybór kolumn": the columns shown, kept in the grid's layout file at once.
    void chooseColumns();
    // "Wydruk indeksu": the grid as the report "Zestawienie z rejestru", in the preview.
    void printIndex();
    report::Report indexReport() const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus();
    void buildCentral();
    void afterViewChange();
    void updateTotals();
    void updateStatus();
    void setMonthButtons();
    void updateSortIndicator();
    void changeYear();
    void editSettings();
    void repairIndexes();
    void companyData();
    void openCatalog();
    void runEditor();

    InvoicingDataModule &dm_;
    DocumentIndex index_;
    DocumentIndexModel *model_ = nullptr;
    TableGrid *grid_ = nullptr;
    QComboBox *registers_ = nullptr;
    QCheckBox *unsettled_ = nullptr;
    QWidget *monthBar_ = nullptr;
    QButtonGroup *months_ = nullptr;
    QLineEdit *searches_[4] = {};
    QLabel *paidLabel_ = nullptr;
    QLabel *headerTotals_ = nullptr;
    QLabel *footerTotals_ = nullptr;
    QLabel *statusDate_ = nullptr;
    QLabel *statusToday_ = nullptr;
    QLabel *statusUser_ = nullptr;
    bool applying_ = false;
    int paidListener_ = -1;
};

} // namespace qx
