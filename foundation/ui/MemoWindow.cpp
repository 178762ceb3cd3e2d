/*
 * Edits one field of the table's current record and writes it back in done(). The table is held by
 * reference and read again on closing, so it must outlive the window and stay on the same record
 * meanwhile, or the text would land in another one.
 */
#include "foundation/ui/MemoWindow.h"

#include "foundation/startup/Session.h"
#include "foundation/store/Table.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace qx {

MemoWindow::MemoWindow(Table &table, const QString &field, const QString &title, const QString &hint,
                       bool readOnly, QWidget *parent)
    : QDialog(parent), table_(table), field_(field), readOnly_(readOnly)
{
    setWindowTitle(title);
    auto *layout = new QVBoxLayout(this);
    editor_ = new QPlainTextEdit(this);
    editor_->setToolTip(hint);
    editor_->setPlainText(table_.string(field_));
    editor_->setReadOnly(readOnly_);
    layout->addWidget(editor_);
    resize(520, 300);
}

// QDialog's accept() and reject() both end here, so leaving with Escape saves the text too.
void MemoWindow::done(int result)
{
    const QString text = editor_->toPlainText();
    // A record being inserted counts: its memo goes in with it.
    const bool hasRecord = table_.isOpen() && (!table_.isEmpty() || table_.state() == TableState::Insert);
    if (!readOnly_ && hasRecord && text != table_.string(field_)) {
        ensureEditing(table_);
        table_.setValue(field_, text);
        saveTable(table_);
    }
    QDialog::done(result);
}

} // namespace qx
