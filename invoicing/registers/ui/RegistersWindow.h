#pragma once

#include <QDialog>
#include <QList>
#include <functional>

class QLabel;
class QLineEdit;
class QStackedWidget;

namespace qx {

class InvoicingDataModule;
class RegisterGridModel;
class TableGrid;

// "Rejestry": every register (those of the VAT program too) in a grid with its numbering
// counters, the kinds and mask notes, the mask check "DEKODUJ", and the menu "Zadania" to add
// and delete registers. Closing puts the registers list's filter back.
class RegistersWindow : public QDialog {
    Q_OBJECT
public:
    explicit RegistersWindow(InvoicingDataModule &dm, QWidget *parent = nullptr);
    ~RegistersWindow() override;

    RegisterGridModel *model() const { return model_; }
    TableGrid *grid() const { return grid_; }
    // Run after the window closed and the filter is back (the main window refills its list).
    void setOnClosed(std::function<void()> onClosed) { onClosed_ = std::move(onClosed); }

    void addRegister();    // "Dodaj nowy dokument"
    void deleteRegister(); // "Kasuj zbiór dokumentów"
    void decodeMask();     // "DEKODUJ"
    QString decodedMask() const;

    void done(int result) override;

private:
    void showCounters();
    void counterEdited(const QString &field, QLineEdit *box);
    void restoreRegisterFilter();

    InvoicingDataModule &dm_;
    RegisterGridModel *model_;
    TableGrid *grid_;
    QStackedWidget *counterPages_;
    QList<std::pair<QString, QLineEdit *>> counterBoxes_;
    QLineEdit *decoded_;
    int scrollListener_ = -1;
    bool filterRestored_ = false;
    std::function<void()> onClosed_;
};

} // namespace qx
