/*
 * Drives IndexRepairWindow through its START button with a scripted answer to its question and a
 * fake repair in place of the real one. A click asks the question, Yes calls the runner, and the
 * runner writes the report through the two callbacks it is handed. The fixture keeps the fake,
 * which counts its runs and notes whether the button was enabled meanwhile.
 */
#include "foundation/ui/IndexRepairWindow.h"

#include "foundation/core/Messages.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using qx::IndexRepairWindow;
using qx::MessageAnswer;

namespace {

// Stands in for the repair: reports two tables the way the real one does, the second failing.
struct FakeRepair {
    int runs = 0;
    // Starts as true so that the test expecting false also fails when the runner never looked at
    // the button.
    bool buttonEnabledWhileRunning = true;
    QPushButton *button = nullptr;

    // The returned function keeps a pointer to this object, so the fake must stay in place for as
    // long as the window may call it.
    IndexRepairWindow::Runner runner()
    {
        return [this](const IndexRepairWindow::LineWriter &append,
                      const IndexRepairWindow::LineWriter &replaceLast) {
            ++runs;
            if (button)
                buttonEnabledWhileRunning = button->isEnabled();
            append(QStringLiteral("Bazy danych używane w programie:"));
            append(QStringLiteral("/dane/2019/FIN/KONTRAHI"));
            append(QStringLiteral("Odtwarzanie baz danych używanych w programie:"));
            append(QStringLiteral("/dane/2019/FIN/KONTRAHI ..."));
            // This overwrites the line ending in "..." just appended. Six appends and two
            // replacements therefore leave six lines, the number in ExpectedReport.
            replaceLast(QStringLiteral("/dane/2019/FIN/KONTRAHI naprawiono."));
            append(QStringLiteral("/dane/2019/FIN/RD ..."));
            replaceLast(QStringLiteral("/dane/2019/FIN/RD nienaprawiono."));
            append(QStringLiteral("KONIEC"));
        };
    }
};

const QString ExpectedReport = QStringLiteral("Bazy danych używane w programie:\n"
                                              "/dane/2019/FIN/KONTRAHI\n"
                                              "Odtwarzanie baz danych używanych w programie:\n"
                                              "/dane/2019/FIN/KONTRAHI naprawiono.\n"
                                              "/dane/2019/FIN/RD nienaprawiono.\n"
                                              "KONIEC");

class IndexRepairWindowTest : public ::testing::Test {
protected:
    // Members are built in the order they are declared, not the order listed here: the message
    // sink first, then the fake, the window that takes its runner, and last the pointers found
    // inside the window. Moving start or memo above window would search an object that does not
    // exist yet.
    IndexRepairWindowTest()
        : window(repair.runner()),
          start(window.findChild<QPushButton *>(QStringLiteral("startButton"))),
          memo(window.findChild<QPlainTextEdit *>(QStringLiteral("reportMemo")))
    {
        // The button exists only once the window does, so the fake learns of it here, after its
        // runner was already handed over.
        repair.button = start;
        window.show();
    }

    qx::ScriptedMessages messages;
    qx::ScopedMessageSink installed{&messages};
    FakeRepair repair;
    IndexRepairWindow window;
    QPushButton *start;
    QPlainTextEdit *memo;
};

TEST_F(IndexRepairWindowTest, LooksAsExpected)
{
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Naprawa Indeksów"));
    // findChild gives null for an unknown object name, so these two stop the test before the
    // pointers are used.
    ASSERT_NE(start, nullptr);
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(start->text(), QStringLiteral("START"));
    EXPECT_TRUE(memo->isReadOnly());
}

TEST_F(IndexRepairWindowTest, YesRunsTheRepairAndWritesTheReport)
{
    // The answer has to be queued before the click, since the question is asked and the repair run
    // before mouseClick returns.
    messages.queueAnswer(MessageAnswer::Yes);
    QTest::mouseClick(start, Qt::LeftButton);

    ASSERT_EQ(messages.messages().size(), 1u);
    const qx::Message &question = messages.messages().front();
    EXPECT_EQ(question.text, QStringLiteral("Uwaga ! Proszę zamknąć pozostałe programy.\r"
                                            "Czy zacząć odtwarzanie indeksów ?"));
    EXPECT_EQ(question.icon, qx::MessageIcon::Warning);
    EXPECT_EQ(question.buttons, qx::MessageButtons::YesNo);
    EXPECT_EQ(repair.runs, 1);
    EXPECT_EQ(window.report(), ExpectedReport);
    EXPECT_EQ(memo->toPlainText(), ExpectedReport);
    EXPECT_FALSE(repair.buttonEnabledWhileRunning);
    EXPECT_TRUE(start->isEnabled());
}

TEST_F(IndexRepairWindowTest, NoLeavesEverythingAsItWas)
{
    messages.queueAnswer(MessageAnswer::Yes);
    QTest::mouseClick(start, Qt::LeftButton);
    messages.queueAnswer(MessageAnswer::No);
    // The second click asks again but gets No: two questions, still one run, and the first report
    // untouched.
    QTest::mouseClick(start, Qt::LeftButton);

    EXPECT_EQ(messages.messages().size(), 2u);
    EXPECT_EQ(repair.runs, 1);
    EXPECT_EQ(window.report(), ExpectedReport) << "the last report stays readable";
}

TEST_F(IndexRepairWindowTest, EachRunStartsOnACleanMemo)
{
    // Without clearing, the second run would leave twelve lines instead of six.
    for (int run = 0; run < 2; ++run) {
        messages.queueAnswer(MessageAnswer::Yes);
        QTest::mouseClick(start, Qt::LeftButton);
    }
    EXPECT_EQ(repair.runs, 2);
    EXPECT_EQ(window.report(), ExpectedReport);
}

TEST(IndexRepairWindow, ReplacingBeforeAnyLineAppendsIt)
{
    qx::ScriptedMessages messages(MessageAnswer::Yes);
    qx::ScopedMessageSink installed(&messages);
    // The runner replaces a line while the memo is still empty; the text must become the first
    // line rather than be lost.
    IndexRepairWindow window([](const auto &, const auto &replaceLast) {
        replaceLast(QStringLiteral("KONIEC"));
    });
    QTest::mouseClick(window.findChild<QPushButton *>(), Qt::LeftButton);
    EXPECT_EQ(window.report(), QStringLiteral("KONIEC"));
}

} // namespace
