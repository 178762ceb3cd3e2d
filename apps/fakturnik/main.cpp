#include "apps/fakturnik/MainFrame.h"
#include "foundation/startup/DataModule.h"
#include "foundation/ui/ProgramLauncher.h"
#include "invoicing/InvoicingDataModule.h"

int main(int argc, char **argv)
{
    qx::ProgramDescription program;
    program.programNumber = qx::AppContext::InvoicingProgram;
    program.applicationTitle = QStringLiteral("Dizodav 2019");
    program.makeDataModule = [](qx::AppContext &context) -> std::unique_ptr<qx::DataModule> {
        return std::make_unique<qx::InvoicingDataModule>(context);
    };
    program.makeMainWindow = [](qx::DataModule &dataModule) -> std::unique_ptr<QMainWindow> {
        return std::make_unique<qx::MainFrame>(dataModule);
    };
    return qx::runProgram(argc, argv, program);
}
