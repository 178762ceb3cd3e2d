/*
 * Starts the VAT register program by handing the shared launcher a description: program number,
 * title, and factories for the data module and main window. The window factory casts without a
 * check, so both factories must agree on VatDataModule.
 */
#include "foundation/ui/ProgramLauncher.h"
#include "vatregister/data/VatDataModule.h"
#include "vatregister/entries/ui/RegisterWindow.h"

int main(int argc, char **argv)
{
    qx::ProgramDescription program;
    program.programNumber = qx::AppContext::VatProgram;
    program.applicationTitle = qx::VatDataModule::programTitle();
    program.makeDataModule = [](qx::AppContext &context) -> std::unique_ptr<qx::DataModule> {
        return std::make_unique<qx::VatDataModule>(context);
    };
    program.makeMainWindow = [](qx::DataModule &dataModule) -> std::unique_ptr<QMainWindow> {
        return std::make_unique<qx::RegisterWindow>(static_cast<qx::VatDataModule &>(dataModule));
    };
    return qx::runProgram(argc, argv, program);
}
