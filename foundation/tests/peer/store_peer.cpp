// A second program working on the same table files, for the tests of concurrent access.
//   store_peer edit FILE FIELD VALUE         changes FIELD of the first record
//   store_peer append FILE FIELD PREFIX N    appends N records
//   store_peer hold FILE MILLISECONDS        keeps a write lock for a while
#include "foundation/store/StoreInternals.h"
#include "foundation/store/Table.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QThread>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2)
        return 2;
    const QString command = args[0];
    qx::Table table;
    if (!table.open(args[1])) {
        std::fprintf(stderr, "%s\n", qPrintable(table.lastError()));
        return 3;
    }
    if (command == QLatin1String("edit") && args.size() == 4) {
        table.first();
        if (!table.edit() || !table.setValue(args[2], args[3]) || !table.post()) {
            std::fprintf(stderr, "%s\n", qPrintable(table.lastError()));
            return 4;
        }
        return 0;
    }
    if (command == QLatin1String("append") && args.size() == 5) {
        const int n = args[4].toInt();
        for (int i = 0; i < n; ++i) {
            table.append();
            table.setValue(args[2], QString(args[3] + QString::number(i)));
            if (!table.post()) {
                std::fprintf(stderr, "%s\n", qPrintable(table.lastError()));
                return 4;
            }
        }
        return 0;
    }
    if (command == QLatin1String("hold") && args.size() == 3) {
        if (!table.beginTransaction())
            return 4;
        QSqlQuery q(qx::StoreInternals::database(table));
        q.exec(QStringLiteral("UPDATE %1 SET rowid = rowid WHERE 0").arg(table.sqlName()));
        std::printf("locked\n");
        std::fflush(stdout);
        QThread::msleep(args[2].toULong());
        table.commitTransaction();
        return 0;
    }
    return 2;
}
