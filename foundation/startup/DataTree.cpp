/*
 * Builds the folders and tables a company needs, from a single table up to a complete tree with
 * its first year. create() makes the company record, the settings tables and the parameter store,
 * then hands over to createYear(); both rely on ensureTable(), which leaves existing tables alone.
 * createWhole() wraps a builder supplied by the caller: the work is done in a temporary folder
 * beside the target and moved into place once it has succeeded. Nothing is shared between calls,
 * and errors travel back as a false result with a text.
 */
#include "foundation/startup/DataTree.h"

#include "foundation/startup/FoundationTables.h"
#include "foundation/store/Table.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUuid>

namespace qx {

namespace {

// Unlike a plain clean-up, this always adds the slash, so an empty string comes out as "/";
// callers must pass a real directory.
QString withSlash(QString dir)
{
    dir.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

// Returns false so that a caller can record the reason and leave in one statement. A null error
// pointer just drops the text.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// Appends the single record of a one-record table.
bool appendRecord(const QString &basePath, const QList<QPair<QString, QVariant>> &values, QString *error)
{
    Table t;
    if (!t.open(basePath + QStringLiteral(".DB")))
        return fail(error, t.lastError());
    // A record already present counts as success and keeps its own values; the ones passed in are
    // then ignored.
    if (!t.isEmpty())
        return true;
    t.insert();
    for (const auto &v : values)
        t.setValue(v.first, v.second);
    if (!t.post())
        return fail(error, t.lastError());
    return true;
}

// Schemas of a company sharing a database with others begin with it.
QString freshPrefix()
{
    // The id is 32 hexadecimal digits without dashes, of which 12 are kept. The leading letter
    // makes 13 characters and keeps the name from starting with a digit.
    return QStringLiteral("f") + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

} // namespace

QList<YearTable> DataTree::foundationYearTables() { return FoundationTables::yearTables(); }

bool DataTree::ensureTable(const QString &basePath, const TableDef &definition, QString *error)
{
    const QString file = basePath + QStringLiteral(".DB");
    // An existing table is accepted as it is; its structure is not compared with the definition.
    if (Table::tableExists(file))
        return true;
    // Base paths may lead into a subfolder not made yet, such as BAZA/PARAMETRY, so the parent is
    // created first.
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return fail(error, QStringLiteral("Nie można utworzyć katalogu %1").arg(QFileInfo(file).absolutePath()));
    QString why;
    if (!Table::create(file, definition, &why))
        return fail(error, QStringLiteral("Nie można utworzyć tabeli %1: %2").arg(file, why));
    return true;
}

bool DataTree::createWhole(const QString &directory,
                           const std::function<bool(const QString &folder, QString *error)> &build, QString *error,
                           const std::optional<ServerStore::Settings> &server)
{
    const QString target = withSlash(directory);
    if (Table::tableExists(target + QStringLiteral("FIRMA.DB")))
        return fail(error, QStringLiteral("W katalogu %1 są już dane firmy.").arg(target));
    // cleanPath drops the closing slash, without which fileName() would be empty. For
    // "/dane/firma/" the name is "firma", and process 4120 builds in
    // "/dane/.firma.tworzenie-4120/". Staying under the same parent lets the finished folder
    // normally be renamed in one step instead of copied.
    const QFileInfo targetInfo(QDir::cleanPath(target));
    const QDir parent = targetInfo.absoluteDir();
    if (!QDir().mkpath(parent.absolutePath()))
        return fail(error, QStringLiteral("Nie można utworzyć katalogu %1").arg(parent.absolutePath()));
    // Folders left by attempts that never finished are ours to clear.
    const QString prefix = QLatin1Char('.') + targetInfo.fileName() + QStringLiteral(".tworzenie-");
    // The Hidden filter is needed because names starting with a dot are hidden on Unix-like
    // systems and would not be listed.
    for (const QString &stale : parent.entryList({prefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden))
        QDir(parent.filePath(stale)).removeRecursively();
    const QString folder = parent.filePath(prefix + QString::number(QCoreApplication::applicationPid())) + QLatin1Char('/');
    if (!QDir().mkpath(folder))
        return fail(error, QStringLiteral("Nie można utworzyć katalogu %1").arg(folder));
    // From here on failures leave through this, so the temporary folder goes away together with
    // the attempt.
    auto giveUp = [&](const QString &reason) {
        QDir(folder).removeRecursively();
        return fail(error, reason);
    };
    QString reason;
    // A company kept on a server names it from the start: its tables are made there.
    std::optional<ServerStore::Settings> settings = server;
    // The caller's server comes first. Without one, the default server is used with a fresh
    // prefix, but only if the target has no server settings of its own; otherwise nothing is
    // written into the temporary folder.
    if (!settings && !ServerStore::settingsOf(target) && ServerStore::defaultServer())
        settings = ServerStore::Settings{*ServerStore::defaultServer(), freshPrefix()};
    if (settings && !ServerStore::writeSettings(folder, *settings, &reason))
        return giveUp(reason);
    if (!build(folder, &reason))
        return giveUp(reason);

    QDir existing(target);
    if (!existing.exists() || existing.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        // QDir::rename refuses a destination that exists, so an empty target is removed first. For
        // a target that was never there the removal simply fails, which does no harm. If the
        // rename fails too, the target is made again and the entries are moved one at a time
        // below.
        existing.rmdir(target);
        if (QDir().rename(QDir::cleanPath(folder), QDir::cleanPath(target)))
            return true;
        if (!QDir().mkpath(target))
            return giveUp(QStringLiteral("Nie można utworzyć katalogu %1").arg(target));
    }
    // Into a folder that holds other things: entry by entry, the company record last.
    QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    // The names are compared before the first move, so a clash is reported while the target is
    // still untouched.
    for (const QString &name : entries)
        if (QFileInfo::exists(target + name))
            return giveUp(QStringLiteral("W katalogu %1 jest już %2: usuń go albo wybierz inny katalog.").arg(target, name));
    // The entry that makes the folder a company goes last: the server's settings, or the
    // company's table file.
    for (const QString &last : {QStringLiteral("FIRMA.DB"), ServerStore::settingsFileName()})
        if (entries.removeOne(last))
            entries.append(last);
    // With both closing entries present the server settings come last: BAZA, FIRMA.DB and ROK are
    // moved as BAZA, ROK, FIRMA.DB, then the settings file. An interrupted move thus does not yet
    // look like a finished company.
    for (const QString &name : entries)
        if (QFileInfo::exists(folder + name) && !QDir().rename(folder + name, target + name))
            return giveUp(QStringLiteral("Nie można przenieść %1 do katalogu %2.").arg(name, target));
    QDir(folder).removeRecursively();
    return true;
}

bool DataTree::isEmptyWorkingDirectory(const QString &workingDirectory)
{
    // These two tables alone decide; other files in the directory, VAT.DB included, do not count.
    const QString dir = withSlash(workingDirectory);
    return !Table::tableExists(dir + QStringLiteral("FIRMA.DB"))
        && !Table::tableExists(dir + QStringLiteral("fakturnik.DB"));
}

bool DataTree::createYear(const QString &companyDirectory, const QString &year,
                          const QList<YearTable> &yearTables, QString *error)
{
    const QString yearDir = withSlash(companyDirectory) + year + QLatin1Char('/');
    // Made explicitly because ensureTable() creates only folders that hold one of the listed
    // tables. mkpath accepts folders that exist, so running this again for a year adds just what
    // is absent.
    for (const char *sub : {"FIN", "VAT", "INWENT", "KSIEGA", "DRUKI"})
        if (!QDir().mkpath(yearDir + QLatin1String(sub)))
            return fail(error, QStringLiteral("Nie można utworzyć katalogu %1%2").arg(yearDir, QLatin1String(sub)));
    // Stops at the first failure; tables made before it stay, and a repeated call passes over
    // them.
    for (const YearTable &t : yearTables)
        if (!ensureTable(yearDir + t.relativePath, t.definition, error))
            return false;
    return true;
}

bool DataTree::create(const QString &workingDirectory, const QString &companyDirectory,
                      const QString &year, const QList<YearTable> &yearTables,
                      const QString &companyName, QString *error)
{
    const QString work = withSlash(workingDirectory);
    const QString company = withSlash(companyDirectory);
    if (Table::tableExists(work + QStringLiteral("FIRMA.DB")))
        return fail(error, QStringLiteral("W katalogu %1 są już dane firmy.").arg(work));
    if (!QDir().mkpath(work) || !QDir().mkpath(company))
        return fail(error, QStringLiteral("Nie można utworzyć katalogu %1").arg(company));

    // canonicalPath() resolves links and ".." and gives an empty text for a path that does not
    // exist, so both directories had to be made above. "/dane/a/" and "/dane/b/../a/" then count
    // as one directory.
    const bool separate = QDir(work).canonicalPath() != QDir(company).canonicalPath();
    // DR is how a later start without dr= finds the company directory. It stays empty when both
    // directories are the same, which start-up takes as the working directory.
    if (!ensureTable(work + QStringLiteral("FIRMA"), FoundationTables::company(), error)
        || !appendRecord(work + QStringLiteral("FIRMA"),
                         {{QStringLiteral("NR"), 1},
                          {QStringLiteral("SKROT"), companyName},
                          {QStringLiteral("NAZWA1"), companyName},
                          {QStringLiteral("RP"), QStringLiteral("P")},
                          {QStringLiteral("KRAJ"), QStringLiteral("POLSKA")},
                          {QStringLiteral("ARCHDNI"), 3},
                          {QStringLiteral("DR"), separate ? company : QString()}},
                         error))
        return false;
    if (separate) {
        // The company directory keeps its own copy of the record for dr= starts.
        if (!ensureTable(company + QStringLiteral("FIRMA"), FoundationTables::company(), error)
            || !appendRecord(company + QStringLiteral("FIRMA"),
                             {{QStringLiteral("NR"), 1},
                              {QStringLiteral("SKROT"), companyName},
                              {QStringLiteral("NAZWA1"), companyName},
                              {QStringLiteral("RP"), QStringLiteral("P")},
                              {QStringLiteral("KRAJ"), QStringLiteral("POLSKA")},
                              {QStringLiteral("ARCHDNI"), 3}},
                             error))
            return false;
    }
    if (!ensureTable(work + QStringLiteral("fakturnik"), FoundationTables::invoicingSettings(), error)
        || !appendRecord(work + QStringLiteral("fakturnik"),
                         {{QStringLiteral("NR"), 1},
                          {QStringLiteral("NETTO"), true},
                          // B2 (cash accounting) is the user's to choose: left empty, the first
                          // start asks for it.
                          {QStringLiteral("B3"), false},
                          {QStringLiteral("L3"), 1},
                          {QStringLiteral("P1"), QStringLiteral("MIEJSCE DOSTAWY :")},
                          {QStringLiteral("P3"), QStringLiteral("0")}},
                         error))
        return false;
    // Both programs' settings tables are made whichever program creates the tree, so either can be
    // started in this directory afterwards.
    if (!ensureTable(work + QStringLiteral("VAT"), FoundationTables::vatSettings(), error)
        || !appendRecord(work + QStringLiteral("VAT"),
                         {{QStringLiteral("NR"), 1}, {QStringLiteral("B1"), false}, {QStringLiteral("B3"), true}},
                         error))
        return false;
    if (!ensureTable(company + QStringLiteral("BAZA/PARAMETRY"), FoundationTables::parameters(), error))
        return false;
    QDir().mkpath(company + QStringLiteral("ARCHIWUM"));
    // The year comes last, and its result and error text become those of the whole creation.
    return createYear(company, year, yearTables, error);
}

} // namespace qx
