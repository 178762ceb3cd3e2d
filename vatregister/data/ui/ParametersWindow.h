#pragma once

#include <QDialog>
#include <QHash>

class QLineEdit;
class QRadioButton;

namespace qx {

class PrintoutFontPanel;
class VatDataModule;

// "Parametry programu": the VAT program's settings record. Shown from the record; written
// back when the window closes, the signatory joined into P1 as "first name|surname|phone".
class ParametersWindow : public QDialog {
    Q_OBJECT
public:
    ParametersWindow(VatDataModule &dm, QWidget *parent = nullptr);
    QRadioButton *choice(const QString &field, bool value) const { return choices_.value(field + (value ? u'1' : u'0')); }
    QLineEdit *field(const QString &name) const { return fields_.value(name); }
    // "Czcionka na wydruku": the register printouts' font.
    PrintoutFontPanel *fontPanel() const { return fontPanel_; }
    // Writes the record; false (the window kept) when a value is not a number or cannot be saved.
    bool store();

protected:
    void done(int result) override;

private:
    VatDataModule &dm_;
    QHash<QString, QRadioButton *> choices_;
    QHash<QString, QLineEdit *> fields_;
    PrintoutFontPanel *fontPanel_ = nullptr;
};

} // namespace qx
