/*
 * Builds one menu entry that opens the verification dialog modally; the entry keeps dm by
 * reference and parent by pointer, so both must outlive it.
 */
#include "invoicing/verification/ui/VerificationMenu.h"

namespace qx {

MenuEntries verificationMenuEntries(InvoicingDataModule &dm, QWidget *parent,
                                    DatabaseVerificationWindow::ReportViewer viewer)
{
    return {{.menu = QStringLiteral("&Narzędzia"), .caption = QStringLiteral("Weryfikacja Bazy"),
             .run = [&dm, parent, viewer = std::move(viewer)] {
                 DatabaseVerificationWindow window(dm, viewer, parent);
                 window.exec();
             }}};
}

} // namespace qx
