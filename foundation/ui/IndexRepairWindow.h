#pragma once

#include <QDialog>
#include <functional>

class QPlainTextEdit;
class QPushButton;

namespace qx {

// "Naprawa Indeksów": asks the user to close the other programs, then runs the repair and
// writes its report into the memo line by line.
class IndexRepairWindow : public QDialog {
    Q_OBJECT
public:
    using LineWriter = std::function<void(const QString &line)>;
    // The repair itself: given a writer that appends a report line and one that replaces the
    // last line (a table's " ..." becomes its result).
    using Runner = std::function<void(LineWriter appendLine, LineWriter replaceLastLine)>;

    static const QString Question;

    explicit IndexRepairWindow(Runner runner, QWidget *parent = nullptr);

    QString report() const;

private:
    void startRepair();
    void appendLine(const QString &line);
    void replaceLastLine(const QString &line);
    void showProgress();

    Runner runner_;
    QPlainTextEdit *memo_;
    QPushButton *startButton_;
};

} // namespace qx
