// The document text of the clipboard and of `fakturnik-cli add`: any bytes, in either encoding
// the programs read, are decoded or refused with a reason, and a text taken as a document has a
// register and only FIELD=value pairs.
#include "FuzzCheck.h"

#include "foundation/core/TextEncoding.h"
#include "invoicing/documents/ClipboardDocument.h"

#include <cstddef>
#include <cstdint>

namespace {

void checkFields(const qx::ClipboardDocument::Fields &fields, const QString &text)
{
    for (const auto &[name, value] : fields) {
        QX_FUZZ_CHECK(!name.isEmpty(), text);
        QX_FUZZ_CHECK(!name.contains(QLatin1Char(' ')) && !name.contains(QLatin1Char('\n')), text);
        QX_FUZZ_CHECK(!value.contains(QLatin1Char('_')), text);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const auto kind = (data[0] & 1) ? qx::TextEncoding::Kind::Windows1250 : qx::TextEncoding::Kind::Utf8;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const qx::TextEncoding::Decoded decoded = qx::TextEncoding::decode(bytes, kind);
    if (!decoded.error.isEmpty())
        return 0;
    QX_FUZZ_CHECK(!decoded.text.contains(QChar(0)), decoded.text);
    if (kind == qx::TextEncoding::Kind::Utf8) {
        // Strict UTF-8: what is accepted is exactly what the bytes say, a leading byte order
        // mark left out.
        const QByteArray bom("\xEF\xBB\xBF");
        QX_FUZZ_CHECK(decoded.text.toUtf8() == (bytes.startsWith(bom) ? bytes.mid(3) : bytes), decoded.text);
    }

    QString error;
    const auto doc = qx::ClipboardDocument::parse(decoded.text, &error);
    if (!doc) {
        QX_FUZZ_CHECK(!error.isEmpty(), decoded.text);
        return 0;
    }
    QX_FUZZ_CHECK(!doc->registerCode.isEmpty(), decoded.text);
    QX_FUZZ_CHECK(doc->registerCode == qx::ClipboardDocument::registerOf(decoded.text.section(QLatin1Char('\n'), 0, 0)),
                  decoded.text);
    checkFields(doc->header, decoded.text);
    for (const auto &line : doc->lines) {
        QX_FUZZ_CHECK(!line.isEmpty(), decoded.text);
        checkFields(line, decoded.text);
    }
    return 0;
}
