/*
 * Builds the entries of one menu, each holding a lambda that does its work only when chosen. A run
 * checks that a register is there, asks for what the printout needs (a period, the marked
 * documents or a contractor) and passes it to a RegisterReports made for that run, which prints
 * through the program's print module. Cancelling a dialog ends the run without a printout.
 */
#include "invoicing/registerprintouts/ui/RegisterPrintoutMenu.h"

#include "foundation/printing/TextPrintModule.h"
#include "foundation/core/Messages.h"
#include "invoicing/printing/ui/DocumentPrintDialog.h"
#include "invoicing/registerprintouts/RegisterReports.h"
#include "invoicing/registerprintouts/ui/ContractorChoiceDialog.h"
#include "invoicing/registerprintouts/ui/PeriodDialog.h"

namespace qx {

TextPrintModule &registerPrintModule(InvoicingDataModule &dm) { return DocumentPrintDialog::printModule(dm); }

MenuEntries registerPrintoutMenuEntries(InvoicingDataModule &dm, QWidget *parent, RegisterPrintoutContext context)
{
    const QString menu = QStringLiteral("Z&estawienia");
    // Asked at each run and not while the menu is built, because the register can change in
    // between. The callback registerCode must be set: calling an empty std::function throws.
    auto ready = [&dm, context] { return dm.headers.isOpen() && !context.registerCode().isEmpty(); };
    // Makes the run function for one kind of summary. The inner lambda copies context and ready,
    // since it is called after this function has returned; dm and parent are not copied and must
    // outlive the entries.
    auto summary = [&dm, parent, context, ready](RegisterSummary::Kind kind) {
        return [&dm, parent, context, ready, kind] {
            if (!ready())
                return;
            if (const auto period = PeriodDialog::ask(dm.context().today, parent))
                RegisterReports(dm).printSummary(registerPrintModule(dm), context.registerCode(), kind, *period);
        };
    };
    using Kind = RegisterSummary::Kind;
    return {
        {.menu = menu, .caption = QStringLiteral("Rejestr"),
         .run =
             [&dm, parent, context, ready] {
                 if (!ready())
                     return;
                 // Only the register takes the order of the window's view; the summaries sort by
                 // their own keys.
                 if (const auto period = PeriodDialog::ask(dm.context().today, parent))
                     RegisterReports(dm).printRegister(registerPrintModule(dm), context.registerCode(), *period,
                                                       context.order());
             }},
        {.menu = menu, .caption = QStringLiteral("Wydruk oznaczonych pozycji"),
         .run =
             [&dm, context, ready] {
                 if (!ready())
                     return;
                 const QList<Bookmark> marked = context.marked();
                 if (marked.isEmpty()) {
                     showInformation(QStringLiteral("Nie oznaczono żadnego dokumentu."));
                     return;
                 }
                 RegisterReports(dm).printMarked(registerPrintModule(dm), context.registerCode(), marked);
             }},
        {.menu = menu, .caption = QStringLiteral("wg Stawki VAT"), .run = summary(Kind::Rates), .separatorBefore = true},
        {.menu = menu, .caption = QStringLiteral("wg Odbiorców"), .run = summary(Kind::Contractors)},
        {.menu = menu, .caption = QStringLiteral("wg Ind.Materiałowego"), .run = summary(Kind::Materials)},
        {.menu = menu, .caption = QStringLiteral("wg PKWiU"), .run = summary(Kind::Pkwiu)},
        {.menu = menu, .caption = QStringLiteral("wg Ozn.Sprzedaży / Zakupu"), .run = summary(Kind::Marks)},
        {.menu = menu, .caption = QStringLiteral("wg asortymentu na odbiorcę"),
         .run =
             [&dm, parent, context, ready] {
                 if (!ready())
                     return;
                 // The contractor comes before the period. Leaving either dialog ends the run, so
                 // chosen() is read only after a choice was accepted.
                 ContractorChoiceDialog choice(dm, parent);
                 if (choice.exec() != QDialog::Accepted)
                     return;
                 if (const auto period = PeriodDialog::ask(dm.context().today, parent))
                     RegisterReports(dm).printAssortment(registerPrintModule(dm), context.registerCode(),
                                                         choice.chosen(), *period);
             },
         .separatorBefore = true},
    };
}

} // namespace qx
