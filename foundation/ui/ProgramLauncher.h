#pragma once

#include "foundation/core/AppContext.h"

#include <QMainWindow>
#include <QString>
#include <functional>
#include <memory>

namespace qx {

class DataModule;

// What differs between the two programs at start: the number, the titles, the data module and
// the main window.
struct ProgramDescription {
    int programNumber = AppContext::InvoicingProgram;
    QString applicationTitle; // set after the data module starts
    std::function<std::unique_ptr<DataModule>(AppContext &)> makeDataModule;
    std::function<std::unique_ptr<QMainWindow>(DataModule &)> makeMainWindow;
};

// The program's title ("Dizodav 2019"), read back as QApplication::applicationDisplayName().
// It is the application's name, not a display name of its own: the desktop adds a display
// name after every window's title, so the main window's "Dizodav 2019 FIRMA" would read
// "Dizodav 2019 FIRMA — Dizodav 2019" and every dialog would carry it too.
void setProgramTitle(const QString &title);

// The start-up both programs share: regional formats, today, the database driver check, the
// splash window, a new data tree on an empty working directory, the data module, the main
// window and the message loop. Returns the program's exit code.
int runProgram(int argc, char **argv, const ProgramDescription &program);

} // namespace qx
