/*
 * Builds a JPK_FA XML document for one register and a span of issue dates, in schema version 1 or
 * 4. writeFile() gives write() a file that is replaced only on success. write() checks the options
 * and company data, then walks headers and their lines in step, in one pass over both tables. An
 * invoice element needs the sums of its lines, yet the rows must follow all invoices in the file,
 * so rows go to a temporary spool that is copied in afterwards. A Version record decides which
 * elements appear, and Writer's two stream pointers must be set before its methods run.
 */
#include "exchange/JpkFaWriter.h"
#include "qx/FieldNames.h"

#include "foundation/company/TaxOffices.h"
#include "foundation/core/Decimal.h"
#include "foundation/core/Progress.h"
#include "exchange/XmlValues.h"
#include "foundation/core/TextHelpers.h"
#include "foundation/store/Table.h"
#include "invoicing/data/InvoicingDataModule.h"
#include "invoicing/printing/PrintoutRules.h"
#include "invoicing/registers/DocumentKinds.h"
#include "foundation/registers/NumberMask.h"

#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QXmlStreamWriter>
#include <array>

namespace qx {

namespace {

using xmlvalue::amount;
using xmlvalue::isoDate;
using xmlvalue::isNip;
using xmlvalue::joined;

// What differs between the two versions: namespaces, codes and the elements one has and the
// other has not.
struct Version {
    int number;
    const char *ns;
    const char *etd;
    const char *systemCode;
    const char *variant;
    bool currencyPerInvoice; // KodWaluty in each Faktura (else DomyslnyKodWaluty in the header)
    bool typeAttribute;      // typ="G" on Faktura and FakturaWiersz
    bool regonAndPost;       // REGON in IdentyfikatorPodmiotu and Poczta in the address
    bool rateTable;          // StawkiPodatku
    bool advanceSums;        // ZALZaplata, ZALPodatek
    bool correctionPeriodRequired;
    bool splitPaymentFlags;  // P_18A, P_22
};

// The initialisers are positional and end in seven adjacent bools, so a new flag must be added at
// the same place here and in the struct, or the later ones silently shift.
const Version kVersions[] = {
    {1, "http://jpk.mf.gov.pl/wzor/2016/03/09/03095/", "http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2016/01/25/eD/DefinicjeTypy/",
     "JPK_FA (1)", "1", false, true, true, true, true, true, false},
    {4, "http://jpk.mf.gov.pl/wzor/2022/02/17/02171/", "http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2018/08/24/eD/DefinicjeTypy/",
     "JPK_FA (4)", "4", true, false, false, false, false, false, true},
};

// Gives null for a number not in the table. The pointer refers to static data, so it stays valid
// for the whole run and may be kept by reference in Writer.
const Version *versionOf(int number)
{
    for (const Version &v : kVersions)
        if (v.number == number)
            return &v;
    return nullptr;
}

// The rate groups in the order the invoice writes them: the rates that fall in each, and its
// elements. Groups 4 and 5 take the lines no rate names (4 when declared as reverse charge).
struct RateGroup {
    // Also the index into InvoiceSums::net and tax, so it must stay below the size of those arrays
    // (8).
    int number;
    // Unused places are null and have to be skipped before comparing.
    std::array<const char *, 2> rates;
    const char *net;
    const char *tax; // written with the net sum; the schema asks for it after P_13_1..5
};

// The order here is the order of the P_13/P_14 elements in the file. Groups 6 and 7 have no tax
// element, hence the null, which must be tested before the name is used.
const RateGroup kGroups[] = {
    {1, {"23", "22"}, "P_13_1", "P_14_1"}, {2, {"8", "7"}, "P_13_2", "P_14_2"}, {3, {"5", "3"}, "P_13_3", "P_14_3"},
    {4, {nullptr, nullptr}, "P_13_4", "P_14_4"}, {5, {nullptr, nullptr}, "P_13_5", "P_14_5"},
    {6, {"0", nullptr}, "P_13_6", nullptr},     {7, {"ZW", nullptr}, "P_13_7", nullptr},
};

// The P_12 values each version's schema has, by the rate code as stored (upper case).
struct RateValue {
    const char *rate;
    const char *value;
    // The lowest version that has the value: "OO" gives "oo" in version 4 and nothing in version
    // 1.
    int sinceVersion;
};

const RateValue kRateValues[] = {
    {"23", "23", 1}, {"22", "22", 1}, {"8", "8", 1},   {"7", "7", 1},   {"5", "5", 1},   {"3", "3", 1},
    {"0", "0", 1},   {"ZW", "zw", 1}, {"4", "4", 4},   {"OO", "oo", 4}, {"NP", "np", 4},
};

// Makes stored rates comparable with the tables: " zw " becomes "ZW". Both the group and the P_12
// value are looked up by this key, so they agree on what counts as the same rate.
QString rateKey(const QString &rate) { return text::removeSpaces(rate).toUpper(); }

// "RRRR.MM.DD" read by position (the date parser is slow for a year of documents).
QDate dateOf(const QString &stored)
{
    // Only the length and the two dots are checked here; "2022.03.09" passes, "2022-03-09" gives
    // an invalid date.
    if (stored.size() != 10 || stored.at(4) != u'.' || stored.at(7) != u'.')
        return {};
    bool y = false, m = false, d = false;
    const QDate date(stored.left(4).toInt(&y), stored.mid(5, 2).toInt(&m), stored.mid(8, 2).toInt(&d));
    // A part that is not a number makes the date invalid here, and an impossible one such as month
    // 13 is already invalid from QDate. Callers therefore need only isValid().
    return y && m && d ? date : QDate();
}

// Writes an element with its text; an optional one only when the text is not empty.
class Xml {
public:
    // Keeps a reference to the stream, which must outlive this object. Several Xml objects may
    // share one stream with different namespaces, since the open elements are tracked by the
    // stream and not here.
    Xml(QXmlStreamWriter &w, const QString &ns) : w_(w), ns_(ns) {}
    // Writes the element even when the value is empty, and without trimming; optional() does both
    // differently.
    void text(const QString &name, const QString &value) { w_.writeTextElement(ns_, name, value); }
    void optional(const QString &name, const QString &value)
    {
        if (!value.trimmed().isEmpty())
            text(name, value.trimmed());
    }
    void flag(const QString &name, bool value) { text(name, value ? QStringLiteral("true") : QStringLiteral("false")); }
    void start(const QString &name) { w_.writeStartElement(ns_, name); }
    void end() { w_.writeEndElement(); }

private:
    QXmlStreamWriter &w_;
    QString ns_;
};

struct Company {
    QString rp, nazwa1, nazwa2, nazwisko, imie, nip, regon, woj, powiat, gmina, ulica, numer, lokal, miejscowosc, kod,
        poczta, urzad;

    static Company read(const Table &c)
    {
        // A company table that is not open reads as empty strings, so missingCompanyData() reports
        // the fields as missing instead of the read failing.
        auto s = [&](const QString &f) { return c.isOpen() ? c.string(f).trimmed() : QString(); };
        // Positional: the order must match the member declaration above. The tax office code comes
        // from ZAPAS1 with its spaces removed, because it is later compared as exactly four
        // digits.
        return {s(fld::RP),    s(fld::NAZWA1),      s(fld::NAZWA2), s(fld::NAZWISKO), s(fld::IMIE),
                s(fld::NIP),   s(fld::REGON),       s(fld::WOJEWODZTWO), s(fld::POWIAT), s(fld::GMINA),
                s(fld::ULICA), s(fld::NUMER),       s(fld::LOKAL),  s(fld::MIEJSCOWOSC), s(fld::KOD),
                s(fld::POCZTA), text::removeSpaces(s(fld::ZAPAS1))};
    }
    QString fullName() const
    {
        // With RP equal to "F" the name is surname and first name; otherwise it is the two company
        // name fields. P_3C on the invoices uses the company name fields in both cases.
        return rp == QStringLiteral("F") ? joined({nazwisko, imie}, QStringLiteral(" "))
                                         : joined({nazwa1, nazwa2}, QStringLiteral("  "));
    }
    QString address() const
    {
        // Street and number first, then the flat after a slash: Polna, 5 and 2 give "Polna 5/2",
        // followed by the postal code and POCZTA. MIEJSCOWOSC is not part of this text.
        QString a = joined({ulica, numer}, QStringLiteral(" "));
        if (!lokal.isEmpty())
            a += QLatin1Char('/') + lokal;
        return joined({a, kod, poczta}, QStringLiteral(" "));
    }
};

// One invoice's sums by rate group and its flags, from its lines.
struct InvoiceSums {
    // Indexed by RateGroup::number, 1 to 7; place 0 stays unused. The tax of groups 6 and 7 is
    // summed too but has no element to go to.
    std::array<Money, 8> net{}, tax{};
    bool reverseCharge = false, exempt = false;
};

// Writes the parts of the document for one run. The data module, options and version are held by
// reference and must outlive it. Attributes go straight to the stream pointers because Xml has no
// call for them, so the Xml passed in must wrap the same stream: writer for header(), subject()
// and invoice(), spool for row().
struct Writer {
    InvoicingDataModule &dm;
    const JpkFaWriter::Options &o;
    const Version &v;
    Company company;
    QString mask;
    // Initialised from dm, which is declared before it; members are built in declaration order, so
    // it must stay below dm.
    printout::CorrectedDocuments corrected{dm};

    void header(Xml &x) const
    {
        x.start(QStringLiteral("Naglowek"));
        x.start(QStringLiteral("KodFormularza"));
        // Attributes of the element just started.
        writer->writeAttribute(QStringLiteral("kodSystemowy"), QLatin1String(v.systemCode));
        writer->writeAttribute(QStringLiteral("wersjaSchemy"), QStringLiteral("1-0"));
        writer->writeCharacters(QStringLiteral("JPK_FA"));
        x.end();
        x.text(QStringLiteral("WariantFormularza"), QLatin1String(v.variant));
        x.text(QStringLiteral("CelZlozenia"), QStringLiteral("1"));
        // A caller that sets a valid creation time gets the same header on every run; otherwise
        // the current time is used.
        const QDateTime created = o.created.isValid() ? o.created : QDateTime::currentDateTime();
        x.text(QStringLiteral("DataWytworzeniaJPK"), created.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")));
        x.text(QStringLiteral("DataOd"), o.from.toString(Qt::ISODate));
        x.text(QStringLiteral("DataDo"), o.to.toString(Qt::ISODate));
        if (!v.currencyPerInvoice)
            x.text(QStringLiteral("DomyslnyKodWaluty"), QStringLiteral("PLN"));
        x.text(QStringLiteral("KodUrzedu"), company.urzad);
        x.end();
    }

    void subject(Xml &x) const
    {
        // A second view of the same stream, so its elements nest inside those opened through x
        // while carrying the definition types' namespace.
        Xml etd(*writer, QLatin1String(v.etd));
        // Version (1) takes the identification from the definition types, (4) defines its own.
        Xml &id = v.regonAndPost ? etd : x;
        x.start(QStringLiteral("Podmiot1"));
        x.start(QStringLiteral("IdentyfikatorPodmiotu"));
        id.text(QStringLiteral("NIP"), text::digitsOnly(company.nip));
        id.text(QStringLiteral("PelnaNazwa"), company.fullName());
        // Only a REGON of 9 or 14 characters is written. Any other length leaves the element out
        // and does not stop the file.
        if (v.regonAndPost && (company.regon.size() == 9 || company.regon.size() == 14))
            id.text(QStringLiteral("REGON"), company.regon);
        x.end();
        x.start(QStringLiteral("AdresPodmiotu"));
        etd.text(QStringLiteral("KodKraju"), QStringLiteral("PL"));
        etd.text(QStringLiteral("Wojewodztwo"), company.woj);
        etd.text(QStringLiteral("Powiat"), company.powiat);
        etd.text(QStringLiteral("Gmina"), company.gmina);
        etd.optional(QStringLiteral("Ulica"), company.ulica);
        etd.text(QStringLiteral("NrDomu"), company.numer);
        etd.optional(QStringLiteral("NrLokalu"), company.lokal);
        etd.text(QStringLiteral("Miejscowosc"), company.miejscowosc);
        etd.text(QStringLiteral("KodPocztowy"), company.kod);
        if (v.regonAndPost)
            etd.text(QStringLiteral("Poczta"), company.poczta);
        x.end();
        x.end();
    }

    // The number of a corrected invoice as printed; number/month/year from NRDZ1 when that
    // document is not on file.
    std::pair<QString, QString> correctedNumberAndPeriod(const Table &h)
    {
        // The period is cut from the stored date: "2022.03.15" gives "2022-03".
        if (const auto found = corrected.find(h))
            return {found->number, found->date.left(4) + QLatin1Char('-') + found->date.mid(5, 2)};
        // NRDZ1 holds the year in the first four places, the month in the next two and the number
        // after them: "202203   12" gives "12/03/2022" and the period "2022-03".
        const QString key = h.string(fld::NRDZ1);
        return {text::removeSpaces(key.mid(6)) + QLatin1Char('/') + key.mid(4, 2) + QLatin1Char('/') + key.left(4),
                key.left(4) + QLatin1Char('-') + key.mid(4, 2).trimmed()};
    }

    // Called after all lines of the document have been read, because the group sums and the P_18
    // and P_19 flags come from them. The elements are written in the fixed order the schema
    // expects, so a new one has to go at its place in the sequence.
    void invoice(Xml &x, const Table &h, const QString &number, const InvoiceSums &sums)
    {
        // Stays false in version 1, whose header declares PLN for the whole file; its amounts are
        // therefore written in złoty as stored.
        const bool foreign = v.currencyPerInvoice && printout::foreignCurrency(h.string(fld::WALUTA));
        const Money rate = h.money(fld::L1);
        // Version (4) writes an invoice in its currency: the stored złoty at the document's rate.
        auto money = [&](Money zloty) { return amount(foreign ? printout::inCurrency(zloty, rate) : zloty); };
        x.start(QStringLiteral("Faktura"));
        if (v.typeAttribute)
            writer->writeAttribute(QStringLiteral("typ"), QStringLiteral("G"));
        if (v.currencyPerInvoice)
            x.text(QStringLiteral("KodWaluty"), foreign ? text::removeSpaces(h.string(fld::WALUTA)).toUpper() : QStringLiteral("PLN"));
        const QString data = h.string(fld::DATA);
        x.text(QStringLiteral("P_1"), isoDate(data));
        x.text(QStringLiteral("P_2A"), number);
        x.optional(QStringLiteral("P_3A"), joined({h.string(fld::ONAZ1), h.string(fld::ONAZ2)}, QStringLiteral(" ")));
        x.optional(QStringLiteral("P_3B"), joined({joined({h.string(fld::OUL), h.string(fld::OKOD)}, QStringLiteral(" ")),
                                                   h.string(fld::OMIEJSC)},
                                                  QStringLiteral("  ")));
        x.text(QStringLiteral("P_3C"), joined({company.nazwa1, company.nazwa2}, QStringLiteral("  ")));
        x.text(QStringLiteral("P_3D"), company.address());
        x.text(QStringLiteral("P_4B"), text::digitsOnly(company.nip));
        const QString buyer = text::digitsOnly(h.string(fld::ONIP));
        // Version 1 writes the buyer's number only when isNip() accepts it; version 4 writes
        // whatever digits there are. A buyer with no digits gets no P_5B in either.
        if (v.number == 1 ? isNip(buyer) : !buyer.isEmpty())
            x.text(QStringLiteral("P_5B"), buyer);
        const QDate issued = dateOf(data), sold = dateOf(h.string(fld::DATAS));
        // The sale date appears only when it differs from the issue date. An unreadable DATAS
        // drops the element, while an unreadable DATA has already stopped the export in write().
        if (issued.isValid() && sold.isValid() && issued != sold)
            x.text(QStringLiteral("P_6"), isoDate(h.string(fld::DATAS)));
        for (const RateGroup &g : kGroups) {
            // A group whose lines net to zero is left out whole, so an invoice carries only the
            // groups it uses.
            if (sums.net[g.number].isZero())
                continue;
            x.text(QLatin1String(g.net), money(sums.net[g.number]));
            if (g.tax)
                x.text(QLatin1String(g.tax), money(sums.tax[g.number]));
            // Groups 1 to 4 all have a tax name, so building the name with the W suffix, such as
            // P_14_1W, never meets the null of groups 6 and 7. The amount is the stored one, not
            // converted.
            if (foreign && g.number <= 4) // the tax of a currency invoice also in złoty
                x.text(QLatin1String(g.tax) + QLatin1Char('W'), amount(sums.tax[g.number]));
        }
        // The total comes from the header's KWOTA and is not recomputed from the lines.
        x.text(QStringLiteral("P_15"), money(h.money(fld::KWOTA)));
        x.flag(QStringLiteral("P_16"), h.value(fld::B2).toBool());
        x.flag(QStringLiteral("P_17"), false);
        x.flag(QStringLiteral("P_18"), sums.reverseCharge);
        if (v.splitPaymentFlags)
            x.flag(QStringLiteral("P_18A"), false);
        x.flag(QStringLiteral("P_19"), sums.exempt);
        x.flag(QStringLiteral("P_20"), false);
        x.flag(QStringLiteral("P_21"), false);
        if (v.splitPaymentFlags)
            x.flag(QStringLiteral("P_22"), false);
        x.flag(QStringLiteral("P_23"), false);
        x.flag(QStringLiteral("P_106E_2"), false);
        x.flag(QStringLiteral("P_106E_3"), false);
        const QString rd = h.string(fld::RD);
        const bool correction = DocumentKinds::is(rd, &DocumentKind::correction);
        const bool advance = h.string(fld::SPZ).trimmed() == QStringLiteral("Faktura zaliczkowa");
        // Correction is tested first, so a correcting document whose SPZ says "Faktura zaliczkowa"
        // is still written as KOREKTA.
        x.text(QStringLiteral("RodzajFaktury"), correction ? QStringLiteral("KOREKTA")
                                                 : advance ? QStringLiteral("ZAL")
                                                           : QStringLiteral("VAT"));
        if (correction) {
            const auto [corrected, period] = correctedNumberAndPeriod(h);
            const QString reason = h.string(fld::TYT2).trimmed();
            // Version 4 always gets a reason, "Korekta" when TYT2 is blank, together with the
            // period of the corrected invoice. Version 1 leaves a blank reason out and has no
            // period.
            if (v.correctionPeriodRequired) {
                x.text(QStringLiteral("PrzyczynaKorekty"), reason.isEmpty() ? QStringLiteral("Korekta") : reason);
                x.text(QStringLiteral("NrFaKorygowanej"), corrected);
                x.text(QStringLiteral("OkresFaKorygowanej"), period);
            } else {
                x.optional(QStringLiteral("PrzyczynaKorekty"), reason);
                x.text(QStringLiteral("NrFaKorygowanej"), corrected);
            }
        } else if (advance && v.advanceSums) {
            x.text(QStringLiteral("ZALZaplata"), amount(h.money(fld::NETTO)));
            x.text(QStringLiteral("ZALPodatek"), amount(h.money(fld::VAT)));
        }
        x.end();
    }

    // Writes one line to the spool stream. The caller passes the invoice number, the currency
    // decision and the rate so that each line agrees with its header; P_2B repeats the number from
    // P_2A and is what ties the row to its invoice.
    void row(Xml &x, const Table &l, const QString &number, bool foreign, Money rate)
    {
        auto money = [&](Money zloty) { return amount(foreign ? printout::inCurrency(zloty, rate) : zloty); };
        x.start(QStringLiteral("FakturaWiersz"));
        if (v.typeAttribute)
            spool->writeAttribute(QStringLiteral("typ"), QStringLiteral("G"));
        x.text(QStringLiteral("P_2B"), number);
        x.optional(QStringLiteral("P_7"), l.string(fld::NAZWA));
        x.optional(QStringLiteral("P_8A"), l.string(fld::JM));
        x.text(QStringLiteral("P_8B"), Decimal::fromDouble(l.number(fld::ILOSC)).normalized().toString());
        // For a currency invoice the unit price is taken from L3 as it stands, with no conversion,
        // unlike the net value below, which is converted from złoty.
        x.text(QStringLiteral("P_9A"), foreign ? amount(l.money(fld::L3)) : amount(l.money(fld::CENA)));
        x.text(QStringLiteral("P_11"), money(l.money(fld::WNETTO)));
        // A rate the version has no value for gives an empty text, and the row then goes out
        // without P_12: "NP" in version 1, for example.
        const QString p12 = JpkFaWriter::rateValue(l.string(fld::SVAT), v.number);
        if (!p12.isEmpty())
            x.text(QStringLiteral("P_12"), p12);
        x.end();
    }

    QXmlStreamWriter *writer = nullptr;
    QXmlStreamWriter *spool = nullptr;
};

} // namespace

// Decided by the first day of the period alone: 2022-03-31 gives version 1, 2022-04-01 gives 4,
// and so does an invalid date.
int JpkFaWriter::defaultVersion(const QDate &from) { return from.isValid() && from < QDate(2022, 4, 1) ? 1 : 4; }

int JpkFaWriter::rateGroup(const QString &rate, const QString &declarationCode)
{
    // The rate is tried first, so a declaration code matters only for rates no group names: "23"
    // with S.11 is still group 1, "NP" with S.11 is group 4, and "NP" with another code is group
    // 5.
    const QString key = rateKey(rate);
    for (const RateGroup &g : kGroups)
        for (const char *r : g.rates)
            if (r && key == QLatin1String(r))
                return g.number;
    const QString dek = declarationCode.trimmed().toUpper();
    return dek == QStringLiteral("S.11") || dek == QStringLiteral("S.24") ? 4 : 5;
}

QString JpkFaWriter::rateValue(const QString &rate, int version)
{
    const QString key = rateKey(rate);
    for (const RateValue &r : kRateValues)
        if (key == QLatin1String(r.rate) && version >= r.sinceVersion)
            return QLatin1String(r.value);
    return {};
}

// Returns one message naming all the gaps at once, or an empty string when the data is complete.
// write() stops on any text, before anything is written.
QString JpkFaWriter::missingCompanyData(InvoicingDataModule &dm, int version)
{
    const Company c = Company::read(dm.company);
    // Null for an unknown version, which is tolerated here: the post office is then not asked for.
    const Version *v = versionOf(version);
    QStringList missing;
    if (!isNip(text::digitsOnly(c.nip)))
        missing << QStringLiteral("NIP firmy (10 cyfr)");
    if (c.fullName().isEmpty())
        missing << QStringLiteral("nazwa firmy");
    // Separate from the check above because P_3C needs the company name fields. A person (RP "F")
    // with only surname and first name passes the first check and is stopped by this one.
    if (c.nazwa1.isEmpty() && c.nazwa2.isEmpty())
        missing << QStringLiteral("nazwa firmy (pola nazwy)");
    const struct {
        // Refers to the members of c, which lives until the end of the method; the table must not
        // outlive it.
        const QString &value;
        const char *caption;
        bool needed;
    } fields[] = {{c.woj, "województwo", true},   {c.powiat, "powiat", true}, {c.gmina, "gmina", true},
                  {c.numer, "numer domu", true},  {c.miejscowosc, "miejscowość", true},
                  {c.kod, "kod pocztowy", true},  {c.poczta, "poczta", v && v->regonAndPost}};
    for (const auto &f : fields)
        if (f.needed && f.value.isEmpty())
            missing << QString::fromUtf8(f.caption);
    // The code must be four characters, all digits, and present in the list of tax offices.
    if (c.urzad.size() != 4 || text::digitsOnly(c.urzad) != c.urzad || !TaxOffices::isKnown(c.urzad))
        missing << QStringLiteral("numer urzędu skarbowego (4 cyfry z wykazu urzędów)");
    return missing.isEmpty() ? QString() : QStringLiteral("Uzupełnij dane o firmie: ") + missing.join(QStringLiteral(", "));
}

// Needs an open, writable device. The header may already have been sent when a later step fails,
// so after nullopt the device can hold an unfinished document; writeFile() discards it in that
// case.
std::optional<JpkFaWriter::Summary> JpkFaWriter::write(InvoicingDataModule &dm, const Options &o, QIODevice &out,
                                                       Progress &progress, QString *error)
{
    // The error pointer may be null; the failure is then known only from the empty result.
    auto fail = [&](const QString &why) -> std::optional<Summary> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    // Checked before everything else because the version is dereferenced for the rest of the
    // method.
    const Version *v = versionOf(o.version);
    if (!v)
        return fail(QStringLiteral("Nieznana wersja pliku JPK_FA: %1 (dostępne: 1, 4)").arg(o.version));
    if (!o.from.isValid() || !o.to.isValid() || o.from > o.to)
        return fail(QStringLiteral("Niepoprawny okres: data od musi być poprawną datą nie późniejszą niż data do"));
    if (const QString missing = missingCompanyData(dm, o.version); !missing.isEmpty())
        return fail(missing);

    // Tables of its own over the data module's files: the ranges, field limits and cursor moves
    // below are applied to these objects and not to the module's.
    Table headers(QStringLiteral("NAGFAKS")), lines(QStringLiteral("POZFAKS")), registers(QStringLiteral("RD"));
    if (!headers.open(dm.headers.filePath()) || !lines.open(dm.lines.filePath())
        || !registers.open(dm.registers.filePath()))
        return fail(QStringLiteral("Błąd otwarcia bazy faktur: ") + headers.lastError() + lines.lastError());
    // Also places the cursor on the register, which the next statement reads the numbering mask
    // from.
    if (!registers.findKey({o.registerCode}))
        return fail(QStringLiteral("Nie ma rejestru %1").arg(o.registerCode));
    const QString mask = registers.string(fld::WZOR);
    const QString year = dm.context().workingYear;
    // A year of documents is read once, and only the fields the file takes.
    QStringList headerFields{fld::DATA, fld::DATAS, fld::RD, fld::MC, fld::NRD, fld::WALUTA, fld::L1, fld::KWOTA,
                             fld::NETTO, fld::VAT, fld::B1, fld::B2, fld::SPZ, fld::TYT2, fld::NRDZ1, fld::ONAZ1,
                             fld::ONAZ2, fld::OUL, fld::OKOD, fld::OMIEJSC, fld::ONIP};
    // The document number is decoded from the header, so the fields its mask names have to be
    // loaded as well. Those the header table lacks are passed over.
    for (const QString &f : NumberMask::fields(mask))
        if (headers.hasField(f))
            headerFields << f;
    if (!headers.readOnlyFields(headerFields)
        || !lines.readOnlyFields({fld::MC, fld::NRD, fld::AUTO, fld::SVAT, fld::DEK, fld::WNETTO, fld::VAT, fld::NAZWA,
                                  fld::JM, fld::ILOSC, fld::L3, fld::CENA}))
        return fail(QStringLiteral("Błąd odczytu bazy faktur: ") + headers.lastError() + lines.lastError());
    // Both tables are held to the same register and year. The walk below relies on both coming in
    // order of MC and then NRD within that range.
    headers.setRange({o.registerCode, year}, {o.registerCode, year});
    lines.setRange({o.registerCode, year}, {o.registerCode, year});

    QTemporaryFile spoolFile;
    if (!spoolFile.open())
        return fail(QStringLiteral("Nie można utworzyć pliku roboczego: ") + spoolFile.errorString());

    // Both writers fill text buffers that go to their files in large pieces: the stream writer
    // would otherwise write every piece of markup to the device on its own.
    QString text, rowText;
    QXmlStreamWriter w(&text);
    QXmlStreamWriter rows(&rowText);
    bool written = true;
    // Sends a buffer on once it passes 32,768 characters, or at once when forced. It is called
    // between invoices, so a buffer can grow past the limit by one document. A failure is kept in
    // written and tested later, not here.
    auto flush = [&](bool always) {
        if (always || text.size() > (1 << 15)) {
            written = written && out.write(text.toUtf8()) >= 0;
            text.clear();
        }
        if (always || rowText.size() > (1 << 15)) {
            written = written && spoolFile.write(rowText.toUtf8()) >= 0;
            rowText.clear();
        }
    };
    // The initialisers follow the member order of Writer. The two stream pointers are still null
    // at this point and are set next.
    Writer wr{dm, o, *v, Company::read(dm.company), mask};
    wr.writer = &w;
    wr.spool = &rows;
    const QString ns = QLatin1String(v->ns);
    Xml x(w, ns);
    Xml r(rows, QString()); // rows sit inside the root, whose default namespace is theirs

    // The declaration names the encoding the buffers are written in.
    out.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    // Both namespaces are registered before the root is opened, which puts their declarations on
    // JPK itself. The spooled rows carry no declaration and depend on this.
    w.writeNamespace(QLatin1String(v->etd), QStringLiteral("etd"));
    w.writeDefaultNamespace(ns);
    x.start(QStringLiteral("JPK"));
    wr.header(x);
    wr.subject(x);

    // The record count is 64-bit and the progress takes an int, so it is capped at the largest
    // int.
    progress.start(QStringLiteral("JPK_FA: %1 %2 - %3").arg(o.registerCode, o.from.toString(QStringLiteral("yyyy.MM.dd")),
                                                           o.to.toString(QStringLiteral("yyyy.MM.dd"))),
                   int(std::min<qint64>(headers.recordCount(), std::numeric_limits<int>::max())));
    Summary sum;
    // The line cursor is set to the start once and from then on only moves forward, so the lines
    // are passed through a single time for all headers.
    lines.first();
    for (headers.first(); !headers.eof(); headers.next()) {
        progress.step();
        const QString data = headers.string(fld::DATA);
        const QDate date = dateOf(data);
        if (!date.isValid()) {
            // The progress has been started, so it must be stopped before leaving the loop early.
            progress.stop();
            return fail(QStringLiteral("Niepoprawna data wystawienia \"%1\" dokumentu %2")
                            .arg(data, NumberMask::decode(wr.mask, headers)));
        }
        const QString mc = headers.string(fld::MC);
        const qint64 nrd = headers.integer(fld::NRD);
        // The key of the line under the cursor, read once per step; <0, 0, >0 against the header.
        auto compared = [&]() {
            // The end of the lines counts as greater than every header, which ends both loops
            // below; the remaining headers are then handled as having no lines.
            if (lines.eof())
                return 1;
            const int c = QString::compare(lines.string(fld::MC), mc);
            return c != 0 ? c : lines.integer(fld::NRD) < nrd ? -1 : lines.integer(fld::NRD) > nrd ? 1 : 0;
        };
        int at = compared();
        for (; at < 0; at = compared())
            lines.next();
        // The lines of a document outside the dates are left under the cursor; the skip loop of
        // the next header passes them.
        if (date < o.from || date > o.to)
            continue;
        const QString number = NumberMask::decode(wr.mask, headers);
        const bool foreign = v->currencyPerInvoice && printout::foreignCurrency(headers.string(fld::WALUTA));
        const Money rate = headers.money(fld::L1);
        InvoiceSums sums;
        for (; at == 0; lines.next(), at = compared()) {
            // Such an entry counts in no sum and no row; the loop's own step still moves the
            // cursor on.
            if (lines.integer(fld::AUTO) != 0)
                continue; // a payment entry
            const QString svat = lines.string(fld::SVAT);
            const int g = rateGroup(svat, lines.string(fld::DEK));
            const Money net = lines.money(fld::WNETTO);
            sums.net[g] += net;
            sums.tax[g] += lines.money(fld::VAT);
            // Once set, the flag stays for the whole invoice. The rate "OO" sets it even when the
            // declaration code puts the line in group 5.
            sums.reverseCharge = sums.reverseCharge || g == 4 || rateKey(svat) == QStringLiteral("OO");
            sums.exempt = sums.exempt || g == 7;
            wr.row(r, lines, number, foreign, rate);
            ++sum.rows;
            // Converts line by line, as row() does for P_11, so the control sum adds up the
            // rounded values in the file and not one converted total.
            sum.rowsNet += foreign ? printout::inCurrency(net, rate) : net;
        }
        wr.invoice(x, headers, number, sums);
        flush(false);
        ++sum.invoices;
        // Converted per invoice, the same way as P_15, so that WartoscFaktur matches the sum of
        // those elements.
        sum.invoicesGross += foreign ? printout::inCurrency(headers.money(fld::KWOTA), rate) : headers.money(fld::KWOTA);
    }
    progress.stop();
    // Invoices without a single written row are refused too. This can be known only after the
    // walk, when part of the document may already have gone to the device.
    if (sum.invoices == 0 || sum.rows == 0)
        return fail(QStringLiteral("W rejestrze %1 nie ma faktur z pozycjami wystawionych od %2 do %3. "
                                   "Plik JPK_FA musi zawierać co najmniej jedną fakturę; nie został zapisany.")
                        .arg(o.registerCode, o.from.toString(QStringLiteral("yyyy.MM.dd")),
                             o.to.toString(QStringLiteral("yyyy.MM.dd"))));

    x.start(QStringLiteral("FakturaCtrl"));
    x.text(QStringLiteral("LiczbaFaktur"), QString::number(sum.invoices));
    x.text(QStringLiteral("WartoscFaktur"), amount(sum.invoicesGross));
    x.end();
    if (v->rateTable) {
        x.start(QStringLiteral("StawkiPodatku"));
        const char *rates[] = {"0.23", "0.08", "0.05", "0.00", "0.00"};
        for (int i = 0; i < 5; ++i)
            x.text(QStringLiteral("Stawka%1").arg(i + 1), QLatin1String(rates[i]));
        x.end();
    }
    // The rows, spooled while the invoices were written, go in after them.
    flush(true);
    // By now the buffer holding everything before the rows has been sent. The spool is flushed and
    // rewound so that it can be read from its start.
    if (!written || !spoolFile.flush() || !spoolFile.seek(0))
        return fail(QStringLiteral("Błąd zapisu pliku: ") + out.errorString() + spoolFile.errorString());
    // Copies the rows in pieces of 65,536 bytes, so memory does not grow with the number of rows.
    // The bytes bypass the XML writer, which still has the root open and continues after them.
    while (!spoolFile.atEnd()) {
        const QByteArray chunk = spoolFile.read(1 << 16);
        if (out.write(chunk) != chunk.size())
            return fail(QStringLiteral("Błąd zapisu pliku: ") + out.errorString());
    }
    x.start(QStringLiteral("FakturaWierszCtrl"));
    x.text(QStringLiteral("LiczbaWierszyFaktur"), QString::number(sum.rows));
    x.text(QStringLiteral("WartoscWierszyFaktur"), amount(sum.rowsNet));
    x.end();
    // Closes the JPK root opened before the header.
    x.end();
    w.writeEndDocument();
    flush(true);
    // Catches a failed write from any earlier flush as well as errors met by either XML writer.
    if (!written || w.hasError() || rows.hasError())
        return fail(QStringLiteral("Błąd zapisu pliku: ") + out.errorString());
    return sum;
}

std::optional<JpkFaWriter::Summary> JpkFaWriter::writeFile(InvoicingDataModule &dm, const Options &options,
                                                           const QString &fileName, Progress &progress, QString *error)
{
    // QSaveFile writes to a temporary file and puts it in place only on commit(), so an existing
    // file of that name survives a failed export.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("Nie można zapisać pliku %1: %2").arg(fileName, file.errorString());
        return std::nullopt;
    }
    auto summary = write(dm, options, file, progress, error);
    if (!summary) {
        file.cancelWriting();
        return std::nullopt;
    }
    // The last point of failure: a write error not noticed earlier, or a target that cannot be
    // replaced, shows here, and the summary is then withheld.
    if (!file.commit()) {
        if (error)
            *error = QStringLiteral("Nie można zapisać pliku %1: %2").arg(fileName, file.errorString());
        return std::nullopt;
    }
    return summary;
}

} // namespace qx
