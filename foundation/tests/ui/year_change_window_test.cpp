/*
 * Drives the year dialog with simulated keys and mouse clicks, then checks the year it reports and
 * how it closed. Every test starts with open(), which replaces the fixture's window and looks up
 * the list and button in the new one, so the two raw pointers hold only until the next open(). The
 * window is shown without exec(), so result() and isVisible() can be read straight after the event
 * that closes it.
 */
#include "foundation/ui/YearChangeWindow.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using qx::YearChangeWindow;

namespace {

const QStringList Years{"2017", "2018", "2019"};

// A shown window, as the user sees it, with the year list focused.
class YearChangeWindowTest : public ::testing::Test {
protected:
    void open(const QStringList &years, const QString &current)
    {
        window = std::make_unique<YearChangeWindow>(years, current);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        list = window->findChild<QListWidget *>();
        button = window->findChild<QPushButton *>();
        ASSERT_NE(list, nullptr);
        ASSERT_NE(button, nullptr);
        list->setFocus();
    }

    std::unique_ptr<YearChangeWindow> window;
    QListWidget *list = nullptr;
    QPushButton *button = nullptr;
};

TEST_F(YearChangeWindowTest, ListsTheYearsWithTheWorkingYearChosen)
{
    open(Years, QStringLiteral("2018"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Zmień rok"));
    EXPECT_EQ(button->text(), QStringLiteral("Zmień rok"));
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("2017"));
    EXPECT_EQ(window->selectedYear(), QStringLiteral("2018"));
}

TEST_F(YearChangeWindowTest, ButtonAcceptsTheYearPickedWithTheKeyboard)
{
    open(Years, QStringLiteral("2019"));
    // The list starts on row 2 ("2019"), so two steps up reach row 0, "2017".
    QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Up);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->selectedYear(), QStringLiteral("2017"));
}

TEST_F(YearChangeWindowTest, DoubleClickAcceptsThatYear)
{
    open(Years, QStringLiteral("2019"));
    QListWidgetItem *item = list->item(1);
    // visualItemRect() gives viewport coordinates, so the clicks go to the viewport and not to the
    // list itself.
    const QPoint centre = list->visualItemRect(item).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre);
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_EQ(window->selectedYear(), QStringLiteral("2018"));
}

TEST_F(YearChangeWindowTest, EnterAcceptsAndEscapeCancels)
{
    const struct {
        Qt::Key key;
        QDialog::DialogCode expected;
    } cases[] = {{Qt::Key_Return, QDialog::Accepted}, {Qt::Key_Escape, QDialog::Rejected}};
    for (const auto &c : cases) {
        open(Years, QStringLiteral("2018"));
        // A new dialog's result is 0, the same as Rejected. Starting from -1 makes the Escape case
        // prove that the key set the result.
        window->setResult(-1);
        QTest::keyClick(list, c.key);
        EXPECT_EQ(window->result(), c.expected) << c.key;
        EXPECT_FALSE(window->isVisible());
    }
}

TEST_F(YearChangeWindowTest, UnknownWorkingYearChoosesTheNewest)
{
    open(Years, QStringLiteral("2020"));
    EXPECT_EQ(window->selectedYear(), QStringLiteral("2019"));
    EXPECT_TRUE(button->isEnabled());
}

TEST_F(YearChangeWindowTest, NoYearsNothingToChoose)
{
    open({}, QStringLiteral("2019"));
    EXPECT_TRUE(window->selectedYear().isEmpty());
    EXPECT_FALSE(button->isEnabled());
    // With an empty list Return must not get round the disabled button.
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_NE(window->result(), QDialog::Accepted);
}

} // namespace
