/*
 * Turns a sales document, read into a TextInvoice, into FA(3) XML and saves it. writeFile is the
 * outer step: it checks that the document may still be sent and is of a sales kind, reads it, has
 * xml() build the bytes in memory, commits them to disk and then stores their hash on the header.
 * xml() refuses bad data and sums net and tax by rate before it writes the first element, then
 * writes the elements in the order the schema demands. The shared rate table decides both which
 * rates are accepted and which elements their sums go to.
 */
#include "exchange/KsefInvoiceWriter.h"
#include "qx/FieldNames.h"

#include "exchange/XmlValues.h"
#include "foundation/core/TextHelpers.h"
#include "invoicing/data/InvoicingDataModule.h"
#include "invoicing/documents/KsefState.h"
#include "invoicing/printing/PrintoutRules.h"
#include "invoicing/printing/TextInvoicePrintout.h"
#include "invoicing/registers/DocumentKinds.h"

#include <QDate>
#include <QRegularExpression>
#include <QSaveFile>
#include <QXmlStreamWriter>
#include <array>

namespace qx {

namespace {

using xmlvalue::amount;
using xmlvalue::isNip;
using xmlvalue::joined;

// The order of the sums in the schema.
const char *const kSumOrder[] = {"P_13_1", "P_13_2", "P_13_3", "P_13_4", "P_13_6_1", "P_13_7", "P_13_8", "P_13_10"};

// Holds only a reference, so the stream writer must outlive it. Each start needs a matching end,
// since nothing is closed by scope.
class Xml {
public:
    explicit Xml(QXmlStreamWriter &w) : w_(w) {}
    void text(const char *name, const QString &value) { w_.writeTextElement(QLatin1String(name), value); }
    // Leaves the element out for a blank value, where text() would write it empty.
    void optional(const char *name, const QString &value)
    {
        if (!value.trimmed().isEmpty())
            text(name, value.trimmed());
    }
    void start(const char *name) { w_.writeStartElement(QLatin1String(name)); }
    void end() { w_.writeEndElement(); }

private:
    QXmlStreamWriter &w_;
};

// The form of payment by the words of the payment method: 1 cash, 2 card, 6 transfer.
int paymentForm(const QString &method)
{
    // Stems are matched in lower case, so "Karta płatnicza" gives 2 and "Przelew 14 dni" gives 6.
    // The tests run in order: a text naming both cash and transfer counts as cash. 0 means no form
    // was recognised.
    const QString m = method.toLower();
    if (m.contains(QStringLiteral("gotów")))
        return 1;
    if (m.contains(QStringLiteral("kart")))
        return 2;
    if (m.contains(QStringLiteral("przelew")))
        return 6;
    return 0;
}

} // namespace

std::optional<QByteArray> KsefInvoiceWriter::xml(const TextInvoice &d, const QDateTime &created, QString *error)
{
    auto fail = [&](const QString &why) -> std::optional<QByteArray> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const QString rd = d.RD;
    const bool correction = DocumentKinds::is(rd, &DocumentKind::correction);
    // An advance invoice is known by the exact text of its payment method, not by its register
    // kind.
    const bool advance = d.SPZ.trimmed() == QStringLiteral("Faktura zaliczkowa");
    if (!isNip(text::digitsOnly(d.NIP)))
        return fail(QStringLiteral("Uzupełnij dane o firmie: NIP firmy (10 cyfr)"));
    if (xmlvalue::isoDate(d.DATA).isEmpty())
        return fail(QStringLiteral("Niepoprawna data wystawienia dokumentu: ") + d.DATA);
    if (d.number.trimmed().isEmpty())
        return fail(QStringLiteral("Dokument nie ma numeru"));
    if (d.lines.isEmpty())
        return fail(QStringLiteral("Dokument nie ma pozycji"));
    if (correction && d.correctedNumber.isEmpty())
        return fail(QStringLiteral("Nie znaleziono dokumentu korygowanego (pole Korekta)"));

    const bool foreign = printout::foreignCurrency(d.WALUTA);
    // Amounts are kept in złoty and converted with the rate in L1, so a currency document cannot
    // be written without a positive one.
    if (foreign && d.L1.units() <= 0)
        return fail(QStringLiteral("Dokument w walucie %1 nie ma kursu").arg(d.WALUTA.trimmed()));
    // Amounts meant for the invoice's own currency pass through here; rounding to two decimals
    // comes after the conversion.
    auto money = [&](Money zloty) { return amount(foreign ? printout::inCurrency(zloty, d.L1) : zloty); };
    const QString rate = QString::number(double(d.L1.units()) / Money::UnitsPerZloty, 'f', 4);

    // Sums by rate group, in złoty.
    QHash<QString, std::pair<Money, Money>> sums;
    bool exempt = false, reverse = false;
    for (const TextInvoice::Line &l : d.lines) {
        // Refusing unknown rates here is what lets writeLines use the result of rateOf later
        // without a null test.
        const Rate *r = rateOf(l.SVAT);
        if (!r)
            return fail(QStringLiteral("Pozycja %1 ma stawkę VAT \"%2\", której e-faktura nie zna").arg(l.POZ).arg(l.SVAT.trimmed()));
        // Keyed by the net element, not the rate, so 23 and 22 share P_13_1: lines of 100.00 at 23
        // and 50.00 at 22 give net 150.00 and tax 23.00 + 11.00 = 34.00.
        auto &s = sums[QLatin1String(r->net)];
        s.first += l.WNETTO;
        s.second += l.VAT;
        exempt = exempt || QLatin1String(r->code) == QStringLiteral("ZW");
        reverse = reverse || QLatin1String(r->code) == QStringLiteral("OO");
    }

    QByteArray bytes;
    QXmlStreamWriter w(&bytes);
    Xml x(w);
    w.writeStartDocument();
    // Declared before the root is opened, so it becomes the default namespace and the elements
    // written by bare name below belong to it.
    w.writeDefaultNamespace(QLatin1String(Namespace));
    w.writeStartElement(QLatin1String(Namespace), QStringLiteral("Faktura"));
    x.start("Naglowek");
    w.writeStartElement(QStringLiteral("KodFormularza"));
    w.writeAttribute(QStringLiteral("kodSystemowy"), QStringLiteral("FA (3)"));
    w.writeAttribute(QStringLiteral("wersjaSchemy"), QStringLiteral("1-0E"));
    w.writeCharacters(QStringLiteral("FA"));
    w.writeEndElement();
    x.text("WariantFormularza", QStringLiteral("3"));
    // The pattern writes a literal Z, so the time must be turned to UTC first: 14:30 at UTC+2 is
    // written as 12:30:00Z.
    x.text("DataWytworzeniaFa", created.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'")));
    x.text("SystemInfo", QStringLiteral("fakturnik"));
    x.end();

    x.start("Podmiot1");
    x.start("DaneIdentyfikacyjne");
    x.text("NIP", text::digitsOnly(d.NIP));
    x.text("Nazwa", joined({d.NAZWA1, d.NAZWA2}, QStringLiteral(" ")));
    x.end();
    x.start("Adres");
    x.text("KodKraju", QStringLiteral("PL"));
    QString street = joined({d.ULICA, d.NUMER}, QStringLiteral(" "));
    // "Polna", "5" and "2" become "Polna 5/2".
    if (!d.LOKAL.trimmed().isEmpty())
        street += QLatin1Char('/') + d.LOKAL.trimmed();
    const QString town = joined({d.KOD, d.POCZTA.trimmed().isEmpty() ? d.MIEJSCOWOSC : d.POCZTA}, QStringLiteral(" "));
    // AdresL1 must be there, so without a street the town takes its place and AdresL2 is skipped,
    // not repeated.
    x.text("AdresL1", street.isEmpty() ? town : street);
    if (!street.isEmpty())
        x.optional("AdresL2", town);
    x.end();
    x.end();

    x.start("Podmiot2");
    x.start("DaneIdentyfikacyjne");
    const QString buyerNip = text::digitsOnly(d.ONIP);
    // The buyer gets exactly one identifier. The digits decide whether it is a NIP ("PL
    // 123-456-78-90" is), but NrID takes the text as entered without spaces, so the country
    // letters of a foreign number are kept.
    if (isNip(buyerNip))
        x.text("NIP", buyerNip);
    else if (!text::removeSpaces(d.ONIP).isEmpty())
        x.text("NrID", text::removeSpaces(d.ONIP));
    else
        x.text("BrakID", QStringLiteral("1"));
    x.optional("Nazwa", joined({d.ONAZ1, d.ONAZ2}, QStringLiteral(" ")));
    x.end();
    const QString buyerTown = joined({d.OKOD, d.OMIEJSC}, QStringLiteral(" "));
    if (!d.OUL.trimmed().isEmpty() || !buyerTown.isEmpty()) {
        x.start("Adres");
        x.text("KodKraju", QStringLiteral("PL"));
        x.text("AdresL1", d.OUL.trimmed().isEmpty() ? buyerTown : d.OUL.trimmed());
        if (!d.OUL.trimmed().isEmpty())
            x.optional("AdresL2", buyerTown);
        x.end();
    }
    x.text("JST", QStringLiteral("2"));
    x.text("GV", QStringLiteral("2"));
    x.end();

    x.start("Fa");
    x.text("KodWaluty", foreign ? text::removeSpaces(d.WALUTA).toUpper() : QStringLiteral("PLN"));
    x.text("P_1", xmlvalue::isoDate(d.DATA));
    x.text("P_2", d.number.trimmed());
    if (!xmlvalue::isoDate(d.DATAS).isEmpty() && d.DATAS.trimmed() != d.DATA.trimmed())
        x.text("P_6", xmlvalue::isoDate(d.DATAS));
    // Walks the schema's order because a QHash has none of its own. A group with no lines is
    // skipped; one whose lines cancel out to zero is still written.
    for (const char *net : kSumOrder) {
        const auto it = sums.constFind(QLatin1String(net));
        if (it == sums.cend())
            continue;
        // The last match wins, which does no harm: rates that share a net element share the tax
        // element too, as 23 and 22 share P_14_1.
        const Rate *r = nullptr;
        for (const Rate *candidate : rates())
            if (QLatin1String(candidate->net) == QLatin1String(net))
                r = candidate;
        x.text(net, money(it->first));
        if (r->tax) {
            x.text(r->tax, money(it->second));
            // The tax of a currency invoice is written twice: converted in P_14_1, for example,
            // and in złoty in P_14_1W.
            if (foreign)
                x.text((QLatin1String(r->tax) + QLatin1Char('W')).toLatin1().constData(), amount(it->second));
        }
    }
    x.text("P_15", money(d.KWOTA));
    // An advance invoice gives its rate once, here; other currency invoices repeat it on each line
    // as KursWaluty.
    if (foreign && advance)
        x.text("KursWalutyZ", rate);
    x.start("Adnotacje");
    x.text("P_16", d.B2 ? QStringLiteral("1") : QStringLiteral("2"));
    x.text("P_17", QStringLiteral("2"));
    // One line with the OO rate is enough to set this for the whole invoice.
    x.text("P_18", reverse ? QStringLiteral("1") : QStringLiteral("2"));
    x.text("P_18A", QStringLiteral("2"));
    x.start("Zwolnienie");
    // The same holds for ZW: a single exempt line brings in P_19 with its legal ground, and P_19N
    // is written only when there is none.
    if (exempt) {
        x.text("P_19", QStringLiteral("1"));
        x.text("P_19A", QStringLiteral("Art. 43 ust. 1 ustawy o podatku od towarów i usług"));
    } else {
        x.text("P_19N", QStringLiteral("1"));
    }
    x.end();
    x.start("NoweSrodkiTransportu");
    x.text("P_22N", QStringLiteral("1"));
    x.end();
    x.text("P_23", QStringLiteral("2"));
    x.start("PMarzy");
    x.text("P_PMarzyN", QStringLiteral("1"));
    x.end();
    x.end();
    x.text("RodzajFaktury", correction ? QStringLiteral("KOR") : advance ? QStringLiteral("ZAL") : QStringLiteral("VAT"));
    if (correction) {
        x.optional("PrzyczynaKorekty", d.TYT2);
        x.start("DaneFaKorygowanej");
        x.text("DataWystFaKorygowanej", xmlvalue::isoDate(d.correctedDate));
        x.text("NrFaKorygowanej", d.correctedNumber);
        // The corrected invoice's KSeF number when it has one; otherwise it was not in KSeF.
        if (KsefState::isValidNumber(d.correctedKsef)) {
            x.text("NrKSeF", QStringLiteral("1"));
            x.text("NrKSeFFaKorygowanej", d.correctedKsef);
        } else {
            x.text("NrKSeFN", QStringLiteral("1"));
        }
        x.end();
    }
    // The lines: of the invoice, or of the order an advance invoice is paid for.
    struct LineElements {
        // One set of element names for each layout, so writeLines can fill both from the same
        // values: P_11 of an invoice line is P_11NettoZ of an order line.
        const char *line, *number, *name, *unit, *quantity, *price, *net, *vat, *rate;
    };
    const LineElements invoiceLine{"FaWiersz", "NrWierszaFa", "P_7", "P_8A", "P_8B", "P_9A", "P_11", "P_11Vat", "P_12"};
    const LineElements orderLine{"ZamowienieWiersz", "NrWierszaZam", "P_7Z", "P_8AZ", "P_8BZ", "P_9AZ", "P_11NettoZ", "P_11VatZ", "P_12Z"};
    auto writeLines = [&](const LineElements &e) {
        int n = 0;
        for (const TextInvoice::Line &l : d.lines) {
            x.start(e.line);
            x.text(e.number, QString::number(++n));
            x.optional(e.name, l.NAZWA);
            if (!advance) {
                x.optional("Indeks", l.INDEKS);
                x.optional("PKWiU", l.KWIU);
            }
            x.optional(e.unit, l.JM);
            // XML decimals need a dot, so "2,5" goes out as "2.5".
            x.text(e.quantity, printout::quantityText(l.ILOSC).replace(u',', u'.'));
            // The unit price the line's value comes from: after its discount, when it has one.
            const Money price = l.BON.isZero() ? l.CENA : l.L1;
            x.text(e.price, foreign ? amount(printout::inCurrency(price, d.L1)) : amount(price));
            x.text(e.net, money(l.WNETTO));
            x.text(e.vat, money(l.VAT));
            x.text(e.rate, QLatin1String(rateOf(l.SVAT)->value));
            if (!advance && foreign)
                x.text("KursWaluty", rate);
            // On a correction, a line with a blank KOREKTA shows the state before the change; the
            // others show the state after it.
            if (correction && !advance && l.KOREKTA.trimmed().isEmpty())
                x.text("StanPrzed", QStringLiteral("1"));
            x.end();
        }
    };
    // The schema puts invoice lines before the payment and order lines after it, hence the two
    // separate calls of writeLines.
    if (!advance)
        writeLines(invoiceLine);
    x.start("Platnosc");
    if (!xmlvalue::isoDate(d.TERMINZ).isEmpty()) {
        x.start("TerminPlatnosci");
        x.text("Termin", xmlvalue::isoDate(d.TERMINZ));
        x.end();
    }
    // Words that match no form are passed on as text. An advance invoice is left out of that,
    // because its SPZ holds the marker tested above and not a way of paying.
    if (const int form = paymentForm(d.SPZ); form > 0) {
        x.text("FormaPlatnosci", QString::number(form));
    } else if (!d.SPZ.trimmed().isEmpty() && !advance) {
        x.text("PlatnoscInna", QStringLiteral("1"));
        x.text("OpisPlatnosci", d.SPZ.trimmed());
    }
    const QString account = text::removeSpaces(d.A1);
    // Measured without spaces: a Polish account of 26 digits passes, while a text outside 10 to 34
    // characters drops the whole element, bank name included.
    if (account.size() >= 10 && account.size() <= 34) {
        x.start("RachunekBankowy");
        x.text("NrRB", account);
        x.optional("NazwaBanku", d.ZBANK);
        x.end();
    }
    x.end();
    if (advance) {
        x.start("Zamowienie");
        x.text("WartoscZamowienia", money(d.KWOTA));
        writeLines(orderLine);
        x.end();
    }
    x.end(); // Fa
    w.writeEndElement();
    w.writeEndDocument();
    return bytes;
}

std::optional<QString> KsefInvoiceWriter::writeFile(InvoicingDataModule &dm, const QString &fileName, QString *error)
{
    auto fail = [&](const QString &why) -> std::optional<QString> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (!KsefState::mayBeSent(dm.headers))
        return fail(QStringLiteral("Faktura została już wysłana do KSeF: jej plik XML nie może się zmienić"));
    // The first letter of RD decides. The empty test is needed because contains() is true for an
    // empty string.
    const QString kind = dm.headers.string(fld::RD).left(1);
    if (kind.isEmpty() || !QStringLiteral("AB").contains(kind))
        return fail(QStringLiteral("E-faktura powstaje z dokumentu sprzedaży (faktura, korekta, faktura zaliczkowa)"));
    const TextInvoice doc = TextInvoice::read(dm);
    const auto bytes = xml(doc, QDateTime::currentDateTime(), error);
    // xml() has already set the reason, so it is passed up unchanged.
    if (!bytes)
        return std::nullopt;
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failure at any
    // step, a short write included, leaves an earlier file of that name as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size() || !file.commit())
        return fail(QStringLiteral("Nie można zapisać pliku %1: %2").arg(fileName, file.errorString()));
    // Taken from the very bytes written and stored only after the commit, so the header gets no
    // hash of a file that was not saved. If storing it fails, the file stays on disk and the
    // message says so.
    const QString hash = KsefState::fileHash(*bytes);
    if (!KsefState::setFileHash(dm.headers, hash))
        return fail(QStringLiteral("Plik zapisano, ale nie zapisano skrótu pliku w dokumencie: ") + dm.headers.lastError());
    return hash;
}

} // namespace qx
