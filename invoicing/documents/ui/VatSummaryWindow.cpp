/*
 * Turns a finished VAT summary into a read-only grid of four columns, with a row for each rate and
 * the total last. All the work is done in the constructor, which copies the figures into cell
 * texts, so the window keeps no link to the result it was given.
 */
#include "invoicing/documents/ui/VatSummaryWindow.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qx {

VatSummaryWindow::VatSummaryWindow(const VatSummary::Result &summary, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Rozliczenie VAT"));
    auto *layout = new QVBoxLayout(this);
    table_ = new QTableWidget(int(summary.rates.size()) + 1, 4, this);
    table_->setHorizontalHeaderLabels({QStringLiteral("stawka VAT"), QStringLiteral("netto"), QStringLiteral("vat"),
                                       QStringLiteral("brutto")});
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Copied so that the total can be appended and run through the same loop as the rates. Two
    // rates give three rows, which matches the size() + 1 rows created above.
    QList<VatSummary::Row> rows = summary.rates;
    rows.append(summary.total);
    for (int r = 0; r < rows.size(); ++r) {
        const VatSummary::Row &row = rows[r];
        table_->setItem(r, 0, new QTableWidgetItem(row.rateCode));
        const Money amounts[] = {row.net, row.vat, row.gross};
        for (int c = 0; c < 3; ++c) {
            auto *item = new QTableWidgetItem(amounts[c].format());
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            table_->setItem(r, c + 1, item);
        }
    }
    for (int c = 0; c < 4; ++c)
        table_->setColumnWidth(c, c == 0 ? 90 : 120);
    layout->addWidget(table_);
    resize(480, 80 + 30 * int(rows.size()));
}

} // namespace qx
