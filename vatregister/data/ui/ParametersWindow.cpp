/*
 * Builds the settings dialog from two tables of captions and field names, and writes what it shows
 * back to the settings record. The constructor puts the table on its first record, fills the radio
 * buttons and edits from it, and keeps them in hashes keyed by field name. store() walks the same
 * tables and reads the widgets back through the same keys, so a row added to a table is both shown
 * and saved. done() runs store() before the window may close.
 */
#include "vatregister/data/ui/ParametersWindow.h"
#include "qx/VatFieldNames.h"

#include "vatregister/data/VatDataModule.h"
#include "vatregister/printouts/ui/PrintoutFontPanel.h"
#include "vatregister/printouts/ui/RegisterPrintouts.h"

#include "foundation/core/Messages.h"
#include "foundation/startup/Session.h"
#include "foundation/store/FieldInput.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qx {

namespace {

// The radio groups: title, field, the caption of true and of false.
const struct {
    // Which answer stands for true differs by field: B1 true is quarterly settlement, while B3
    // true is monthly.
    const char *title, *field, *whenTrue, *whenFalse;
} kChoices[] = {
    {"Sposób rozliczenia podatku VAT", "B1", "KWARTALNE ROZLICZENIE PODATKU VAT", "MIESIĘCZNE ROZLICZENIE PODATKU VAT"},
    {"Sposób rozliczenia podatku VAT UE", "B3", "MIESIĘCZNE ROZLICZENIE PODATKU VAT", "KWARTALNE ROZLICZENIE PODATKU VAT"},
    {"Sposób wydruku deklaracji VAT 7 ", "B2", "Wydruk deklaracji wraz z formularzem", "Nadruk deklaracji na formularzu"},
};

// The number fields: group, caption, field.
const struct {
    const char *group, *caption, *field;
} kNumbers[] = {
    {"Parametry wydruku ewidencji VAT", "Margines lewy :", "P3"},
    {"Parametry wydruku ewidencji VAT", "Margines górny :", "P2"},
    {"Parametry wydruku ewidencji VAT", "Współczynnik sprzedaży nieopodatkowanej do opodatkowanej", "P4"},
    {"Parametry wydruku deklaracji VAT 7", "Margines lewy :", "ML"},
    {"Parametry wydruku deklaracji VAT 7", "Margines górny :", "MG"},
    {"Parametry wydruku deklaracji VAT 7", "Powiększenie :", "L4"},
};

// At most ten significant digits, without trailing zeros and with a decimal comma: 1.50 gives
// "1,5".
QString numberText(double value) { return QString::number(value, 'g', 10).replace(u'.', u','); }

} // namespace

ParametersWindow::ParametersWindow(VatDataModule &dm, QWidget *parent) : QDialog(parent), dm_(dm)
{
    setWindowTitle(QStringLiteral("Parametry programu"));
    Table &s = dm_.settings;
    s.first();
    auto *layout = new QVBoxLayout(this);
    for (const auto &c : kChoices) {
        auto *box = new QGroupBox(QString::fromUtf8(c.title), this);
        auto *v = new QVBoxLayout(box);
        auto *group = new QButtonGroup(box);
        const QString field = QLatin1String(c.field);
        for (bool value : {true, false}) {
            auto *b = new QRadioButton(QString::fromUtf8(value ? c.whenTrue : c.whenFalse), box);
            group->addButton(b);
            v->addWidget(b);
            // The key is the field name followed by 1 or 0, so B1 gives "B11" and "B10". choice()
            // and store() build the same keys.
            choices_.insert(field + (value ? u'1' : u'0'), b);
            // Just one of the two values equals the stored one, so the group opens with one button
            // checked.
            b->setChecked(s.logical(field) == value);
        }
        layout->addWidget(box);
    }
    auto *signatory = new QGroupBox(QStringLiteral("Oświadczenie podatnika : "), this);
    auto *sf = new QFormLayout(signatory);
    // value(i) below gives an empty text for an absent part, so "a|b" fills the first two edits
    // and leaves the phone blank.
    const QStringList parts = s.string(fld::P1).split(u'|');
    const char *const names[] = {"Imię :", "Nazwisko :", "Telefon :"};
    for (int i = 0; i < 3; ++i) {
        auto *edit = new QLineEdit(parts.value(i), signatory);
        fields_.insert(QStringLiteral("P1.%1").arg(i), edit);
        sf->addRow(QString::fromUtf8(names[i]), edit);
    }
    layout->addWidget(signatory);
    QHash<QString, QFormLayout *> groups;
    for (const auto &n : kNumbers) {
        const QString group = QString::fromUtf8(n.group);
        // The box is made at the first row naming its group, so the order of kNumbers also sets
        // the order of the boxes.
        if (!groups.contains(group)) {
            auto *box = new QGroupBox(group, this);
            groups.insert(group, new QFormLayout(box));
            layout->addWidget(box);
        }
        auto *edit = new QLineEdit(numberText(s.number(QLatin1String(n.field))), this);
        fields_.insert(QLatin1String(n.field), edit);
        groups.value(group)->addRow(QString::fromUtf8(n.caption), edit);
        // The font panel has no row in kNumbers. It is hung on P2 to sit between the top margin
        // and the ratio, and store() does not touch it.
        if (QLatin1String(n.field) == QLatin1String("P2")) {
            fontPanel_ = new PrintoutFontPanel(RegisterPrintouts::fontFile(), this);
            groups.value(group)->addRow(fontPanel_);
        }
    }
    auto *close = new QPushButton(QStringLiteral("Zamknij"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignRight);
}

// Fields are set one after another and saved only at the end, so a refused value must cancel the
// edit begun here before returning false. The widgets keep the typed text for correction.
bool ParametersWindow::store()
{
    Table &s = dm_.settings;
    s.first();
    ensureEditing(s);
    // The buttons of a group exclude each other, so the true button alone tells the answer.
    for (const auto &c : kChoices)
        s.setValue(QLatin1String(c.field), choices_.value(QLatin1String(c.field) + u'1')->isChecked());
    const QString signatory = fields_.value(QStringLiteral("P1.0"))->text() + u'|' + fields_.value(QStringLiteral("P1.1"))->text()
        + u'|' + fields_.value(QStringLiteral("P1.2"))->text();
    // The joined text is checked as one value against the definition of P1, because that is what
    // the record holds.
    const FieldInput p1 = FieldInput::parse(s.fields().value(s.definition().fieldIndex(fld::P1)), signatory,
                                            QStringLiteral("Oświadczenie podatnika"));
    if (!p1.ok()) {
        showWarning(p1.error);
        s.cancel();
        return false;
    }
    s.setValue(fld::P1, p1.value);
    for (const auto &n : kNumbers) {
        const QString text = fields_.value(QLatin1String(n.field))->text();
        const auto value = FieldInput::number(text);
        // A blank edit is accepted and stored as a null value, not as 0. Only text that is present
        // but does not parse is refused.
        if (!text.trimmed().isEmpty() && !value) {
            showWarning(QStringLiteral("Niepoprawna liczba: ") + text);
            s.cancel();
            return false;
        }
        s.setValue(QLatin1String(n.field), value ? QVariant(value->toDouble()) : QVariant());
    }
    return saveTable(s);
}

// QDialog routes both accept() and reject() here, so Escape and the title bar's close button save
// just as "Zamknij" does. When store() fails, the base method is not called and the window stays
// open.
void ParametersWindow::done(int result)
{
    if (!store())
        return;
    QDialog::done(result);
}

} // namespace qx
