/*
 * Checks the greeting, the program name and the progress bar of the splash window.
 */
#include "foundation/ui/SplashWindow.h"

#include <QLabel>
#include <QProgressBar>
#include <gtest/gtest.h>

using qx::SplashWindow;

namespace {

TEST(SplashWindow, ShowsGreetingProgramNameAndEmptyBar)
{
    SplashWindow splash(QStringLiteral("fakturnik"));
    EXPECT_EQ(splash.windowTitle(), QStringLiteral("Dzień dobry"));
    auto *label = splash.findChild<QLabel *>(QStringLiteral("programLabel"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Program fakturnik"));
    EXPECT_EQ(splash.progress(), 0);
}

TEST(SplashWindow, StartUpStagesFillTheBar)
{
    SplashWindow splash(QStringLiteral("VAT"));
    splash.show();
    // Each call adds its argument to the bar: 33, 66, 99. A fourth 33 would make 132 and is held
    // at 100, in progress() and in the bar widget alike.
    for (int expected : {33, 66, 99}) {
        splash.advance(33);
        EXPECT_EQ(splash.progress(), expected);
    }
    splash.advance(33);
    EXPECT_EQ(splash.progress(), 100) << "the bar never runs past full";
    EXPECT_EQ(splash.findChild<QProgressBar *>()->value(), 100);
}

} // namespace
