/*
 * Shows the given years in a list and lets the user accept one by button, Enter or double click.
 * The dialog changes nothing itself: the caller reads selectedYear after it is accepted.
 */
#include "foundation/ui/YearChangeWindow.h"

#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace qx {

YearChangeWindow::YearChangeWindow(const QStringList &years, const QString &currentYear,
                                   QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Zmień rok"));
    setObjectName(QStringLiteral("yearChangeWindow"));

    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("yearList"));
    for (const QString &year : years) {
        // Giving the list as parent both adds the item to it and makes the list its owner.
        auto *item = new QListWidgetItem(year, list_);
        item->setTextAlignment(Qt::AlignCenter);
    }
    list_->setSpacing(2);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    QFont listFont = list_->font();
    listFont.setPointSizeF(listFont.pointSizeF() * 1.2);
    list_->setFont(listFont);
    list_->setMinimumHeight(160);

    // The open year is highlighted, so Enter alone keeps it; an unknown year highlights the
    // newest, which is where start-up would have gone.
    const QList<QListWidgetItem *> current = list_->findItems(currentYear, Qt::MatchExactly);
    // With 2021, 2022 and 2023 listed and 2019 open, nothing matches and row 2, 2023, is chosen;
    // this relies on the years coming oldest first.
    if (!current.isEmpty())
        list_->setCurrentItem(current.first());
    else if (list_->count() > 0)
        list_->setCurrentRow(list_->count() - 1);

    changeButton_ = new QPushButton(QStringLiteral("Zmień rok"), this);
    changeButton_->setObjectName(QStringLiteral("changeButton"));
    changeButton_->setDefault(true);
    // Set by hand, since the selection above was made before currentItemChanged is connected
    // below.
    changeButton_->setEnabled(list_->currentItem() != nullptr);

    connect(changeButton_, &QPushButton::clicked, this, &QDialog::accept);
    // A double click also makes the item current, so selectedYear returns the year that was
    // clicked.
    connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(list_, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem *item) { changeButton_->setEnabled(item != nullptr); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->setSpacing(12);
    layout->addWidget(list_);
    layout->addWidget(changeButton_);
    setMinimumWidth(240);
}

QString YearChangeWindow::selectedYear() const
{
    const QListWidgetItem *item = list_->currentItem();
    return item ? item->text() : QString();
}

} // namespace qx
