#include "foundation/startup/FirstStart.h"

#include "foundation/core/Messages.h"
#include "foundation/startup/DataModule.h"
#include "foundation/startup/DataTree.h"

namespace qx {

FirstStart::Outcome FirstStart::offerNewTree(DataModule &dataModule, const AppContext &context)
{
    if (context.commandLine.hasCompanyDirectory() || !DataTree::isEmptyWorkingDirectory(context.workingDirectory))
        return Outcome::NotNeeded;
    if (!askYesNo(QStringLiteral("W katalogu programu nie ma danych firmy:\n") + context.workingDirectory
                  + QStringLiteral("\nCzy utworzyć nowe dane firmy?"))) {
        // Without a company there is nothing to open: the program ends here, saying so once.
        showInformation(QStringLiteral("Program nie może pracować bez danych firmy i zostanie zamknięty.\n"
                                       "Aby utworzyć dane firmy, uruchom program ponownie i odpowiedz „Tak”."));
        return Outcome::Declined;
    }
    // Built beside the working directory and moved in when whole: a first start cut short (a
    // full disk, the program killed) leaves nothing that stands in the way of the next one.
    QString error;
    const bool made = DataTree::createWhole(
        context.workingDirectory,
        [&](const QString &folder, QString *why) {
            return dataModule.createTree(folder, folder, context.workingYear, QStringLiteral("Nowa firma"), why);
        },
        &error);
    if (!made) {
        showError(QStringLiteral("Nie można utworzyć danych firmy:\n") + error);
        return Outcome::Failed;
    }
    return Outcome::Created;
}

} // namespace qx
