#pragma once

#include <QString>
#include <QStringList>
#include "foundation/store/Bookmark.h"

#include <QtGlobal>

namespace qx {

class Table;

// The rules of the contractor catalog (KONTRAHI) and its descriptions (KONTRAHO), shared by the
// catalog window of both programs and by the document editors that take a contractor over.
// Works on the cursors it is given; the description table may be closed, and then every rule
// runs without descriptions.
class ContractorCatalog {
public:
    static constexpr qint64 HighestNumber = 99999;

    // The four orders the catalog is searched and shown in.
    enum class Order { Number, Nip, ShortName, Town };
    enum class RenumberResult { Renumbered, NumberInUse, InvalidNumber, Failed };
    // Only a sales document takes the receiving person from the description.
    enum class Document { Sales, Purchase };

    ContractorCatalog(Table &catalog, Table &notes);

    Table &catalog() const { return catalog_; }
    Table &notes() const { return notes_; }
    bool hasNotes() const;

    // Index of an order ("" is the primary index) and back; an unknown name gives Number.
    static QString indexName(Order order);
    static Order orderOfIndex(const QString &indexName);
    // The voivodeships a description offers, in the order of the list.
    static const QStringList &voivodeships();
    // A contractor number as the catalog shows it: five digits, leading zeros.
    static QString formatNumber(qint64 number);

    // One more than the highest number in the file (filters and ranges do not hide any), 1 for
    // an empty catalog. Numbers freed below the highest are not reused.
    qint64 nextNumber() const;
    // Saves a pending change, then appends a contractor with the next number and saves it at
    // once, so the number is taken before anything else is typed. The catalog is left in number
    // order on the new row. Returns the number, 0 when nothing was added (the user was told).
    qint64 addNew();
    // Saves the pending change of the current contractor through the save routine; a number
    // another row holds is reported in the catalog's own words first.
    bool save();
    // Moves to the first contractor at or after the typed text in the order's index and makes
    // that index current. A number order ignores text that is not a number; the tax number
    // order goes first to the first contractor whose tax number begins with the typed digits,
    // whatever dashes or spaces either side carries.
    bool search(Order order, const QString &typed);
    // Gives the current contractor the typed number. A number in use is refused with a message;
    // otherwise the catalog row and its description move to the new number together.
    RenumberResult renumber(const QString &typed);
    // Deletes the current contractor: its description first, then the catalog row.
    bool removeCurrent();
    // Leaving the first name line: an empty short name takes the name (as much as fits).
    bool completeShortName();

    // The document editors' look-ups of a typed number (exact, primary key) or tax number
    // (the same digits, whatever dashes or spaces either side carries; index Ninx). A field empty after removing spaces finds nothing. The
    // catalog's order is kept; on a miss the cursor does not move.
    bool findByNumber(const QString &typed);
    bool findByNip(const QString &typed);

    // Copies the current contractor into the buyer fields of a document header (NAGFAKS),
    // putting the header into edit. A sales document whose receiving person (ODBIERA) is empty
    // takes the description's OSVAT. Returns false when the catalog has no current contractor.
    bool takeOver(Table &header, Document document) const;

    // "Zapisz w Katalogu Kontrahentów": the buyer (supplier) fields of a document header are
    // written into the catalog: over the contractor of the header's number when the catalog
    // has it, else into a new contractor with the next number, which the header then carries
    // (put into edit; saving the header is the caller's). Returns the contractor's number, 0
    // when nothing was saved (the user was told).
    qint64 saveFrom(Table &header);

    // The description row of the current contractor: positions the description table on it and
    // says whether there is one.
    bool positionNotes() const;
    // Puts the current contractor's description into edit, creating the row (with the
    // contractor's NR) the first time it is needed.
    bool editNotes();
    // Saves a pending description change through the save routine.
    bool saveNotes();

private:
    bool numberInUse(qint64 number, const Bookmark &except = Bookmark()) const;
    bool notesRowExists(qint64 number) const;
    bool moveNotes(qint64 from, qint64 to);

    Table &catalog_;
    Table &notes_;
};

} // namespace qx
