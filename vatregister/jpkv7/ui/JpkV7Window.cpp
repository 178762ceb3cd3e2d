/*
 * Shows and edits the declaration part of one month's tax file. load() fetches the stored
 * statement, fills the input fields from it and has the writer build the declaration, which is
 * held in current_ and listed in the table. The other commands start from that object: recompute()
 * copies the fields into its statement and calculates again, and save() and writeFile() go through
 * recompute() first, so what is typed is what gets kept. While current_ is empty, all three return
 * false.
 */
#include "vatregister/jpkv7/ui/JpkV7Window.h"

#include "vatregister/data/VatDataModule.h"
#include "vatregister/declarations/Vat7Calculator.h"
#include "vatregister/jpkv7/JpkV7Writer.h"

#include "foundation/core/Messages.h"

#include <QCheckBox>
#include <algorithm>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qx {

namespace {

// The positions shown, with their captions, in the form's order.
struct Shown {
    const char *position;
    const char *caption;
};
// Row order in the table is the order of this array, so P_360 comes between P_36 and P_37.
// Captions hold Polish letters and must be read with fromUtf8; the position codes are plain ASCII,
// so QLatin1String is enough.
const Shown kShown[] = {
    {"P_10", "Dostawa krajowa zwolniona"},          {"P_11", "Dostawa poza terytorium kraju"},
    {"P_12", "w tym usługi z art. 100 ust. 1 pkt 4"}, {"P_13", "Dostawa krajowa 0%"},
    {"P_14", "w tym dostawa z art. 129"},            {"P_15", "Dostawa krajowa 5% - podstawa"},
    {"P_16", "Dostawa krajowa 5% - podatek"},        {"P_17", "Dostawa krajowa 7% albo 8% - podstawa"},
    {"P_18", "Dostawa krajowa 7% albo 8% - podatek"}, {"P_19", "Dostawa krajowa 22% albo 23% - podstawa"},
    {"P_20", "Dostawa krajowa 22% albo 23% - podatek"}, {"P_21", "Wewnątrzwspólnotowa dostawa towarów"},
    {"P_22", "Eksport towarów"},                     {"P_23", "Wewnątrzwspólnotowe nabycie towarów - podstawa"},
    {"P_24", "Wewnątrzwspólnotowe nabycie towarów - podatek"}, {"P_25", "Import towarów art. 33a - podstawa"},
    {"P_26", "Import towarów art. 33a - podatek"},    {"P_27", "Import usług - podstawa"},
    {"P_28", "Import usług - podatek"},              {"P_29", "Import usług art. 28b - podstawa"},
    {"P_30", "Import usług art. 28b - podatek"},      {"P_31", "Dostawa art. 17 ust. 1 pkt 5 - podstawa"},
    {"P_32", "Dostawa art. 17 ust. 1 pkt 5 - podatek"}, {"P_33", "Spis z natury"},
    {"P_34", "Zwrot ulgi na kasy rejestrujące"},      {"P_35", "WNT środków transportu"},
    {"P_36", "WNT paliw silnikowych"},               {"P_360", "Niezwrócona kaucja"},
    {"P_37", "Razem podstawa opodatkowania"},        {"P_38", "Razem podatek należny"},
    {"P_39", "Nadwyżka z poprzedniej deklaracji"},   {"P_40", "Środki trwałe - netto"},
    {"P_41", "Środki trwałe - podatek"},             {"P_42", "Pozostałe nabycia - netto"},
    {"P_43", "Pozostałe nabycia - podatek"},          {"P_44", "Korekta podatku - środki trwałe"},
    {"P_45", "Korekta podatku - pozostałe"},          {"P_46", "Korekta art. 89b ust. 1"},
    {"P_47", "Korekta art. 89b ust. 4"},              {"P_48", "Razem podatek naliczony do odliczenia"},
    {"P_49", "Kasy rejestrujące"},                   {"P_50", "Zaniechanie poboru"},
    {"P_51", "Podatek do wpłaty"},                   {"P_52", "Kasy rejestrujące - do zwrotu"},
    {"P_53", "Nadwyżka podatku naliczonego"},         {"P_54", "Do zwrotu"},
    {"P_60", "Zaliczenie zwrotu na poczet zobowiązań"}, {"P_62", "Do przeniesienia na następny okres"},
    {"P_68", "Korekta podstawy art. 89a ust. 1"},     {"P_69", "Korekta podatku art. 89a ust. 1"},
};

// One entry of the refund term list: the caption is shown, the position travels as the item's data
// and is what the statement stores.
struct Term {
    const char *position;
    const char *caption;
};
// The blank entry must stay first: load() falls back to index 0 when the statement's term is not
// found here.
const Term kTerms[] = {{"", ""},
                       {"P_540", "15 dni (P_540)"},
                       {"P_55", "25 dni na rachunek VAT (P_55)"},
                       {"P_56", "25 dni (P_56)"},
                       {"P_560", "40 dni (P_560)"},
                       {"P_58", "180 dni (P_58)"}};

// The position is the key in marks_, the row label and the text put in the statement's marks, so
// all three stay in step through this array.
const Shown kMarks[] = {{"P_63", "Art. 119 (usługi turystyki)"},
                        {"P_64", "Art. 120 ust. 4 lub 5 (marża)"},
                        {"P_65", "Art. 122 (złoto inwestycyjne)"},
                        {"P_66", "Art. 136 (transakcje trójstronne)"},
                        {"P_660", "Art. 109b ust. 4 (ułatwianie dostaw)"},
                        {"P_67", "Art. 108d (obniżenie zobowiązania)"}};

// The stated amounts, each getting an edit in the constructor. load() and readStatement() name the
// same positions one by one, so a new entry needs a line in both; a position missing here would
// give them a null edit.
const char *const kStated[] = {"P_39", "P_49", "P_50", "P_52", "P_54", "P_60"};

} // namespace

// The settlement mode is read from the data module once and stays fixed for the life of the
// window.
JpkV7Window::JpkV7Window(VatDataModule &dm, int month, QWidget *parent)
    : QDialog(parent), dm_(dm), records_(dm), quarterly_(dm.quarterly())
{
    setWindowTitle(QStringLiteral("JPK_V7"));
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("Miesiąc :"), this));
    month_ = new QSpinBox(this);
    month_->setRange(1, 12);
    // A month outside 1 to 12 opens January: 0 or 13 both give 1.
    month_->setValue(month >= 1 && month <= 12 ? month : 1);
    bar->addWidget(month_);
    correction_ = new QCheckBox(QStringLiteral("Korekta"), this);
    bar->addWidget(correction_);
    for (const char *caption : {"Przelicz", "Zapisz", "Plik JPK_V7"}) {
        auto *b = new QPushButton(QString::fromUtf8(caption), this);
        // In a QDialog push buttons are auto-default, so Enter in an amount field would press one
        // of them. Switching this off leaves the commands to a deliberate click.
        b->setAutoDefault(false);
        // Keyed by the visible caption. The connections below and button() look the buttons up by
        // the same text, so a changed caption must be changed there too.
        buttons_.insert(b->text(), b);
        bar->addWidget(b);
    }
    bar->addStretch();
    layout->addLayout(bar);
    form_ = new QLabel(this);
    layout->addWidget(form_);

    auto *middle = new QHBoxLayout;
    positions_ = new QTableWidget(0, 3, this);
    positions_->setHorizontalHeaderLabels({QStringLiteral("Poz."), QStringLiteral("Opis"), QStringLiteral("Kwota")});
    positions_->verticalHeader()->hide();
    positions_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    positions_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    positions_->setMinimumWidth(520);
    middle->addWidget(positions_, 3);

    auto *side = new QFormLayout;
    for (const char *p : kStated) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(p));
        edits_.insert(QLatin1String(p), e);
        side->addRow(QLatin1String(p), e);
    }
    refundTerm_ = new QComboBox(this);
    for (const Term &t : kTerms)
        refundTerm_->addItem(QString::fromUtf8(t.caption), QLatin1String(t.position));
    side->addRow(QStringLiteral("Termin zwrotu"), refundTerm_);
    // P_61 is free text of at most 240 characters, not an amount. It therefore stays out of
    // kStated and is copied without parsing, but shares edits_ so that statementField() finds it.
    auto *offsetTax = new QLineEdit(this);
    offsetTax->setMaxLength(240);
    edits_.insert(QStringLiteral("P_61"), offsetTax);
    side->addRow(QStringLiteral("P_61"), offsetTax);
    for (const Shown &m : kMarks) {
        auto *box = new QCheckBox(QString::fromUtf8(m.caption), this);
        marks_.insert(QLatin1String(m.position), box);
        side->addRow(QLatin1String(m.position), box);
    }
    reasons_ = new QPlainTextEdit(this);
    reasons_->setMaximumHeight(70);
    side->addRow(QStringLiteral("Uzasadnienie korekty"), reasons_);
    middle->addLayout(side, 2);
    layout->addLayout(middle);
    problems_ = new QLabel(this);
    problems_->setWordWrap(true);
    problems_->setStyleSheet(QStringLiteral("color: #a00000"));
    layout->addWidget(problems_);

    // Connected only after the starting month is set, so setValue() above does not trigger a load
    // before the widgets exist. The first load is the explicit call at the end of the constructor.
    connect(month_, &QSpinBox::valueChanged, this, [this](int m) { load(m); });
    connect(buttons_.value(QStringLiteral("Przelicz")), &QPushButton::clicked, this, &JpkV7Window::recompute);
    connect(buttons_.value(QStringLiteral("Zapisz")), &QPushButton::clicked, this, &JpkV7Window::save);
    connect(buttons_.value(QStringLiteral("Plik JPK_V7")), &QPushButton::clicked, this, &JpkV7Window::exportFile);
    resize(1000, 720);
    load(month_->value());
}

// Searches the code column of the table, so it answers for what display() listed. A position left
// out for being zero gives an empty string, not "0".
QString JpkV7Window::shownValue(const QString &position) const
{
    for (int r = 0; r < positions_->rowCount(); ++r)
        if (positions_->item(r, 0)->text() == position)
            return positions_->item(r, 2)->text();
    return {};
}

// Replaces everything on the form with the stored state of the month, so amounts typed but not
// saved are overwritten. Returns false, after showing the error, when the statement cannot be read
// or the declaration cannot be built.
bool JpkV7Window::load(int month)
{
    if (month_->value() != month) {
        // Called from code with another month, the spin box has to follow. Without the blocker its
        // valueChanged signal would start a second load of the same month. When the spin box
        // itself made the call, the values already agree and this is skipped.
        const QSignalBlocker block(month_);
        month_->setValue(month);
    }
    const bool withDeclaration = JpkV7Writer::hasDeclaration(month, quarterly_);
    // Only quarterly settlement distinguishes months with and without the declaration part; the
    // monthly caption is the same all year.
    form_->setText(quarterly_ ? (withDeclaration ? QStringLiteral("JPK_V7K (3) z deklaracją VAT-7K (17) za kwartał")
                                                 : QStringLiteral("JPK_V7K (3): w tym miesiącu bez części deklaracyjnej"))
                              : QStringLiteral("JPK_V7M (3) z deklaracją VAT-7 (23)"));
    const auto statement = records_.statement(month, quarterly_);
    if (!statement) {
        showError(records_.lastError());
        return false;
    }
    const auto carried = records_.carriedFromPrevious(month, quarterly_);
    // A surplus taken from the previous period's kept declaration may not be typed over. An empty
    // result counts as false and leaves the field open.
    edits_.value(QStringLiteral("P_39"))->setReadOnly(carried.value_or(false));
    // Zero is shown as an empty field, and readStatement() turns an empty field back into zero, so
    // an untouched field survives the round trip.
    auto whole = [](Money m) { return m.isZero() ? QString() : Vat7Calculator::wholeText(m); };
    edits_.value(QStringLiteral("P_39"))->setText(whole(statement->carriedOver));
    edits_.value(QStringLiteral("P_49"))->setText(whole(statement->registers));
    edits_.value(QStringLiteral("P_50"))->setText(whole(statement->relief));
    edits_.value(QStringLiteral("P_52"))->setText(whole(statement->registersRefund));
    edits_.value(QStringLiteral("P_54"))->setText(whole(statement->refund));
    edits_.value(QStringLiteral("P_60"))->setText(whole(statement->refundOffset));
    edits_.value(QStringLiteral("P_61"))->setText(statement->offsetTax);
    // findData() returns -1 for a term not in the list; max() turns that into 0, the blank entry.
    refundTerm_->setCurrentIndex(std::max(0, refundTerm_->findData(statement->refundTerm)));
    // Every box is set either way, so a mark ticked for the month shown before does not stay on.
    for (auto it = marks_.cbegin(); it != marks_.cend(); ++it)
        it.value()->setChecked(statement->marks.contains(it.key()));
    reasons_->setPlainText(statement->reasons);
    JpkV7Writer::Options o;
    o.month = month;
    o.quarterly = quarterly_;
    o.statement = *statement;
    QString why;
    // On failure current_ becomes empty, which makes recompute(), save() and writeFile() return
    // false until a later load succeeds.
    current_ = JpkV7Writer::declaration(dm_, o, &why);
    if (!current_) {
        showError(why);
        return false;
    }
    display(*current_);
    return true;
}

// Copies the fields into s. All bad amounts are gathered first and named in one message, for
// example "12,x" in P_49 reports P_49. A field that does not parse leaves its amount in s as it
// was, while the others are still copied.
bool JpkV7Window::readStatement(JpkV7Declaration::Statement &s)
{
    QStringList wrong;
    auto money = [&](const char *p, Money &target) {
        const QString text = edits_.value(QLatin1String(p))->text().trimmed();
        if (text.isEmpty()) {
            target = Money();
            return;
        }
        const auto m = Money::parse(text);
        if (!m)
            wrong << QLatin1String(p);
        else
            target = *m;
    };
    money("P_39", s.carriedOver);
    money("P_49", s.registers);
    money("P_50", s.relief);
    money("P_52", s.registersRefund);
    money("P_54", s.refund);
    money("P_60", s.refundOffset);
    s.offsetTax = edits_.value(QStringLiteral("P_61"))->text();
    s.refundTerm = refundTerm_->currentData().toString();
    // s is the statement already held by current_, so it has the marks from the last load; without
    // clearing, a box unticked since would still count.
    s.marks.clear();
    for (const Shown &m : kMarks)
        if (marks_.value(QLatin1String(m.position))->isChecked())
            s.marks << QLatin1String(m.position);
    s.reasons = reasons_->toPlainText();
    if (!wrong.isEmpty()) {
        showWarning(QStringLiteral("Błędna kwota w polu %1.").arg(wrong.join(QStringLiteral(", "))));
        return false;
    }
    return true;
}

// Keeps the declaration built by load() and renews only its statement before calculating, so the
// user's amounts take effect without loading the month again.
bool JpkV7Window::recompute()
{
    if (!current_)
        return false;
    if (!readStatement(current_->statement))
        return false;
    current_->recompute();
    display(*current_);
    return true;
}

void JpkV7Window::display(const JpkV7Declaration &d)
{
    // The table is rebuilt from nothing each time, since which rows appear depends on which values
    // are zero.
    positions_->setRowCount(0);
    for (const Shown &s : kShown) {
        const QString p = QLatin1String(s.position);
        const Money value = d.at(p);
        // Tax due and tax to pay are listed even at zero, so the user sees an explicit 0; other
        // zero positions are left out to keep the list short.
        const bool always = p == QStringLiteral("P_38") || p == QStringLiteral("P_51");
        if (value.isZero() && !always)
            continue;
        const int row = positions_->rowCount();
        positions_->insertRow(row);
        positions_->setItem(row, 0, new QTableWidgetItem(p));
        positions_->setItem(row, 1, new QTableWidgetItem(QString::fromUtf8(s.caption)));
        auto *amount = new QTableWidgetItem(Vat7Calculator::wholeText(value));
        amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        positions_->setItem(row, 2, amount);
    }
    positions_->resizeColumnToContents(0);
    // Problems are only displayed here: recompute() still returns true when some are listed. With
    // none, the join gives an empty text and clears the earlier messages.
    const QStringList problems = d.problems();
    problems_->setText(problems.join(QLatin1Char('\n')));
}

bool JpkV7Window::save()
{
    if (!recompute())
        return false;
    // Checked after recompute(), so the form shows the fresh figures even when the month has no
    // declaration part to keep.
    if (!JpkV7Writer::hasDeclaration(month_->value(), quarterly_)) {
        showWarning(QStringLiteral("W tym miesiącu plik JPK_V7K nie ma części deklaracyjnej."));
        return false;
    }
    if (!records_.save(month_->value(), quarterly_, *current_)) {
        showError(records_.lastError());
        return false;
    }
    return true;
}

// Writes the file from the month, the correction box and the statement just read from the fields.
// The writer hands back the declaration it put in the file, if the month has one.
bool JpkV7Window::writeFile(const QString &fileName)
{
    if (!recompute())
        return false;
    JpkV7Writer::Options o;
    o.month = month_->value();
    o.quarterly = quarterly_;
    o.correction = correction_->isChecked();
    o.statement = current_->statement;
    QString why;
    const auto summary = JpkV7Writer::writeFile(dm_, o, fileName, &why);
    if (!summary) {
        showError(why, QStringLiteral("Eksport JPK_V7"));
        return false;
    }
    // Saving follows a successful write, so a file that could not be made leaves no kept
    // declaration. The stored one is the writer's own result, not current_, and a month without
    // the declaration part stores nothing.
    if (summary->declaration && !records_.save(o.month, quarterly_, *summary->declaration)) {
        showError(records_.lastError());
        return false;
    }
    showInformation(QStringLiteral("Koniec"));
    return true;
}

void JpkV7Window::exportFile()
{
    const QString file = QFileDialog::getSaveFileName(
        this, QStringLiteral("Generowanie JPK_V7"),
        JpkV7Writer::proposedFileName(month_->value(), dm_.context().workingYear, quarterly_), QStringLiteral("xml (*.xml)"));
    // The name is empty when the user cancels the dialog, and then nothing is written.
    if (!file.isEmpty())
        writeFile(file);
}

} // namespace qx
