#include "invoicing/documents/ClipboardDocument.h"

#include "foundation/store/FieldInput.h"
#include "invoicing/data/InvoicingTables.h"
#include "qx/FieldNames.h"

#include "foundation/core/Decimal.h"
#include "foundation/core/Money.h"
#include "foundation/startup/Session.h"
#include "foundation/store/Table.h"
#include "invoicing/documents/DocumentSession.h"
#include "invoicing/documents/DocumentTotals.h"
#include "invoicing/documents/DocumentTransaction.h"
#include "invoicing/documents/InvoiceRules.h"
#include "invoicing/data/InvoicingDataModule.h"
#include "invoicing/documents/LineCalculator.h"
#include "invoicing/documents/NewDocument.h"
#include "invoicing/registers/RegisterMaintenance.h"
#include "invoicing/registers/DocumentKinds.h"
#include "invoicing/corrections/Correction.h"

#include <QDate>
#include <QHash>
#include <QIODevice>
#include <QRegularExpression>
#include <array>

namespace qx {

namespace {

// Fields a document's text may not set: its key and record counter, and what the program
// computes from the lines.
const QStringList kHeaderReserved = {QStringLiteral("RD"),    QStringLiteral("ROK"),  QStringLiteral("MC"),
                                     QStringLiteral("NRD"),   QStringLiteral("AUTO"), QStringLiteral("NETTO"),
                                     QStringLiteral("VAT"),   QStringLiteral("KWOTA")};
const QStringList kLineReserved = {QStringLiteral("RD"),   QStringLiteral("ROK"), QStringLiteral("MC"),
                                   QStringLiteral("NRD"),  QStringLiteral("AUTO"), QStringLiteral("POZ"),
                                   QStringLiteral("KOREKTA")};
// A correction's line names the position it corrects (POZ); the rest stays reserved.
const QStringList kCorrectionLineReserved = {QStringLiteral("RD"),  QStringLiteral("ROK"),  QStringLiteral("MC"),
                                             QStringLiteral("NRD"), QStringLiteral("AUTO"), QStringLiteral("KOREKTA")};

const QStringList &lineReserved(const QString &registerCode)
{
    return DocumentKinds::is(registerCode, &DocumentKind::correction) ? kCorrectionLineReserved : kLineReserved;
}
// The line field whose change the calculation starts from, the first given in this order: a
// price drives the values, a value typed by hand drives the VAT.
constexpr std::array<std::pair<const char *, LineField>, 8> kDrivingFields{{
    {"L2", LineField::CurrencyPrice},
    {"CENA", LineField::Price},
    {"BON", LineField::Price},
    {"L1", LineField::PriceAfterDiscount},
    {"WNETTO", LineField::Net},
    {"WBRUTTO", LineField::Gross},
    {"VAT", LineField::Vat},
    {"SVAT", LineField::Rate},
}};

const FieldDef *fieldNamed(const Table &table, const QString &name)
{
    for (const FieldDef &f : table.fields())
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

bool isReserved(const QStringList &reserved, const QString &name)
{
    return reserved.contains(name.toUpper());
}

// The value a field takes from its text, or the reason it cannot.
struct Converted {
    QVariant value;
    QString error;
};

Converted convert(const FieldDef &field, const QString &text)
{
    const FieldInput input = FieldInput::parse(field, text);
    if (!input.ok())
        return {{}, input.error};
    // The line's own limits: what a quantity and a discount may be.
    const struct {
        const char *field;
        LineField line;
    } limited[] = {{"ILOSC", LineField::Quantity}, {"BON", LineField::Discount}};
    for (const auto &l : limited) {
        if (field.name != QLatin1String(l.field) || input.value.isNull())
            continue;
        const Decimal d = field.type == FieldType::Money ? Money::fromUnits(input.value.toLongLong()).toDecimal()
                                                         : FieldInput::number(text).value_or(Decimal());
        if (const QString refused = LineCalculator::inputRefusal(l.line, d); !refused.isEmpty())
            return {{}, QStringLiteral("Pole %1: %2").arg(field.name, refused)};
    }
    return {input.value, {}};
}

// What one field of the header or a line takes; the reason when refused.
Converted checkField(Table &table, Table &vatRates, const Table &currencies, const QStringList &reserved, const QString &name,
                     const QString &text, const QString &where)
{
    if (isReserved(reserved, name))
        return {{}, QStringLiteral("Pola %1 nie można podać w dokumencie - ustala je program.").arg(name.toUpper())};
    const FieldDef *field = fieldNamed(table, name);
    if (!field)
        return {{}, QStringLiteral("Nieznane pole %1: %2").arg(where, name)};
    if (field->name == QLatin1String("SVAT")) {
        const auto rate = InvoiceRules::dictionaryRate(vatRates, text);
        if (!rate)
            return {{}, QStringLiteral("Nieznana stawka VAT: %1").arg(text)};
        return {QVariant(*rate), {}};
    }
    if (field->name == QLatin1String("WALUTA") && !text.isEmpty()
        && !currencies.exists(Condition().equal(QStringLiteral("WALUTA"), text)).value_or(false))
        return {{}, QStringLiteral("Nieznana waluta: %1").arg(text)};
    if (InvoicingTables::headerDateFields().contains(field->name) && !text.isEmpty()) {
        const FieldInput date = FieldInput::date(text, field->name);
        return {date.value, date.error};
    }
    return convert(*field, text);
}

} // namespace

QString ClipboardDocument::check(InvoicingDataModule &dm) const
{
    if (!RegisterMaintenance::find(dm.registers, registerCode))
        return QStringLiteral("Nieznany rejestr dokumentów: %1").arg(registerCode);
    for (const auto &[name, value] : header) {
        // The register's own token is where the register came from.
        if (name.compare(QStringLiteral("RD"), Qt::CaseInsensitive) == 0 && value == registerCode)
            continue;
        const Converted c = checkField(dm.headers, dm.vatRates, dm.currencies, kHeaderReserved, name, value, QStringLiteral("nagłówka"));
        if (!c.error.isEmpty())
            return c.error;
    }
    for (int i = 0; i < lines.size(); ++i)
        for (const auto &[name, value] : lines[i]) {
            const Converted c = checkField(dm.lines, dm.vatRates, dm.currencies, lineReserved(registerCode), name,
                                           value, QStringLiteral("pozycji"));
            if (!c.error.isEmpty())
                return QStringLiteral("Pozycja %1: %2").arg(i + 1).arg(c.error);
        }
    return {};
}

namespace {

// The values of one line as they are written: each field by its name in the table.
using LineFieldValues = QList<std::pair<QString, QVariant>>;

// Checks the lines as they come, with the rate dictionary read once per document.
class LineChecker {
public:
    explicit LineChecker(InvoicingDataModule &dm) : dm_(dm), reserved_(lineReserved(dm.headers.string(fld::RD))) {}

    // The line's values, or the reason it is refused ("Pozycja n: ...").
    std::optional<LineFieldValues> check(int position, const ClipboardDocument::Fields &line, QString *error)
    {
        LineFieldValues values;
        for (const auto &[name, value] : line) {
            Converted c;
            const FieldDef *field = fieldNamed(dm_.lines, name);
            if (field && field->name == QLatin1String("SVAT") && !isReserved(reserved_, name)) {
                auto known = rates_.constFind(value);
                if (known == rates_.cend())
                    known = rates_.insert(value, checkField(dm_.lines, dm_.vatRates, dm_.currencies, reserved_, name,
                                                            value, QStringLiteral("pozycji")));
                c = *known;
            } else {
                c = checkField(dm_.lines, dm_.vatRates, dm_.currencies, reserved_, name, value, QStringLiteral("pozycji"));
            }
            if (!c.error.isEmpty()) {
                *error = QStringLiteral("Pozycja %1: %2").arg(position).arg(c.error);
                return std::nullopt;
            }
            values.append({field->name, c.value});
        }
        return values;
    }

private:
    InvoicingDataModule &dm_;
    const QStringList &reserved_;
    QHash<QString, Converted> rates_;
};

} // namespace

bool ClipboardDocument::create(InvoicingDataModule &dm, QString *error) const
{
    int next = 0;
    return write(dm, [&](Fields *line, QString *) {
        if (next >= lines.size())
            return 0;
        *line = lines[next++];
        return 1;
    }, error);
}

bool ClipboardDocument::createFrom(InvoicingDataModule &dm, QIODevice &input, TextEncoding::Kind encoding,
                                   QString *error)
{
    auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    int row = 0;
    // The next row of the text, decoded; nothing at the end.
    auto readRow = [&](QString *text, QString *why) -> int {
        while (!input.atEnd()) {
            QByteArray bytes = input.readLine();
            ++row;
            if (bytes.endsWith('\n'))
                bytes.chop(1);
            if (bytes.endsWith('\r'))
                bytes.chop(1);
            const TextEncoding::Decoded d = TextEncoding::decode(bytes, encoding, row);
            if (!d.error.isEmpty()) {
                *why = d.error;
                return -1;
            }
            if (d.text.trimmed().isEmpty())
                continue;
            *text = d.text;
            return 1;
        }
        return 0;
    };
    QString first;
    QString reason;
    const int got = readRow(&first, &reason);
    if (got < 0)
        return fail(reason);
    const auto doc = parse(got == 0 ? QString() : first, &reason);
    if (!doc)
        return fail(reason);
    return doc->write(dm, [&](Fields *line, QString *why) {
        QString text;
        const int read = readRow(&text, why);
        if (read <= 0)
            return read;
        line->clear();
        if (!readFields(text, *line, why)) {
            *why = QStringLiteral("Wiersz %1: %2").arg(row).arg(*why);
            return -1;
        }
        return 1;
    }, error);
}

bool ClipboardDocument::write(InvoicingDataModule &dm, const std::function<int(Fields *, QString *)> &nextLine,
                              QString *error) const
{
    auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (!RegisterMaintenance::find(dm.registers, registerCode))
        return fail(QStringLiteral("Nieznany rejestr dokumentów: %1").arg(registerCode));
    for (const auto &[name, value] : header) {
        if (name.compare(QStringLiteral("RD"), Qt::CaseInsensitive) == 0 && value == registerCode)
            continue;
        const Converted c = checkField(dm.headers, dm.vatRates, dm.currencies, kHeaderReserved, name, value, QStringLiteral("nagłówka"));
        if (!c.error.isEmpty())
            return fail(c.error);
    }

    // Header, number, lines, totals and counter are written in one piece: a line refused
    // further on takes everything back.
    DocumentTransaction whole(dm, DocumentTransaction::Scope::NewDocument);
    QString locked;
    if (!whole.begin(&locked))
        return fail(QStringLiteral("Dokument nie został zapisany: %1").arg(locked));
    // The header is numbered at its first save, once its own fields (its date above all) are set.
    DocumentSession session(dm);
    if (!session.begin(registerCode))
        return fail(QStringLiteral("Nie można utworzyć dokumentu w rejestrze %1.").arg(registerCode));

    QString reason;
    QString refusal; // a line refused by its text: said as it is
    auto fill = [&]() -> bool {
        Table &h = dm.headers;
        const QString previousDate = h.string(fld::DATA);
        if (!h.edit())
            return false;
        auto valueOf = [&](const QString &name, const QString &value) {
            return checkField(h, dm.vatRates, dm.currencies, kHeaderReserved, name, value, {}).value;
        };
        // The issue date first, quietly, and checked here so that a refused date refuses the
        // document; the currency's rate is then looked up for the date the document keeps.
        for (const auto &[name, value] : header)
            if (name.compare(QStringLiteral("DATA"), Qt::CaseInsensitive) == 0) {
                CalculationOffGuard quiet(dm.switches);
                if (!h.setValue(fld::DATA, valueOf(name, value)))
                    return false;
            }
        if (const RuleOutcome date = NewDocument::issueDateChanged(dm, h, previousDate); date.isError()) {
            reason = date.text;
            return false;
        }
        // The other fields run their rules as if typed: the advance, the currency's rate.
        for (const auto &[name, value] : header) {
            if (name.compare(QStringLiteral("RD"), Qt::CaseInsensitive) == 0
                || name.compare(QStringLiteral("DATA"), Qt::CaseInsensitive) == 0)
                continue;
            ensureEditing(h);
            if (!h.setValue(fieldNamed(h, name)->name, valueOf(name, value)))
                return false;
        }
        const QString currency = h.string(fld::WALUTA);
        if (!currency.isEmpty() && currency != QLatin1String("PLN") && h.money(fld::L1).isZero()) {
            reason = QStringLiteral("Brak kursu waluty %1 na dzień %2.").arg(currency, h.string(fld::DATA));
            return false;
        }
        ensureEditing(h);
        InvoiceRules::updateDueDate(dm);
        // A correction names a document that is there.
        const bool correction = DocumentKinds::is(registerCode, &DocumentKind::correction);
        if (correction && !h.string(fld::NRDZ1).trimmed().isEmpty()) {
            QString why;
            if (!Correction::loadFor(dm, &why)) {
                refusal = why.isEmpty() ? QStringLiteral("Nie znaleziono dokumentu korygowanego (NRDZ1=%1).")
                                              .arg(h.string(fld::NRDZ1).trimmed())
                                        : why;
                return false;
            }
        }
        if (!session.saveHeader())
            return false;

        // Line by line as they come; the totals are computed once, when every line is there.
        BulkGuard once(dm.switches);
        LineChecker checker(dm);
        Fields line;
        for (int position = 1;; ++position) {
            const int got = nextLine(&line, &refusal);
            if (got < 0)
                return false;
            if (got == 0)
                break;
            const std::optional<LineFieldValues> values = checker.check(position, line, &refusal);
            if (!values)
                return false;
            if (!session.addLine())
                return false;
            LineField driving = LineField::Quantity;
            // A corrected position first: the line takes the corrected one, and the line as it
            // was is added; the values given then change the line as it is now.
            bool corrected = false;
            for (const auto &[name, value] : *values) {
                if (name != QLatin1String("POZ"))
                    continue;
                const qint64 before = dm.lines.count(InvoicingTables::documentKey(dm.headers)).value_or(0);
                {
                    CalculationOffGuard quiet(dm.switches);
                    dm.lines.setValue(fld::POZ, value);
                }
                if (const RuleOutcome o = Correction::positionTyped(dm); o.isError()) {
                    refusal = QStringLiteral("Pozycja %1: %2").arg(position).arg(o.text);
                    return false;
                }
                corrected = dm.lines.count(InvoicingTables::documentKey(dm.headers)).value_or(0) > before;
                ensureEditing(dm.lines);
            }
            {
                CalculationOffGuard quiet(dm.switches);
                if (!corrected)
                    dm.lines.setValue(fld::ILOSC, 1.0);
                for (const auto &[name, value] : *values)
                    if (name != QLatin1String("POZ") && !dm.lines.setValue(name, value))
                        return false;
            }
            for (auto it = kDrivingFields.rbegin(); it != kDrivingFields.rend(); ++it)
                for (const auto &pair : *values)
                    if (pair.first == QLatin1String(it->first))
                        driving = it->second;
            InvoiceRules::calculateLine(dm, driving);
            if (!session.saveLine())
                return false;
        }
        return true;
    };
    const bool filled = fill() && DocumentTotals::recompute(dm);
    if (!filled || !whole.commit(&reason)) {
        if (!refusal.isEmpty()) {
            whole.rollback();
            return fail(refusal);
        }
        if (reason.isEmpty())
            reason = dm.headers.lastError().isEmpty() ? dm.lines.lastError() : dm.headers.lastError();
        // What was made goes; a header never written is only given up.
        if (dm.headers.state() == TableState::Insert)
            dm.headers.cancel();
        whole.rollback();
        return fail(QStringLiteral("Dokument nie został zapisany: %1").arg(reason));
    }
    return true;
}

} // namespace qx
