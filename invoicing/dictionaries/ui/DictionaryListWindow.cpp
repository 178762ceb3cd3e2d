/*
 * Shows a table as a single NAZWA column, with the title and width looked up by kind. The
 * constructor taking a Kind delegates to the one taking a caption and width, and feeds it from
 * captionOf() and widthOf(), which both scan the same Kinds array.
 */
#include "invoicing/dictionaries/ui/DictionaryListWindow.h"
#include "qx/FieldNames.h"

namespace qx {

namespace {

// A new Kind needs a row here; without one its window would get an empty caption and the fallback
// width of 200.
const struct {
    DictionaryListWindow::Kind kind;
    const char16_t *caption;
    int width;
} Kinds[] = {
    {DictionaryListWindow::Kind::PaymentMethods, u"Sposób zapłaty", 200},
    {DictionaryListWindow::Kind::DeliveryMethods, u"Sposób dostawy", 400},
    {DictionaryListWindow::Kind::SalesMarks, u"Oznaczenie sprzedaży", 150},
    {DictionaryListWindow::Kind::PurchaseMarks, u"Słowniki", 150},
    {DictionaryListWindow::Kind::VatRates, u"Stawki VAT", 150},
};

} // namespace

QString DictionaryListWindow::captionOf(Kind kind)
{
    for (const auto &k : Kinds)
        if (k.kind == kind)
            return QString::fromUtf16(k.caption);
    return {};
}

int DictionaryListWindow::widthOf(Kind kind)
{
    for (const auto &k : Kinds)
        if (k.kind == kind)
            return k.width;
    return 200;
}

DictionaryListWindow::DictionaryListWindow(Table &table, const QString &caption, int width,
                                           QWidget *parent)
    : DictionaryWindow(table, {{.field = fld::NAZWA, .caption = QStringLiteral("NAZWA")}},
                       caption, parent)
{
    setObjectName(QStringLiteral("dictionaryListWindow"));
    setGridWidth(width);
}

DictionaryListWindow::DictionaryListWindow(Table &table, Kind kind, QWidget *parent)
    : DictionaryListWindow(table, captionOf(kind), widthOf(kind), parent)
{
}

} // namespace qx
