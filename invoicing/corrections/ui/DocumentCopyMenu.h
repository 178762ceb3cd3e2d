#pragma once

#include "foundation/store/Bookmark.h"
#include "foundation/ui/MenuEntries.h"

#include <QList>
#include <functional>

class QWidget;

namespace qx {

class InvoicingDataModule;

// What the main window lends the commands that make documents from its documents.
struct DocumentCopyHooks {
    // The marked documents of the view (bookmarks of dm.headers); none: the current one.
    std::function<QList<Bookmark>()> marked;
    // After the work: show the register and month ("13": the whole year).
    std::function<void(const QString &registerCode, const QString &month)> show;
    // After the working year changed (the new year's copy): everything the window shows.
    std::function<void()> yearChanged;
};

// "Zamień na fakturę", "Kopiuj" (F5) and "Kopiuj dane do nowego roku " in the "&Zadania" menu.
MenuEntries documentCopyMenuEntries(InvoicingDataModule &dm, QWidget *parent, DocumentCopyHooks hooks);

} // namespace qx
