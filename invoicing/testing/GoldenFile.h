#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <gtest/gtest.h>

namespace qx::test {

// A printout compared byte for byte with its expected file; the first line that differs is
// reported. With QX_UPDATE_GOLDEN=1 the expected file is written anew instead (read it before
// keeping it).
inline void expectGoldenFile(const QByteArray &actual, const QString &goldenPath)
{
    if (qEnvironmentVariableIntValue("QX_UPDATE_GOLDEN") == 1) {
        QFile out(goldenPath);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly)) << qPrintable(goldenPath);
        out.write(actual);
        return;
    }
    QFile golden(goldenPath);
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << qPrintable(goldenPath);
    const QByteArray expected = golden.readAll();
    if (actual == expected)
        return;
    const QList<QByteArray> a = actual.split('\n'), x = expected.split('\n');
    for (int i = 0; i < qMax(a.size(), x.size()); ++i)
        if (a.value(i) != x.value(i)) {
            ADD_FAILURE() << qPrintable(goldenPath) << " line " << i + 1 << "\n expected: " << x.value(i).toStdString()
                          << "\n   actual: " << a.value(i).toStdString();
            return;
        }
}

} // namespace qx::test
