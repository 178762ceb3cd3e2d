#pragma once

#include <QtGlobal>

namespace qx {

class Table;
class Condition;

// A record's place in its file: valid until the record is deleted, whatever order the cursor
// shows. Only the store reads what it holds.
struct Bookmark {
    Bookmark() = default;
    bool isValid() const { return rowid_ > 0; }
    friend bool operator==(const Bookmark &, const Bookmark &) = default;

private:
    friend class Table;
    friend class Condition;
    explicit Bookmark(qint64 rowid) : rowid_(rowid) {}
    qint64 rowid_ = 0;
};

} // namespace qx
