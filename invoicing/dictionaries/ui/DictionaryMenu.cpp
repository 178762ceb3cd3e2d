/*
 * Builds the menu entries that open the dictionary windows. An entry's run creates its window on
 * the stack and blocks in exec() until it closes, so the window's done() has already saved the
 * table when run goes on. The entries keep a reference to the data module and a plain parent
 * pointer, so both must outlive them.
 */
#include "invoicing/dictionaries/ui/DictionaryMenu.h"

#include "invoicing/data/InvoicingDataModule.h"
#include "invoicing/dictionaries/ui/CurrencyWindow.h"
#include "invoicing/dictionaries/ui/DictionaryListWindow.h"
#include "invoicing/dictionaries/ui/ExchangeRateWindow.h"
#include "invoicing/dictionaries/ui/IssuerWindow.h"
#include "invoicing/dictionaries/ui/AttachmentTextWindow.h"

namespace qx {

MenuEntries dictionaryMenuEntries(InvoicingDataModule &dm, QWidget *parent)
{
    const QString menu = QStringLiteral("&Słowniki");
    MenuEntries entries;
    entries.append({.menu = menu, .caption = QStringLiteral("Tabela kursów"), .run = [&dm, parent] {
                        // today is read from the context when the entry is run, not when the menu
                        // is built, so a later change of the date is seen.
                        ExchangeRateWindow window(dm.exchangeRates, dm.currencies, dm.context().today, parent);
                        window.exec();
                    }});
    using Kind = DictionaryListWindow::Kind;
    const struct {
        const char *caption;
        // A pointer to member names the table without an instance; run applies it to the module as
        // dm.*table.
        Table InvoicingDataModule::*table;
        Kind kind;
    } lists[] = {
        {"Sposób zapłaty", &InvoicingDataModule::paymentMethods, Kind::PaymentMethods},
        {"Sposób dostawy", &InvoicingDataModule::deliveryMethods, Kind::DeliveryMethods},
        {"Ozn. sprzedaży", &InvoicingDataModule::salesMarks, Kind::SalesMarks},
        {"Ozn. zakupów", &InvoicingDataModule::purchaseMarks, Kind::PurchaseMarks},
        {"Stawki VAT", &InvoicingDataModule::vatRates, Kind::VatRates},
    };
    for (const auto &list : lists) {
        // table and kind are copied into the lambda, because list refers to a local array that is
        // gone by the time run is called. For the VAT rates the highest one is worked out after
        // exec(), so it takes in the edits just made in the window.
        entries.append({.menu = menu, .caption = QString::fromUtf8(list.caption),
                        .run = [&dm, parent, table = list.table, kind = list.kind] {
                            DictionaryListWindow window(dm.*table, kind, parent);
                            window.exec();
                            // The highest rate is what a line may carry without asking.
                            if (kind == Kind::VatRates)
                                dm.context().highestVatRate = InvoicingDataModule::highestVatRate(dm.vatRates);
                        }});
    }
    entries.append({.menu = menu, .caption = QStringLiteral("Waluty"), .run = [&dm, parent] {
                        CurrencyWindow window(dm.currencies, parent);
                        window.exec();
                    }});
    entries.append({.menu = menu, .caption = QStringLiteral("Osoba wystawiająca"), .run = [&dm, parent] {
                        IssuerWindow window(dm.issuers, dm.settings, parent);
                        window.exec();
                    }});
    entries.append({.menu = menu, .caption = QStringLiteral("Teksty załącznika"), .run = [&dm, parent] {
                        AttachmentTextWindow window(dm.descriptions, parent);
                        window.exec();
                    }});
    return entries;
}

} // namespace qx
