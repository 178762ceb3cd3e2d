/*
 * Builds the JPK_VAT document for one month in memory and saves it when no fault was found. The
 * column tables drive the work: they decide which fields are read, which K elements a row gets and
 * which of them enter the control sum. document checks the month and the company, reads the
 * entries once, then passes over them twice, for sales and for purchases. Faults of the company
 * and of the rows gather in one list, looked at after the XML is finished. writeFile joins
 * document with JpkEntries::save.
 */
#include "vatregister/jpkvat/JpkVatWriter.h"
#include "qx/VatFieldNames.h"

#include "vatregister/jpkvat/JpkEntries.h"

#include "vatregister/data/VatDataModule.h"
#include "vatregister/data/VatPeriod.h"

#include "foundation/core/TextHelpers.h"
#include "foundation/store/Table.h"

#include <QDate>
#include <QRegularExpression>
#include <QXmlStreamWriter>

namespace qx {

namespace {

// The elements of the document are written in this namespace. These addresses are compared as
// plain text by XML readers, so a changed character makes a different namespace.
const QString kNs = QStringLiteral("http://jpk.mf.gov.pl/wzor/2017/11/13/1113/");
const QString kEtd = QStringLiteral("http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2016/01/25/eD/DefinicjeTypy/");
const QString kKck = QStringLiteral("http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2013/05/23/eD/KodyCECHKRAJOW/");
const QString kXsi = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");

// A K column of a row: the entry fields it adds.
struct Column {
    int k;
    QStringList plus;
    bool tax; // counted in the control sum of the side's tax
};
// "NETTOZ NETTORP" gives two fields, which the column then adds up. The names are plain text here,
// so the compiler does not check them.
QStringList f(const char *list) { return QString::fromLatin1(list).split(QLatin1Char(' '), Qt::SkipEmptyParts); }

const QList<Column> &salesColumns()
{
    // The order of this list is the order of the K elements in a row. A column with no fields is
    // still written, as zero.
    static const QList<Column> columns = {
        {10, f("NETTOZW"), false},   {11, f("NETTOP"), false},     {12, f("NETTO100"), false},
        {13, f("NETTO0"), false},    {14, f("NETTO129"), false},   {15, f("NETTO3"), false},
        {16, f("VAT3"), true},       {17, f("NETTO7"), false},     {18, f("VAT7"), true},
        {19, f("NETTO22"), false},   {20, f("VAT22"), true},       {21, f("NETTOWDT"), false},
        {22, f("NETTOEX"), false},   {23, f("NETTOWNT"), false},   {24, f("VATWNT"), true},
        {25, f("NETTO33"), false},   {26, f("VAT33"), true},
        // services other than art. 28b: the art. 28b part of the same entry is taken off below
        {27, f("NETTOU"), false},    {28, f("VATU"), true},
        {29, f("NETTO28"), false},   {30, f("VAT28"), true},       {31, f("NETTOZ17a7"), false},
        {32, f("NETTO17a5"), false}, {33, f("VAT17a5"), true},     {34, f("NETTOZ17"), false},
        {35, f("VATZ17"), true},     {36, {}, false},              {37, {}, false},
        {38, {}, false},             {39, {}, false},
    };
    return columns;
}

const QList<Column> &purchaseColumns()
{
    // K_45 and K_46 each add two fields: NETTOZ 100 and NETTORP 50 give 150.00.
    static const QList<Column> columns = {
        {43, f("NETTOST"), false}, {44, f("VATST"), true}, {45, f("NETTOZ NETTORP"), false},
        {46, f("VATZ VATRPVAT"), true}, {47, {}, false}, {48, {}, false},
        {49, f("VAT49"), true}, {50, f("VAT50"), true},
    };
    return columns;
}

QString amount(Money m) { return m.round2().formatPlain(); }

} // namespace

QString JpkVatWriter::proposedFileName(int month, const QString &year)
{
    return QStringLiteral("JPK_VAT_") + VatPeriod::monthText(month) + QLatin1Char('_') + year + QStringLiteral(".xml");
}

std::optional<QByteArray> JpkVatWriter::document(VatDataModule &dm, const Options &o, Summary *summary, QString *error)
{
    auto fail = [error](const QString &why) -> std::optional<QByteArray> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const QString year = dm.context().workingYear;
    const QDate from(year.toInt(), o.month, 1);
    // An invalid from also covers a working year that is not a number: it converts to 0, and QDate
    // has no year 0.
    if (o.month < 1 || o.month > 12 || !from.isValid())
        return fail(QStringLiteral("JPK_VAT dotyczy jednego miesiąca (01..12)."));
    // Going to the next month and one day back gives the right last day for any month length:
    // 2026-03-01, 2026-04-01, 2026-03-31.
    const QDate to = from.addMonths(1).addDays(-1);
    // December 2029 ends before the limit and passes; January 2030 ends on the 31st and is
    // refused.
    if (from < QDate(2016, 7, 1) || to > QDate(2030, 1, 1))
        return fail(QStringLiteral("JPK_VAT (3) obejmuje okresy od lipca 2016 r. do 2029 r."));

    // The company.
    Table &company = dm.company;
    company.first();
    const QString nip = text::digitsOnly(company.string(fld::NIP));
    const bool natural = company.string(fld::RP).trimmed().compare(QStringLiteral("F"), Qt::CaseInsensitive) == 0;
    // With RP "F" the name is NAZWISKO and IMIE joined by one blank; otherwise the two name lines
    // are joined by two, as in "PRZYKŁAD  SP. Z O.O.".
    const QString name = (natural ? QStringList{company.string(fld::NAZWISKO).trimmed(), company.string(fld::IMIE).trimmed()}
                                        .join(QLatin1Char(' '))
                                  : QStringList{company.string(fld::NAZWA1).trimmed(), company.string(fld::NAZWA2).trimmed()}
                                        .join(QStringLiteral("  ")))
                             .trimmed()
                             .toUpper();
    const QString email = text::removeSpaces(company.string(fld::EMAIL));
    QStringList faults;
    // Ten digits are needed, the first not zero and the second and third not both zero. The check
    // sees digits only, while the message shows the text as stored.
    if (!QRegularExpression(QStringLiteral("^[1-9]((\\d[1-9])|([1-9]\\d))\\d{7}$")).match(nip).hasMatch())
        faults << QStringLiteral("Błędny NIP firmy: \"%1\".").arg(company.string(fld::NIP).trimmed());
    if (name.isEmpty())
        faults << QStringLiteral("Brak nazwy firmy w danych o firmie.");
    // The address is optional: an empty one is no fault and its element is left out below.
    if (!email.isEmpty()
        && !QRegularExpression(QStringLiteral("^([a-zA-Z0-9_\\-\\.]+)@([a-zA-Z0-9_\\-\\.]+)\\.([a-zA-Z]{2,5})$")).match(email).hasMatch())
        faults << QStringLiteral("Błędny adres e-mail firmy: \"%1\".").arg(email);

    // The entries of the month from every register.
    QStringList fields;
    // The read list comes from the tables, so a field added to a column is read too. The art. 28b
    // subtraction needs NETTO28 and VAT28, which get here through K_29 and K_30; a field not read
    // would count as zero.
    for (const QList<Column> *side : {&salesColumns(), &purchaseColumns()})
        for (const Column &c : *side)
            for (const QString &a : c.plus)
                if (!fields.contains(a))
                    fields << a;
    const auto entries = JpkEntries::read(dm, dm.period().monthsOf(o.month), fields, QDate(2030, 1, 1), error);
    // read has already set the error, so fail is not used here: it would overwrite the reason.
    if (!entries)
        return std::nullopt;

    QByteArray bytes;
    QXmlStreamWriter w(&bytes);
    w.setAutoFormatting(true);
    w.writeStartDocument(QStringLiteral("1.0"));
    // Namespaces declared before the first start element are attached to it, so they stand on the
    // root and hold for the whole document.
    w.writeNamespace(kEtd, QStringLiteral("etd"));
    w.writeNamespace(kKck, QStringLiteral("kck"));
    w.writeNamespace(kNs, QStringLiteral("tns"));
    w.writeNamespace(kXsi, QStringLiteral("xsi"));
    auto element = [&](const QString &n, const QString &v) { w.writeTextElement(kNs, n, v); };
    w.writeStartElement(kNs, QStringLiteral("JPK"));
    w.writeStartElement(kNs, QStringLiteral("Naglowek"));
    w.writeStartElement(kNs, QStringLiteral("KodFormularza"));
    w.writeAttribute(QStringLiteral("kodSystemowy"), QStringLiteral("JPK_VAT (3)"));
    w.writeAttribute(QStringLiteral("wersjaSchemy"), QStringLiteral("1-1"));
    w.writeCharacters(QStringLiteral("JPK_VAT"));
    w.writeEndElement();
    element(QStringLiteral("WariantFormularza"), QStringLiteral("3"));
    element(QStringLiteral("CelZlozenia"), QString::number(o.purpose));
    element(QStringLiteral("DataWytworzeniaJPK"), JpkEntries::createdText(o.created));
    element(QStringLiteral("DataOd"), from.toString(Qt::ISODate));
    element(QStringLiteral("DataDo"), to.toString(Qt::ISODate));
    element(QStringLiteral("NazwaSystemu"), QStringLiteral("Revariraz IZO"));
    w.writeEndElement();
    w.writeStartElement(kNs, QStringLiteral("Podmiot1"));
    element(QStringLiteral("NIP"), nip);
    element(QStringLiteral("PelnaNazwa"), name);
    if (!email.isEmpty())
        element(QStringLiteral("Email"), email);
    w.writeEndElement();

    Summary sum;
    // Both sides scan the same entries, so one with sales and purchase amounts gets a row in each.
    // The row number and the tax start again for the second side.
    for (const bool sales : {true, false}) {
        const QList<Column> &columns = sales ? salesColumns() : purchaseColumns();
        int lp = 0;
        Money tax;
        for (int e = 0; e < entries->size(); ++e) {
            const JpkEntries::Entry r = entries->at(e);
            auto money = [&](const QString &field) { return r.money(field); };
            // The values as written, each rounded to the grosz.
            QList<Money> values;
            bool any = false;
            for (const Column &c : columns) {
                Money v;
                for (const QString &a : c.plus) {
                    v += money(a);
                    // This looks at the stored fields, before rounding and before the art. 28b
                    // part is taken off. An entry whose K_27 and K_28 come out as zero therefore
                    // still gets its row.
                    any = any || !money(a).isZero();
                }
                // Replaces the plain sum of the column: NETTOU 500 with NETTO28 500 gives K_27 as
                // 0, and the 500 appears in K_29.
                if (c.k == 27 || c.k == 28)
                    v = r.servicesOtherThan28b(c.k == 28);
                // Rounding before the values are added up keeps the control sum equal to the rows:
                // 0.805 is written and counted as 0.81.
                values << v.round2();
            }
            // Leaves before the data check, so an entry with no amounts for this side is not
            // reported for missing data.
            if (!any)
                continue;
            const QString contractor = r.contractor();
            const QString address = r.address();
            const QString issued = r.issueDate();
            const QString dated = r.otherDate();
            const QString nipText = r.taxNumber();
            const bool anonymous = nipText.isEmpty();
            // A row with faults is skipped but the loop goes on, to collect the rest for the
            // report.
            if (const QStringList notes = r.missing(sales, true); !notes.isEmpty()) {
                faults << r.fault(notes);
                continue;
            }
            const QString none = QStringLiteral("brak");
            w.writeStartElement(kNs, sales ? QStringLiteral("SprzedazWiersz") : QStringLiteral("ZakupWiersz"));
            element(sales ? QStringLiteral("LpSprzedazy") : QStringLiteral("LpZakupu"), QString::number(++lp));
            element(sales ? QStringLiteral("NrKontrahenta") : QStringLiteral("NrDostawcy"),
                    anonymous ? none : nipText);
            // A contractor with a tax number but no name was stopped above, so "brak" here means
            // an entry without a tax number. The text is cut to 256 characters.
            element(sales ? QStringLiteral("NazwaKontrahenta") : QStringLiteral("NazwaDostawcy"),
                    contractor.isEmpty() ? none : contractor.left(256));
            element(sales ? QStringLiteral("AdresKontrahenta") : QStringLiteral("AdresDostawcy"),
                    address.isEmpty() ? none : address.left(256));
            element(sales ? QStringLiteral("DowodSprzedazy") : QStringLiteral("DowodZakupu"), r.documentNumber());
            if (sales) {
                element(QStringLiteral("DataWystawienia"), issued);
                // The second date is written when it is known and differs from the issue date. It
                // may be missing, since missing asks a sale for DATA alone.
                if (!dated.isEmpty() && dated != issued)
                    element(QStringLiteral("DataSprzedazy"), dated);
            } else {
                // For a purchase the roles change: DATAW is the required date and DATA becomes the
                // optional DataWplywu.
                element(QStringLiteral("DataZakupu"), dated);
                if (!issued.isEmpty())
                    element(QStringLiteral("DataWplywu"), issued);
            }
            for (int i = 0; i < columns.size(); ++i) {
                element(QStringLiteral("K_%1").arg(columns[i].k), amount(values[i]));
                if (columns[i].tax)
                    tax += values[i];
            }
            w.writeEndElement();
        }
        // A side without rows gets no control record, though its zero count and tax still go into
        // the summary.
        if (lp > 0) {
            w.writeStartElement(kNs, sales ? QStringLiteral("SprzedazCtrl") : QStringLiteral("ZakupCtrl"));
            element(sales ? QStringLiteral("LiczbaWierszySprzedazy") : QStringLiteral("LiczbaWierszyZakupow"), QString::number(lp));
            element(sales ? QStringLiteral("PodatekNalezny") : QStringLiteral("PodatekNaliczony"), amount(tax));
            w.writeEndElement();
        }
        (sales ? sum.salesRows : sum.purchaseRows) = lp;
        (sales ? sum.taxDue : sum.taxInput) = tax;
    }
    w.writeEndElement();
    w.writeEndDocument();
    // Tested after both passes so that one report names the company's faults and the rows' faults
    // together. The bytes are dropped and the caller's summary stays untouched.
    if (!faults.isEmpty())
        return fail(QStringLiteral("Plik JPK_VAT nie został zapisany. Uzupełnij dane:\n") + faults.join(QLatin1Char('\n')));
    if (summary)
        *summary = sum;
    return bytes;
}

std::optional<JpkVatWriter::Summary> JpkVatWriter::writeFile(VatDataModule &dm, const Options &options,
                                                             const QString &fileName, QString *error)
{
    Summary sum;
    const auto bytes = document(dm, options, &sum, error);
    // The order matters: nothing reaches the disk unless document succeeded. Whichever step fails
    // has set the error.
    if (!bytes || !JpkEntries::save(*bytes, fileName, error))
        return std::nullopt;
    return sum;
}

} // namespace qx
