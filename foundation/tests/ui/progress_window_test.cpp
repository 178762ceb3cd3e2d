#include "foundation/ui/ProgressWindow.h"

#include <QTimer>
#include <gtest/gtest.h>

using qx::ProgressWindow;

namespace {

// Headless code sees only the interface.
void countRecords(qx::Progress &progress, int records, int stopAfter)
{
    progress.start(QStringLiteral("Weryfikacja pozycji"), records);
    for (int i = 0; i < stopAfter; ++i)
        progress.step();
}

TEST(ProgressWindow, StartShowsTitleAndEmptyBar)
{
    ProgressWindow window;
    window.start(QStringLiteral("Weryfikacja nagłówków"), 250);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isModal());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Postęp ..."));
    EXPECT_EQ(window.title(), QStringLiteral("Weryfikacja nagłówków"));
    EXPECT_EQ(window.value(), 0);
    EXPECT_EQ(window.maximum(), 250);
}

TEST(ProgressWindow, StepsAdvanceByOneAndStopResetsAndCloses)
{
    ProgressWindow window;
    countRecords(window, 10, 3);
    EXPECT_EQ(window.value(), 3);

    window.stop();
    EXPECT_EQ(window.value(), 0);
    EXPECT_FALSE(window.isVisible());
}

TEST(ProgressWindow, SecondStartBeginsAtZeroWithItsOwnMaximum)
{
    ProgressWindow window;
    countRecords(window, 10, 7);
    countRecords(window, 4, 1);
    EXPECT_EQ(window.value(), 1);
    EXPECT_EQ(window.maximum(), 4);
    EXPECT_EQ(window.title(), QStringLiteral("Weryfikacja pozycji"));
}

TEST(ProgressWindow, StepsPastTheMaximumKeepTheBarFull)
{
    // A table may grow while it is being walked.
    ProgressWindow window;
    countRecords(window, 5, 8);
    EXPECT_EQ(window.value(), 5);
}

// Steps paint the window only once the repaint interval has passed; in between they do not
// let any events through, which keeps a long walk over records fast.
TEST(ProgressWindow, StepsLetEventsThroughOnlyAfterTheInterval)
{
    const struct {
        int intervalMs;
        bool delivered;
    } cases[] = {{60 * 60 * 1000, false}, {0, true}};
    for (const auto &c : cases) {
        ProgressWindow window;
        window.setRepaintInterval(c.intervalMs);
        window.start(QStringLiteral("Import"), 1000);
        bool delivered = false;
        QTimer::singleShot(0, &window, [&delivered] { delivered = true; });
        for (int i = 0; i < 1000; ++i)
            window.step();
        EXPECT_EQ(delivered, c.delivered) << "interval " << c.intervalMs;
        window.stop();
    }
}

} // namespace
