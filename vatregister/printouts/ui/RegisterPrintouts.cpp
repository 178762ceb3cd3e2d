/*
 * Both prints take the same path: read the data module into an input, build a report from it, and
 * pass that with a PDF file name to the function held by show(). A failed read ends in a message
 * and false before anything is shown. show() and fontFile() return references to statics, so an
 * assignment through them holds for later printouts too.
 */
#include "vatregister/printouts/ui/RegisterPrintouts.h"

#include "vatregister/data/VatDataModule.h"
#include "vatregister/printouts/RegisterPrintout.h"
#include "vatregister/printouts/SummaryPrintout.h"

#include "foundation/core/Messages.h"
#include "foundation/report/ui/ReportPreviewWindow.h"

#include <QDate>

namespace qx {

RegisterPrintouts::Show &RegisterPrintouts::show()
{
    static Show show = [](const report::Report &r, const QString &fileName, QWidget *parent) {
        ReportPreviewWindow preview([r] { return r; }, parent);
        preview.setFileName(fileName);
        preview.exec();
    };
    return show;
}

QString &RegisterPrintouts::fontFile()
{
    static QString file = PrintoutFontFile::defaultPath();
    return file;
}

bool RegisterPrintouts::printRegister(VatDataModule &dm, QWidget *parent)
{
    QString why;
    const auto input = RegisterPrintout::read(dm, VatDataModule::programTitle(), QDate::currentDate(), fontFile(), &why);
    if (!input) {
        showError(why);
        return false;
    }
    // Counts as success: the caller gets true although show() is not called.
    if (input->layout == RegisterLayout::None)
        return true;
    const report::Report r = RegisterPrintout::build(*input);
    // Register AFV in month 03 of 2026 gives "Ewidencja VAT AFV 2026.03".
    show()(r, report::pdfFileName(QStringLiteral("Ewidencja VAT %1 %2.%3").arg(dm.selectedRegister(), input->year, input->month)),
           parent);
    return true;
}

bool RegisterPrintouts::printSummary(VatDataModule &dm, QWidget *parent)
{
    QString why;
    const auto input = SummaryPrintout::read(dm, VatDataModule::programTitle(), QDate::currentDate(), &why);
    if (!input) {
        showError(why);
        return false;
    }
    show()(SummaryPrintout::build(*input), report::pdfFileName(QStringLiteral("Zestawienie zbiorcze %1").arg(input->year)),
           parent);
    return true;
}

} // namespace qx
