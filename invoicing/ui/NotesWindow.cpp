/*
 * Lets the user edit the notes of the record the given header table stands on, and writes them
 * back as the dialog finishes. The constructor loads UWAGI once.
 */
#include "invoicing/ui/NotesWindow.h"

#include "foundation/store/Session.h"
#include "foundation/store/Table.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace qx {

NotesWindow::NotesWindow(Table &header, bool readOnly, QWidget *parent)
    : QDialog(parent), header_(header), readOnly_(readOnly)
{
    setWindowTitle(QStringLiteral("Przypisy do faktury"));
    auto *layout = new QVBoxLayout(this);
    editor_ = new QPlainTextEdit(this);
    editor_->setToolTip(QStringLiteral("Linie należy oddzielać klawiszem ENTER"));
    editor_->setPlainText(header_.string(QStringLiteral("UWAGI")));
    editor_->setReadOnly(readOnly_);
    layout->addWidget(editor_);
    resize(520, 300);
}

// QDialog's accept and reject both end here, so Escape also keeps the edits.
void NotesWindow::done(int result)
{
    const QString text = editor_->toPlainText();
    // Unchanged text is skipped, so merely viewing the notes never puts the header into editing.
    if (!readOnly_ && header_.isOpen() && !header_.isEmpty() && text != header_.string(QStringLiteral("UWAGI"))) {
        ensureEditing(header_);
        header_.setValue(QStringLiteral("UWAGI"), text);
        saveTable(header_);
    }
    QDialog::done(result);
}

} // namespace qx
