#pragma once

#include "foundation/store/Bookmark.h"
#include "foundation/ui/MenuEntries.h"
#include "invoicing/data/InvoicingDataModule.h"

namespace qx {

class TextPrintModule;

// What the registers and summaries take from the main window: its register, the order of its
// view and the marked documents.
struct RegisterPrintoutContext {
    std::function<QString()> registerCode;
    std::function<InvoicingDataModule::DocumentOrder()> order;
    std::function<QList<Bookmark>()> marked;
};

// The print module of the program, named for the printouts' page header.
TextPrintModule &registerPrintModule(InvoicingDataModule &dm);

// The main window's "Zestawienia": "Rejestr", "Wydruk oznaczonych pozycji" and the summaries,
// each through the period dialog (but the marked documents) and the print module's window.
MenuEntries registerPrintoutMenuEntries(InvoicingDataModule &dm, QWidget *parent, RegisterPrintoutContext context);

} // namespace qx
