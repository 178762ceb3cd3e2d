#pragma once

#include "foundation/settings/ProgramSettings.h"

#include <QDialog>
#include <functional>
#include <vector>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;

namespace qx {

// "Ustawienie parametrów programu / wydruku": edits the invoicing program's settings record.
// The window only binds widgets; whoever opens it saves the values handed to onClose.
class SettingsWindow : public QDialog {
    Q_OBJECT
public:
    using CloseHandler = std::function<void(const ProgramSettingsValues &values)>;

    explicit SettingsWindow(QWidget *parent = nullptr);

    // Shows the values; each shown bit of L3 becomes its tick.
    void load(const ProgramSettingsValues &values);
    // The values as edited; L3 is rebuilt from the ticks, keeping the bits this window does
    // not show, and the fields it does not show come back as loaded.
    ProgramSettingsValues values() const;

    // Called with values() whenever the window closes, however it is closed.
    void setOnClose(CloseHandler handler) { onClose_ = std::move(handler); }

    // The width of a document's issuer field: leaving the issuer with a longer name says
    // that documents will take it shortened.
    void setIssuerWidth(int width) { issuerWidth_ = width; }

    void done(int result) override;

private:
    struct FlagTick {
        qint64 bit;
        QCheckBox *box;
    };

    QCheckBox *addFlagTick(qint64 bit, const QString &caption);

    ProgramSettingsValues loaded_;
    CloseHandler onClose_;
    std::vector<FlagTick> flagTicks_;
    QCheckBox *netPricing_;
    QCheckBox *cashAccounting_;
    QCheckBox *lineSumsEditable_;
    QLineEdit *issuer_;
    int issuerWidth_ = 0;
    QLineEdit *secondAddressTitle_;
    QSpinBox *leftMargin_;
    QSpinBox *topMargin_;
    QPlainTextEdit *footerText_;
};

} // namespace qx
