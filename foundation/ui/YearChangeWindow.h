#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;
class QPushButton;

namespace qx {

// "Zmień rok": picks one of the company's years. Accepted with the chosen year; the caller
// sets the working year and repeats the data module's start-up.
class YearChangeWindow : public QDialog {
    Q_OBJECT
public:
    YearChangeWindow(const QStringList &years, const QString &currentYear,
                     QWidget *parent = nullptr);

    // The highlighted year; empty when the list is empty.
    QString selectedYear() const;

private:
    QListWidget *list_;
    QPushButton *changeButton_;
};

} // namespace qx
