/*
 * Supplies one menu entry whose action keeps a reference to dm, so the data module must outlive
 * the menu using it.
 */
#include "invoicing/materials/ui/MaterialMenu.h"

#include "invoicing/materials/ui/MaterialIndexWindow.h"

namespace qx {

MenuEntries materialMenuEntries(InvoicingDataModule &dm, QWidget *parent)
{
    return {{.menu = QStringLiteral("&Słowniki"), .caption = QStringLiteral("Indeks materiałów"), .run = [&dm, parent] {
                 MaterialIndexWindow window(dm, parent);
                 window.exec();
             }}};
}

} // namespace qx
