/*
 * Asks for a date and, once it passes validation, stores it as text in the shared AppContext and
 * closes as accepted. The button and Enter both lead to execute(), where the context is written.
 */
#include "invoicing/documents/ui/WorkingDateWindow.h"

#include "foundation/store/FieldInput.h"

#include "foundation/core/AppContext.h"
#include "foundation/core/Dates.h"
#include "foundation/core/Messages.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace qx {

WorkingDateWindow::WorkingDateWindow(AppContext &context, const QString &documentDate, QWidget *parent)
    : QDialog(parent), context_(context)
{
    setWindowTitle(QStringLiteral("Zmiana daty wystawienia"));
    auto *layout = new QHBoxLayout(this);
    date_ = new QLineEdit(this);
    date_->setObjectName(QStringLiteral("date"));
    // The mask admits digits in fixed places but knows no calendar, so 2026.02.30 can be typed and
    // is left to execute() to judge.
    date_->setInputMask(QStringLiteral("9999.99.99"));
    date_->setText(documentDate);
    date_->setFixedWidth(110);
    execute_ = new QPushButton(QStringLiteral("WYKONAJ"), this);
    execute_->setDefault(true);
    connect(execute_, &QPushButton::clicked, this, &WorkingDateWindow::execute);
    layout->addWidget(date_);
    layout->addWidget(execute_);
}

void WorkingDateWindow::execute()
{
    const FieldInput date = FieldInput::date(date_->text(), QStringLiteral("Data wystawienia"));
    // A refused date leaves the dialog open and workingDate unchanged.
    if (!date.ok()) {
        showError(date.error);
        return;
    }
    context_.workingDate = date.value.toString();
    accept();
}

} // namespace qx
