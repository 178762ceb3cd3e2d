#pragma once

#include <QMainWindow>

class QLabel;

namespace qx {

class DataModule;

// The invoicing program's main window: the menu of what the program offers and the status of
// the open company and year.
class MainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit MainFrame(DataModule &dataModule, QWidget *parent = nullptr);

    void changeYear();
    void editSettings();
    void repairIndexes();
    void refresh();

private:
    DataModule &dm_;
    QLabel *summary_;
    QLabel *statusDate_;
    QLabel *statusUser_;
    QLabel *statusYear_;
};

} // namespace qx
