/*
 * Asks for the two dates of a printout and passes them on as text. The constructor fills the
 * fields from RegisterPeriod::ofMonth(), the OK handler accepts only when problem() is empty, and
 * ask() wraps the whole exchange for the menu entries.
 */
#include "invoicing/registerprintouts/ui/PeriodDialog.h"

#include "foundation/core/Messages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qx {

PeriodDialog::PeriodDialog(const QString &today, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Ustawienie parametrów wydruku."));
    const RegisterPeriod proposed = RegisterPeriod::ofMonth(today);
    from_ = new QLineEdit(proposed.from, this);
    to_ = new QLineEdit(proposed.to, this);
    for (QLineEdit *field : {from_, to_}) {
        // The mask lets in digits only and keeps the dots, but not every such date is valid:
        // 2026.13.01 passes it, so problem() still has to check.
        field->setInputMask(QStringLiteral("9999.99.99"));
        field->setMinimumWidth(100);
    }
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    // Enter then presses OK, and so goes through the same check as a click.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] {
        if (const QString problem = period().problem(); !problem.isEmpty()) {
            showError(problem);
            return;
        }
        accept();
    });
    auto *fields = new QHBoxLayout;
    auto *fromLabel = new QLabel(QStringLiteral("Wydruk za okres od"), this);
    fromLabel->setBuddy(from_);
    fields->addWidget(fromLabel);
    fields->addWidget(from_);
    fields->addWidget(new QLabel(QStringLiteral("do"), this));
    fields->addWidget(to_);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    layout->addLayout(buttons);
}

RegisterPeriod PeriodDialog::period() const { return {from_->text(), to_->text()}; }

std::optional<RegisterPeriod> PeriodDialog::ask(const QString &today, QWidget *parent)
{
    PeriodDialog dialog(today, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.period();
}

} // namespace qx
