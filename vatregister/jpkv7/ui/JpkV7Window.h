#pragma once

#include "vatregister/jpkv7/JpkV7Declaration.h"
#include "vatregister/jpkv7/JpkV7Records.h"

#include <QDialog>
#include <QHash>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace qx {

class VatDataModule;

// "JPK_V7": the declaration part of the month's audit file (of the quarter in its last month
// with quarterly settlement) computed from the registers, with what the user states beside it:
// the surplus carried over (typed only when the previous period has no declaration kept), the
// cash registers, the relief, the refund and its term, the marks of the special procedures and
// the reasons of a correction. "Przelicz" computes again, "Zapisz" keeps the statement, "Plik
// JPK_V7" writes the file (and keeps the statement). The window binds widgets only: the rules
// are JpkV7Declaration's, JpkV7Records' and JpkV7Writer's.
class JpkV7Window : public QDialog {
    Q_OBJECT
public:
    JpkV7Window(VatDataModule &dm, int month, QWidget *parent = nullptr);

    QSpinBox *monthField() const { return month_; }
    QCheckBox *correctionBox() const { return correction_; }
    QTableWidget *positions() const { return positions_; }
    QLabel *problemsLabel() const { return problems_; }
    // The edit of a stated position ("P_39", "P_49", "P_50", "P_52", "P_54", "P_60", "P_61").
    QLineEdit *statementField(const QString &position) const { return edits_.value(position); }
    QComboBox *refundTermField() const { return refundTerm_; }
    QCheckBox *markBox(const QString &position) const { return marks_.value(position); }
    QPlainTextEdit *reasonsField() const { return reasons_; }
    QPushButton *button(const QString &caption) const { return buttons_.value(caption); }
    const std::optional<JpkV7Declaration> &current() const { return current_; }
    // The shown value of a position ("" when it is not listed).
    QString shownValue(const QString &position) const;

    // The commands.
    bool load(int month);
    bool recompute();
    bool save();
    bool writeFile(const QString &fileName);

private:
    void exportFile();
    bool readStatement(JpkV7Declaration::Statement &statement);
    void display(const JpkV7Declaration &declaration);

    VatDataModule &dm_;
    JpkV7Records records_;
    bool quarterly_ = false;
    std::optional<JpkV7Declaration> current_;
    QSpinBox *month_ = nullptr;
    QCheckBox *correction_ = nullptr;
    QLabel *form_ = nullptr;
    QTableWidget *positions_ = nullptr;
    QLabel *problems_ = nullptr;
    QHash<QString, QLineEdit *> edits_;
    QComboBox *refundTerm_ = nullptr;
    QHash<QString, QCheckBox *> marks_;
    QPlainTextEdit *reasons_ = nullptr;
    QHash<QString, QPushButton *> buttons_;
};

} // namespace qx
