/*
 * Keeps the lines of the VAT-UE declaration: reads them from the table, recomputes their amounts
 * from the VAT register, numbers them, edits single lines and gathers what the printout needs.
 * Register entries flow through totals(), which sums them by part and VAT number, into sum(),
 * which brings the stored lines into step within one transaction. Lines and totals meet on a
 * normalised VAT number, so both sides must build it the same way. Since sum() sets no number on
 * new lines, number() has to run after it and before form(), which takes the numbers as stored.
 */
#include "vatregister/euvat/EuVatLines.h"
#include "qx/VatFieldNames.h"

#include "vatregister/data/VatDataModule.h"
#include "vatregister/data/VatPeriod.h"
#include "vatregister/declarations/Vat7Calculator.h"

#include "foundation/store/Table.h"

#include <QMap>

#include <algorithm>
#include <QRegularExpression>
#include <QSet>

namespace qx {

namespace {

const char *const kMonths[] = {"Styczeń", "Luty",     "Marzec",   "Kwiecień", "Maj",      "Czerwiec",
                               "Lipiec",  "Sierpień", "Wrzesień", "Październik", "Listopad", "Grudzień"};
const char *const kQuarters[] = {"I kwartał", "II kwartał", "III kwartał", "IV kwartał"};

// The order is a contract: lineOf() reads the values by position, and save() drops the first name
// with mid(1) and pairs the rest with its own list of values. A field added or moved here has to
// change in both places too.
const QStringList &lineFields()
{
    static const QStringList f{fld::KLUCZ, fld::KWARTAL, fld::TYP,  fld::POZ,   fld::KRAJ,  fld::NIP,
                               fld::KWOTA, fld::TROJ,    fld::KKRAJ, fld::KNIP, fld::KKWOTA, fld::KTROJ};
    return f;
}

// Trims first, so a letter stored with padding is still recognised; a lower-case letter or an
// empty text gives nullopt and leaves the choice to the caller.
std::optional<EuVatPart> partOfLetter(const QString &letter)
{
    for (const auto &p : euVatParts())
        if (letter.trimmed() == QLatin1String(p.letter))
            return p.part;
    return std::nullopt;
}

EuVatLine lineOf(const QVariantList &v)
{
    EuVatLine l;
    l.key = v[0].toLongLong();
    l.period = v[1].toInt();
    l.part = partOfLetter(v[2].toString()).value_or(EuVatPart::A);
    l.number = v[3].toInt();
    l.country = v[4].toString().trimmed();
    l.vatNumber = v[5].toString().trimmed();
    l.amount = Money::fromUnits(v[6].toLongLong());
    l.triangular = v[7].toLongLong() != 0;
    l.kCountry = v[8].toString().trimmed();
    l.kVatNumber = v[9].toString().trimmed();
    // Null and zero differ here: null leaves kAmount empty, which marks the line as not corrected,
    // while a stored 0 is a correction of an amount that was zero.
    if (!v[10].isNull())
        l.kAmount = Money::fromUnits(v[10].toLongLong());
    l.kTriangular = v[11].toLongLong() != 0;
    return l;
}

// A VAT number as a key: without spaces, the country code in capitals.
QString keyOf(QString nip)
{
    // Whitespace goes before the prefix is taken, so "d e 123" and "DE123" give one key. Letters
    // after the first two characters keep their case.
    nip.remove(QRegularExpression(QStringLiteral("\\s")));
    return nip.left(2).toUpper() + nip.mid(2);
}

// Joins the two columns before normalising, so a line with "DE" and "123 456" gives "DE123456",
// the shape in which totals() keys the register entries.
QString lineKey(const QString &country, const QString &number) { return keyOf(country + number).left(22); }

bool isAsciiLetter(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

} // namespace

// The list must stay in the order of the enum: euVatPart() indexes it with int(part), and totals()
// finds a part's net value at the same offset among the columns it reads.
const QList<EuVatPartRule> &euVatParts()
{
    static const QList<EuVatPartRule> parts{
        {EuVatPart::A, "A", "NETTOWDT", 6, true},
        {EuVatPart::B, "B", "NETTOWNT", 6, true},
        {EuVatPart::C, "C", "NETTO100", 5, false},
    };
    return parts;
}

const EuVatPartRule &euVatPart(EuVatPart part) { return euVatParts()[int(part)]; }

QList<int> EuVatPeriod::months(int period) const
{
    if (period < 1 || period > count())
        return {};
    if (monthly)
        return {period};
    // The last month of a quarter is three times its number, so period 2 gives 4, 5 and 6.
    return {3 * period - 2, 3 * period - 1, 3 * period};
}

QString EuVatPeriod::caption(int period) const
{
    if (period < 1 || period > count())
        return QStringLiteral("Wszystkie");
    return QString::fromUtf8(monthly ? kMonths[period - 1] : kQuarters[period - 1]);
}

int EuVatPages::annexPages(EuVatPart part, int lines)
{
    // Rounds up: 60 lines of part A leave 54 beyond the form's 6, and (54 + 52) / 53 gives 2
    // pages, while 59 lines leave 53 and need 1. The cap hides any further lines, so overflow()
    // has to report them separately.
    const int beyond = lines - euVatPart(part).formRows;
    if (beyond <= 0)
        return 0;
    return std::min(MaxAnnexPages, (beyond + AnnexRows - 1) / AnnexRows);
}

QPair<int, int> EuVatPages::rowsOf(EuVatPart part, int page, int lines)
{
    // Page 2 of part A starts at 6 + 53 = 59 and would end at 112; with 70 lines the result is
    // {59, 70}. Both ends are clamped, so a page past the last line gets an empty range instead of
    // indexes outside the list.
    const int form = euVatPart(part).formRows;
    const int first = page == 0 ? 0 : form + (page - 1) * AnnexRows;
    const int last = page == 0 ? form : first + AnnexRows;
    return {std::min(first, lines), std::min(last, lines)};
}

int EuVatPages::capacity(EuVatPart part)
{
    return euVatPart(part).formRows + MaxAnnexPages * AnnexRows;
}

QString EuVatPages::overflow(const QList<int> &counts)
{
    QStringList over;
    // value() yields 0 for a position the list lacks, so a short list counts as parts without
    // lines.
    for (const auto &p : euVatParts())
        if (counts.value(int(p.part)) > capacity(p.part))
            over << QStringLiteral("część %1: %2 pozycji, mieści się %3").arg(QLatin1String(p.letter)).arg(counts.value(int(p.part))).arg(capacity(p.part));
    if (over.isEmpty())
        return {};
    return QStringLiteral("Formularz VAT-UE z dziewięcioma załącznikami nie mieści wszystkich pozycji (%1); "
                          "pozostałe nie zostaną wydrukowane.")
        .arg(over.join(QStringLiteral("; ")));
}

EuVatPeriod EuVatLines::period() const
{
    Table &s = dm_.settings;
    // With the settings closed the default applies, which is quarterly.
    if (!s.isOpen())
        return {};
    s.first();
    return {s.logical(fld::B3)};
}

bool EuVatLines::fail(const QString &why)
{
    lastError_ = why;
    return false;
}

std::optional<QList<EuVatLine>> EuVatLines::lines(int period, std::optional<EuVatPart> part)
{
    Condition where;
    if (period != EuVatPeriod::All)
        where.equal(fld::KWARTAL, period);
    if (part)
        where.equal(fld::TYP, QLatin1String(euVatPart(*part).letter));
    // Sorting by KLUCZ gives the fixed order that the numbering and the rows of the form rely on.
    const auto rows = dm_.euLines.readValues(lineFields(), where, {fld::KLUCZ});
    if (!rows) {
        fail(QStringLiteral("Nie można odczytać zestawienia VAT-UE: %1").arg(dm_.euLines.lastError()));
        return std::nullopt;
    }
    QList<EuVatLine> out;
    for (const auto &r : *rows)
        out.append(lineOf(r));
    return out;
}

std::optional<QList<EuVatLine>> EuVatLines::withoutTotals(int period)
{
    QStringList problems;
    const auto sums = totals(period, &problems);
    const auto existing = lines(period);
    if (!sums || !existing)
        return std::nullopt;
    // Part and number are compared together, since one VAT number can have a total in one part and
    // a leftover line in another.
    QSet<QPair<int, QString>> keys;
    for (const Total &t : *sums)
        keys.insert({int(t.part), t.key});
    QList<EuVatLine> out;
    for (const EuVatLine &l : *existing)
        if (!keys.contains({int(l.part), lineKey(l.country, l.vatNumber)}))
            out.append(l);
    return out;
}

std::optional<QList<EuVatLines::Total>> EuVatLines::totals(int period, QStringList *problems)
{
    const EuVatPeriod periods = this->period();
    QVariantList months;
    for (int m : periods.months(period))
        months.append(VatPeriod::monthText(m));
    QList<Total> out;
    if (months.isEmpty())
        return out;
    // These four take positions 0 to 3, which is why a part's net value is read at 4 + int(part)
    // below.
    QStringList fields{fld::RD, fld::MC, fld::NUMER, fld::NIP};
    for (const auto &p : euVatParts())
        fields.append(QLatin1String(p.netField));
    const auto rows = dm_.workingEntries.readValues(fields, Condition().oneOf(fld::MC, months), {fld::RD, fld::LP});
    if (!rows) {
        fail(QStringLiteral("Nie można odczytać zapisów rejestru VAT: %1").arg(dm_.workingEntries.lastError()));
        return std::nullopt;
    }
    // Sums in the order the keys first appear, so new lines follow the register.
    QMap<QPair<int, QString>, int> at;
    for (const auto &r : *rows) {
        QList<QPair<EuVatPart, Money>> values;
        for (const auto &p : euVatParts()) {
            const Money net = Money::fromUnits(r[4 + int(p.part)].toLongLong());
            if (net != Money())
                values.append({p.part, net});
        }
        // Entries with none of the three values are passed over before the VAT number is looked
        // at, so an ordinary domestic entry is not reported as a problem.
        if (values.isEmpty())
            continue;
        const QString nip = keyOf(r[3].toString());
        // The size test comes first because it guards nip[0] and nip[1]; it also demands at least
        // one character after the country code.
        if (nip.size() < 3 || !isAsciiLetter(nip[0]) || !isAsciiLetter(nip[1])) {
            if (problems)
                problems->append(QStringLiteral("Dokument %1 (rejestr %2, miesiąc %3): numer VAT \"%4\" nie zaczyna się "
                                                "od dwuliterowego kodu kraju - pominięty w zestawieniu VAT-UE.")
                                     .arg(r[2].toString().trimmed(), r[0].toString().trimmed(), r[1].toString(), nip));
            continue;
        }
        const QString &key = nip;
        for (const auto &v : values) {
            const QPair<int, QString> k{int(v.first), key};
            auto it = at.find(k);
            if (it == at.end()) {
                at.insert(k, out.size());
                out.append({v.first, key, v.second});
            } else {
                out[*it].amount = out[*it].amount + v.second;
            }
        }
    }
    // Rounding waits until the sums are complete: two entries of 100.40 make 200.80 and give 201,
    // while rounding each one first would give 200.
    for (Total &t : out)
        t.amount = Vat7Calculator::whole(t.amount);
    return out;
}

std::optional<EuVatSumReport> EuVatLines::sum(int period, bool replaceUnmatched)
{
    EuVatSumReport report;
    if (period < 1 || period > this->period().count())
        return report;
    // Both reads come before the transaction opens, so a failed read can return with nothing to
    // roll back.
    const auto sums = totals(period, &report.problems);
    if (!sums)
        return std::nullopt;
    const auto existing = lines(period);
    if (!existing)
        return std::nullopt;
    Table &t = dm_.euLines;
    if (!t.beginTransaction()) {
        fail(QStringLiteral("Nie można zapisać zestawienia VAT-UE: %1").arg(t.lastError()));
        return std::nullopt;
    }
    // The shared exit for failures once the transaction has begun: it undoes the changes made so
    // far, so a period is not left half summed.
    auto failed = [&](const QString &what) -> std::optional<EuVatSumReport> {
        t.rollbackTransaction();
        fail(QStringLiteral("Nie można zapisać zestawienia VAT-UE: %1").arg(what));
        t.refresh();
        return std::nullopt;
    };
    QSet<int> matched;
    for (const EuVatLine &l : *existing) {
        const QString key = lineKey(l.country, l.vatNumber);
        int found = -1;
        for (int i = 0; i < sums->size(); ++i)
            if ((*sums)[i].part == l.part && (*sums)[i].key == key) {
                found = i;
                break;
            }
        if (found < 0) {
            if (replaceUnmatched) {
                if (!t.removeWhere(Condition().equal(fld::KLUCZ, l.key)))
                    return failed(t.lastError());
                ++report.removed;
            } else {
                report.kept.append(l);
            }
            continue;
        }
        matched.insert(found);
        // An equal amount is not written, so the updated count shows real changes only.
        if (l.amount != (*sums)[found].amount) {
            if (!t.updateWhere(Condition().equal(fld::KLUCZ, l.key), {fld::KWOTA},
                               {qint64((*sums)[found].amount.units())}))
                return failed(t.lastError());
            ++report.updated;
        }
    }
    // Totals without a line are added in the order of the register. The key splits into country
    // and number: "DE123456789" is stored as "DE" and "123456789".
    for (int i = 0; i < sums->size(); ++i) {
        if (matched.contains(i))
            continue;
        const Total &s = (*sums)[i];
        t.insert();
        const bool ok = t.setValue(fld::TYP, QLatin1String(euVatPart(s.part).letter)) && t.setValue(fld::KWARTAL, period)
                        && t.setValue(fld::KRAJ, s.key.left(2)) && t.setValue(fld::NIP, s.key.mid(2, 20))
                        && t.setMoney(fld::KWOTA, s.amount) && t.setValue(fld::TROJ, false) && t.post();
        if (!ok) {
            const QString why = t.lastError();
            t.cancel();
            return failed(why);
        }
        ++report.added;
    }
    if (!t.commitTransaction())
        return failed(t.lastError());
    t.refresh();
    return report;
}

std::optional<QList<int>> EuVatLines::number(int period)
{
    const auto all = lines(period);
    if (!all)
        return std::nullopt;
    Table &t = dm_.euLines;
    if (!t.beginTransaction()) {
        fail(QStringLiteral("Nie można ponumerować pozycji VAT-UE: %1").arg(t.lastError()));
        return std::nullopt;
    }
    // One counter for each part: lines of parts A, B, A in table order get 1, 1, 2. A line that
    // already has its number is skipped, so numbering an unchanged period again updates no rows.
    QList<int> counts{0, 0, 0};
    for (const EuVatLine &l : *all) {
        const int poz = ++counts[int(l.part)];
        if (l.number != poz && !t.updateWhere(Condition().equal(fld::KLUCZ, l.key), {fld::POZ}, {poz})) {
            t.rollbackTransaction();
            fail(QStringLiteral("Nie można ponumerować pozycji VAT-UE: %1").arg(t.lastError()));
            return std::nullopt;
        }
    }
    if (!t.commitTransaction()) {
        fail(QStringLiteral("Nie można ponumerować pozycji VAT-UE: %1").arg(t.lastError()));
        return std::nullopt;
    }
    t.refresh();
    return counts;
}

bool EuVatLines::save(EuVatLine &line)
{
    Table &t = dm_.euLines;
    // Must follow lineFields() without KLUCZ. An empty kAmount is written as null, which lineOf()
    // reads back as not corrected.
    const QVariantList values{line.period,
                              QLatin1String(euVatPart(line.part).letter),
                              line.number,
                              line.country,
                              line.vatNumber,
                              qint64(line.amount.units()),
                              line.triangular,
                              line.kCountry,
                              line.kVatNumber,
                              line.kAmount ? QVariant(qint64(line.kAmount->units())) : QVariant(),
                              line.kTriangular};
    const QStringList fields = lineFields().mid(1);
    if (line.key != 0) {
        const auto changed = t.updateWhere(Condition().equal(fld::KLUCZ, line.key), fields, values);
        // No row changed is a failure too: the key belongs to no stored line.
        if (!changed || *changed == 0)
            return fail(QStringLiteral("Nie można zapisać pozycji VAT-UE: %1").arg(t.lastError()));
        t.refresh();
        return true;
    }
    t.insert();
    for (int i = 0; i < fields.size(); ++i)
        if (!t.setValue(fields[i], values[i])) {
            const QString why = t.lastError();
            t.cancel();
            return fail(QStringLiteral("Nie można zapisać pozycji VAT-UE: %1").arg(why));
        }
    if (!t.post()) {
        const QString why = t.lastError();
        t.cancel();
        return fail(QStringLiteral("Nie można zapisać pozycji VAT-UE: %1").arg(why));
    }
    // The caller's line receives its new key, so saving it again updates this row instead of
    // adding another. If the record shows no key after posting, the highest KLUCZ in the table is
    // taken.
    line.key = t.integer(fld::KLUCZ);
    if (line.key == 0)
        line.key = t.highest(fld::KLUCZ).value_or(QVariant()).toLongLong();
    return true;
}

bool EuVatLines::remove(qint64 key)
{
    if (!dm_.euLines.removeWhere(Condition().equal(fld::KLUCZ, key)))
        return fail(QStringLiteral("Nie można usunąć pozycji VAT-UE: %1").arg(dm_.euLines.lastError()));
    dm_.euLines.refresh();
    return true;
}

} // namespace qx

namespace qx {

QList<EuVatLine> EuVatForm::linesOf(EuVatPart part) const
{
    QList<EuVatLine> out;
    for (const EuVatLine &l : lines)
        if (l.part == part)
            out.append(l);
    return out;
}

std::optional<EuVatForm> EuVatLines::form(int period, const QString &filledOn)
{
    const auto all = lines(period);
    if (!all)
        return std::nullopt;
    EuVatForm f;
    f.lines = *all;
    f.period = period;
    f.monthly = this->period().monthly;
    f.year = dm_.context().workingYear;
    f.filledOn = filledOn;
    if (dm_.company.isOpen())
        dm_.company.first();
    f.taxpayer = Vat7Taxpayer::read(dm_.company);
    // The settings' P1: first name | surname | phone.
    Table &s = dm_.settings;
    if (s.isOpen()) {
        s.first();
        // value() gives an empty text for a missing piece, so P1 may hold fewer than two
        // separators.
        const QStringList signatory = s.string(fld::P1).split(u'|');
        f.firstName = signatory.value(0).trimmed();
        f.surname = signatory.value(1).trimmed();
        f.phone = signatory.value(2).trimmed();
    }
    return f;
}

} // namespace qx
