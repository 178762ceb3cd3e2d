/*
 * Runs the tests; ServerRun comes before InitGoogleTest, which strips the flags it looks for.
 */
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qx::test::ServerRun server(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
