#pragma once

#include "vatregister/printouts/PrintoutFont.h"

#include <QPushButton>

#include <functional>
#include <optional>

namespace qx {

// "Czcionka na wydruku": a panel drawn in the register printouts' font. A click asks for a font
// (the font dialog preset to the panel's) and, on OK, stores it in the font file and draws the
// panel in it; a file that cannot be written keeps the panel as it was and says why.
class PrintoutFontPanel : public QPushButton {
    Q_OBJECT
public:
    explicit PrintoutFontPanel(QString fontFile, QWidget *parent = nullptr);

    // Shows the font of the file again (the design font without one).
    void reload();
    // The click: ask, store, redraw. False when cancelled or not stored.
    bool choose();
    PrintoutFont current() const { return font_; }

    // What asks for the font: the system's font dialog unless a test replaces it; nothing for
    // Cancel.
    std::function<std::optional<PrintoutFont>(const PrintoutFont &preset)> askFont;

    static QFont qtFont(const PrintoutFont &font);
    static PrintoutFont fromQtFont(const QFont &font, const QColor &colour);

private:
    void apply();

    QString file_;
    PrintoutFont font_;
};

} // namespace qx
