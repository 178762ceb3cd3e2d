#pragma once

#include "invoicing/data/InvoicingDataModule.h"
#include "qx/FieldNames.h"

#include <QDate>
#include <QDir>
#include <memory>

namespace qx::test {

// Creates a new company tree for 2026 in dir (the working directory is also the company
// directory) and starts an invoicing data module on it as if the program started on `today`.
// Returns "" on success, otherwise what went wrong.
inline QString startNewCompany(const QString &dir, const QDate &today, AppContext &ctx,
                               std::unique_ptr<InvoicingDataModule> &dm)
{
    ctx = AppContext::forToday(today, AppContext::InvoicingProgram);
    ctx.workingDirectory = dir;
    dm = std::make_unique<InvoicingDataModule>(ctx);
    QString error;
    if (!dm->createTree(dir, dir, QStringLiteral("2026"), QStringLiteral("Test"), &error))
        return error;
    // The VAT method the first start asks for: settled by invoice.
    Table settings;
    if (!settings.open(QDir(dir).filePath(QStringLiteral("fakturnik.DB"))) || !settings.edit()
        || !settings.setValue(fld::B2, false) || !settings.post())
        return QStringLiteral("the settings could not be written: ") + settings.lastError();
    if (!dm->start())
        return QStringLiteral("the data module did not start");
    return {};
}

} // namespace qx::test
