#pragma once

#include "vatregister/declarations/Vat7Declaration.h"
#include "vatregister/declarations/Vat7Records.h"

#include "foundation/report/Report.h"

#include <QDialog>
#include <QHash>
#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;
class QScrollArea;
class QTabWidget;

namespace qx {

class TableGrid;
class TableModel;
class VatDataModule;
class Vat7PageView;

// "Okres deklaracji ": the period "Sumuj" works on, a month or with quarterly settlement a
// quarter, two digits; "Sumuj" takes it, "Przerwij" gives it up.
class Vat7PeriodDialog : public QDialog {
    Q_OBJECT
public:
    Vat7PeriodDialog(bool quarterly, int preset, QWidget *parent = nullptr);
    QLineEdit *field() const { return field_; }
    // The number typed, when it is one of the periods.
    std::optional<int> period() const;

private:
    QLineEdit *field_;
    bool quarterly_;
};

// "VAT 7": the declarations of the year ("Deklaracje") and the three pages of the form with
// the current declaration's positions as edit fields over them. "Sumuj" makes or brings up to
// date a period's declaration, "Zapisz" saves the positions typed, "Kasuj" deletes the
// declaration, "XML" writes its electronic file. The window binds widgets only: every rule is
// Vat7Records', Vat7Calculator's and Vat7Xml's.
class Vat7Window : public QDialog {
    Q_OBJECT
public:
    Vat7Window(VatDataModule &dm, QWidget *parent = nullptr);

    QTabWidget *tabs() const { return tabs_; }
    TableGrid *grid() const { return grid_; }
    QPushButton *button(const QString &caption) const;
    // The widget of a position ("P19", "P63", "P69a", "MC"...): a QLineEdit or a QCheckBox.
    QWidget *fieldWidget(const QString &field) const { return fields_.value(field); }
    QScrollArea *pageArea(int page) const;
    const std::optional<Vat7Declaration> &current() const { return current_; }

    // The commands (the buttons run them after their dialogs).
    bool sum(int period);
    bool save();
    bool removeCurrent();
    bool writeXml(const QString &fileName);
    // "Drukuj": page 1, then pages 2 and 3 once the user has turned the sheet over. Each page
    // goes to printPage (the preview with its print command unless a test replaces it).
    bool print();
    std::function<void(const report::Report &page, int number)> printPage;
    // Shows a period's declaration (nothing shown when it has none).
    void showPeriod(const QString &period);

private:
    void askAndSum();
    void exportXml();
    void buildPages();
    void refreshFields();
    void amountEdited(int position);
    void textEdited(const QString &field);
    void checkClicked(const QString &field, bool checked);
    void gridMoved();
    int selectedPeriod() const;

    VatDataModule &dm_;
    Vat7Records records_;
    std::optional<Vat7Declaration> current_;
    std::optional<Vat7Declaration> asRead_;
    QTabWidget *tabs_ = nullptr;
    TableGrid *grid_ = nullptr;
    TableModel *model_ = nullptr;
    QList<QScrollArea *> pageAreas_;
    QHash<QString, QWidget *> fields_;
    QHash<QString, QPushButton *> buttons_;
    bool refreshing_ = false;
};

} // namespace qx
