/*
 * Turns a message into a modal box and the user's click back into an answer. The button tables
 * serve both directions: prepare() takes the buttons and their texts from them, and answerFor()
 * looks the pressed button up in them. The chosen set is not stored anywhere, so answerFor()
 * recognises it by the buttons in the box and needs a box that prepare() has filled.
 */
#include "foundation/ui/MessageBoxSink.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <span>

namespace qx {

namespace {

struct IconRow {
    MessageIcon icon;
    QMessageBox::Icon boxIcon;
};

constexpr IconRow IconTable[] = {
    {MessageIcon::Error, QMessageBox::Critical},
    {MessageIcon::Warning, QMessageBox::Warning},
    {MessageIcon::Information, QMessageBox::Information},
    {MessageIcon::Question, QMessageBox::Question},
};

struct ButtonRow {
    QMessageBox::StandardButton button;
    const char *text;
    MessageAnswer answer;
};

// The order of rows carries meaning: the first and the last are picked by position, so a row added
// at the end takes over the part of the cautious choice.
constexpr ButtonRow OkButtons[] = {{QMessageBox::Ok, "OK", MessageAnswer::Ok}};
constexpr ButtonRow YesNoButtons[] = {{QMessageBox::Yes, "Tak", MessageAnswer::Yes},
                                      {QMessageBox::No, "Nie", MessageAnswer::No}};
constexpr ButtonRow OkCancelButtons[] = {{QMessageBox::Ok, "OK", MessageAnswer::Ok},
                                         {QMessageBox::Cancel, "Anuluj", MessageAnswer::Cancel}};

QMessageBox::Icon boxIconFor(MessageIcon icon)
{
    for (const IconRow &row : IconTable)
        if (row.icon == icon)
            return row.boxIcon;
    return QMessageBox::NoIcon;
}

// The tables have static storage, so the returned span stays valid.
std::span<const ButtonRow> buttonRowsFor(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::YesNo:
        return YesNoButtons;
    case MessageButtons::OkCancel:
        return OkCancelButtons;
    case MessageButtons::Ok:
        break;
    }
    return OkButtons;
}

} // namespace

QString MessageBoxSink::withLineBreaks(const QString &text)
{
    QString result = text;
    // The pair goes first: replacing "\r" alone first would turn "a\r\nb" into "a\n\nb", with an
    // empty line between.
    result.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return result;
}

void MessageBoxSink::prepare(QMessageBox &box, const Message &message)
{
    box.setIcon(boxIconFor(message.icon));
    // Plain text: a contractor's name with "<" must show as written, not as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(withLineBreaks(message.text));
    box.setWindowTitle(message.title.isEmpty() ? QApplication::applicationDisplayName()
                                               : message.title);

    const std::span<const ButtonRow> rows = buttonRowsFor(message.buttons);
    QMessageBox::StandardButtons buttons;
    for (const ButtonRow &row : rows)
        buttons |= row.button;
    // The buttons must be in the box before their texts are set, because button() returns null for
    // one that is not there.
    box.setStandardButtons(buttons);
    for (const ButtonRow &row : rows)
        box.button(row.button)->setText(QString::fromUtf8(row.text));
    // Enter takes the first button, Escape the last one: No for a question.
    box.setDefaultButton(rows.front().button);
    box.setEscapeButton(rows.back().button);
}

MessageAnswer MessageBoxSink::answerFor(const QMessageBox &box)
{
    // When no button was clicked this gives NoButton, which matches no row below.
    const QMessageBox::StandardButton pressed = box.standardButton(box.clickedButton());
    // No and Cancel each belong to a single set and so identify it; OK stands in two and would
    // not.
    const MessageButtons set = box.button(QMessageBox::No)           ? MessageButtons::YesNo
                               : box.button(QMessageBox::Cancel) ? MessageButtons::OkCancel
                                                                 : MessageButtons::Ok;
    const std::span<const ButtonRow> rows = buttonRowsFor(set);
    for (const ButtonRow &row : rows)
        if (row.button == pressed)
            return row.answer;
    // Closed without a button: the last one, the safe answer (No, Cancel, OK).
    return rows.back().answer;
}

MessageAnswer MessageBoxSink::show(const Message &message)
{
    QMessageBox box(QApplication::activeWindow());
    prepare(box, message);
    box.exec();
    return answerFor(box);
}

} // namespace qx
