/*
 * Builds the main window's menus, summary label and status bar, and runs each tool as a modal
 * window over one shared data module. The labels only mirror that module: refresh() rereads its
 * context and company table, so the handlers for company data, year change and index repair call
 * it once their window has closed. Changing the year and repairing indexes can also end by closing
 * the main window.
 */
#include "apps/fakturnik/MainFrame.h"

#include "foundation/settings/SettingsTable.h"
#include "foundation/startup/DataModule.h"
#include "foundation/store/IndexRepair.h"
#include "foundation/store/Session.h"
#include "foundation/ui/CompanyWindow.h"
#include "foundation/ui/ContractorCatalogWindow.h"
#include "foundation/ui/IndexRepairWindow.h"
#include "foundation/ui/SettingsWindow.h"
#include "foundation/ui/YearChangeWindow.h"
#include "invoicing/InvoicingDataModule.h"

#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QVBoxLayout>

namespace qx {

MainFrame::MainFrame(DataModule &dataModule, QWidget *parent) : QMainWindow(parent), dm_(dataModule)
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("&Plik"));
    file->addAction(QStringLiteral("&Zakończ"), this, &QWidget::close);

    QMenu *tools = menuBar()->addMenu(QStringLiteral("&Narzędzia"));
    tools->addAction(QStringLiteral("Dane o firmie"), this, [this] {
        CompanyWindow window(dm_.company, dm_.parameters, dm_.context().companyDirectory, this);
        window.exec();
        refresh();
    });
    tools->addAction(QStringLiteral("Katalog kontrahentów"), this, [this] {
        // Contractors are reached through InvoicingDataModule; with another kind of module the
        // cast gives null and the entry does nothing.
        if (auto *invoicing = dynamic_cast<InvoicingDataModule *>(&dm_)) {
            ContractorCatalogWindow window(invoicing->contractors, invoicing->contractorNotes,
                                           dm_.context().workingDirectory, this);
            window.exec();
        }
    });
    tools->addAction(QStringLiteral("Zmiana roku"), this, &MainFrame::changeYear);
    tools->addAction(QStringLiteral("Ustawienie parametrów programu / wydruku"), this, &MainFrame::editSettings);
    tools->addSeparator();
    tools->addAction(QStringLiteral("Naprawa Indeksów"), this, &MainFrame::repairIndexes);

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(32, 32, 32, 32);
    summary_ = new QLabel(central);
    summary_->setTextFormat(Qt::RichText);
    summary_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(summary_);
    layout->addStretch();
    setCentralWidget(central);

    statusDate_ = new QLabel(this);
    statusUser_ = new QLabel(this);
    statusYear_ = new QLabel(this);
    statusBar()->addWidget(statusDate_);
    statusBar()->addWidget(statusYear_);
    statusBar()->addPermanentWidget(statusUser_);
    resize(960, 640);
    // Must stay after the labels are created: refresh() writes to all four, and the header gives
    // the pointers no initial value.
    refresh();
}

void MainFrame::refresh()
{
    const AppContext &ctx = dm_.context();
    const QString company = dm_.company.isOpen() ? dm_.company.string(QStringLiteral("SKROT")) : QString();
    setWindowTitle(QApplication::applicationDisplayName() + QStringLiteral(" - ") + company);
    // The label shows rich text, so the name and path are escaped to keep a "<" or "&" literal.
    // One arg() call fills all three places in a single pass, so a "%2" inside a company name is
    // not replaced.
    summary_->setText(QStringLiteral("<h2>%1</h2><p>Rok obrachunkowy: <b>%2</b></p>"
                                     "<p>Katalog danych firmy: %3</p>")
                          .arg(company.toHtmlEscaped(), ctx.workingYear, ctx.companyDirectory.toHtmlEscaped()));
    statusDate_->setText(QStringLiteral("Data: ") + ctx.workingDate);
    statusYear_->setText(QStringLiteral("Rok: ") + ctx.workingYear);
    statusUser_->setText(ctx.userName);
}

void MainFrame::changeYear()
{
    YearChangeWindow window(dm_.context().yearList, dm_.context().workingYear, this);
    if (window.exec() != QDialog::Accepted || window.selectedYear().isEmpty())
        return;
    // When the module cannot switch, the window closes, but close() does not leave this method and
    // refresh() still runs.
    if (!dm_.changeYear(window.selectedYear()))
        close();
    refresh();
}

void MainFrame::editSettings()
{
    SettingsWindow window(this);
    ProgramSettingsValues values = SettingsTable::read(dm_.settings);
    // DRLEWY is kept in the company table, apart from the other settings, so it is put in after
    // the read and before load(). With no company open the margin shows as 0.
    values.leftMarginChars = dm_.company.isOpen() ? dm_.company.integer(QStringLiteral("DRLEWY")) : 0;
    window.load(values);
    window.setOnClose([this](const ProgramSettingsValues &edited) {
        // The margin needs a company record to go into; without one only the settings table is
        // written.
        if (dm_.company.isOpen() && !dm_.company.isEmpty()) {
            ensureEditing(dm_.company);
            dm_.company.setValue(QStringLiteral("DRLEWY"), edited.leftMarginChars);
            saveTable(dm_.company);
        }
        SettingsTable::write(dm_.settings, edited);
        // Reread from the table, so the running program prices by what was stored.
        dm_.context().netPricing = SettingsTable::read(dm_.settings).netPricing;
    });
    window.exec();
}

void MainFrame::repairIndexes()
{
    IndexRepairWindow window(
        [this](IndexRepairWindow::LineWriter append, IndexRepairWindow::LineWriter replace) {
            // The list has to be taken before closeAll(), while the tables still count as open.
            // The repair then works on closed tables, and start() brings the module back up.
            const QStringList tables = dm_.session().openedTables();
            dm_.closeAll();
            IndexRepair::run(tables, append, replace);
            dm_.start();
        },
        this);
    window.exec();
    if (dm_.context().stopFlag)
        close();
    refresh();
}

} // namespace qx
