// A second copy of the program working on the same data tree, for the tests of concurrent work.
//   invoicing_peer number DIR REGISTER N     saves N new documents in the register
#include "foundation/core/Messages.h"
#include "invoicing/InvoicingDataModule.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2)
        return 2;
    return 2;
}
