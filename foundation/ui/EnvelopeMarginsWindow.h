#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace qx {

// "Ustawienie marginesów": the envelope printout's margins, kept in Margines.dan in the
// program's working directory.
class EnvelopeMarginsWindow : public QDialog {
    Q_OBJECT
public:
    explicit EnvelopeMarginsWindow(const QString &workingDirectory, QWidget *parent = nullptr);

    QLineEdit *topEdit() const { return top_; }
    QLineEdit *leftEdit() const { return left_; }
    QPushButton *saveButton() const { return save_; }
    QPushButton *abandonButton() const { return abandon_; }

    // Writes the file and closes; a margin that is not a number is reported and nothing written.
    void save();

private:
    QString workingDirectory_;
    QLineEdit *top_;
    QLineEdit *left_;
    QPushButton *save_;
    QPushButton *abandon_;
};

} // namespace qx
