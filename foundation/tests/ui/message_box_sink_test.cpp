/*
 * Checks how a program message becomes a QMessageBox. One group calls MessageBoxSink::prepare on a
 * box that is not shown and reads back its icon, buttons, text and title. The other opens a real
 * modal box through show() or askYesNo(), which return only once the box is answered. A
 * BoxResponder must therefore exist before that call: its timer fires while the box is open,
 * copies what the box shows and presses a key or a button.
 */
#include "foundation/ui/MessageBoxSink.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using qx::Message;
using qx::MessageAnswer;
using qx::MessageBoxSink;
using qx::MessageButtons;
using qx::MessageIcon;

namespace {

// Sorted because QMessageBox orders its buttons by the platform's style; a yes/no box gives "Nie",
// "Tak" wherever the test runs.
QStringList buttonTexts(const QMessageBox &box)
{
    QStringList texts;
    for (QAbstractButton *button : box.buttons())
        texts << button->text();
    texts.sort();
    return texts;
}

struct LookCase {
    const char *name;
    MessageIcon icon;
    MessageButtons buttons;
    QMessageBox::Icon expectedIcon;
    QStringList expectedButtons; // sorted
};

class MessageBoxLook : public ::testing::TestWithParam<LookCase> {};

TEST_P(MessageBoxLook, IconAndPolishButtons)
{
    const LookCase &c = GetParam();
    QMessageBox box;
    MessageBoxSink::prepare(box, Message{c.icon, c.buttons, QStringLiteral("Tekst"), {}});
    EXPECT_EQ(box.icon(), c.expectedIcon);
    EXPECT_EQ(buttonTexts(box), c.expectedButtons);
}

// The lambda turns the name field into the test's name, so it has to be unique within the list and
// hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Sink, MessageBoxLook,
    ::testing::Values(
        LookCase{"ErrorOk", MessageIcon::Error, MessageButtons::Ok, QMessageBox::Critical,
                 {"OK"}},
        LookCase{"WarningYesNo", MessageIcon::Warning, MessageButtons::YesNo,
                 QMessageBox::Warning, {"Nie", "Tak"}},
        LookCase{"InformationOk", MessageIcon::Information, MessageButtons::Ok,
                 QMessageBox::Information, {"OK"}},
        LookCase{"QuestionYesNo", MessageIcon::Question, MessageButtons::YesNo,
                 QMessageBox::Question, {"Nie", "Tak"}},
        LookCase{"WarningOkCancel", MessageIcon::Warning, MessageButtons::OkCancel,
                 QMessageBox::Warning, {"Anuluj", "OK"}}),
    [](const auto &info) { return std::string(info.param.name); });

// A "\r\n" pair counts as one break, while two lone "\r" stay two: "jeden\r\ndwa" gets one "\n"
// and "a\r\rb" gets two.
TEST(MessageBoxSink, LineBreaksFromCarriageReturnsAndNewlines)
{
    const struct {
        QString text;
        QString expected;
    } cases[] = {
        {"Uwaga !\rCzy zacząć ?", "Uwaga !\nCzy zacząć ?"},
        {"Baza : A.DB\nUżyj polecenia", "Baza : A.DB\nUżyj polecenia"},
        {"jeden\r\ndwa", "jeden\ndwa"},
        {"a\r\rb", "a\n\nb"},
        {"bez podziału", "bez podziału"},
    };
    for (const auto &c : cases) {
        QMessageBox box;
        MessageBoxSink::prepare(box, Message{MessageIcon::Error, MessageButtons::Ok, c.text, {}});
        EXPECT_EQ(box.text(), c.expected) << c.text.toStdString();
    }
}

// By default QMessageBox guesses the format and would take <b> for bold; with plain text the tags,
// the quotes and the ampersand all reach the screen.
TEST(MessageBoxSink, TextIsShownAsWrittenNotAsMarkup)
{
    QMessageBox box;
    const QString text = QStringLiteral("Firma <b>\"Kowalski\" & syn</b>");
    MessageBoxSink::prepare(box, Message{MessageIcon::Error, MessageButtons::Ok, text, {}});
    EXPECT_EQ(box.textFormat(), Qt::PlainText);
    EXPECT_EQ(box.text(), text);
}

TEST(MessageBoxSink, TitleDefaultsToApplicationName)
{
    // The display name belongs to the whole process, so it is put back for the tests that run
    // later. Both boxes are prepared while "fakturnik" is in force.
    const QString previous = QApplication::applicationDisplayName();
    QApplication::setApplicationDisplayName(QStringLiteral("fakturnik"));

    QMessageBox untitled;
    MessageBoxSink::prepare(untitled, Message{MessageIcon::Error, MessageButtons::Ok, "x", {}});
    QMessageBox titled;
    MessageBoxSink::prepare(titled, Message{MessageIcon::Error, MessageButtons::Ok, "x", "Błąd"});

    QApplication::setApplicationDisplayName(previous);
    EXPECT_EQ(untitled.windowTitle(), QStringLiteral("fakturnik"));
    EXPECT_EQ(titled.windowTitle(), QStringLiteral("Błąd"));
}

// Waits for the modal box that show() opens, remembers its text and presses the key or the
// button a user would. Gives up (closing the box) after a few seconds so a fault cannot hang.
class BoxResponder {
public:
    // A key other than 0 wins over buttonText; with key 0 the button is looked up by its text.
    BoxResponder(QString buttonText, int key = 0) : buttonText_(std::move(buttonText)), key_(key)
    {
        // The connection has no context object, but it ends with timer_, a member, so the captured
        // this cannot be used after the responder is gone.
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start(10);
    }
    QString seenText;
    QString seenTitle;

private:
    void poll()
    {
        // Null until the box is open; each tick that finds none counts as one try.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            // The 501st miss stops the timer, after about 5 seconds at 10 ms a tick.
            if (++tries_ > 500)
                timer_.stop();
            return;
        }
        // Stopped before pressing anything, so one responder answers one box.
        timer_.stop();
        // Copied now because the box may no longer exist once the press has closed it and the test
        // makes its checks.
        seenText = box->text();
        seenTitle = box->windowTitle();
        if (key_ != 0) {
            QTest::keyClick(box, Qt::Key(key_));
            return;
        }
        for (QAbstractButton *button : box->buttons())
            if (button->text() == buttonText_) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        box->reject(); // the wanted button is missing: let the test see a wrong answer
    }

    QString buttonText_;
    int key_;
    int tries_ = 0;
    QTimer timer_;
};

struct AnswerCase {
    const char *name;
    MessageButtons buttons;
    QString press;
    // 0 means the button named in press is clicked; the Escape cases leave press empty instead.
    int key;
    MessageAnswer expected;
};

class MessageBoxAnswer : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(MessageBoxAnswer, ModalBoxReturnsWhatTheUserPressed)
{
    const AnswerCase &c = GetParam();
    MessageBoxSink sink;
    BoxResponder responder(c.press, c.key);
    // The text carries a "\r", so the check of seenText also proves that a box opened by show()
    // gets the same line break conversion as one filled by prepare().
    const MessageAnswer answer = sink.show(
        Message{MessageIcon::Question, c.buttons, QStringLiteral("Czy zacząć ?\rNa pewno ?"),
                QStringLiteral("Pytanie")});
    EXPECT_EQ(answer, c.expected);
    EXPECT_EQ(responder.seenText, QStringLiteral("Czy zacząć ?\nNa pewno ?"));
    EXPECT_EQ(responder.seenTitle, QStringLiteral("Pytanie"));
}

INSTANTIATE_TEST_SUITE_P(
    Sink, MessageBoxAnswer,
    ::testing::Values(
        AnswerCase{"Yes", MessageButtons::YesNo, "Tak", 0, MessageAnswer::Yes},
        AnswerCase{"No", MessageButtons::YesNo, "Nie", 0, MessageAnswer::No},
        AnswerCase{"EscapeMeansNo", MessageButtons::YesNo, {}, Qt::Key_Escape, MessageAnswer::No},
        AnswerCase{"Ok", MessageButtons::Ok, "OK", 0, MessageAnswer::Ok},
        AnswerCase{"OkOfOkCancel", MessageButtons::OkCancel, "OK", 0, MessageAnswer::Ok},
        AnswerCase{"Cancel", MessageButtons::OkCancel, "Anuluj", 0, MessageAnswer::Cancel},
        AnswerCase{"EscapeMeansCancel", MessageButtons::OkCancel, {}, Qt::Key_Escape,
                   MessageAnswer::Cancel}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(MessageBoxSink, ProgramMessagesReachTheBoxOnceInstalled)
{
    MessageBoxSink sink;
    // askYesNo() takes no sink, so it finds this one through the installation. Declared after the
    // sink it points to, it is destroyed first.
    qx::ScopedMessageSink installed(&sink);
    BoxResponder responder(QStringLiteral("Tak"));
    EXPECT_TRUE(qx::askYesNo(QStringLiteral("Czy zmienić automatycznie atrybut Bazy?"),
                             MessageIcon::Warning));
    EXPECT_EQ(responder.seenText, QStringLiteral("Czy zmienić automatycznie atrybut Bazy?"));
}

} // namespace
