#pragma once

#include "foundation/ui/MenuEntries.h"
#include "invoicing/verification/ui/DatabaseVerificationWindow.h"

namespace qx {

// "Weryfikacja Bazy" in the main window's "Narzędzia"; the report goes to `viewer`.
MenuEntries verificationMenuEntries(InvoicingDataModule &dm, QWidget *parent,
                                    DatabaseVerificationWindow::ReportViewer viewer);

} // namespace qx
