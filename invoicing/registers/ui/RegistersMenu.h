#pragma once

#include "foundation/ui/MenuEntries.h"

namespace qx {

class InvoicingDataModule;

// "Rejestry" in the main window's "Słowniki"; `changed` runs when the window closes, since
// registers may have been added, renamed or removed.
MenuEntries registerMenuEntries(InvoicingDataModule &dm, QWidget *parent, std::function<void()> changed);

} // namespace qx
