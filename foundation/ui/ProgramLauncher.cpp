#include "foundation/ui/ProgramLauncher.h"

#include "foundation/core/Messages.h"
#include "foundation/core/RegionalFormats.h"
#include "foundation/startup/DataModule.h"
#include "foundation/startup/DataTree.h"
#include "foundation/startup/WorkingDirectory.h"
#include "foundation/ui/MessageBoxSink.h"
#include "foundation/ui/SplashWindow.h"

#include <QApplication>
#include <QFileInfo>
#include <QSqlDatabase>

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
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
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
    if (!context.commandLine.hasCompanyDirectory()
        && DataTree::isEmptyWorkingDirectory(context.workingDirectory)) {
        const bool create = askYesNo(QStringLiteral("W katalogu programu nie ma danych firmy:\n")
                                     + context.workingDirectory
                                     + QStringLiteral("\nCzy utworzyć nowe dane firmy?"));
        QString error;
        if (create
            && !dataModule->createTree(context.workingDirectory, context.workingDirectory,
                                       context.workingYear, QStringLiteral("Nowa firma"), &error)) {
            showError(QStringLiteral("Nie można utworzyć danych firmy:\n") + error);
            return 1;
        }
    }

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
