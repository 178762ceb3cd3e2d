#pragma once

#include "foundation/ui/MenuEntries.h"

namespace qx {

class InvoicingDataModule;

// The material index in the main window's "Słowniki".
MenuEntries materialMenuEntries(InvoicingDataModule &dm, QWidget *parent);

} // namespace qx
