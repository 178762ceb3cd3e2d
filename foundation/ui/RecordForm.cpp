/*
 * Carries values between a record and the widgets bound to its fields. bind() files a widget under
 * its upper-case field name and connects the signals by which the user changes it; load() goes
 * through the fields in binding order and puts the text from displayText() into each widget.
 * Changes travel back through report(), which emits edited() and writes nothing to the table
 * itself.
 */
#include "foundation/ui/RecordForm.h"

#include "foundation/store/Table.h"
#include "foundation/ui/TableModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopedValueRollback>

namespace qx {

namespace {

const FieldDef *fieldOf(const Table &table, const QString &name)
{
    for (const FieldDef &f : table.fields())
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

// A text box gets a new text only when it differs: setText moves the caret to the end.
void showText(QLineEdit *edit, const QString &text)
{
    if (edit->text() != text)
        edit->setText(text);
    edit->setModified(false);
}

} // namespace

RecordForm::RecordForm(RecordSource record, QObject *parent)
    : QObject(parent)
    , source_(std::move(record))
{
}

const Table *RecordForm::record() const
{
    const Table *t = source_ ? source_() : nullptr;
    if (!t || !t->isOpen() || (t->isEmpty() && t->state() != TableState::Insert))
        return nullptr;
    return t;
}

// User changes pass through here, so this one test silences the signals that load() sets off by
// filling the widgets.
void RecordForm::report(const QString &field, const QString &text)
{
    if (!loading_)
        Q_EMIT edited(field, text);
}

// Neither the text nor the read-only state is set here; the widget gets both at the next load().
void RecordForm::bind(const QString &field, QWidget *widget, Options options)
{
    // Binding a field again replaces its widget and options but keeps its place in the order.
    const QString key = field.toUpper();
    if (!bound_.contains(key))
        order_.append(field);
    bound_.insert(key, {widget, options});
    if (!widget->objectName().size())
        widget->setObjectName(field);

    // The source is asked directly, not through record(): a table without a current record can
    // still tell the field's size.
    const Table *t = source_ ? source_() : nullptr;
    if (!t)
        t = layout_;
    const FieldDef *def = t ? fieldOf(*t, field) : nullptr;
    auto limit = [def](QLineEdit *edit) {
        if (def && def->type == FieldType::Alpha && def->size > 0)
            edit->setMaxLength(def->size);
    };
    auto watch = [this, field, options](QLineEdit *edit) {
        if (options.report == Report::EveryChange) {
            connect(edit, &QLineEdit::textEdited, this, [this, field](const QString &text) { report(field, text); });
            return;
        }
        // editingFinished also comes when nothing was typed, so the modified mark decides. It is
        // cleared before the report, because the window's answer may move the focus and bring the
        // signal a second time.
        connect(edit, &QLineEdit::editingFinished, this, [this, edit, field] {
            if (edit->isModified()) {
                edit->setModified(false);
                report(field, edit->text());
            }
        });
    };

    if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
        limit(edit);
        watch(edit);
    } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        // textActivated comes from the user's choice only, so load() can set the index without
        // raising it.
        connect(combo, &QComboBox::textActivated, this, [this, field, options](const QString &text) {
            report(field, options.codeOfEntry ? options.codeOfEntry(text) : text);
        });
        // Typing in an editable box does not raise textActivated, so its inner line edit is
        // limited and watched like a plain text box.
        if (combo->isEditable() && combo->lineEdit()) {
            limit(combo->lineEdit());
            watch(combo->lineEdit());
        }
    } else if (auto *check = qobject_cast<QCheckBox *>(widget)) {
        connect(check, &QCheckBox::clicked, this,
                [this, field](bool on) { report(field, on ? QStringLiteral("1") : QString()); });
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(widget)) {
        // A memo reports at every change, whatever the report option says. textChanged also
        // follows setPlainText(), which is why loading has to be silenced.
        connect(memo, &QPlainTextEdit::textChanged, this, [this, memo, field] { report(field, memo->toPlainText()); });
    }
}

QWidget *RecordForm::widget(const QString &field) const { return bound_.value(field.toUpper()).widget; }

QString RecordForm::displayText(const QString &field) const
{
    const Table *t = record();
    if (!t)
        return {};
    const FieldDef *def = fieldOf(*t, field);
    if (!def)
        return {};
    // A field that is not bound gets default options here: two decimals and trimmed text.
    const Bound b = bound_.value(field.toUpper());
    QString text = TableModel::displayText(*def, t->value(def->name), b.options.moneyDecimals);
    if (def->type == FieldType::Memo)
        text = t->string(def->name); // the whole text, not a grid cell's first line
    // Text shown for a field edited at every keystroke is never trimmed: the space just typed
    // would vanish under the caret.
    if (def->isText() && b.options.report == Report::OnLeave)
        text = text.trimmed();
    return text;
}

void RecordForm::load()
{
    // The old value is restored on leaving, so a load() called within another one does not end the
    // silence of the outer one early.
    QScopedValueRollback<bool> guard(loading_, true);
    const Table *t = record();
    for (const QString &field : std::as_const(order_)) {
        const Bound b = bound_.value(field.toUpper());
        const QString text = displayText(field);
        if (auto *edit = qobject_cast<QLineEdit *>(b.widget)) {
            showText(edit, text);
        } else if (auto *combo = qobject_cast<QComboBox *>(b.widget)) {
            if (combo->isEditable()) {
                if (combo->currentText() != text)
                    combo->setEditText(text);
                if (combo->lineEdit())
                    combo->lineEdit()->setModified(false);
            } else if (b.options.codeOfEntry) {
                // The first entry whose code equals the field's text is taken: for "A" the search
                // stops at "A - towar". With no match the index stays -1 and the box shows
                // nothing.
                int index = -1;
                for (int i = 0; i < combo->count() && index < 0; ++i)
                    if (b.options.codeOfEntry(combo->itemText(i)) == text)
                        index = i;
                // Without a record the text is empty and could match an entry with an empty code,
                // so the box is blanked outright.
                combo->setCurrentIndex(t ? index : -1);
            } else {
                combo->setCurrentIndex(combo->findText(text));
            }
        } else if (auto *check = qobject_cast<QCheckBox *>(b.widget)) {
            check->setChecked(t && t->logical(field));
        } else if (auto *memo = qobject_cast<QPlainTextEdit *>(b.widget)) {
            if (memo->toPlainText() != text)
                memo->setPlainText(text);
        }
        applyReadOnly(field, b, t != nullptr);
    }
}

// A locked text box stays enabled so its text can still be selected and copied; a combo or check
// box has no such state here and is disabled.
void RecordForm::applyReadOnly(const QString &field, const Bound &b, bool hasRecord)
{
    hasRecord = hasRecord || blankEditable_;
    const bool locked = readOnly_ || b.options.shownOnly;
    if (auto *edit = qobject_cast<QLineEdit *>(b.widget)) {
        edit->setReadOnly(locked);
        edit->setEnabled(hasRecord);
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(b.widget)) {
        memo->setReadOnly(locked);
        memo->setEnabled(hasRecord);
    } else if (b.widget) {
        b.widget->setEnabled(hasRecord && !locked);
    }
}

void RecordForm::setReadOnly(bool readOnly)
{
    // The widgets change state at once without a load(), so text typed but not yet reported is
    // kept.
    readOnly_ = readOnly;
    const bool hasRecord = record() != nullptr;
    for (const QString &field : std::as_const(order_))
        applyReadOnly(field, bound_.value(field.toUpper()), hasRecord);
}

} // namespace qx
