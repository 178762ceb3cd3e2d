// A second copy of the program working on the same data tree, for the tests of concurrent work.
//   invoicing_peer number DIR REGISTER N     saves N new documents in the register and prints
//                                            the number each one got, one a line
// Messages go to standard error and questions are answered "No", as in any unattended run.
#include "foundation/core/Messages.h"
#include "foundation/startup/Session.h"
#include "invoicing/registers/DocumentNumbering.h"
#include "invoicing/data/InvoicingDataModule.h"
#include "invoicing/documents/NewDocument.h"

#include <QCoreApplication>
#include <QDate>
#include <cstdio>

namespace {

int numberDocuments(const QString &directory, const QString &registerCode, int count)
{
    qx::AppContext context = qx::AppContext::forToday(QDate::currentDate(), qx::AppContext::InvoicingProgram);
    context.workingDirectory = directory.endsWith(QLatin1Char('/')) ? directory : directory + QLatin1Char('/');
    qx::InvoicingDataModule dm(context);
    if (!dm.start())
        return 3;
    dm.selectDocuments(registerCode, QStringLiteral("13"), false);
    qx::DocumentNumbering numbering(dm);
    for (int i = 0; i < count; ++i) {
        if (!qx::NewDocument::insertHeader(dm, registerCode)) {
            std::fprintf(stderr, "no register %s\n", qPrintable(registerCode));
            return 4;
        }
        qx::NewDocument::beforeSave(dm, dm.headers);
        if (!qx::saveTable(dm.headers))
            return 5;
        const qint64 number = numbering.assign(dm.headers);
        if (number <= 0)
            return 6;
        std::printf("%lld\n", static_cast<long long>(number));
    }
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 4 && args[0] == QLatin1String("number")) {
        bool ok = false;
        const int count = args[3].toInt(&ok);
        return ok ? numberDocuments(args[1], args[2], count) : 2;
    }
    return 2;
}
