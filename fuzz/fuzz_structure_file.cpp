// The structure file beside a table, read when its indexes are rebuilt: any bytes are read or
// refused with a reason, and what is read writes back to a file that reads the same.
#include "FuzzCheck.h"

#include "foundation/store/StructureFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    const auto def = qx::StructureFile::parse(bytes, &error);
    if (!def) {
        QX_FUZZ_CHECK(!error.isEmpty(), QString::fromLatin1(bytes));
        return 0;
    }
    for (const qx::FieldDef &f : def->fields)
        QX_FUZZ_CHECK(!f.name.isEmpty() && f.size >= 0, f.name);
    for (const qx::IndexDef &ix : def->indexes)
        QX_FUZZ_CHECK(!ix.fields.isEmpty(), ix.name);
    const QByteArray rendered = qx::StructureFile::render(*def);
    const auto again = qx::StructureFile::parse(rendered, &error);
    QX_FUZZ_CHECK(again.has_value(), error);
    QX_FUZZ_CHECK(qx::StructureFile::render(*again) == rendered, QString::fromLatin1(rendered));
    return 0;
}
