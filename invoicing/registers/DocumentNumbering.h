#pragma once

#include <QString>
#include <optional>

namespace qx {

class InvoicingDataModule;
class Table;

// Document numbers: the number a new document gets at its first save, the change of a
// document's number, and the printed number.
//
// A number is given once, whichever copy of either program saves. Every number is taken while
// this program holds the register file's write lock, so copies number one after another; the
// counter, the register's real highest number (read from the headers' file, not from a view)
// and the header's new number are read and written under that one lock, and the headers' file
// itself refuses a second numbered header with the same register, year, month and number.
// The consistency question is asked with the lock released, and the state is read again after
// the answer.
class DocumentNumbering {
public:
    explicit DocumentNumbering(InvoicingDataModule &dm);

    // Numbers the header the cursor stands on, which was saved with NRD = 0 (a pending change
    // is saved first). Returns the number given (the one it has when already numbered), 0 when
    // the document could not be numbered; the reason has then been shown.
    qint64 assign(Table &header);

    enum class Change { Changed, HasLines, NumberTaken, Invalid, Failed };
    // "Zmiana numeru": gives the header the new number and makes it the register's yearly
    // counter. Refused while the document has lines or when the number is taken.
    Change changeNumber(Table &header, qint64 newNumber);

    // The highest number in the register, year and month ("" for yearly registers); 0 when
    // there is none. One indexed look-up whatever the register's size.
    qint64 lastNumber(const QString &registerCode, const QString &year, const QString &month) const;
    // Whether a header other than the one with record counter exceptAuto carries the number.
    bool isTaken(const QString &registerCode, const QString &year, const QString &month, qint64 number,
                 qint64 exceptAuto = -1) const;

    // The header's number as printed: its register's mask decoded against it.
    QString printedNumber(const Table &header) const;

private:
    bool lockRegisters();
    std::optional<qint64> readCounter(const QString &registerCode, const QString &counterField) const;
    bool writeCounter(const QString &registerCode, const QString &counterField, qint64 value);
    bool writeNumber(Table &header, qint64 number);
    void afterCommit();

    InvoicingDataModule &dm_;
};

} // namespace qx
