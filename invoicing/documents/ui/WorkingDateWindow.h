#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace qx {

struct AppContext;

// "Zmiana daty wystawienia": the date new documents, copies, conversions and payment entries
// are dated with until the program ends. The document being edited keeps its own date.
class WorkingDateWindow : public QDialog {
    Q_OBJECT
public:
    // The field starts with the date of the document the window was opened from.
    WorkingDateWindow(AppContext &context, const QString &documentDate, QWidget *parent = nullptr);

    QLineEdit *dateField() const { return date_; }
    QPushButton *executeButton() const { return execute_; }

    // "WYKONAJ": a real date becomes the working date; anything else is refused with a message.
    void execute();

private:
    AppContext &context_;
    QLineEdit *date_ = nullptr;
    QPushButton *execute_ = nullptr;
};

} // namespace qx
