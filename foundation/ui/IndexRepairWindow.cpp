/*
 * Runs a repair inside the click handler of START, on the GUI thread, and shows its report while
 * it grows. After the user agrees, startRepair() hands the runner two callbacks that write into
 * the memo; each write ends in showProgress(), which scrolls down and handles waiting events so
 * the new text gets painted before the runner goes on. The callbacks touch widgets directly, so
 * the runner must call them on the GUI thread.
 */
#include "foundation/ui/IndexRepairWindow.h"

#include "foundation/core/Messages.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

namespace qx {

const QString IndexRepairWindow::Question = QStringLiteral(
    "Uwaga ! Proszę zamknąć pozostałe programy.\rCzy zacząć odtwarzanie indeksów ?");

IndexRepairWindow::IndexRepairWindow(Runner runner, QWidget *parent)
    : QDialog(parent), runner_(std::move(runner))
{
    setWindowTitle(QStringLiteral("Naprawa Indeksów"));
    setObjectName(QStringLiteral("indexRepairWindow"));

    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName(QStringLiteral("reportMemo"));
    memo_->setReadOnly(true);
    // Table paths line up better in a fixed-width font.
    memo_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);

    startButton_ = new QPushButton(QStringLiteral("START"), this);
    startButton_->setObjectName(QStringLiteral("startButton"));
    startButton_->setMinimumWidth(120);
    connect(startButton_, &QPushButton::clicked, this, &IndexRepairWindow::startRepair);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    layout->addWidget(memo_);
    layout->addWidget(startButton_, 0, Qt::AlignRight);
    resize(620, 420);
}

QString IndexRepairWindow::report() const { return memo_->toPlainText(); }

void IndexRepairWindow::startRepair()
{
    if (!askYesNo(Question, MessageIcon::Warning))
        return;
    memo_->clear();
    // One repair at a time, even when the runner lets events through.
    startButton_->setEnabled(false);
    // The guard works on every way out, so START comes back even when the runner throws.
    const auto enableAgain = qScopeGuard([this] { startButton_->setEnabled(true); });
    // Both callbacks hold this window's pointer: the runner must not keep them for use after the
    // window is gone.
    runner_([this](const QString &line) { appendLine(line); },
            [this](const QString &line) { replaceLastLine(line); });
}

void IndexRepairWindow::appendLine(const QString &line)
{
    memo_->appendPlainText(line);
    showProgress();
}

void IndexRepairWindow::replaceLastLine(const QString &line)
{
    // An empty memo has no line to replace, so the text becomes its first line.
    if (memo_->document()->isEmpty()) {
        appendLine(line);
        return;
    }
    // Only the last block is selected, without the break before it, so "X ..." turns into "X OK"
    // in place and the lines above stay.
    QTextCursor cursor(memo_->document()->lastBlock());
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(line);
    showProgress();
}

void IndexRepairWindow::showProgress()
{
    memo_->moveCursor(QTextCursor::End);
    memo_->ensureCursorVisible();
    // The repair holds the GUI thread; let the memo paint each line as it comes.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace qx
