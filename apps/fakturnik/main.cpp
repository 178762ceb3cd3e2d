/*
 * Describes the invoicing program to the shared launcher: its number, its title and two factories,
 * one for the data module and one for the main window. runProgram() takes over from there, and its
 * result is the exit code.
 */
#include "foundation/ui/ProgramLauncher.h"
#include "invoicing/data/InvoicingDataModule.h"
#include "exchange/ui/JpkFaWindow.h"
#include "exchange/ksef/KsefExchange.h"
#include "exchange/ksef/ui/KsefWindows.h"
#include "foundation/ui/TableGrid.h"
#include "invoicing/documentindex/ui/DocumentIndexWindow.h"

#include <QTimer>

int main(int argc, char **argv)
{
    qx::ProgramDescription program;
    program.programNumber = qx::AppContext::InvoicingProgram;
    program.applicationTitle = QStringLiteral("Dizodav 2019");
    program.makeDataModule = [](qx::AppContext &context) -> std::unique_ptr<qx::DataModule> {
        return std::make_unique<qx::InvoicingDataModule>(context);
    };
    // The static_casts are unchecked, so this factory must be given the module type that
    // makeDataModule builds.
    program.makeMainWindow = [](qx::DataModule &dataModule) -> std::unique_ptr<QMainWindow> {
        auto window = std::make_unique<qx::DocumentIndexWindow>(static_cast<qx::InvoicingDataModule &>(dataModule));
        // A plain pointer for the callbacks, which outlive this function; ownership leaves with
        // the returned unique_ptr.
        qx::DocumentIndexWindow *shown = window.get();
        shown->addMenuEntries(qx::exchangeMenuEntries(static_cast<qx::InvoicingDataModule &>(dataModule), shown));
        qx::ksef::useCompanyEnvironment(static_cast<qx::InvoicingDataModule &>(dataModule));
        // Both callbacks ask the grid when called, so they see the rows marked at that moment.
        shown->addMenuEntries(qx::ksef::ksefMenuEntries(static_cast<qx::InvoicingDataModule &>(dataModule), shown,
                                                        {.marked = [shown] { return shown->grid()->markedBookmarks(); },
                                                         .refresh = [shown] { shown->grid()->viewport()->update(); }}));
        // The command line's word acts once the window is on the screen.
        QTimer::singleShot(0, shown, [shown] { shown->handleCommandLine(); });
        return window;
    };
    return qx::runProgram(argc, argv, program);
}
