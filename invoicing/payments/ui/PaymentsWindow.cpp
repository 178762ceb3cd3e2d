#include "invoicing/payments/ui/PaymentsWindow.h"
#include "qx/FieldNames.h"

#include "foundation/ui/HelpWindow.h"

#include "foundation/core/Messages.h"
#include "foundation/startup/Session.h"
#include "foundation/ui/TableGrid.h"
#include "foundation/ui/TableModel.h"
#include "invoicing/documents/DocumentSession.h"
#include "invoicing/data/InvoicingDataModule.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace qx {

PaymentsWindow::PaymentsWindow(InvoicingDataModule &dm, DocumentSession &session, QWidget *parent)
    : QDialog(parent), dm_(dm), session_(session)
{
    setWindowTitle(QStringLiteral("Rozliczenie zapłaty"));
    HelpWindow::install(this, QStringLiteral("pierwsza-faktura#zaplata"));
    session_.openPayments();
    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox(QStringLiteral("DOKUMENT"), this);
    auto *groupLayout = new QVBoxLayout(group);
    QList<GridColumn> columns;
    GridColumn mark;
    mark.field = fld::OZN;
    mark.caption = QStringLiteral("O");
    mark.width = 30;
    mark.readOnly = true;
    GridColumn date;
    date.field = fld::DATA;
    date.caption = QStringLiteral("DATA");
    date.width = 100;
    date.check = [](const QString &text) {
        const QDate d = QDate::fromString(text.trimmed(), QStringLiteral("yyyy.MM.dd"));
        return d.isValid() ? QString() : QStringLiteral("Data musi mieć postać RRRR.MM.DD.");
    };
    GridColumn number;
    number.field = fld::NAZWA;
    number.caption = QStringLiteral("NUMER");
    number.width = 200;
    GridColumn amount;
    amount.field = fld::WBRUTTO;
    amount.caption = QStringLiteral("KWOTA");
    amount.width = 120;
    columns << mark << date << number << amount;
    model_ = new TableModel(dm_.payments, columns, this);
    grid_ = new TableGrid(group);
    grid_->setTableModel(model_);
    groupLayout->addWidget(grid_);
    layout->addWidget(group, 1);

    auto *buttons = new QHBoxLayout;
    auto *add = new QPushButton(QStringLiteral("Dodaj nowy"), this);
    auto *save = new QPushButton(QStringLiteral("Zapisz"), this);
    auto *remove = new QPushButton(QStringLiteral("Usuń"), this);
    buttons->addWidget(add);
    buttons->addWidget(save);
    buttons->addWidget(remove);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(add, &QPushButton::clicked, this, &PaymentsWindow::addEntry);
    connect(save, &QPushButton::clicked, this, &PaymentsWindow::saveEntry);
    connect(remove, &QPushButton::clicked, this, &PaymentsWindow::deleteEntry);
    model_->reload();
    resize(520, 320);
}

void PaymentsWindow::addEntry()
{
    grid_->commitEditor();
    session_.addPayment();
    model_->reload();
    grid_->followCursor();
}

void PaymentsWindow::saveEntry()
{
    grid_->commitEditor();
    saveTable(dm_.payments);
    model_->refreshRows();
}

void PaymentsWindow::deleteEntry()
{
    grid_->commitEditor();
    if (dm_.payments.isEmpty() || !askYesNo(QStringLiteral("Czy Kasować ?")))
        return;
    if (!dm_.payments.remove())
        showSaveError(dm_.payments.lastError());
    model_->reload();
    grid_->followCursor();
}

void PaymentsWindow::done(int result)
{
    grid_->commitEditor();
    saveTable(dm_.payments);
    // Payments beyond the document are refused; the window stays open to correct them.
    if (!session_.closePayments())
        return;
    QDialog::done(result);
}

} // namespace qx
