/*
 * Builds the three menu commands that make documents from the ones chosen in the main window. Each
 * collects the keys first, leaves the work to DocumentConversion or DocumentCopy, and then uses
 * the hooks to show the result. With nothing chosen or nothing made, no hook that changes the view
 * is called.
 */
#include "invoicing/corrections/ui/DocumentCopyMenu.h"
#include "qx/FieldNames.h"

#include "foundation/store/Table.h"
#include "invoicing/corrections/DocumentConversion.h"
#include "invoicing/corrections/DocumentCopy.h"
#include "invoicing/corrections/ui/PriceChangeWindow.h"
#include "invoicing/data/InvoicingDataModule.h"
#include "invoicing/registers/RegisterMaintenance.h"

#include <QWidget>

namespace qx {

namespace {

// The keys of the marked documents, or of the current one when none is marked.
QList<DocumentKey> chosen(InvoicingDataModule &dm, const DocumentCopyHooks &hooks)
{
    const Table &h = dm.headers;
    auto keyOf = [](const QVariantList &v) {
        return DocumentKey{v.value(0).toString(), v.value(1).toString(), v.value(2).toString(), v.value(3).toLongLong()};
    };
    // The hook may be unset, which counts as nothing marked.
    const QList<Bookmark> marks = hooks.marked ? hooks.marked() : QList<Bookmark>();
    QList<DocumentKey> keys;
    if (marks.isEmpty()) {
        if (!h.isEmpty())
            keys.append(keyOf({h.value(fld::RD), h.value(fld::ROK), h.value(fld::MC), h.value(fld::NRD)}));
        return keys;
    }
    // Sorted by the key fields, so the documents are worked through in register and number order
    // and not in the order they were marked.
    const auto rows = h.readValues({fld::RD, fld::ROK, fld::MC, fld::NRD}, Condition().records(marks),
                                   {fld::RD, fld::ROK, fld::MC, fld::NRD});
    // A failed read gives an empty list, and the commands then do nothing.
    for (const QVariantList &row : rows.value_or(QList<QVariantList>{}))
        keys.append(keyOf(row));
    return keys;
}

// The month the main window shows after a copy dated so: the date's, "13" for a yearly register.
QString monthShown(InvoicingDataModule &dm, const QString &registerCode, const QString &date)
{
    const auto reg = RegisterMaintenance::find(dm.registers, registerCode);
    // Characters 5 and 6 of "2027.01.10" are "01". A register that is not found is treated like a
    // monthly one.
    return reg && !reg->monthly ? QStringLiteral("13") : date.mid(5, 2);
}

} // namespace

MenuEntries documentCopyMenuEntries(InvoicingDataModule &dm, QWidget *parent, DocumentCopyHooks hooks)
{
    const QString tasks = QStringLiteral("&Zadania");
    // The commands run long after this function has returned: hooks is copied into them, but dm is
    // held by reference and must outlive the menu.
    auto convert = [&dm, hooks] {
        const QList<DocumentKey> sources = chosen(dm, hooks);
        if (sources.isEmpty())
            return;
        if (const auto made = DocumentConversion::convert(dm, sources); made && hooks.show)
            hooks.show(made->registerCode, made->month.isEmpty() ? QStringLiteral("13") : made->month);
    };
    auto copy = [&dm, parent, hooks] {
        const QList<DocumentKey> sources = chosen(dm, hooks);
        if (sources.isEmpty())
            return;
        // Read once, so the date offered in the window and the month shown afterwards agree.
        const QString date = dm.context().workingDate;
        const auto made = DocumentCopy::copy(dm, sources, [&] { return PriceChangeWindow::ask(date, parent); });
        if (!made.isEmpty() && hooks.show)
            hooks.show(made.last().registerCode, date.mid(5, 2));
    };
    auto copyToNewYear = [&dm, parent, hooks] {
        const QList<DocumentKey> sources = chosen(dm, hooks);
        if (sources.isEmpty())
            return;
        // Kept outside the callback because the issue date typed there decides the month to show.
        // It is read only once a copy has been made.
        std::optional<DocumentCopy::Options> given;
        const auto made = DocumentCopy::copyToNewYear(dm, sources, [&] {
            given = PriceChangeWindow::ask(dm.context().workingDate, parent);
            return given;
        });
        if (made.isEmpty())
            return;
        // The window has to take over the new year before it is told which register and month to
        // show.
        if (hooks.yearChanged)
            hooks.yearChanged();
        if (hooks.show)
            hooks.show(made.last().registerCode, monthShown(dm, made.last().registerCode, given->issueDate.trimmed()));
    };
    return {
        {.menu = tasks, .caption = QStringLiteral("Zamień na fakturę"), .run = convert, .separatorBefore = true},
        {.menu = tasks, .caption = QStringLiteral("Kopiuj"), .run = copy, .shortcut = Qt::Key_F5},
        {.menu = tasks, .caption = QStringLiteral("Kopiuj dane do nowego roku "), .run = copyToNewYear},
    };
}

} // namespace qx
