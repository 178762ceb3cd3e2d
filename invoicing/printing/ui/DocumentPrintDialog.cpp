#include "invoicing/printing/ui/DocumentPrintDialog.h"
#include "qx/FieldNames.h"

#include "foundation/printing/ui/PrintModuleWindow.h"
#include "invoicing/data/InvoicingDataModule.h"
#include "invoicing/printing/TextInvoicePrintout.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace qx {

namespace {

// The kinds that have a printout.
bool printable(const QString &registerCode)
{
    return !registerCode.isEmpty() && QStringLiteral("ABEFGINORSWX").contains(registerCode.at(0));
}

TextPrintModule &printModule(InvoicingDataModule &dm)
{
    TextPrintModule &module = PrintModuleWindow::shared().module();
    module.context.companyShortName = dm.company.string(fld::SKROT);
    module.context.programTitle = QApplication::applicationDisplayName();
    module.context.today = dm.context().today;
    module.context.userName = dm.context().userName;
    module.context.makerName = QStringLiteral("QX");
    PrintModuleWindow::shared().setLogo(QImage(QDir(dm.context().companyDirectory).filePath(QStringLiteral("logo.bmp"))));
    return module;
}

} // namespace

DocumentPrintDialog::DocumentPrintDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Ustawienie parametrów wydruku dokumentu."));
    duplicate_ = new QCheckBox(QStringLiteral("Drukuj duplikat"), this);
    auto *cancel = new QPushButton(QStringLiteral("&Zrezygnuj"), this);
    auto *print = new QPushButton(QStringLiteral("&Drukuj"), this);
    print->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, [this] {
        answer_ = Answer::Cancel;
        reject();
    });
    connect(print, &QPushButton::clicked, this, [this] {
        answer_ = Answer::Print;
        accept();
    });
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cancel);
    buttons->addWidget(print);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(duplicate_);
    layout->addLayout(buttons);
}

DocumentPrintDialog &DocumentPrintDialog::shared()
{
    static DocumentPrintDialog *dialog = [] {
        auto *d = new DocumentPrintDialog;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, d, &QObject::deleteLater);
        return d;
    }();
    return *dialog;
}

DocumentPrintDialog::Answer DocumentPrintDialog::ask()
{
    answer_ = Answer::Closed;
    exec();
    return answer_;
}

bool DocumentPrintDialog::duplicate() const { return duplicate_->isChecked(); }

void DocumentPrintDialog::printDocuments(InvoicingDataModule &dm, const QList<Bookmark> &marked, QWidget *)
{
    if (!dm.headers.isOpen() || dm.headers.isEmpty() || !printable(dm.headers.string(fld::RD)))
        return;
    DocumentPrintDialog &dialog = shared();
    if (dialog.ask() == Answer::Cancel)
        return;
    TextPrintModule &module = printModule(dm);
    const Bookmark current = dm.headers.bookmark();
    const QList<Bookmark> documents = marked.isEmpty() ? QList<Bookmark>{current} : marked;
    for (const Bookmark &b : documents) {
        if (!dm.headers.gotoBookmark(b) || !printable(dm.headers.string(fld::RD)))
            continue;
        dm.lines.refresh();
        TextInvoicePrintout::print(dm, module, dialog.duplicate());
    }
    dm.headers.gotoBookmark(current);
    dm.lines.refresh();
}

void DocumentPrintDialog::printCurrent(InvoicingDataModule &dm, QWidget *)
{
    // The purchase editor prints its documents too.
    if (dm.headers.isEmpty())
        return;
    DocumentPrintDialog &dialog = shared();
    if (dialog.ask() != Answer::Print)
        return;
    TextInvoicePrintout::print(dm, printModule(dm), dialog.duplicate());
}

} // namespace qx
