/*
 * Puts a memo under the dictionary grid and keeps it in step with the table's cursor. Data goes
 * both ways: typing sends the whole memo text to the model as OPIS of the current row, while a
 * scroll of the table or a model reset calls showCurrentText(), which copies OPIS back.
 */
#include "invoicing/dictionaries/ui/AttachmentTextWindow.h"
#include "qx/FieldNames.h"

#include "foundation/ui/TableGrid.h"
#include "foundation/ui/TableNavigator.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace qx {

AttachmentTextWindow::AttachmentTextWindow(Table &descriptions, QWidget *parent)
    : DictionaryWindow(descriptions,
                       {{.field = fld::NAZWA, .caption = QStringLiteral("NAZWA")}},
                       QStringLiteral("Słownik tekstów załącznika"), parent)
{
    setObjectName(QStringLiteral("attachmentTextWindow"));
    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("attachmentText"));
    text_->setTabChangesFocus(true);
    auto *label = new QLabel(QStringLiteral("Treść załącznika :"), this);
    label->setBuddy(text_);
    mainLayout()->setStretchFactor(grid(), 2);
    mainLayout()->addWidget(label);
    mainLayout()->addWidget(text_, 3);

    // Typing into the memo changes the current record; the record is saved when the row is
    // left, by "Zapisz" or when the window closes.
    connect(text_, &QPlainTextEdit::textChanged, this, [this] {
        model()->setCurrentValue(fld::OPIS, text_->toPlainText());
        navigator()->updateActions();
    });
    listenerId_ = table().addScrollListener([this] { showCurrentText(); });
    connect(model(), &QAbstractItemModel::modelReset, this, &AttachmentTextWindow::showCurrentText);
    showCurrentText();
    setGridWidth(460, 480);
}

AttachmentTextWindow::~AttachmentTextWindow()
{
    // The listener captures this, and the table is held by reference and can outlive the window;
    // left registered, it would call into a destroyed object at the next scroll.
    table().removeScrollListener(listenerId_);
}

void AttachmentTextWindow::showCurrentText()
{
    const QString text = table().string(fld::OPIS);
    text_->setEnabled(table().isOpen()
                      && (!table().isEmpty() || table().state() == TableState::Insert));
    if (text_->toPlainText() == text)
        return;
    // Without the blocker setPlainText() would emit textChanged, and the handler would write the
    // text back as if it had been typed, so that mere browsing became an edit.
    const QSignalBlocker quiet(text_);
    text_->setPlainText(text);
}

} // namespace qx
