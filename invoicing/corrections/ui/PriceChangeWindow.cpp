/*
 * Builds the modal dialog that collects the options of a copy and hands them back as
 * DocumentCopy::Options. ask() runs the window and reads it once it has been accepted; the copy
 * button leads to copyChosen(), which accepts only when DocumentCopy::optionsRefusal() has nothing
 * to say. options() reads the widgets at the moment of the call, so the check and the final result
 * both see what the fields hold then.
 */
#include "invoicing/corrections/ui/PriceChangeWindow.h"

#include "foundation/core/Messages.h"
#include "foundation/ui/ScreenFit.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qx {

PriceChangeWindow::PriceChangeWindow(const QString &workingDate, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Automatyczna zmiana cen"));
    setObjectName(QStringLiteral("priceChangeWindow"));
    auto *v = new QVBoxLayout(this);

    auto *priceRow = new QHBoxLayout;
    changePrices_ = new QCheckBox(QStringLiteral("zmiana ceny dla pozycji bez indeksu o wskaźnik :"), this);
    changePrices_->setObjectName(QStringLiteral("changePrices"));
    percent_ = new QLineEdit(this);
    percent_->setObjectName(QStringLiteral("percent"));
    percent_->setMaximumWidth(70);
    percent_->setAlignment(Qt::AlignRight);
    priceRow->addWidget(changePrices_);
    priceRow->addWidget(percent_);
    priceRow->addWidget(new QLabel(QStringLiteral("%"), this));
    priceRow->addStretch();
    v->addLayout(priceRow);

    auto *dates = new QFormLayout;
    issueDate_ = new QLineEdit(workingDate, this);
    issueDate_->setObjectName(QStringLiteral("issueDate"));
    issueDate_->setMaximumWidth(100);
    saleDate_ = new QLineEdit(workingDate, this);
    saleDate_->setObjectName(QStringLiteral("saleDate"));
    saleDate_->setMaximumWidth(100);
    dates->addRow(QStringLiteral("Data wystawienia :"), issueDate_);
    dates->addRow(QStringLiteral("Data sprzedaży :"), saleDate_);
    v->addLayout(dates);

    auto *buttons = new QHBoxLayout;
    stop_ = new QPushButton(QStringLiteral("&Przerwij"), this);
    stop_->setObjectName(QStringLiteral("stop"));
    copy_ = new QPushButton(QStringLiteral("&Kopiuj"), this);
    copy_->setObjectName(QStringLiteral("copy"));
    // Enter in one of the line edits clicks the default button, so it passes the same check as a
    // mouse click.
    copy_->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(stop_);
    buttons->addWidget(copy_);
    v->addLayout(buttons);

    // Leaving through reject() skips the check, so a bad percentage does not keep the user in the
    // window.
    connect(stop_, &QPushButton::clicked, this, &QDialog::reject);
    connect(copy_, &QPushButton::clicked, this, &PriceChangeWindow::copyChosen);
    fitToScreen(this, QSize(460, 170));
}

DocumentCopy::Options PriceChangeWindow::options() const
{
    // The order must match the members of Options: swapping the two dates would still compile, as
    // both are strings.
    return {changePrices_->isChecked(), percent_->text(), issueDate_->text(), saleDate_->text()};
}

void PriceChangeWindow::copyChosen()
{
    // ask() does not check again, so accept() must stay behind this test.
    if (const QString refusal = DocumentCopy::optionsRefusal(options()); !refusal.isEmpty()) {
        showError(refusal);
        percent_->setFocus();
        return;
    }
    accept();
}

std::optional<DocumentCopy::Options> PriceChangeWindow::ask(const QString &workingDate, QWidget *parent)
{
    PriceChangeWindow window(workingDate, parent);
    // exec() only hides the window when it ends; the widgets live until this function returns, so
    // options() can still read them.
    if (window.exec() != QDialog::Accepted)
        return std::nullopt;
    return window.options();
}

} // namespace qx
