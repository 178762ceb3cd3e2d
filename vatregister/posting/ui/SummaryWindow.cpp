/*
 * Shows the summary table in a read-only grid with a net and a tax column for each month, and a
 * button that prints it. The data passes from the table through TableModel and then through a
 * colouring proxy to the view. The proxy works out the month from the column number, so the
 * constructor's column order and the proxy's arithmetic have to change together. With quarterly
 * settlement the columns of the second and third months of a quarter are hidden, not left out.
 */
#include "vatregister/posting/ui/SummaryWindow.h"
#include "vatregister/printouts/ui/RegisterPrintouts.h"
#include "qx/VatFieldNames.h"

#include "vatregister/data/PostedMonths.h"
#include "vatregister/data/VatDataModule.h"
#include "vatregister/data/VatTables.h"

#include "foundation/ui/TableModel.h"

#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace qx {

namespace {

const char *const kMonths[] = {"Styczń", "Luty",     "Marzec",   "Kwiecień", "Maj",      "Czerwiec",
                               "Lipiec", "Sierpień", "Wrzesień", "Październik", "Listopad", "Grudzień"};
const char *const kQuarters[] = {"I kwartał", "II kwartał", "III kwartał", "IV kwartał"};

// Colours the summary's rows: its model's own text, the window's backgrounds.
class SummaryColours : public QIdentityProxyModel {
public:
    SummaryColours(VatDataModule &dm, QObject *parent) : QIdentityProxyModel(parent), dm_(dm) {}
    QVariant data(const QModelIndex &index, int role) const override
    {
        // A cell without a colour of its own falls through to the source model's answer.
        if (role == Qt::BackgroundRole) {
            const QColor colour = background(index.row(), index.column());
            if (colour.isValid())
                return colour;
        }
        return QIdentityProxyModel::data(index, role);
    }
    QColor background(int row, int column) const
    {
        // The cast holds because the constructor gives this proxy a TableModel as its source;
        // another kind of model here would be undefined behaviour.
        const auto *model = static_cast<const TableModel *>(sourceModel());
        const qint64 code = model->storedValue(row, QStringLiteral("KOD")).toLongLong();
        if (code == 0 && column >= 2) {
            // Columns 0 and 1 are KOD and NAZWA, then come two for each month: columns 2 and 3
            // give month 1, columns 24 and 25 give month 12.
            const int month = (column - 2) / 2 + 1;
            // The marks are looked up at each call, so a repaint after posting shows the new
            // state. An unreadable mark is painted as not posted.
            if (!PostedMonths(dm_.summary).isPosted(month).value_or(false))
                return QColor(Qt::red);
        }
        if (code == 18 || code == 21)
            return QColor(192, 192, 192);
        if (code == 22)
            return QColor(0, 128, 128);
        return {};
    }

private:
    VatDataModule &dm_;
};

} // namespace

SummaryWindow::SummaryWindow(VatDataModule &dm, QWidget *parent) : QDialog(parent), dm_(dm)
{
    setWindowTitle(QStringLiteral("Zestawienie danych do VAT"));
    QList<GridColumn> columns = {{QStringLiteral("KOD"), QStringLiteral("KOD"), 40},
                                 {fld::NAZWA, QStringLiteral("NAZWA"), 300}};
    const bool quarterly = dm_.quarterly();
    for (int m = 1; m <= 12; ++m) {
        // The first month of a quarter carries its name: month 4 gives 4 / 3 = 1, the second
        // quarter, and month 10 gives 3, the fourth. The other months get an empty title and are
        // hidden below.
        const QString title = quarterly ? (m % 3 == 1 ? QString::fromUtf8(kQuarters[m / 3]) : QString())
                                        : QString::fromUtf8(kMonths[m - 1]);
        columns.append({VatTables::netColumn(m), title + QStringLiteral("\nN"), 95});
        columns.append({VatTables::taxColumn(m), title + QStringLiteral("\nV"), 95});
    }
    for (GridColumn &c : columns)
        c.readOnly = true;
    dm_.summary.setIndex(QString());
    dm_.summary.first();
    model_ = new TableModel(dm_.summary, columns, this);
    model_->setReadOnly(true);
    auto *colours = new SummaryColours(dm_, this);
    colours->setSourceModel(model_);
    view_ = new QTableView(this);
    view_->setModel(colours);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int i = 0; i < columns.size(); ++i)
        view_->setColumnWidth(i, columns[i].width);
    // Month m stands in columns 2m and 2m + 1. Hiding instead of omitting keeps these numbers the
    // same in both modes, which the proxy's month calculation needs.
    for (int m = 1; m <= 12; ++m) {
        const bool hidden = quarterly && m % 3 != 1;
        view_->setColumnHidden(2 * m, hidden);
        view_->setColumnHidden(2 * m + 1, hidden);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(view_);
    auto *buttons = new QHBoxLayout;
    print_ = new QPushButton(QStringLiteral("Drukuj"), this);
    print_->setToolTip(QStringLiteral("Wydru zestawienia zbiorczego"));
    connect(print_, &QPushButton::clicked, this, [this] { RegisterPrintouts::printSummary(dm_, this); });
    buttons->addWidget(print_);
    buttons->addStretch();
    auto *close = new QPushButton(QStringLiteral("Zamknij"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    resize(1200, 640);
}

QColor SummaryWindow::cellBackground(int row, int column) const
{
    // Asks the view's own model, thus the proxy, so a test sees the colour that is painted; a cell
    // without one gives an invalid QColor.
    return view_->model()->data(view_->model()->index(row, column), Qt::BackgroundRole).value<QColor>();
}

} // namespace qx
