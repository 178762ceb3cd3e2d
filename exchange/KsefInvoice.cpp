/*
 * Turns the bytes of an e-invoice into a KsefInvoice, or gives nothing and a reason. The parser
 * has the schema checked, hashes the bytes, walks the XML once while keeping the path of open
 * elements, and then tests kind, currency, presence of lines and totals in that order. The sums of
 * the file are kept under their element names, so the last test can hold them against the lines
 * and against the amount due. An invoice that is returned has therefore passed all these tests.
 */
#include "exchange/KsefInvoice.h"

#include "exchange/KsefInvoiceWriter.h"
#include "exchange/SchemaValidator.h"
#include "foundation/core/Decimal.h"
#include "invoicing/documents/KsefState.h"

#include <QStringList>
#include <QXmlStreamReader>

// What a supplier's e-invoice says, read without touching any data: the fuzz targets build this
// part by itself.

namespace qx {

namespace {

// Text that Decimal cannot read becomes a default Money, not an error. A line value or rate sum
// lost this way can still show up in totalsError(), but a unit price is compared with nothing
// there.
Money moneyOf(const QString &text)
{
    const auto d = Decimal::fromString(text.trimmed());
    return d ? Money::fromDecimal(*d) : Money();
}

} // namespace

// Adds the sums the file states, not its lines; totalsError() is what ties the two together.
Money KsefInvoice::net() const
{
    Money sum;
    for (const Money &m : netSums)
        sum += m;
    return sum;
}

// With no P_14_x element the result is zero, so an invoice without tax passes when its net equals
// P_15.
Money KsefInvoice::vat() const
{
    Money sum;
    for (const Money &m : taxSums)
        sum += m;
    return sum;
}

// Two checks, both exact to the last digit: lines against each P_13_x sum, then net plus VAT
// against P_15. Lines of 60.00 and 40.00 under one element need a sum of 100.00 there; with VAT of
// 23.00 the amount due must be 123.00. VAT is not recalculated from the rates here.
QString KsefInvoice::totalsError() const
{
    QMap<QString, Money> fromLines;
    for (const Line &l : lines) {
        const auto *rate = KsefInvoiceWriter::rateOfValue(l.rate);
        // A rate without an entry has no P_13_x element to be added to, so the check stops at the
        // first such line.
        if (!rate)
            return QStringLiteral("Pozycja \"%1\" ma stawkę \"%2\", której program nie przyjmuje").arg(l.name, l.rate);
        fromLines[QLatin1String(rate->net)] += l.net;
    }
    // The names come from both sides, so a sum that no line supports is found as well as lines
    // without a sum. A name missing on one side counts as zero there, which lets a stated sum of
    // 0.00 pass without lines.
    QStringList elements = fromLines.keys();
    for (const QString &k : netSums.keys())
        if (!elements.contains(k))
            elements << k;
    for (const QString &k : elements)
        if (fromLines.value(k) != netSums.value(k))
            return QStringLiteral("Suma wartości netto pozycji (%1) nie zgadza się z %2 faktury (%3)")
                .arg(fromLines.value(k).formatPlain(), k, netSums.value(k).formatPlain());
    if (net() + vat() != gross)
        return QStringLiteral("Suma netto i VAT (%1 + %2) nie zgadza się z kwotą należności P_15 (%3)")
            .arg(net().formatPlain(), vat().formatPlain(), gross.formatPlain());
    return {};
}

std::optional<KsefInvoice> KsefInvoice::parse(const QByteArray &xml, QString *error)
{
    // The caller may pass a null error; on success the string is not written here.
    auto fail = [&](const QString &why) -> std::optional<KsefInvoice> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    // Comes first because the walk below checks no structure of its own and simply ignores names
    // it does not know.
    if (const QString wrong = SchemaValidator::ksefInvoiceErrors(xml); !wrong.isEmpty())
        return fail(wrong);
    KsefInvoice inv;
    // Taken from the raw bytes, so the same invoice saved with other spacing has another hash.
    inv.hash = KsefState::fileHash(xml);
    QXmlStreamReader r(xml);
    QStringList path;
    // Points into inv.lines and is taken again after every append, since an append may move the
    // elements. It is null outside a FaWiersz.
    KsefInvoice::Line *line = nullptr;
    while (!r.atEnd()) {
        const auto token = r.readNext();
        if (token == QXmlStreamReader::StartElement) {
            // The path holds the names of the open elements, the current one last. Every start
            // must be matched by one removal, either in the end branch or right after
            // readElementText.
            path << r.name().toString();
            const QString name = path.last();
            const QString parent = path.size() > 1 ? path[path.size() - 2] : QString();
            if (name == QStringLiteral("FaWiersz")) {
                inv.lines.append(KsefInvoice::Line());
                line = &inv.lines.last();
                continue;
            }
            // These elements have children that the loop must visit. If a container were missing
            // from this list, readElementText would skip its children and their values would be
            // lost.
            const bool leaf = name != QStringLiteral("DaneIdentyfikacyjne") && name != QStringLiteral("Adres")
                && name != QStringLiteral("Fa") && name != QStringLiteral("Podmiot1") && name != QStringLiteral("Podmiot2")
                && name != QStringLiteral("Platnosc") && name != QStringLiteral("TerminPlatnosci")
                && name != QStringLiteral("Adnotacje") && name != QStringLiteral("Zwolnienie");
            if (!leaf)
                continue;
            const bool inSeller = path.contains(QStringLiteral("Podmiot1"));
            const bool inFa = path.contains(QStringLiteral("Fa"));
            const bool inLine = path.contains(QStringLiteral("FaWiersz"));
            if (!inSeller && !inFa)
                continue;
            // This call also consumes the closing tag, so the end branch never sees it and the
            // name has to leave the path here. The name and parent were copied before that and
            // stay usable.
            const QString text = r.readElementText(QXmlStreamReader::SkipChildElements);
            path.removeLast();
            if (inSeller) {
                if (name == QStringLiteral("NIP"))
                    inv.sellerNip = text;
                else if (name == QStringLiteral("Nazwa"))
                    inv.sellerName = text;
                else if (name == QStringLiteral("AdresL1") && parent == QStringLiteral("Adres"))
                    inv.sellerAddress = text;
                else if (name == QStringLiteral("AdresL2") && parent == QStringLiteral("Adres"))
                    inv.sellerTown = text;
            } else if (inLine && line) {
                if (name == QStringLiteral("P_7"))
                    line->name = text;
                else if (name == QStringLiteral("P_8A"))
                    line->unit = text;
                else if (name == QStringLiteral("P_8B"))
                    line->quantity = text.toDouble();
                else if (name == QStringLiteral("P_9A"))
                    line->price = moneyOf(text);
                else if (name == QStringLiteral("P_11"))
                    line->net = moneyOf(text);
                else if (name == QStringLiteral("P_12"))
                    line->rate = text;
            } else if (parent == QStringLiteral("Fa")) {
                // Only direct children of Fa count here, so a like-named element deeper down
                // cannot overwrite a header value. P_14_ names ending in W stay out of taxSums,
                // because vat() would otherwise add them to the tax.
                if (name == QStringLiteral("KodWaluty"))
                    inv.currency = text;
                else if (name == QStringLiteral("P_1"))
                    inv.issueDate = text;
                else if (name == QStringLiteral("P_2"))
                    inv.number = text;
                else if (name == QStringLiteral("P_6"))
                    inv.saleDate = text;
                else if (name == QStringLiteral("P_15"))
                    inv.gross = moneyOf(text);
                else if (name == QStringLiteral("RodzajFaktury"))
                    inv.kind = text;
                else if (name.startsWith(QStringLiteral("P_13_")))
                    inv.netSums[name] = moneyOf(text);
                else if (name.startsWith(QStringLiteral("P_14_")) && !name.endsWith(QLatin1Char('W')))
                    inv.taxSums[name] = moneyOf(text);
            } else if (name == QStringLiteral("Termin") && path.contains(QStringLiteral("Platnosc"))) {
                // With several payment terms the last one read stays.
                inv.dueDate = text;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (!path.isEmpty())
                path.removeLast();
            if (r.name() == QStringLiteral("FaWiersz"))
                line = nullptr;
        }
    }
    // The loop also ends on a reading error, so what was collected may be incomplete until this
    // test has passed.
    if (r.hasError())
        return fail(QStringLiteral("Błąd odczytu pliku XML: ") + r.errorString());
    if (inv.kind != QStringLiteral("VAT"))
        return fail(QStringLiteral("Przyjmowane są faktury VAT; ten plik to faktura rodzaju %1").arg(inv.kind));
    if (inv.currency != QStringLiteral("PLN"))
        return fail(QStringLiteral("Przyjmowane są faktury w złotych; ten plik jest w walucie %1").arg(inv.currency));
    if (inv.lines.isEmpty())
        return fail(QStringLiteral("Faktura nie ma pozycji (FaWiersz)"));
    if (const QString wrong = inv.totalsError(); !wrong.isEmpty())
        return fail(QStringLiteral("Sumy faktury się nie zgadzają: ") + wrong);
    return inv;
}

} // namespace qx
