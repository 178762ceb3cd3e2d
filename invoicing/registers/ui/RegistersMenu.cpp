/*
 * Supplies one menu entry that opens the registers window modally.
 */
#include "invoicing/registers/ui/RegistersMenu.h"

#include "invoicing/registers/ui/RegistersWindow.h"

namespace qx {

MenuEntries registerMenuEntries(InvoicingDataModule &dm, QWidget *parent, std::function<void()> changed)
{
    // The entry keeps references to dm and parent, which must outlive it.
    return {{.menu = QStringLiteral("&Słowniki"), .caption = QStringLiteral("Rejestry"),
             .run = [&dm, parent, changed = std::move(changed)] {
                 RegistersWindow window(dm, parent);
                 // Copied, so the entry can run again.
                 window.setOnClosed(changed);
                 window.exec();
             }}};
}

} // namespace qx
