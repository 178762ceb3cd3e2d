#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace {

// One run of the tool under test: its exit code and what it wrote.
struct Result {
    int exitCode;
    QString out;
    QString err;
};

Result cli(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(QX_CLI), args);
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

} // namespace
