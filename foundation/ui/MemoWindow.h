#pragma once

#include <QDialog>

class QPlainTextEdit;

namespace qx {

class Table;

// A memo field of the current record in a window of its own ("Przypisy do faktury",
// "Komentarz do pozycji na fakturze", ...), saved when the window closes. A read-only record
// is shown and never written.
class MemoWindow : public QDialog {
    Q_OBJECT
public:
    MemoWindow(Table &table, const QString &field, const QString &title, const QString &hint,
               bool readOnly, QWidget *parent = nullptr);
    QPlainTextEdit *editor() const { return editor_; }
    void done(int result) override;

private:
    Table &table_;
    QString field_;
    QPlainTextEdit *editor_;
    bool readOnly_;
};

} // namespace qx
