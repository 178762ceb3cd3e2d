#pragma once

#include <QString>
#include <QStringList>

namespace qx {

class InvoicingDataModule;

// One document written whole or not at all.
//
// A document lives in three files: its header (NAGFAKS), its lines and payment entries
// (POZFAKS) and, while it is being numbered, its register's counter (RD). SQLite commits each
// file on its own, so the set is made whole by the order of the commits and a journal:
//   begin()   takes the write locks in one order (RD when numbering, NAGFAKS, POZFAKS) and, when
//             numbering, first finishes what an interrupted writer left behind;
//   commit()  writes a journal naming the document beside the headers' file, commits the lines,
//             then the header (from that moment the document exists), then the counter, and
//             removes the journal.
// A writer killed between those commits leaves its journal behind; the next numbering or the
// next start of the program finishes it (recover): a header on file gets its totals from its
// lines and its register's counter is brought up to its number, a header not on file takes its
// lines with it. Either the whole document is there with its number, or nothing is and the
// number is free.
//
// A transaction begun while another one is open joins it: only the outermost commits, and a
// rollback anywhere rolls the whole back.
class DocumentTransaction {
public:
    enum class Scope {
        Document,    // the header and its lines (a line saved in the editor, its totals)
        NewDocument, // also the register's counter (a new document and its number)
    };

    DocumentTransaction(InvoicingDataModule &dm, Scope scope);
    // Rolls back what was begun and not committed.
    ~DocumentTransaction();
    DocumentTransaction(const DocumentTransaction &) = delete;
    DocumentTransaction &operator=(const DocumentTransaction &) = delete;

    // False (and the reason in Polish) when a file could not be locked for writing.
    bool begin(QString *error = nullptr);
    // The document as dm.headers shows it is written. False (and the reason) when it was not:
    // then nothing of it is on file.
    bool commit(QString *error = nullptr);
    // Gives up everything written since begin(); the cursors are read again.
    void rollback();

    // Finishes the writes whose journals are left in the year's invoicing folder. False (and
    // the reason) when one could not be finished; its journal then stays for the next try.
    static bool recover(InvoicingDataModule &dm, QString *error = nullptr);
    // The journals left in a folder.
    static QStringList journals(const QString &folder);

private:
    enum class Stage { Idle, Begun, Done };
    static bool recover(InvoicingDataModule &dm, QStringList *finishedLater, QString *error);
    void rollbackFiles();
    void reread();

    InvoicingDataModule &dm_;
    Scope scope_;
    Stage stage_ = Stage::Idle;
    bool outermost_ = false;
    bool registersBegun_ = false;
    bool headersBegun_ = false;
    bool linesBegun_ = false;
    QStringList finishedJournals_; // journals finished inside this write, removed with its commit
};

} // namespace qx
