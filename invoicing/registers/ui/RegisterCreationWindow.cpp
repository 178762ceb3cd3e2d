/*
 * Collects the settings of a new register and passes them to RegisterCreation::create when the
 * button is clicked. The constructor builds and fills the widgets without writing to the table;
 * create() is the single step that can change it. A non-empty list of codes is kept and the dialog
 * ends as accepted, while an empty list leaves the form open with its entries as typed. A caller
 * can therefore take Accepted to mean that registers were added and the table should be read
 * again.
 */
#include "invoicing/registers/ui/RegisterCreationWindow.h"

#include "invoicing/registers/DocumentKinds.h"
#include "invoicing/registers/RegisterCreation.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qx {

namespace {

// Adding the buttons to the layout makes the box their parent. Radio buttons exclude siblings
// under the same parent, so inside its box a button competes with its partner alone and the two
// questions are answered separately.
QGroupBox *radioGroup(const QString &title, QRadioButton *first, QRadioButton *second, QWidget *parent)
{
    auto *box = new QGroupBox(title, parent);
    auto *layout = new QVBoxLayout(box);
    layout->addWidget(first);
    layout->addWidget(second);
    return box;
}

} // namespace

RegisterCreationWindow::RegisterCreationWindow(Table &registers, QWidget *parent)
    : QDialog(parent), registers_(registers)
{
    setWindowTitle(QStringLiteral("Dodanie nowego dokumentu"));

    kind_ = new QComboBox(this);
    kind_->setObjectName(QStringLiteral("kind"));
    // Only kinds a register can be created for: corrections come with their register.
    for (const DocumentKind &k : DocumentKinds::all())
        if (k.creatable)
            kind_->addItem(k.caption, QVariant(k.letter));
    kind_->setCurrentIndex(0);
    symbol_ = new QLineEdit(this);
    symbol_->setObjectName(QStringLiteral("symbol"));
    // Further typing is ignored: "FV2X" arrives as "FV2", which with kind A becomes register AFV2.
    symbol_->setMaxLength(3);
    description_ = new QLineEdit(this);
    description_->setObjectName(QStringLiteral("description"));
    description_->setMaxLength(25); // the register name's width

    yearly_ = new QRadioButton(QStringLiteral("Roczny"), this);
    monthly_ = new QRadioButton(QStringLiteral("Miesięczny"), this);
    monthly_->setChecked(true);
    vatPerLine_ = new QRadioButton(QStringLiteral("Naliczenie VAT w pozycji"), this);
    vatPerDocument_ = new QRadioButton(QStringLiteral("Naliczenie VAT dla całego dokumentu"), this);
    vatPerLine_->setChecked(true);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Rodzaj DOKUMENTU"), kind_);
    form->addRow(QStringLiteral("Symbol DOKUMENTU"), symbol_);
    form->addRow(QStringLiteral("Opis DOKUMENTU"), description_);

    auto *choices = new QHBoxLayout;
    choices->addWidget(radioGroup(QStringLiteral("Numerator"), yearly_, monthly_, this));
    choices->addWidget(radioGroup(QStringLiteral("Typ rozliczenia podatku VAT "), vatPerLine_, vatPerDocument_, this), 1);

    auto *createButton = new QPushButton(QStringLiteral("Załóż zbiór dokumentów"), this);
    createButton->setObjectName(QStringLiteral("create"));
    // Enter pressed in one of the text boxes triggers this button too.
    createButton->setDefault(true);
    connect(createButton, &QPushButton::clicked, this, &RegisterCreationWindow::create);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(createButton);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(choices);
    layout->addLayout(buttons);
    setMinimumWidth(460);
}

void RegisterCreationWindow::create()
{
    NewRegister reg;
    // The letter is read from the item's data, so rewording a caption cannot change the kind.
    reg.kind = kind_->currentData().toChar();
    reg.symbol = symbol_->text();
    reg.description = description_->text();
    // One button of each pair is enough: an unchecked one means its partner's choice.
    reg.monthly = monthly_->isChecked();
    reg.vatPerLine = vatPerLine_->isChecked();
    const QStringList codes = RegisterCreation::create(registers_, reg);
    if (codes.isEmpty())
        return;
    // Stored before accept(), because the caller may read created() as soon as exec() returns.
    created_ = codes;
    accept();
}

} // namespace qx
