#pragma once

#include <QFile>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace qx::test {

// The element paths of a written audit file with their texts, below the root, rows numbered:
// "SprzedazWiersz[1]/K_19". A wrapper named in `dropped` ("Ewidencja") is left out of the paths.
inline QMap<QString, QString> writtenElements(const QString &file, const QStringList &dropped = {})
{
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QXmlStreamReader r(&f);
    QMap<QString, QString> values;
    QStringList path;
    QMap<QString, int> counts;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            QString name = r.name().toString();
            if (name.endsWith(QStringLiteral("Wiersz")))
                name += QStringLiteral("[%1]").arg(++counts[name]);
            path << name;
        } else if (r.isCharacters() && !r.isWhitespace()) {
            QStringList shown = path.mid(1);
            if (!shown.isEmpty() && dropped.contains(shown.first()))
                shown.removeFirst();
            values[shown.join(u'/')] = r.text().toString();
        } else if (r.isEndElement()) {
            path.removeLast();
        }
    }
    return values;
}

} // namespace qx::test
