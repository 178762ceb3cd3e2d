#pragma once

#include <QString>
#include <optional>

namespace qx {

class Table;

// Numbered text parameters shared by the suite's programs (BAZA/PARAMETRY.DB). A missing
// parameter is created from the built-in defaults the first time it is read.
class ParameterStore {
public:
    static constexpr int Count = 248; // numbers 0..247
    static constexpr int SymfoniaExport = 163;

    struct Default {
        QString description;
        QString value;
    };
    // The built-in default of a number; nothing outside 0..247.
    static std::optional<Default> defaultFor(int number);

    explicit ParameterStore(Table &table) : table_(table) {}

    // Returns the parameter's value, first storing newValue when given. Numbers without a
    // default give an empty text and store nothing.
    QString read(int number, const std::optional<QString> &newValue = std::nullopt);

private:
    bool findOrCreate(int number);
    Table &table_;
};

} // namespace qx
