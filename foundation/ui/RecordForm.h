#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace qx {

class Table;

// Binds the editing widgets of a window to the fields of one record. It shows the record's
// values (money with its decimals, a logical field as a check box, a memo in a text box),
// limits a text box to its field's size and tells, field by field, what the user changed; the
// window decides what a change means (a rule, a save). Every editor window binds its fields
// through one of these instead of keeping its own list of widgets.
//
//   RecordForm form([this]() -> const Table * { return &dm.headers; });
//   form.bind("ONAZ1", new QLineEdit);             // reported when the field is left
//   form.bind("KWOTAZAL", edit, {.moneyDecimals = 2});
//   connect(&form, &RecordForm::edited, ...);      // (field, text)
//   form.load();                                   // after every move of the record
class RecordForm : public QObject {
    Q_OBJECT
public:
    enum class Report {
        OnLeave,     // a text box when it is left (or Enter is pressed) and its text changed
        EveryChange, // a text box at every keystroke
    };
    struct Options {
        Report report = Report::OnLeave;
        int moneyDecimals = 2;
        bool shownOnly = false; // the field is shown and never edited
        // A fixed list whose entries stand for codes ("A - towar"): the code of an entry. The
        // entry of the field's code is shown, and a choice is reported as its code.
        std::function<QString(const QString &entry)> codeOfEntry;
    };

    // The record shown: the table's current record, or none (nullptr, or a table that is not
    // open or is empty and not inserting): then the widgets are blank and disabled.
    using RecordSource = std::function<const Table *()>;
    explicit RecordForm(RecordSource record, QObject *parent = nullptr);

    // QLineEdit, QComboBox (editable or a fixed list), QCheckBox or QPlainTextEdit.
    void bind(const QString &field, QWidget *widget, Options options);
    void bind(const QString &field, QWidget *widget) { bind(field, widget, Options{}); }
    QWidget *widget(const QString &field) const; // any letter case; nullptr when not bound
    QStringList fields() const { return order_; }

    // Widgets from the record. A text that did not change is not set again, so the caret of a
    // field being typed in stays where it is. Nothing is reported while loading.
    void load();
    bool isLoading() const { return loading_; }
    // A form that starts its record at the first change: without a record the widgets are
    // blank but stay editable (the window makes the record when a change is reported).
    void setBlankRecordEditable(bool editable) { blankEditable_ = editable; }
    // The table whose fields limit the text boxes bound while the source shows no record.
    void setLayout(const Table *table) { layout_ = table; }
    // Read-only keeps the values visible (text boxes read-only, the rest disabled).
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return readOnly_; }
    // The text the record's field shows in this form.
    QString displayText(const QString &field) const;

Q_SIGNALS:
    void edited(const QString &field, const QString &text);

private:
    struct Bound {
        QWidget *widget = nullptr;
        Options options;
    };
    const Table *record() const;
    void report(const QString &field, const QString &text);
    void applyReadOnly(const QString &field, const Bound &bound, bool hasRecord);

    RecordSource source_;
    QHash<QString, Bound> bound_; // by upper-case field name
    QStringList order_;
    bool loading_ = false;
    bool readOnly_ = false;
    bool blankEditable_ = false;
    const Table *layout_ = nullptr;
};

} // namespace qx
