/*
 * Builds the JPK_V7M or JPK_V7K document for one month and saves it. document() checks the period
 * and the taxpayer, reads the month's ledger, computes the declaration when the month carries one,
 * and stops with the collected faults before any XML is produced. It then streams the header, the
 * taxpayer, the declaration and the records in that order, since the stream writer cannot go back.
 * writeFile() passes the finished bytes to JpkEntries::save(), and declaration() gives the
 * computed declaration alone.
 */
#include "vatregister/jpkv7/JpkV7Writer.h"
#include "qx/VatFieldNames.h"

#include "vatregister/jpkvat/JpkEntries.h"

#include "vatregister/data/VatDataModule.h"
#include "vatregister/data/VatPeriod.h"
#include "vatregister/declarations/Vat7Calculator.h"
#include "vatregister/declarations/Vat7Subject.h"

#include "foundation/core/TextHelpers.h"

#include <QXmlStreamWriter>

namespace qx {

namespace {

const QString kEtd = QStringLiteral("http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2022/09/13/eD/DefinicjeTypy/");
const QString kXsi = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");

// The two forms: the file's namespace, its system code and its declaration.
struct Form {
    const char *ns;
    const char *systemCode;
    const char *declarationForm;
    const char *declarationCode;
    const char *declarationVariant;
};
// The values in each set belong together and change together when a form gets a new variant. The 3
// in the system code is also written by document() as WariantFormularza.
const Form kMonthly{"http://crd.gov.pl/wzor/2025/12/19/14090/", "JPK_V7M (3)", "VAT-7", "VAT-7 (23)", "23"};
const Form kQuarterly{"http://crd.gov.pl/wzor/2025/12/19/14089/", "JPK_V7K (3)", "VAT-7K", "VAT-7K (17)", "17"};

// Records keep the grosz; the declaration's positions go through Vat7Calculator::wholeText()
// instead.
QString amount(Money m) { return m.round2().formatPlain(); }

// The positions in the form's order; a group is written whole when any of it is not zero,
// "always" positions even when zero.
struct Group {
    QStringList names;
    bool always;
};
// The list's order is the order of writing. A pair with P_19 at 0 and P_20 at 1 is written whole,
// while P_38 and P_51 appear even at zero. P_54 and the positions after it depend on further
// conditions, so document() writes them itself.
const QList<Group> &declarationGroups()
{
    static const QList<Group> groups = [] {
        QList<Group> g;
        auto one = [&g](const char *n, bool always = false) { g.append({{QLatin1String(n)}, always}); };
        auto two = [&g](const char *a, const char *b) { g.append({{QLatin1String(a), QLatin1String(b)}, false}); };
        one("P_10");
        two("P_11", "P_12");
        two("P_13", "P_14");
        two("P_15", "P_16");
        two("P_17", "P_18");
        two("P_19", "P_20");
        one("P_21");
        one("P_22");
        two("P_23", "P_24");
        two("P_25", "P_26");
        two("P_27", "P_28");
        two("P_29", "P_30");
        two("P_31", "P_32");
        for (const char *n : {"P_33", "P_34", "P_35", "P_36", "P_360", "P_37"})
            one(n);
        one("P_38", true);
        one("P_39");
        two("P_40", "P_41");
        two("P_42", "P_43");
        for (const char *n : {"P_44", "P_45", "P_46", "P_47", "P_48", "P_49", "P_50"})
            one(n);
        one("P_51", true);
        one("P_52");
        one("P_53");
        return g;
    }();
    return groups;
}

} // namespace

// The month stays as given with quarterly settlement too, because each file holds the records of a
// single month.
QString JpkV7Writer::proposedFileName(int month, const QString &year, bool quarterly)
{
    return (quarterly ? QStringLiteral("JPK_V7K_") : QStringLiteral("JPK_V7M_")) + year + QLatin1Char('_') +
           VatPeriod::monthText(month) + QStringLiteral(".xml");
}

// Month 5 settled quarterly gives (5 − 1) / 3 * 3 + 1 = 4, so the months are 4, 5 and 6.
QList<int> JpkV7Writer::declarationMonths(int month, bool quarterly)
{
    if (!quarterly)
        return {month};
    const int first = (month - 1) / 3 * 3 + 1;
    return {first, first + 1, first + 2};
}

// Reads the ledger over the whole settlement period, so a quarter is summed before compute()
// rounds it to whole złoty. Three months of 100.40 make 301.20 and give 301, where rounding each
// month first would give 300.
std::optional<JpkV7Declaration> JpkV7Writer::declaration(VatDataModule &dm, const Options &o, QString *error)
{
    const auto ledger = JpkV7Ledger::read(dm, declarationMonths(o.month, o.quarterly), error);
    if (!ledger)
        return std::nullopt;
    return JpkV7Declaration::compute(ledger->totals, o.statement);
}

std::optional<QByteArray> JpkV7Writer::document(VatDataModule &dm, const Options &o, Summary *summary, QString *error)
{
    // Accepts a null error pointer, so the checks below need not test for one.
    auto fail = [error](const QString &why) -> std::optional<QByteArray> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const Form &form = o.quarterly ? kQuarterly : kMonthly;
    const QString fileKind = QString::fromLatin1(o.quarterly ? "JPK_V7K" : "JPK_V7M");
    const QString year = dm.context().workingYear;
    // Building the date before the month is checked does no harm, as QDate turns out invalid for a
    // month outside 1 to 12. A working year that is not a number becomes 0, which is invalid as
    // well.
    const QDate from(year.toInt(), o.month, 1);
    if (o.month < 1 || o.month > 12 || !from.isValid())
        return fail(fileKind + QStringLiteral(" dotyczy jednego miesiąca (01..12)."));
    // Comparing first days of months makes February 2026 the earliest accepted period and December
    // 2050 the last.
    if (from < QDate(2026, 2, 1) || from > QDate(2050, 12, 1))
        return fail(fileKind + QStringLiteral(" (3) obejmuje okresy od lutego 2026 r."));

    const Vat7Taxpayer taxpayer = Vat7Taxpayer::read(dm.company);
    // Faults of the taxpayer, the records and the declaration are collected in one list, so the
    // user gets them together rather than one per attempt.
    QStringList faults = taxpayer.problems();
    const QString email = text::removeSpaces(taxpayer.email);
    if (email.isEmpty())
        faults << QStringLiteral("Brak adresu e-mail firmy (wymagany w pliku %1).").arg(fileKind);
    else if (email.size() > 255 || !email.contains(QLatin1Char('@')))
        faults << QStringLiteral("Błędny adres e-mail firmy: \"%1\".").arg(email);

    // Covers only the file's own month, with quarterly settlement too; the quarter's figures go
    // into the declaration alone.
    const auto ledger = JpkV7Ledger::read(dm, {o.month}, error);
    if (!ledger)
        return std::nullopt;
    faults << ledger->faults;
    std::optional<JpkV7Declaration> decl;
    // For monthly settlement the ledger just read already covers the period and its totals are
    // used again. A quarter needs a second reading over its three months.
    if (hasDeclaration(o.month, o.quarterly)) {
        if (!o.quarterly) {
            decl = JpkV7Declaration::compute(ledger->totals, o.statement);
        } else {
            decl = declaration(dm, o, error);
            if (!decl)
                return std::nullopt;
        }
        faults << decl->problems();
    }
    // Last exit before writing: any fault stops the whole document, so no partial XML is returned.
    if (!faults.isEmpty())
        return fail(QStringLiteral("Plik %1 nie został zapisany. Uzupełnij dane:\n").arg(fileKind) + faults.join(QLatin1Char('\n')));

    const QString ns = QString::fromLatin1(form.ns);
    QByteArray bytes;
    QXmlStreamWriter w(&bytes);
    w.setAutoFormatting(true);
    w.writeStartDocument(QStringLiteral("1.0"));
    // Declared before the first element, the three namespaces land on the root JPK, and the
    // elements inside need only their prefixes.
    w.writeNamespace(kEtd, QStringLiteral("etd"));
    w.writeNamespace(ns, QStringLiteral("tns"));
    w.writeNamespace(kXsi, QStringLiteral("xsi"));
    // These helpers write in the form's own namespace. Each start() needs its own end(), closed in
    // reverse order of opening.
    auto element = [&](const QString &n, const QString &v) { w.writeTextElement(ns, n, v); };
    auto start = [&](const QString &n) { w.writeStartElement(ns, n); };
    auto end = [&] { w.writeEndElement(); };

    start(QStringLiteral("JPK"));
    start(QStringLiteral("Naglowek"));
    start(QStringLiteral("KodFormularza"));
    w.writeAttribute(QStringLiteral("kodSystemowy"), QString::fromLatin1(form.systemCode));
    w.writeAttribute(QStringLiteral("wersjaSchemy"), QStringLiteral("1-0E"));
    w.writeCharacters(QStringLiteral("JPK_VAT"));
    end();
    element(QStringLiteral("WariantFormularza"), QStringLiteral("3"));
    element(QStringLiteral("DataWytworzeniaJPK"), JpkEntries::createdText(o.created));
    element(QStringLiteral("NazwaSystemu"), QStringLiteral("Revariraz IZO"));
    start(QStringLiteral("CelZlozenia"));
    w.writeAttribute(QStringLiteral("poz"), QStringLiteral("P_7"));
    // 1 marks a first filing and 2 a correction.
    w.writeCharacters(o.correction ? QStringLiteral("2") : QStringLiteral("1"));
    end();
    element(QStringLiteral("KodUrzedu"), text::removeSpaces(taxpayer.taxOfficeCode));
    element(QStringLiteral("Rok"), year);
    element(QStringLiteral("Miesiac"), QString::number(o.month));
    end();

    start(QStringLiteral("Podmiot1"));
    w.writeAttribute(QStringLiteral("rola"), QStringLiteral("Podatnik"));
    // A person's details are written in the etd namespace, a company's in the form's own, so
    // element() cannot be used for the first four.
    if (taxpayer.naturalPerson()) {
        start(QStringLiteral("OsobaFizyczna"));
        w.writeTextElement(kEtd, QStringLiteral("NIP"), text::digitsOnly(taxpayer.nip));
        w.writeTextElement(kEtd, QStringLiteral("ImiePierwsze"), taxpayer.firstName.trimmed());
        w.writeTextElement(kEtd, QStringLiteral("Nazwisko"), taxpayer.surname.trimmed());
        w.writeTextElement(kEtd, QStringLiteral("DataUrodzenia"), taxpayer.birthDay().toString(Qt::ISODate));
    } else {
        start(QStringLiteral("OsobaNiefizyczna"));
        element(QStringLiteral("NIP"), text::digitsOnly(taxpayer.nip));
        element(QStringLiteral("PelnaNazwa"),
                QStringList{taxpayer.name1, taxpayer.name2}.join(QLatin1Char(' ')).simplified().left(240));
    }
    // Goes inside whichever element the branch above opened; the two end() calls then close that
    // element and Podmiot1.
    element(QStringLiteral("Email"), email);
    end();
    end();

    if (decl) {
        start(QStringLiteral("Deklaracja"));
        start(QStringLiteral("Naglowek"));
        start(QStringLiteral("KodFormularzaDekl"));
        w.writeAttribute(QStringLiteral("kodSystemowy"), QString::fromLatin1(form.declarationCode));
        w.writeAttribute(QStringLiteral("kodPodatku"), QStringLiteral("VAT"));
        w.writeAttribute(QStringLiteral("rodzajZobowiazania"), QStringLiteral("Z"));
        w.writeAttribute(QStringLiteral("wersjaSchemy"), QStringLiteral("1-0E"));
        w.writeCharacters(QString::fromLatin1(form.declarationForm));
        end();
        element(QStringLiteral("WariantFormularzaDekl"), QString::fromLatin1(form.declarationVariant));
        end();
        start(QStringLiteral("PozycjeSzczegolowe"));
        const JpkV7Declaration &d = *decl;
        // at() gives a default amount for a position never set, so a group without figures is left
        // out unless it is marked as always written.
        for (const Group &g : declarationGroups()) {
            bool any = g.always;
            for (const QString &n : g.names)
                any = any || !d.at(n).isZero();
            if (any)
                for (const QString &n : g.names)
                    element(n, Vat7Calculator::wholeText(d.at(n)));
        }
        const JpkV7Declaration::Statement &s = d.statement;
        // The refund term is itself the name of the element, so it must be one of refundTerms().
        // P_59 to P_61 are nested here because an offset can only be made from a refund.
        if (d.at(QStringLiteral("P_54")) > Money()) {
            element(QStringLiteral("P_54"), Vat7Calculator::wholeText(d.at(QStringLiteral("P_54"))));
            element(s.refundTerm, QStringLiteral("1"));
            if (d.at(QStringLiteral("P_60")) > Money()) {
                element(QStringLiteral("P_59"), QStringLiteral("1"));
                element(QStringLiteral("P_60"), Vat7Calculator::wholeText(d.at(QStringLiteral("P_60"))));
                element(QStringLiteral("P_61"), s.offsetTax.simplified().left(240));
            }
        }
        if (!d.at(QStringLiteral("P_62")).isZero())
            element(QStringLiteral("P_62"), Vat7Calculator::wholeText(d.at(QStringLiteral("P_62"))));
        // Walking the fixed list instead of the user's marks settles the order and drops a mark
        // the list does not contain.
        for (const QString &m : JpkV7Declaration::procedureMarks())
            if (s.marks.contains(m))
                element(m, QStringLiteral("1"));
        // Base and tax of the bad-debt corrections are written together as soon as either is not
        // zero.
        if (!d.at(QStringLiteral("P_68")).isZero() || !d.at(QStringLiteral("P_69")).isZero()) {
            element(QStringLiteral("P_68"), Vat7Calculator::wholeText(d.at(QStringLiteral("P_68"))));
            element(QStringLiteral("P_69"), Vat7Calculator::wholeText(d.at(QStringLiteral("P_69"))));
        }
        // Reasons can stay in the statement from earlier, but they are written only for a
        // correction, trimmed and cut to 3500 characters.
        if (o.correction && !s.reasons.trimmed().isEmpty())
            element(QStringLiteral("P_ORDZU"), s.reasons.trimmed().left(3500));
        // Closes PozycjeSzczegolowe, so that Pouczenia stands directly in Deklaracja.
        end();
        element(QStringLiteral("Pouczenia"), QStringLiteral("1"));
        end();
    }

    start(QStringLiteral("Ewidencja"));
    for (const bool sales : {true, false}) {
        const QList<JpkV7Ledger::Row> &rows = sales ? ledger->sales : ledger->purchases;
        // Rows are numbered anew from 1 on each side; the entry's own number in its register is
        // not written.
        int lp = 0;
        for (const JpkV7Ledger::Row &r : rows) {
            start(sales ? QStringLiteral("SprzedazWiersz") : QStringLiteral("ZakupWiersz"));
            element(sales ? QStringLiteral("LpSprzedazy") : QStringLiteral("LpZakupu"), QString::number(++lp));
            if (!r.country.isEmpty())
                element(QStringLiteral("KodKrajuNadaniaTIN"), r.country);
            element(sales ? QStringLiteral("NrKontrahenta") : QStringLiteral("NrDostawcy"), r.taxNumber);
            element(sales ? QStringLiteral("NazwaKontrahenta") : QStringLiteral("NazwaDostawcy"), r.name);
            element(sales ? QStringLiteral("DowodSprzedazy") : QStringLiteral("DowodZakupu"), r.number);
            element(sales ? QStringLiteral("DataWystawienia") : QStringLiteral("DataZakupu"), r.issued);
            if (!r.other.isEmpty())
                element(sales ? QStringLiteral("DataSprzedazy") : QStringLiteral("DataWplywu"), r.other);
            // Only NrKSeF carries a value, the number itself; the other elements are plain marks
            // answered with 1.
            element(r.ksefElement, r.ksefElement == QStringLiteral("NrKSeF") ? r.codes.ksefNumber : QStringLiteral("1"));
            if (!r.documentType.isEmpty())
                element(sales ? QStringLiteral("TypDokumentu") : QStringLiteral("DokumentZakupu"), r.documentType);
            if (sales) {
                // The number is padded to two digits, so 7 gives GTU_07.
                for (int g : r.codes.gtu)
                    element(QStringLiteral("GTU_%1").arg(g, 2, 10, QLatin1Char('0')), QStringLiteral("1"));
                for (const QString &m : RowCodes::marksOfSales())
                    if (r.codes.has(m))
                        element(m, QStringLiteral("1"));
                // badDebt holds the name of the date element, either TerminPlatnosci or
                // DataZaplaty, and follows the mark it explains.
                if (!r.badDebt.isEmpty()) {
                    element(QStringLiteral("KorektaPodstawyOpodt"), QStringLiteral("1"));
                    element(r.badDebt, r.badDebtDate);
                }
            } else if (r.codes.has(QStringLiteral("IMP"))) {
                element(QStringLiteral("IMP"), QStringLiteral("1"));
            }
            // The ledger has already put the amounts in column order and completed the pairs, so
            // they are written as they come.
            for (const auto &a : r.amounts)
                element(a.first, amount(a.second));
            end();
        }
        start(sales ? QStringLiteral("SprzedazCtrl") : QStringLiteral("ZakupCtrl"));
        // After the loop lp equals the number of rows written, FP rows included, while the tax
        // leaves those out: three sales rows with one FP give a count of 3 and the tax of two.
        element(sales ? QStringLiteral("LiczbaWierszySprzedazy") : QStringLiteral("LiczbaWierszyZakupow"), QString::number(lp));
        element(sales ? QStringLiteral("PodatekNalezny") : QStringLiteral("PodatekNaliczony"),
                amount(sales ? ledger->taxDue : ledger->taxInput));
        end();
    }
    end();
    end();
    w.writeEndDocument();
    // Filled only when the document is complete, so a failed call leaves the caller's summary as
    // it was. The declaration in it is empty for a month that carries none.
    if (summary) {
        summary->salesRows = int(ledger->sales.size());
        summary->purchaseRows = int(ledger->purchases.size());
        summary->taxDue = ledger->taxDue;
        summary->taxInput = ledger->taxInput;
        summary->declaration = decl;
    }
    return bytes;
}

std::optional<JpkV7Writer::Summary> JpkV7Writer::writeFile(VatDataModule &dm, const Options &options,
                                                           const QString &fileName, QString *error)
{
    Summary sum;
    const auto bytes = document(dm, options, &sum, error);
    // Saving is tried only when the document was built, so faulty data does not reach the target
    // file. A failure of either step returns no summary.
    if (!bytes || !JpkEntries::save(*bytes, fileName, error))
        return std::nullopt;
    return sum;
}

} // namespace qx
