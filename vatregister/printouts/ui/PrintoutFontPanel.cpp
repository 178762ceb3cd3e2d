/*
 * Keeps one printout font in step in three places: the font file, font_ and the button's own look.
 * reload() fills font_ from the file and choose() from the answer of askFont; both end in apply(),
 * which draws the button from font_. choose() writes the file before it touches font_, so a failed
 * write leaves both as they were.
 */
#include "vatregister/printouts/ui/PrintoutFontPanel.h"

#include "foundation/core/Messages.h"

#include <QFontDialog>

namespace qx {

PrintoutFontPanel::PrintoutFontPanel(QString fontFile, QWidget *parent)
    : QPushButton(QStringLiteral("Czcionka na wydruku"), parent), file_(std::move(fontFile))
{
    setFlat(false);
    setMinimumHeight(32);
    askFont = [this](const PrintoutFont &preset) -> std::optional<PrintoutFont> {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, qtFont(preset), this, QStringLiteral("Czcionka na wydruku"));
        if (!ok)
            return std::nullopt;
        // A QFont carries no colour, so the preset's colour is passed on unchanged.
        return fromQtFont(chosen, preset.colour);
    };
    connect(this, &QPushButton::clicked, this, [this] { choose(); });
    reload();
}

QFont PrintoutFontPanel::qtFont(const PrintoutFont &f)
{
    QFont q(f.family);
    q.setPointSize(f.points);
    q.setBold(f.bold);
    q.setItalic(f.italic);
    q.setUnderline(f.underline);
    q.setStrikeOut(f.strikeOut);
    return q;
}

PrintoutFont PrintoutFontPanel::fromQtFont(const QFont &q, const QColor &colour)
{
    PrintoutFont f;
    f.family = q.family();
    f.points = q.pointSize() > 0 ? q.pointSize() : qRound(q.pointSizeF());
    f.colour = colour;
    f.bold = q.bold();
    f.italic = q.italic();
    f.underline = q.underline();
    f.strikeOut = q.strikeOut();
    return f;
}

void PrintoutFontPanel::reload()
{
    font_ = PrintoutFontFile::read(file_).value_or(PrintoutFont::design());
    apply();
}

bool PrintoutFontPanel::choose()
{
    // Calling an empty std::function would throw, so an unset askFont counts as Cancel.
    const auto chosen = askFont ? askFont(font_) : std::nullopt;
    if (!chosen)
        return false;
    QString why;
    if (!PrintoutFontFile::write(file_, *chosen, &why)) {
        showError(why);
        return false;
    }
    font_ = *chosen;
    apply();
    return true;
}

void PrintoutFontPanel::apply()
{
    setFont(qtFont(font_));
    QPalette p = palette();
    // Buttons paint their label with the ButtonText role, so the font's colour goes there.
    p.setColor(QPalette::ButtonText, font_.colour);
    setPalette(p);
    setToolTip(QStringLiteral("%1, %2 pt").arg(font_.family).arg(font_.points));
}

} // namespace qx
