#pragma once

#include "foundation/report/Report.h"

#include <QString>
#include <functional>

class QWidget;

namespace qx {

class VatDataModule;

// The register printouts from the VAT program's windows: each is described from the data as it
// stands and shown in the print preview, from which the user prints it or saves a PDF.
class RegisterPrintouts {
public:
    // "Wydruk ewidencji VAT": the register view in its register's layout; a register without a
    // layout prints nothing. False when a table cannot be read (said in a message).
    static bool printRegister(VatDataModule &dm, QWidget *parent);
    // "Wydruk zestawienia zbiorczego": the summary table as stored.
    static bool printSummary(VatDataModule &dm, QWidget *parent);

    // What shows a printout: the preview window unless a test replaces it.
    using Show = std::function<void(const report::Report &report, const QString &fileName, QWidget *parent)>;
    static Show &show();
    // The font file the printouts read (the configuration folder's unless a test names another).
    static QString &fontFile();
};

} // namespace qx
