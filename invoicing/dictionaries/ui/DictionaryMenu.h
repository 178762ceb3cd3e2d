#pragma once

#include "foundation/ui/MenuEntries.h"

namespace qx {

class InvoicingDataModule;

// The dictionaries' commands in the main window's "Słowniki": exchange rates, the one-column
// lists, currencies, issuers and attachment texts, each opened over `parent`.
MenuEntries dictionaryMenuEntries(InvoicingDataModule &dm, QWidget *parent);

} // namespace qx
