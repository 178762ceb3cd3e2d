#pragma once

#include <QString>
#include <QTemporaryDir>
#include <ostream>

// Failed expectations show Qt strings as text (found by argument lookup on QString).
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace qx::test {

// A fresh directory for one test; its path ends with "/" like every directory of the data tree.
class TempDir {
public:
    TempDir();
    QString path() const { return dir_.path() + QStringLiteral("/"); }
    QString file(const QString &name) const { return path() + name; }

private:
    QTemporaryDir dir_;
};

// Folder of the shared reference material (XML schemas), from the build's environment.
QString sharedDir();
// Root of the source tree (fixtures under tests/data).
QString sourceDir();

// What xmllint says of an XML file checked offline against an official schema of the shared
// folder (schema given below schemas/, e.g. "jpk_fa_4/Schemat_JPK_FA(4)_v1-0.xsd"): "" when
// it validates, otherwise the messages.
QString schemaErrors(const QString &xmlFile, const QString &schema);

} // namespace qx::test
