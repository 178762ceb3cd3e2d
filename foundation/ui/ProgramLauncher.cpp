#include "foundation/ui/ProgramLauncher.h"

#include "foundation/core/Messages.h"
#include "foundation/core/RegionalFormats.h"
#include "foundation/startup/DataModule.h"
#include "foundation/startup/FirstStart.h"
#include "foundation/startup/WorkingDirectory.h"
#include "foundation/ui/MessageBoxSink.h"
#include "foundation/ui/SplashWindow.h"

#include <QApplication>
#include <QFileInfo>

namespace qx {

void setProgramTitle(const QString &title)
{
    QCoreApplication::setApplicationName(title);
}

int runProgram(int argc, char **argv, const ProgramDescription &program)
{
    // 1-2: our own formats and today's date, before anything reads them.
    RegionalFormats::standard().apply();
    QApplication app(argc, argv);
    AppContext context = AppContext::forToday(QDate::currentDate(), program.programNumber);
    context.workingDirectory = WorkingDirectory::resolve();
    context.commandLine = CommandLine::parse(app.arguments().mid(1));

    MessageBoxSink messageBoxes;
    ScopedMessageSink sink(&messageBoxes);
    setProgramTitle(program.applicationTitle);

    // 3-4: the table engine must be there.
    if (!Connection::isAvailable()) {
        showError(QStringLiteral("Brak sterownika bazy danych SQLite (pakiet libqt6sql6-sqlite).\n"
                                 "Po instalacji sterownika uruchom ponownie program. "));
        return 1;
    }

    // 5: the splash window names the program by its executable.
    SplashWindow splash(QFileInfo(QString::fromLocal8Bit(argv[0])).completeBaseName());
    splash.show();
    QApplication::processEvents();

    // A first start on an empty working directory offers a new company data tree.
    auto dataModule = program.makeDataModule(context);
    const FirstStart::Outcome firstStart = FirstStart::offerNewTree(*dataModule, context);
    if (firstStart == FirstStart::Outcome::Declined || firstStart == FirstStart::Outcome::Failed)
        return 1;

    // 6-7.
    dataModule->start();
    splash.advance(33);

    // 8-9.
    if (context.stopFlag)
        return 1;
    auto mainWindow = program.makeMainWindow(*dataModule);
    splash.advance(33);
    splash.advance(33);
    mainWindow->show();
    splash.close();
    return app.exec();
}

} // namespace qx
