/*
 * Lists a table header's columns with a tick box each and, on OK, hides or shows the columns to
 * match. The constructor reads the header into the list and apply() writes the list back, so the
 * header stays as it was until OK is pressed. The header is kept as a plain pointer and must
 * outlive the dialog.
 */
#include "foundation/ui/ColumnChooser.h"

#include "foundation/core/Messages.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace qx {

ColumnChooser::ColumnChooser(QHeaderView *header, QWidget *parent) : QDialog(parent), header_(header)
{
    setWindowTitle(QStringLiteral("Wybór kolumn"));
    list_ = new QListWidget(this);
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        auto *item = new QListWidgetItem(header->model()->headerData(logical, Qt::Horizontal).toString(), list_);
        // Rows follow the order on screen, but a section is hidden by its logical index. Keeping
        // that index lets apply() find the right column after columns have been moved.
        item->setData(Qt::UserRole, logical);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(header->isSectionHidden(logical) ? Qt::Unchecked : Qt::Checked);
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Anuluj"));
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // When apply() refuses, the dialog stays open with the ticks as they are.
        if (apply())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Kolumny widoczne w tabeli :"), this));
    layout->addWidget(list_, 1);
    layout->addWidget(buttons);
    resize(300, 380);
}

bool ColumnChooser::apply()
{
    // Checked before anything is changed, so a refusal leaves the header untouched.
    bool any = false;
    for (int i = 0; i < list_->count(); ++i)
        any = any || list_->item(i)->checkState() == Qt::Checked;
    if (!any) {
        showWarning(QStringLiteral("Co najmniej jedna kolumna musi być widoczna."));
        return false;
    }
    for (int i = 0; i < list_->count(); ++i) {
        const QListWidgetItem *item = list_->item(i);
        header_->setSectionHidden(item->data(Qt::UserRole).toInt(), item->checkState() != Qt::Checked);
    }
    return true;
}

} // namespace qx
