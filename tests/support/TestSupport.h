#pragma once

#include "foundation/store/ServerStore.h"

#include <QString>
#include <QTemporaryDir>
#include <optional>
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

// Whether this run keeps every table on a database server (QX_SERWER): tests of what only a
// table file has (its bytes, its permissions, its companion files) skip themselves then.
bool onServer();
#define QX_SKIP_ON_SERVER(why)                                                                     \
    do {                                                                                           \
        if (::qx::test::onServer())                                                                \
            GTEST_SKIP() << "tabele na serwerze: " << why;                                         \
    } while (0)

// The database server tests may use (QX_TEST_SERWER, set by scripts/test.sh for both of its
// runs), with a database of the test's own; nothing when no server was started.
std::optional<ServerAddress> testServer();
#define QX_NEEDS_SERVER(address)                                                                   \
    const auto address = ::qx::test::testServer();                                                \
    if (!address)                                                                                  \
    GTEST_SKIP() << "brak serwera testowego (QX_TEST_SERWER): scripts/test.sh go uruchamia"

// One test program's run on a server (QX_SERWER): a database of its own, made as the program
// starts and removed with everything in it as it ends, together with the databases testServer()
// handed out. A run's tests never meet another program's schemas, and the server's catalogue
// does not grow from one program to the next. Nothing happens without a server or when the
// program only lists its tests.
class ServerRun {
public:
    ServerRun(int argc, char **argv);
    ~ServerRun();
    ServerRun(const ServerRun &) = delete;
    ServerRun &operator=(const ServerRun &) = delete;

private:
    std::optional<ServerAddress> own_;
};

// Folder of the shared reference material (XML schemas), from the build's environment.
QString sharedDir();
// Root of the source tree (fixtures under tests/data).
QString sourceDir();

// What xmllint says of an XML file checked offline against an official schema of the shared
// folder (schema given below schemas/, e.g. "jpk_fa_4/Schemat_JPK_FA(4)_v1-0.xsd"): "" when
// it validates, otherwise the messages. The VAT-7 / VAT-7K schemas ("vat7...") are read with the
// catalog of placeholder attachments, so a declaration with an attachment does not validate.
QString schemaErrors(const QString &xmlFile, const QString &schema);

// The text of a PDF as pdftotext reads it, laid out as on the page or in reading order;
// "<pdftotext failed>" when it cannot be read.
enum class PdfText { Reading, Layout };
QString pdfText(const QString &file, PdfText how = PdfText::Reading);

} // namespace qx::test
