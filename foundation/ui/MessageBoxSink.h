#pragma once

#include "foundation/core/Messages.h"

class QMessageBox;
class QWidget;

namespace qx {

// Shows every message of the program as a modal message box over the active window.
class MessageBoxSink : public MessageSink {
public:
    MessageAnswer show(const Message &message) override;

    // Fills a box with the message's icon, Polish buttons, text and title; kept apart from
    // show() so the look can be checked without running a modal loop.
    static void prepare(QMessageBox &box, const Message &message);
    // Texts of the data use "\r", "\n" or both for a line break; the box wants "\n".
    static QString withLineBreaks(const QString &text);
    // The answer for the button the user pressed; closing the box counts as the safe answer.
    static MessageAnswer answerFor(const QMessageBox &box);
};

} // namespace qx
