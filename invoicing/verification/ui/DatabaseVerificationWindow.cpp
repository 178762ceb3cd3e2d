/*
 * Dialog that starts the verification, hands its report to a viewer and offers a repair for what
 * was found. The last result is kept in `result_`, which decides what is visible and is also what
 * the two repair buttons work on. Every change to it is therefore followed by showFound(). Errors
 * in numbering get a label but no button.
 */
#include "invoicing/verification/ui/DatabaseVerificationWindow.h"

#include "foundation/core/Messages.h"
#include "foundation/store/Table.h"
#include "foundation/ui/HelpWindow.h"
#include "foundation/ui/ProgressWindow.h"
#include "invoicing/data/InvoicingDataModule.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qx {

// The viewer is supplied by the caller and may be empty; the verification then runs without
// showing a report.
DatabaseVerificationWindow::DatabaseVerificationWindow(InvoicingDataModule &dm, ReportViewer viewer, QWidget *parent)
    : QDialog(parent), dm_(dm), viewer_(std::move(viewer))
{
    setWindowTitle(QStringLiteral("Weryfikacja błędów"));
    state_ = new QLabel(QStringLiteral("Weryfikacja - brak"), this);
    state_->setObjectName(QStringLiteral("state"));
    QFont bold = state_->font();
    bold.setBold(true);
    state_->setFont(bold);
    verify_ = new QPushButton(QStringLiteral("&Weryfikuj"), this);
    linesLabel_ = new QLabel(QStringLiteral("Błędy w pozycjach"), this);
    remove_ = new QPushButton(QStringLiteral("&USUŃ"), this);
    headersLabel_ = new QLabel(QStringLiteral("Błędy w nagłówkach"), this);
    repair_ = new QPushButton(QStringLiteral("&NAPRAW"), this);
    numberingLabel_ = new QLabel(QStringLiteral("Błędy w numeratorze"), this);
    auto *close = new QPushButton(QStringLiteral("&Zamknij"), this);

    auto *found = new QGridLayout;
    found->addWidget(linesLabel_, 0, 0);
    found->addWidget(remove_, 0, 1);
    found->addWidget(headersLabel_, 1, 0);
    found->addWidget(repair_, 1, 1);
    found->addWidget(numberingLabel_, 2, 0);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 14);
    layout->setSpacing(10);
    layout->addWidget(state_);
    layout->addWidget(verify_);
    layout->addLayout(found);
    layout->addStretch(1);
    layout->addWidget(close, 0, Qt::AlignRight);

    connect(verify_, &QPushButton::clicked, this, &DatabaseVerificationWindow::runVerification);
    connect(remove_, &QPushButton::clicked, this, &DatabaseVerificationWindow::removeLines);
    connect(repair_, &QPushButton::clicked, this, &DatabaseVerificationWindow::repairTotals);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    HelpWindow::install(this, QStringLiteral("koniec-miesiaca"));
    // No result exists yet, so this hides the labels and buttons of all three kinds until a run
    // finds something.
    showFound();
    resize(360, 240);
}

QString DatabaseVerificationWindow::stateText() const
{
    return state_->text();
}

void DatabaseVerificationWindow::runVerification()
{
    state_->setText(QStringLiteral("Weryfikacja - praca"));
    // The old findings are dropped before the new run. If it fails, no repair button is left that
    // would act on outdated keys.
    result_ = {};
    showFound();
    // The windows' cursors show what is on file now, and nothing they hold is left unsaved.
    dm_.headers.refresh();
    dm_.lines.refresh();
    ProgressWindow progress(this);
    QString error;
    const auto result = DatabaseVerification(dm_).run(progress, &error);
    if (!result) {
        // Back to the initial state text, so a failed run does not look as if it were still
        // working or had finished.
        state_->setText(QStringLiteral("Weryfikacja - brak"));
        showError(QStringLiteral("Weryfikacja nie jest możliwa:\r") + error);
        return;
    }
    result_ = *result;
    // The report is shown before the state and the buttons are updated.
    if (viewer_)
        viewer_(QStringLiteral("Raport błędów"), result_.report());
    state_->setText(QStringLiteral("Weryfikacja - koniec"));
    showFound();
}

void DatabaseVerificationWindow::removeLines()
{
    QString error;
    // A failure keeps the findings and the button, so the user can try again.
    if (!DatabaseVerification(dm_).removeOrphanLines(result_, &error)) {
        showError(QStringLiteral("Nie usunięto pozycji:\r") + error);
        return;
    }
    // Only the deleted kind leaves the result. Wrong totals and numbering errors stay on offer
    // without a new verification, and the button hides itself through showFound().
    result_.findings.removeIf([](const auto &f) { return f.kind == DatabaseVerification::Kind::OrphanLine; });
    showFound();
}

void DatabaseVerificationWindow::repairTotals()
{
    QString error;
    if (!DatabaseVerification(dm_).repairTotals(result_, &error)) {
        showError(QStringLiteral("Nie naprawiono nagłówków:\r") + error);
        return;
    }
    // The findings are dropped because the repair reported success; the files are not checked
    // again until the user runs the verification.
    result_.findings.removeIf([](const auto &f) { return f.kind == DatabaseVerification::Kind::WrongTotal; });
    showFound();
}

void DatabaseVerificationWindow::showFound()
{
    using Kind = DatabaseVerification::Kind;
    // Each label shares its condition with its button, so the text and the action appear and
    // vanish together.
    const bool lines = result_.has(Kind::OrphanLine);
    const bool headers = result_.has(Kind::WrongTotal);
    linesLabel_->setVisible(lines);
    remove_->setVisible(lines);
    headersLabel_->setVisible(headers);
    repair_->setVisible(headers);
    numberingLabel_->setVisible(result_.has(Kind::Numbering));
}

} // namespace qx
