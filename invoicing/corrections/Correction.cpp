/*
 * Ties a correction to the document it corrects and builds its lines and posting periods from that
 * document. The reference in NRDZ1 is cut into a key, the key loads a snapshot, and the snapshot
 * supplies header fields, line pairs or periods. install() hooks the header and position rules to
 * the cursors; they run when a field changes, unless calculation is off, and code here that writes
 * those fields turns it off first. settlePostingPeriods() is not hooked there: it is called
 * separately, once the header's totals are set.
 */
#include "invoicing/corrections/Correction.h"
#include "qx/FieldNames.h"

#include "foundation/startup/Session.h"
#include "foundation/store/Table.h"
#include "invoicing/data/InvoicingDataModule.h"
#include "invoicing/data/InvoicingTables.h"
#include "invoicing/documents/DocumentTotals.h"
#include "invoicing/documents/DocumentTransaction.h"
#include "invoicing/documents/InvoiceRules.h"
#include "invoicing/registers/DocumentKinds.h"
#include "invoicing/registers/RegisterMaintenance.h"

namespace qx {

namespace {

// Header fields a correction does not take from the document it corrects: its own key, its
// totals, its dates, payment and links.
const QStringList kHeaderNotCopied = {
    QStringLiteral("RD"),    QStringLiteral("ROK"),      QStringLiteral("MC"),    QStringLiteral("NRD"),
    QStringLiteral("AUTO"),  QStringLiteral("KWOTA"),    QStringLiteral("NETTO"), QStringLiteral("VAT"),
    QStringLiteral("TERMINZ"), QStringLiteral("NRDZ1"),  QStringLiteral("NRDZ2"), QStringLiteral("NRDZ3"),
    QStringLiteral("DATAZ"), QStringLiteral("DATA"),     QStringLiteral("KWOTAZ"), QStringLiteral("DATAS"),
    QStringLiteral("Kwotazal"), QStringLiteral("P0"),    QStringLiteral("P1"),    QStringLiteral("P2"),
    QStringLiteral("P3"),    QStringLiteral("P4"),       QStringLiteral("P5"),
};

// The line as it is now takes every field of the corrected line but these.
const QStringList kLineKeys = {QStringLiteral("RD"), QStringLiteral("ROK"), QStringLiteral("MC"),
                               QStringLiteral("NRD"), QStringLiteral("AUTO"), QStringLiteral("KOREKTA")};

// The line as it was: these fields as they were, and the quantity and values negated.
const QStringList kBeforeCopied = {
    QStringLiteral("POZ"),  QStringLiteral("INDEKS"), QStringLiteral("NAZWA"), QStringLiteral("JM"),
    QStringLiteral("KWIU"), QStringLiteral("CENA"),   QStringLiteral("SVAT"),  QStringLiteral("BON"),
    QStringLiteral("FF"),   QStringLiteral("KONTO"),  QStringLiteral("OZN"),   QStringLiteral("DEK"),
    QStringLiteral("KKONTO"), QStringLiteral("KDATA"), QStringLiteral("KNR"),
};
const QStringList kBeforeNegated = {QStringLiteral("ILOSC"), QStringLiteral("VAT"), QStringLiteral("WNETTO"),
                                    QStringLiteral("WBRUTTO")};

bool isCorrection(const QString &registerCode)
{
    return DocumentKinds::is(registerCode, &DocumentKind::correction);
}

QVariant negated(const QVariant &value, bool quantity)
{
    // A value missing in the corrected line stays missing instead of turning into 0.
    if (value.isNull())
        return value;
    // A quantity may have a fraction, which the integer path below would lose: 2.5 must become
    // -2.5.
    if (quantity)
        return QVariant(-value.toDouble());
    return QVariant(-value.toLongLong());
}

// The corrected document's line of a position; nullptr when it has none.
const DocumentSnapshot::Fields *lineOf(const DocumentSnapshot &doc, int position)
{
    for (const DocumentSnapshot::Fields &l : doc.lines)
        if (DocumentSnapshot::value(l, QStringLiteral("POZ")).toLongLong() == position)
            return &l;
    return nullptr;
}

} // namespace

QString Correction::correctedRegister(const QString &correctionRegister)
{
    if (correctionRegister.isEmpty())
        return {};
    // The rest of the code is kept, so "B1" and "b1" both correct "A1". These letters must agree
    // with the kinds isCorrection() accepts, or a correction would look for a document in no
    // register.
    static const struct {
        char correction;
        char corrected;
    } pairs[] = {{'B', 'A'}, {'D', 'C'}, {'S', 'R'}};
    const QChar first = correctionRegister.at(0).toUpper();
    for (const auto &p : pairs)
        if (first == QLatin1Char(p.correction))
            return QLatin1Char(p.corrected) + correctionRegister.mid(1);
    return {};
}

QString Correction::reference(const QString &year, const QString &month, const QString &number)
{
    // Fixed widths let correctedKey() cut the text apart again: 2024, 3 and 15 become "20243 15",
    // read back as year "2024", month "3" and number 15. A blank month still takes two characters.
    auto fitted = [](const QString &text, int width) { return text.leftJustified(width, QLatin1Char(' '), true); };
    return fitted(year, 4) + fitted(month, 2) + number.trimmed();
}

DocumentKey Correction::correctedKey(const QString &correctionRegister, const QString &nrdz1)
{
    return {correctedRegister(correctionRegister), nrdz1.left(4).trimmed(), nrdz1.mid(4, 2).trimmed(),
            QString(nrdz1.mid(6)).remove(QLatin1Char(' ')).toLongLong()};
}

std::optional<DocumentSnapshot> Correction::load(InvoicingDataModule &dm, const QString &correctionRegister,
                                                 const QString &nrdz1, QString *error)
{
    return DocumentSnapshot::read(dm, correctedKey(correctionRegister, nrdz1), error);
}

std::optional<DocumentSnapshot> Correction::loadFor(InvoicingDataModule &dm, QString *error)
{
    return load(dm, dm.headers.string(fld::RD), dm.headers.string(fld::NRDZ1), error);
}

RuleOutcome Correction::referenceChanged(InvoicingDataModule &dm)
{
    Table &h = dm.headers;
    if (!isCorrection(h.string(fld::RD)))
        return RuleOutcome::ok();
    QString error;
    const auto doc = loadFor(dm, &error);
    // A document that is not there leaves error empty and is accepted; a file that could not be
    // opened is reported.
    if (!doc)
        return error.isEmpty() ? RuleOutcome::ok() : RuleOutcome::error(error);
    CalculationOffGuard quiet(dm.switches);
    // NRDZ1 is among the fields left out, so the reference just typed is not replaced by the
    // corrected document's own.
    doc->copyHeaderInto(h, kHeaderNotCopied);
    return RuleOutcome::ok();
}

bool Correction::isBeforeLine(const Table &lines)
{
    // A line still being inserted is not counted: positionTyped() gives its second line these same
    // marks while it is filling it in.
    return isCorrection(lines.string(fld::RD)) && lines.integer(fld::AUTO) == 0
           && lines.string(fld::KOREKTA).trimmed().isEmpty() && !lines.isEmpty()
           && lines.state() != TableState::Insert;
}

RuleOutcome Correction::positionTyped(InvoicingDataModule &dm)
{
    Table &lines = dm.lines;
    // Acts on a new "*" line alone; changing POZ in a saved line copies nothing.
    if (!isCorrection(dm.headers.string(fld::RD)) || lines.state() != TableState::Insert
        || lines.string(fld::KOREKTA) != QLatin1String("*"))
        return RuleOutcome::ok();
    const int position = int(lines.integer(fld::POZ));
    QString error;
    const auto doc = loadFor(dm, &error);
    if (!doc)
        return error.isEmpty() ? RuleOutcome::ok() : RuleOutcome::error(error);
    const DocumentSnapshot::Fields *corrected = lineOf(*doc, position);
    if (!corrected)
        return RuleOutcome::ok(); // a position new in the correction
    // The line as it was is the one saved with AUTO 0, so finding it means the pair exists. The
    // line being typed is not saved yet and cannot find itself.
    const auto taken = lines.exists(InvoicingTables::documentKey(dm.headers)
                                        .equal(fld::AUTO, 0)
                                        .equal(fld::POZ, position));
    if (taken.value_or(false)) {
        // The new line goes back to a free position.
        CalculationOffGuard quiet(dm.switches);
        lines.setValue(fld::POZ, InvoiceRules::nextPosition(dm));
        return RuleOutcome::error(QStringLiteral("Pozycja %1 jest już w tej korekcie.").arg(position));
    }

    // Both lines and the totals are written together.
    DocumentTransaction together(dm, DocumentTransaction::Scope::Document);
    // From here on, a return ahead of commit() leaves the pair uncommitted, so one line is not
    // kept without the other.
    QString reason;
    if (!together.begin(&reason))
        return RuleOutcome::error(QStringLiteral("Błąd zapisu: ") + reason);
    {
        // The copy also writes POZ; with calculation on, that would start this same rule again
        // from within itself.
        CalculationOffGuard quiet(dm.switches);
        DocumentSnapshot::copyInto(lines, *corrected, kLineKeys);
        lines.setValue(fld::KOREKTA, QStringLiteral("*"));
    }
    if (!saveTable(lines))
        return RuleOutcome::ok(); // the save said why
    // Remembered now, because the second insert becomes the last inserted line.
    const Bookmark after = lines.lastInserted();
    {
        CalculationOffGuard quiet(dm.switches);
        lines.insert();
        // AUTO and KOREKTA are in neither list of copied fields, so the marks isBeforeLine() looks
        // for come from here and from the end of this block.
        lines.setValue(fld::AUTO, 0);
        for (const auto &[name, value] : *corrected) {
            // The snapshot may come from another year's files and hold a field this table does not
            // have.
            if (!lines.hasField(name))
                continue;
            // Fields in neither list keep what insert() gave them. A corrected line of 10 pieces
            // at the same price yields -10 here, with CENA unchanged.
            if (kBeforeCopied.contains(name, Qt::CaseInsensitive))
                lines.setValue(name, value);
            else if (kBeforeNegated.contains(name, Qt::CaseInsensitive))
                lines.setValue(name, negated(value, name.compare(QStringLiteral("ILOSC"), Qt::CaseInsensitive) == 0));
        }
        lines.setValue(fld::KOREKTA, QString());
    }
    // Recomputed once both lines are saved, as the totals add them. At first the pair cancels out,
    // 10 and -10; when the user changes the first to 8, the difference is -2.
    if (!saveTable(lines) || !DocumentTotals::recompute(dm))
        return RuleOutcome::ok();
    if (!together.commit(&reason))
        return RuleOutcome::error(QStringLiteral("Błąd zapisu: ") + reason);
    lines.gotoBookmark(after);
    return RuleOutcome::ok();
}

void Correction::settlePostingPeriods(InvoicingDataModule &dm, Table &header)
{
    const QString code = header.string(fld::RD);
    if (!isCorrection(code) || (header.state() != TableState::Edit && header.state() != TableState::Insert))
        return;
    const auto reg = RegisterMaintenance::find(dm.registers, code);
    const Money base = header.money(fld::NETTO);
    // A zero base neither raises nor lowers the tax, so there is no direction to choose a period
    // by.
    if (!reg || !reg->transfer || base.isZero())
        return;
    const QString own = header.string(fld::DATA).left(7);
    // No error is asked for: if the document cannot be read, corrected stays empty and the
    // correction's own month is used.
    const auto doc = load(dm, code, header.string(fld::NRDZ1));
    for (const QString &field : {QString(fld::A2), QString(fld::A3)}) {
        QString corrected;
        if (doc) {
            corrected = doc->headerValue(field).toString().trimmed();
            // A corrected document with no period of its own lends the month of its DATAS.
            if (corrected.isEmpty())
                corrected = doc->headerValue(fld::DATAS).toString().left(7);
        }
        // With own month 2024-05 and corrected period 2024-03, a base of -500 gives 2024-05 and
        // one of 500 gives 2024-03.
        const QString wanted = base.isNegative() || corrected.isEmpty() ? own : corrected;
        const QString now = header.string(field).trimmed();
        // A period equal to either candidate counts as set by this rule, so it can follow when the
        // base changes sign; a typed 2024-04 matches neither and stays.
        const bool automatic = now.isEmpty() || now == own || now == corrected;
        if (automatic && now != wanted && !wanted.isEmpty())
            header.setValue(field, wanted);
    }
}

void Correction::install(InvoicingDataModule &dm)
{
    // The switch is read each time a field changes, not at installation. The rules keep a
    // reference to the data module, which must therefore outlive its cursors' use of them.
    auto quietly = [&dm](RuleOutcome (*rule)(InvoicingDataModule &)) -> Table::ChangeRule {
        return [&dm, rule](Table &, const QString &) {
            return dm.switches.isCalculationOff() ? RuleOutcome::ok() : rule(dm);
        };
    };
    dm.headers.addChangeRule(fld::NRDZ1, quietly(&Correction::referenceChanged));
    dm.lines.addChangeRule(fld::POZ, quietly(&Correction::positionTyped));
}

} // namespace qx
