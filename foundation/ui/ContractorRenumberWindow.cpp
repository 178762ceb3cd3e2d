/*
 * Asks for a new number for the catalog's current contractor and passes the typed text to
 * ContractorCatalog::renumber(), which decides whether it is taken. The dialog ends accepted only
 * after a successful change, and rejected through "Przerwij".
 */
#include "foundation/ui/ContractorRenumberWindow.h"
#include "qx/FieldNames.h"

#include "foundation/contractors/ContractorCatalog.h"
#include "foundation/store/Table.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qx {

ContractorRenumberWindow::ContractorRenumberWindow(ContractorCatalog &rules, QWidget *parent)
    : QDialog(parent), rules_(rules)
{
    setWindowTitle(QStringLiteral("Zmiana numeru kontrahenta :"));
    setObjectName(QStringLiteral("contractorRenumberWindow"));

    number_ = new QLineEdit(this);
    number_->setObjectName(QStringLiteral("number"));
    // Up to five digits; unfilled places show as "_" and are not part of the number.
    number_->setInputMask(QStringLiteral("00000;_"));
    // Set after the mask so that the text is fitted to it: 42 shows as "42___", while text() gives
    // back "42".
    number_->setText(QString::number(rules_.catalog().integer(fld::NR)));
    // Room for six digits, one more than the mask allows, plus 16 pixels.
    number_->setFixedWidth(number_->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 16);
    number_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    abandon_ = new QPushButton(QStringLiteral("Przerwij"), this);
    change_ = new QPushButton(QStringLiteral("Zmień"), this);
    change_->setDefault(true);
    connect(abandon_, &QPushButton::clicked, this, &QDialog::reject);
    connect(change_, &QPushButton::clicked, this, &ContractorRenumberWindow::change);

    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Podaj nowy numer kontrahenta :"), this));
    row->addWidget(number_);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(abandon_);
    buttons->addWidget(change_);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->setSpacing(14);
    layout->addLayout(row);
    layout->addLayout(buttons);
    // The size is frozen last, since the hint depends on the finished layout.
    setFixedSize(sizeHint());
}

// The text goes to the rules unparsed. Any result other than Renumbered keeps the dialog open with
// the typed number still in the field.
void ContractorRenumberWindow::change()
{
    if (rules_.renumber(number_->text()) == ContractorCatalog::RenumberResult::Renumbered)
        accept();
}

} // namespace qx
