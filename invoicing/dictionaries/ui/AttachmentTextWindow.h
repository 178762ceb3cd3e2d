#pragma once

#include "invoicing/dictionaries/ui/DictionaryWindow.h"

class QPlainTextEdit;

namespace qx {

// "Słownik tekstów załącznika": named texts an invoice attachment can be filled from. The
// memo below the grid shows and edits OPIS of the current row; opened to choose, the chosen
// row's text is chosenText().
class AttachmentTextWindow : public DictionaryWindow {
    Q_OBJECT
public:
    explicit AttachmentTextWindow(Table &descriptions, QWidget *parent = nullptr);
    ~AttachmentTextWindow() override;

    QPlainTextEdit *textField() const { return text_; }
    QString chosenText() const { return chosenValue(QStringLiteral("OPIS")).toString(); }

private:
    void showCurrentText();

    QPlainTextEdit *text_;
    int listenerId_ = -1;
};

} // namespace qx
