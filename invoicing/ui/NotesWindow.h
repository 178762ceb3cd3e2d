#pragma once

#include <QDialog>

class QPlainTextEdit;

namespace qx {

class Table;

// "Przypisy do faktury": the notes of the current document (the header's UWAGI), saved when
// the window closes.
class NotesWindow : public QDialog {
    Q_OBJECT
public:
    NotesWindow(Table &header, bool readOnly, QWidget *parent = nullptr);
    QPlainTextEdit *editor() const { return editor_; }
    void done(int result) override;

private:
    Table &header_;
    QPlainTextEdit *editor_;
    bool readOnly_;
};

} // namespace qx
