/*
 * Makes one document's writes to three separately committed files behave as a single write.
 * begin() opens the transactions and notes in the begun flags which files hold one; commit()
 * closes them behind a journal, and rollback() undoes whatever the flags still show as open.
 * recover() reads the journals left in the headers' folder and lets finish() settle each by
 * looking up its header row. stage_ keeps commit() and rollback() from acting before a successful
 * begin() or twice after it. A transaction that joins an outer one writes no journal and starts no
 * recovery.
 */
#include "invoicing/documents/DocumentTransaction.h"
#include "qx/FieldNames.h"

#include "foundation/store/Table.h"
#include "invoicing/registers/DocumentKinds.h"
#include "invoicing/documents/DocumentTotals.h"
#include "invoicing/data/InvoicingDataModule.h"
#include "invoicing/data/InvoicingTables.h"
#include "invoicing/registers/RegisterMaintenance.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace qx {

namespace {

const QString kJournalPrefix = QStringLiteral("NAGFAKS.zapis.");
// Keeps journal names distinct when one process commits twice within the same millisecond; NewOnly
// would refuse a repeated name.
QAtomicInteger<quint64> g_journalCounter;

// What a journal names: the document's key and whether it was being created.
struct Journal {
    QString registerCode;
    QString year;
    QString month;
    // Zero means there is nothing to finish: finish() returns success at once for a number below
    // 1, which is how a truncated journal is passed over.
    qint64 number = 0;
    // Decides whether finish() may raise the register's counter; a change to an existing document
    // leaves the counter alone.
    bool created = false;
};

QString folderOf(const Table &headers) { return QFileInfo(headers.filePath()).absolutePath(); }

// The order must match the column list RD, ROK, MC, NRD that finish() pairs these values with.
QVariantList keyBinds(const Journal &j) { return {j.registerCode, j.year, j.month, j.number}; }

// The reason a file could not be written, in the user's words.
QString writeFailure(const QString &path, int error)
{
    // An exhausted disk quota is reported like a full disk, since the remedy for the user is the
    // same.
    if (error == ENOSPC || error == EDQUOT)
        return QStringLiteral("Brak miejsca na dysku (%1).").arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
    return QStringLiteral("Nie można zapisać pliku %1: %2")
        .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(error)));
}

// Makes a written file and its folder entry durable, so that a journal outlives a power cut.
bool syncToDisk(QFile &file, const QString &folder, int *error)
{
#ifdef Q_OS_UNIX
    // The caller must have flushed the QFile first: fsync covers what has reached the system, not
    // what still sits in Qt's buffer.
    if (::fsync(file.handle()) != 0) {
        *error = errno;
        return false;
    }
    // A new file's name lives in its folder, so the folder is synced as well. This step is best
    // effort: its failure is not reported, while a failed sync of the file itself is.
    const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
#else
    Q_UNUSED(file)
    Q_UNUSED(folder)
    Q_UNUSED(error)
#endif
    return true;
}

bool writeJournal(const QString &path, const Journal &j, QString *error)
{
    QFile file(path);
    errno = 0;
    // NewOnly refuses an existing name, so a journal left by another writer can't be overwritten.
    // errno is zeroed beforehand so that a stale code is not reported, and EIO stands in when the
    // system gave none.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        *error = writeFailure(path, errno ? errno : EIO);
        return false;
    }
    // NOWY must stay last, because readJournal() takes its presence as proof that the text is
    // whole. New document 12 of register FA gives RD=FA, then the year and month, NRD=12 and
    // NOWY=1.
    const QByteArray text = QStringLiteral("RD=%1\nROK=%2\nMC=%3\nNRD=%4\nNOWY=%5\n")
                                .arg(j.registerCode, j.year, j.month)
                                .arg(j.number)
                                .arg(j.created ? 1 : 0)
                                .toUtf8();
    errno = 0;
    int syncError = 0;
    if (file.write(text) != text.size() || !file.flush() || !syncToDisk(file, QFileInfo(path).absolutePath(), &syncError)) {
        const int e = syncError ? syncError : (errno ? errno : EIO);
        file.close();
        // A half-written journal is removed at once; no commit has started yet, so there is
        // nothing for it to describe.
        QFile::remove(path);
        *error = writeFailure(path, e);
        return false;
    }
    file.close();
    return true;
}

std::optional<Journal> readJournal(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    Journal j;
    bool complete = false;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const int eq = line.indexOf('=');
        // Skips the empty piece after the final newline and any line without a key.
        if (eq <= 0)
            continue;
        // The split is at the first equals sign, so a value may itself contain one.
        const QByteArray key = line.left(eq);
        const QString value = QString::fromUtf8(line.mid(eq + 1));
        if (key == "RD")
            j.registerCode = value;
        else if (key == "ROK")
            j.year = value;
        else if (key == "MC")
            j.month = value;
        else if (key == "NRD")
            j.number = value.toLongLong();
        else if (key == "NOWY") {
            j.created = value == QLatin1String("1");
            complete = true; // the last line: the journal was written whole
        }
    }
    if (!complete)
        return Journal{}; // cut short before its commits began: nothing to finish
    return j;
}

// Finishes one interrupted write inside the transactions recover() holds.
bool finish(InvoicingDataModule &dm, const Journal &j, QString *error)
{
    if (j.number <= 0)
        return true;
    const Condition key = Condition::key(
        {QStringLiteral("RD"), QStringLiteral("ROK"), QStringLiteral("MC"), QStringLiteral("NRD")}, keyBinds(j));
    // Two outcomes are told apart here: no result at all means the query failed, while a null
    // value means that no header has this key.
    const auto header = dm.headers.firstValue(QStringLiteral("AUTO"), key);
    if (!header) {
        *error = dm.headers.lastError();
        return false;
    }
    if (header->isNull()) {
        // The header never reached the file: its lines go too, and the number stays free.
        if (!dm.lines.removeWhere(key)) {
            *error = dm.lines.lastError();
            return false;
        }
        return true;
    }
    // The header is on file: its totals follow its lines, as every save leaves them.
    Table h;
    Table l;
    // Separate cursors on the same files let the repair filter and move freely without disturbing
    // the places of dm.headers and dm.lines.
    if (!h.open(dm.headers.filePath()) || !l.open(dm.lines.filePath())) {
        *error = h.lastError().isEmpty() ? l.lastError() : h.lastError();
        return false;
    }
    h.setCondition(key);
    // Payment entries share this file and key; AUTO 0 keeps them out of the totals.
    l.setCondition(Condition(key).equal(QStringLiteral("AUTO"), 0));
    if (!DocumentTotals::recompute(dm, h, l)) {
        *error = h.lastError().isEmpty() ? l.lastError() : h.lastError();
        return false;
    }
    if (j.created && !DocumentKinds::isProduction(j.registerCode)) {
        // The counter commits last: bring it up to the number the document took.
        const QString field = RegisterMaintenance::counterField(j.month);
        // The less() condition means the counter is only ever raised. With document 9, a counter
        // at 7 becomes 9, but one already at 12 matches no row and stays, so running the repair
        // twice does no harm.
        if (!dm.registers.updateWhere(
                Condition().equal(QStringLiteral("RD"), j.registerCode).less(field, j.number), {field}, {j.number})) {
            *error = dm.registers.lastError();
            return false;
        }
    }
    return true;
}

} // namespace

DocumentTransaction::DocumentTransaction(InvoicingDataModule &dm, Scope scope) : dm_(dm), scope_(scope) {}

DocumentTransaction::~DocumentTransaction()
{
    // Callers rely on this for early returns: leaving the scope after a failed save undoes
    // everything since begin().
    if (stage_ == Stage::Begun)
        rollback();
}

QStringList DocumentTransaction::journals(const QString &folder)
{
    QStringList paths;
    const QDir dir(folder);
    // Sorting by name puts the process id before the time, so the order is fixed but says nothing
    // about age; each journal is finished independently of the others.
    for (const QString &name : dir.entryList({kJournalPrefix + QLatin1Char('*')}, QDir::Files, QDir::Name))
        paths << dir.filePath(name);
    return paths;
}

bool DocumentTransaction::begin(QString *error)
{
    auto failed = [&](Table &t) {
        // The reason is copied before the rollback, which could replace the table's last error.
        const QString reason = t.lastError();
        rollbackFiles();
        stage_ = Stage::Done;
        if (error)
            *error = reason;
        return false;
    };
    // Must be read before beginTransaction() below; afterwards the headers would be in a
    // transaction in every case.
    outermost_ = !dm_.headers.inTransaction();
    if (scope_ == Scope::NewDocument) {
        if (!dm_.registers.beginTransaction())
            return failed(dm_.registers);
        registersBegun_ = true;
    }
    if (!dm_.headers.beginTransaction())
        return failed(dm_.headers);
    headersBegun_ = true;
    if (!dm_.lines.beginTransaction())
        return failed(dm_.lines);
    linesBegun_ = true;
    // Set before the recovery, because rollback() does nothing in any other stage and the failure
    // branch below depends on it.
    stage_ = Stage::Begun;
    // Under the numbering lock nobody else is between commits: what a journal names is final.
    if (scope_ == Scope::NewDocument && outermost_) {
        QString reason;
        // The recovery runs nested in this transaction, so its repairs become permanent only with
        // this commit; the list keeps the journals on disk until then.
        if (!recover(dm_, &finishedJournals_, &reason)) {
            rollback();
            if (error)
                *error = reason;
            return false;
        }
    }
    return true;
}

void DocumentTransaction::rollbackFiles()
{
    if (linesBegun_)
        dm_.lines.rollbackTransaction();
    if (headersBegun_)
        dm_.headers.rollbackTransaction();
    if (registersBegun_)
        dm_.registers.rollbackTransaction();
    // Cleared flags make a second call harmless.
    linesBegun_ = headersBegun_ = registersBegun_ = false;
}

void DocumentTransaction::reread()
{
    for (Table *t : {&dm_.headers, &dm_.lines, &dm_.payments, &dm_.registers}) {
        if (!t->isOpen())
            continue;
        // A pending edit is dropped before the refresh, so that no cursor goes on showing values
        // that were rolled back.
        if (t->state() != TableState::Browse)
            t->cancel();
        t->refresh();
    }
}

void DocumentTransaction::rollback()
{
    if (stage_ != Stage::Begun)
        return;
    rollbackFiles();
    stage_ = Stage::Done;
    reread();
}

bool DocumentTransaction::commit(QString *error)
{
    auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (stage_ != Stage::Begun)
        return fail(QStringLiteral("Dokument nie jest w trakcie zapisu."));
    if (!outermost_) {
        // Joined an outer write: that one commits.
        stage_ = Stage::Done;
        dm_.lines.commitTransaction();
        dm_.headers.commitTransaction();
        if (registersBegun_)
            dm_.registers.commitTransaction();
        linesBegun_ = headersBegun_ = registersBegun_ = false;
        return true;
    }

    // The key comes from the current record of dm.headers, so that cursor must still stand on the
    // document when commit() is called.
    Journal j;
    const Table &h = dm_.headers;
    j.registerCode = h.string(fld::RD);
    j.year = h.string(fld::ROK);
    j.month = h.string(fld::MC);
    j.number = h.integer(fld::NRD);
    j.created = scope_ == Scope::NewDocument;
    // The name is prefix, process id, milliseconds and counter, for example
    // NAGFAKS.zapis.4120.1700000000000.0, which keeps writers in different processes apart.
    const QString journal = QDir(folderOf(dm_.headers))
                                .filePath(kJournalPrefix
                                          + QStringLiteral("%1.%2.%3")
                                                .arg(QCoreApplication::applicationPid())
                                                .arg(QDateTime::currentMSecsSinceEpoch())
                                                .arg(g_journalCounter.fetchAndAddRelaxed(1)));
    QString reason;
    // Nothing is committed yet, so a failed journal can still be answered with a complete
    // rollback.
    if (!writeJournal(journal, j, &reason)) {
        rollback();
        return fail(reason);
    }
    // The lines first: until the header commits they belong to no document.
    const bool linesCommitted = dm_.lines.commitTransaction();
    linesBegun_ = false;
    if (!linesCommitted) {
        reason = dm_.lines.lastError();
        rollback();
        QFile::remove(journal);
        return fail(reason);
    }
    const bool headerCommitted = dm_.headers.commitTransaction();
    headersBegun_ = false;
    if (!headerCommitted) {
        // The journal is left in place on this path: recover() needs it to find the orphaned
        // lines, and deletes it once they are gone.
        reason = dm_.headers.lastError();
        rollback();
        // The lines are on file without their header: take them back now, or at the next start.
        recover(dm_);
        return fail(reason);
    }
    if (registersBegun_) {
        const bool counted = dm_.registers.commitTransaction();
        registersBegun_ = false;
        if (!counted) {
            dm_.registers.rollbackTransaction();
            // The document stands; its counter is brought up by the journal.
            recover(dm_);
        }
    }
    stage_ = Stage::Done;
    QFile::remove(journal);
    // These repairs were committed together with this document. Had it been rolled back, their
    // journals would have stayed for the next attempt.
    for (const QString &path : finishedJournals_)
        QFile::remove(path);
    dm_.registers.refresh();
    return true;
}

bool DocumentTransaction::recover(InvoicingDataModule &dm, QString *error)
{
    // Without a list, journals finished inside an outer transaction stay on disk, since nobody
    // could remove them after its commit.
    return recover(dm, nullptr, error);
}

bool DocumentTransaction::recover(InvoicingDataModule &dm, QStringList *finishedLater, QString *error)
{
    if (!dm.headers.isOpen() || !dm.lines.isOpen() || !dm.registers.isOpen())
        return true;
    const QStringList paths = journals(folderOf(dm.headers));
    // The usual case ends here without taking a write lock.
    if (paths.isEmpty())
        return true;
    auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    // The locks are taken in the same order as in begin(), so two programs can't each hold a file
    // the other is waiting for.
    if (!dm.registers.beginTransaction())
        return fail(dm.registers.lastError());
    if (!dm.headers.beginTransaction()) {
        dm.registers.rollbackTransaction();
        return fail(dm.headers.lastError());
    }
    if (!dm.lines.beginTransaction()) {
        dm.headers.rollbackTransaction();
        dm.registers.rollbackTransaction();
        return fail(dm.lines.lastError());
    }
    QString reason;
    bool finished = true;
    for (const QString &path : paths) {
        const auto journal = readJournal(path);
        // One failure ends the pass and rolls back the repairs made before it; all the journals
        // stay for another try.
        if (journal && !finish(dm, *journal, &reason)) {
            finished = false;
            break;
        }
    }
    if (!finished) {
        dm.lines.rollbackTransaction();
        dm.headers.rollbackTransaction();
        dm.registers.rollbackTransaction();
        return fail(reason);
    }
    // The same order as a document's own commit; finishing again is harmless.
    if (!dm.lines.commitTransaction() || !dm.headers.commitTransaction() || !dm.registers.commitTransaction()) {
        const QString why = !dm.lines.lastError().isEmpty() ? dm.lines.lastError() : dm.headers.lastError();
        dm.lines.rollbackTransaction();
        dm.headers.rollbackTransaction();
        dm.registers.rollbackTransaction();
        return fail(why);
    }
    // Inside an outer transaction these commits only close the nesting: the journals go
    // when the outer one commits.
    if (dm.headers.inTransaction() && finishedLater)
        *finishedLater << paths;
    else if (!dm.headers.inTransaction())
        for (const QString &path : paths)
            QFile::remove(path);
    return true;
}

} // namespace qx
