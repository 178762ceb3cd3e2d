/*
 * Validates an e-invoice with libxml2 and turns the outcome into Polish text. The schema is
 * compiled on the first call from resource files copied to a temporary folder and kept for later
 * calls. Each call parses the bytes into a tree and validates it while collect gathers the
 * messages, then frees the tree and the context.
 */
#include "exchange/SchemaValidator.h"

#include <QFile>
#include <QMutex>
#include <QStringList>
#include <QTemporaryDir>

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

namespace qx {

namespace {

struct Messages {
    QStringList lines;
};

void collect(void *context, const xmlError *error)
{
    auto *m = static_cast<Messages *>(context);
    // Keeps the first five messages and drops the rest, which bounds the text for a file with many
    // faults.
    if (m->lines.size() >= 5 || !error || !error->message)
        return;
    m->lines << QStringLiteral("wiersz %1: %2").arg(error->line).arg(QString::fromUtf8(error->message).trimmed());
}

// The schema, compiled once from the built-in files written to a folder of their own; the main
// schema's reference to the base types is pointed at the copy beside it.
class CompiledSchema {
public:
    CompiledSchema()
    {
        if (!dir_.isValid())
            return;
        const QString imported = QStringLiteral(
            "http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2022/01/05/eD/DefinicjeTypy/StrukturyDanych_v10-0E.xsd");
        for (const char *name : {"schemat_FA3_v1-0E.xsd", "StrukturyDanych_v10-0E.xsd", "ElementarneTypyDanych_v10-0E.xsd",
                                 "KodyKrajow_v10-0E.xsd"}) {
            QFile in(QStringLiteral(":/schemas/") + QLatin1String(name));
            QFile out(dir_.filePath(QLatin1String(name)));
            if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
                return;
            QByteArray bytes = in.readAll();
            bytes.replace(imported.toUtf8(), "StrukturyDanych_v10-0E.xsd");
            // The file is closed when out leaves scope at the end of each turn, so the copies are
            // complete before libxml2 opens them.
            out.write(bytes);
        }
        const QByteArray main = QFile::encodeName(dir_.filePath(QStringLiteral("schemat_FA3_v1-0E.xsd")));
        xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(main.constData());
        if (!parser)
            return;
        // May be null when the schema does not compile; like the early returns above, that leaves
        // schema() null, which ksefInvoiceErrors reports.
        schema_ = xmlSchemaParse(parser);
        xmlSchemaFreeParserCtxt(parser);
    }
    ~CompiledSchema()
    {
        if (schema_)
            xmlSchemaFree(schema_);
    }
    xmlSchemaPtr schema() const { return schema_; }

private:
    QTemporaryDir dir_;
    xmlSchemaPtr schema_ = nullptr;
};

} // namespace

QString SchemaValidator::ksefInvoiceErrors(const QByteArray &xml)
{
    // Locked before the static schema is first built and held until the return, so calls run one
    // at a time.
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    static CompiledSchema compiled;
    if (!compiled.schema())
        return QStringLiteral("Nie można wczytać schematu e-faktury FA(3)");
    Messages messages;
    // No network, no external entities: the file is only read.
    xmlDocPtr doc = xmlReadMemory(xml.constData(), int(xml.size()), "faktura.xml", nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_NOERROR);
    if (!doc) {
        // Read at once, since a later libxml2 call may overwrite the last error.
        const xmlError *e = xmlGetLastError();
        return QStringLiteral("Plik nie jest poprawnym dokumentem XML")
            + (e && e->message ? QStringLiteral(" (wiersz %1: %2)").arg(e->line).arg(QString::fromUtf8(e->message).trimmed())
                               : QString());
    }
    xmlSchemaValidCtxtPtr context = xmlSchemaNewValidCtxt(compiled.schema());
    xmlSchemaSetValidStructuredErrors(context, reinterpret_cast<xmlStructuredErrorFunc>(&collect), &messages);
    const int result = xmlSchemaValidateDoc(context, doc);
    xmlSchemaFreeValidCtxt(context);
    xmlFreeDoc(doc);
    // Zero means valid. A positive code means faults and a negative one an internal error; both
    // get the text below.
    if (result == 0)
        return {};
    return QStringLiteral("Plik nie jest zgodny ze schematem e-faktury FA(3):\n") + messages.lines.join(QLatin1Char('\n'));
}

} // namespace qx
