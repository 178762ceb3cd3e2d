#pragma once

#include "foundation/store/FieldDef.h"

#include <QString>
#include <optional>

namespace qx {

// The text file next to a table (base path + ".STR") that records its fields and indexes, so
// that the indexes can be rebuilt when they are lost. Written once, never rewritten.
class StructureFile {
public:
    // Two-digit type code of a field type in the structure file.
    static int typeCode(FieldType type);
    static std::optional<FieldType> typeFromCode(int code);

    static QByteArray render(const TableDef &def);
    static bool write(const QString &path, const TableDef &def, QString *error = nullptr);
    // Reads fields and indexes back; the table name is left empty. Nothing for a file that is
    // missing or does not have the expected layout.
    static std::optional<TableDef> read(const QString &path, QString *error = nullptr);
    // The same from the file's bytes.
    static std::optional<TableDef> parse(const QByteArray &bytes, QString *error = nullptr);
};

} // namespace qx
