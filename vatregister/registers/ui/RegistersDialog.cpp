/*
 * Puts register creation and deletion behind two dialogs that work on the data module's shared
 * spare registers table. The list dialog shows that table through a read-only model and opens the
 * entry dialog for a new register. The rules live in OwnRegisters; the dialogs pass input and the
 * current row's code to it, then reload the model so that the grid follows the table.
 */
#include "vatregister/registers/ui/RegistersDialog.h"
#include "qx/VatFieldNames.h"

#include "vatregister/data/VatDataModule.h"
#include "vatregister/registers/OwnRegisters.h"

#include "foundation/core/Messages.h"
#include "foundation/ui/TableGrid.h"
#include "foundation/ui/TableModel.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qx {

NewRegisterDialog::NewRegisterDialog(VatDataModule &dm, QWidget *parent) : QDialog(parent), dm_(dm)
{
    setWindowTitle(QStringLiteral("Dodanie nowego dokumentu"));
    auto *form = new QFormLayout(this);
    symbol_ = new QLineEdit(this);
    // Three characters plus the kind letter fill the 4 that OwnRegisters::create() accepts.
    symbol_->setMaxLength(3);
    description_ = new QLineEdit(this);
    description_->setMaxLength(OwnRegisters::descriptionLength);
    kind_ = new QComboBox(this);
    // The full text goes back to OwnRegisters::create(), which takes the kind from its first
    // letter.
    kind_->addItems(OwnRegisters::kinds());
    form->addRow(QStringLiteral("Symbol DOKUMENTU"), symbol_);
    form->addRow(QStringLiteral("Opis DOKUMENTU"), description_);
    form->addRow(QStringLiteral("Rodzaj DOKUMENTU"), kind_);
    auto *make = new QPushButton(QStringLiteral("Załóż zbiór dokumentów"), this);
    form->addRow(make);
    connect(make, &QPushButton::clicked, this, &NewRegisterDialog::create);
}

// Input refused without a text, such as a blank symbol or a code already in use, leaves error
// empty: no message appears and the dialog stays open with what was typed.
bool NewRegisterDialog::create()
{
    QString error;
    if (!OwnRegisters::create(dm_.registersSpare, kind_->currentText(), symbol_->text(), description_->text(), &error)) {
        if (!error.isEmpty())
            showError(error);
        return false;
    }
    accept();
    return true;
}

RegistersDialog::RegistersDialog(VatDataModule &dm, QWidget *parent) : QDialog(parent), dm_(dm)
{
    setWindowTitle(QStringLiteral("Rejestry"));
    dm_.registersSpare.setIndex(QString());
    dm_.registersSpare.first();
    model_ = new TableModel(dm_.registersSpare,
                            {{fld::RD, QStringLiteral("RD"), 60, {}, true}, {fld::NAZWA, QStringLiteral("NAZWA"), 260, {}, true}},
                            this);
    // The grid is for viewing; changes from here go through the two buttons, so the checks in
    // OwnRegisters are not bypassed.
    model_->setReadOnly(true);
    grid_ = new TableGrid(this);
    grid_->setTableModel(model_);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grid_);
    auto *buttons = new QHBoxLayout;
    auto *add = new QPushButton(QStringLiteral("Nowy"), this);
    auto *remove = new QPushButton(QStringLiteral("Kasuj"), this);
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(add, &QPushButton::clicked, this, &RegistersDialog::addNew);
    connect(remove, &QPushButton::clicked, this, &RegistersDialog::removeCurrent);
    resize(420, 420);
}

void RegistersDialog::addNew()
{
    NewRegisterDialog dialog(dm_, this);
    dialog.exec();
    // Done whether the dialog was accepted or closed; the table is reread first because the model
    // takes its rows from it.
    dm_.registersSpare.refresh();
    model_->reload();
}

void RegistersDialog::removeCurrent()
{
    // An empty table has no current row to read a code from.
    if (dm_.registersSpare.isEmpty())
        return;
    // The result is not needed: remove() shows its own refusals and errors, and reloading after a
    // refusal does no harm.
    OwnRegisters::remove(dm_.registersSpare, dm_.workingEntries, dm_.registersSpare.string(fld::RD));
    model_->reload();
}

} // namespace qx
