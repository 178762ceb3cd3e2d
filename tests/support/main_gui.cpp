/*
 * Runs the tests that need widgets, by default off screen on one simulated screen described in a
 * temporary file. The platform must be chosen before QApplication is built, because Qt reads it
 * there.
 */
#include <QApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

int main(int argc, char **argv)
{
    QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    QString config;
    // A platform named by the user, such as a real display, is left as it is.
    if (platform.isEmpty() || platform == "offscreen") {
        // Windows are tried on the smallest screen they must fit: a laptop's 1366 × 768.
        config = QDir::temp().filePath(QStringLiteral("qx-test-screen-%1.json").arg(QCoreApplication::applicationPid()));
        QFile file(config);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            file.write(R"({"screens":[{"name":"laptop","x":0,"y":0,"width":1366,"height":768,)"
                       R"("logicalDpi":96,"logicalBaseDpi":96}]})");
            file.close();
            platform = "offscreen:configfile=" + config.toLocal8Bit();
        } else {
            // Without the file the tests still run, on the platform's default screen.
            platform = "offscreen";
        }
    }
    qputenv("QT_QPA_PLATFORM", platform);
    QApplication app(argc, argv);
    if (!config.isEmpty())
        QFile::remove(config); // read while the application started
    qx::test::ServerRun server(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
