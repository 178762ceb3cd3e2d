#pragma once

#include <QString>
#include <optional>

namespace qx {

class Table;

// The posted marks of the year, kept in row KOD 0 of SUMA: the net column of a month holds 1
// while the month is posted.
class PostedMonths {
public:
    explicit PostedMonths(Table &summary) : summary_(summary) {}

    // Whether row KOD 0 is there to hold the marks.
    bool available() const;
    // A month's mark; nothing when row KOD 0 is missing or cannot be read.
    std::optional<bool> isPosted(int month) const;
    // A posted month, or one whose marks cannot be read, is not to be changed.
    bool isProtected(int month) const { return isPosted(month).value_or(true); }
    // Sets or clears a month's mark and saves the row; false with the reason in lastError.
    bool setPosted(int month, bool posted);
    QString lastError() const { return lastError_; }

private:
    Table &summary_;
    QString lastError_;
};

} // namespace qx
