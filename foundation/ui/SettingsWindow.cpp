/*
 * Builds a dialog whose widgets are filled from one settings record and read back into a copy of
 * it. The constructor creates the widgets and registers the ticks that stand for single bits of
 * printFlags, then loads default values. load() keeps the record in loaded_, and values() starts
 * from that copy, so what the widgets cannot express survives a round trip. Closing runs through
 * done(), which hands values() to the handler before the dialog ends, whatever the result code is.
 */
#include "foundation/ui/SettingsWindow.h"

#include "foundation/company/CompanyRecord.h"
#include "foundation/core/Messages.h"
#include "foundation/printing/ui/PrintModuleWindow.h"
#include "foundation/ui/HelpWindow.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace qx {

namespace {

// The bits of L3 that the window shows as ticks.
constexpr qint64 IndexColumnBit = 1;
constexpr qint64 DiscountedPriceBit = 2;
constexpr qint64 FourDecimalPriceBit = 16;
constexpr qint64 SignatureFieldsBit = 256;

// Margins are counted in characters and lines of a text printout; nothing wider is printable.
constexpr qint64 MaximumMargin = 999;

// The range must match the clamp in shownMargin(): editedMargin() compares the box with the
// clamped value, so a narrower range here would make an untouched margin look edited.
QSpinBox *marginSpin(QWidget *parent, const QString &name)
{
    auto *spin = new QSpinBox(parent);
    spin->setObjectName(name);
    spin->setRange(0, int(MaximumMargin));
    spin->setMinimumWidth(80);
    return spin;
}

// Clamps before narrowing to int, so a huge stored number cannot wrap: -5 is shown as 0, 40 as 40
// and 1500 as 999.
int shownMargin(qint64 stored) { return int(qBound(qint64(0), stored, MaximumMargin)); }

// A stored margin the spin box cannot show is kept as it is unless the user changes it.
qint64 editedMargin(const QSpinBox *spin, qint64 stored)
{
    // With 1500 stored the box shows 999; left alone, it still equals shownMargin(1500) and 1500
    // is returned. Set to 20, it differs and 20 is returned.
    return spin->value() == shownMargin(stored) ? stored : spin->value();
}

} // namespace

SettingsWindow::SettingsWindow(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Ustawienie parametrów programu / wydruku"));
    HelpWindow::install(this, QStringLiteral("pierwsze-uruchomienie"));
    setObjectName(QStringLiteral("settingsWindow"));

    netPricing_ = new QCheckBox(QStringLiteral("Wystawianie faktury wg ceny NETTO"), this);
    netPricing_->setObjectName(QStringLiteral("netPricing"));
    cashAccounting_ = new QCheckBox(QStringLiteral("Podatnik rozlicza się metodą kasową"), this);
    cashAccounting_->setObjectName(QStringLiteral("cashAccounting"));
    lineSumsEditable_ =
        new QCheckBox(QStringLiteral("Odblokowanie pól sum na pozycjach faktury"), this);
    lineSumsEditable_->setObjectName(QStringLiteral("lineSumsEditable"));
    // These two ticks sit with the program's options, yet they are bits of printFlags like the two
    // in the print group. The locals are needed only for the layout below; load() and values()
    // reach the boxes through flagTicks_.
    QCheckBox *fourDecimals = addFlagTick(
        FourDecimalPriceBit, QStringLiteral("Zaokrąglenie ceny do 4 miejsc po przecinku - 9,9999"));
    QCheckBox *signatures =
        addFlagTick(SignatureFieldsBit, QStringLiteral("Wydruk pól podpisów pod fakturą"));

    issuer_ = new QLineEdit(this);
    issuer_->setObjectName(QStringLiteral("issuer"));
    connect(issuer_, &QLineEdit::editingFinished, this, [this] {
        // editingFinished also comes when the field merely loses focus. The modified flag is set
        // by typing and cleared by setText(), so passing through the field, or a name filled in by
        // load(), raises no warning.
        if (!issuer_->isModified())
            return;
        // Cleared before the warning is shown: the message box can take the focus and make the
        // field finish editing again, which would repeat the warning.
        issuer_->setModified(false);
        if (const QString warning = CompanyRecord::documentWidthWarning(issuer_->text(), issuerWidth_); !warning.isEmpty())
            showWarning(warning);
    });
    secondAddressTitle_ = new QLineEdit(this);
    secondAddressTitle_->setObjectName(QStringLiteral("secondAddressTitle"));

    auto *programLayout = new QVBoxLayout;
    programLayout->setSpacing(6);
    // Left-aligned at their natural width, so a click beside a caption does not count.
    for (QCheckBox *box : {netPricing_, cashAccounting_, lineSumsEditable_, fourDecimals, signatures})
        programLayout->addWidget(box, 0, Qt::AlignLeft);
    auto *names = new QFormLayout;
    names->setContentsMargins(0, 10, 0, 0);
    names->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    names->addRow(QStringLiteral("Osoba upr. do wystawienia faktury :"), issuer_);
    names->addRow(QStringLiteral("Tytuł drugiego pola adresowego :"), secondAddressTitle_);
    programLayout->addLayout(names);

    auto *printGroup = new QGroupBox(QStringLiteral("Ustawienie parametrów wydruku"), this);
    printGroup->setObjectName(QStringLiteral("printGroup"));
    auto *printColumns = new QHBoxLayout;
    printColumns->setSpacing(18);
    printColumns->addWidget(addFlagTick(IndexColumnBit, QStringLiteral("INDEKS")));
    printColumns->addWidget(addFlagTick(DiscountedPriceBit, QStringLiteral("CENNA po upuście")));
    printColumns->addStretch();
    leftMargin_ = marginSpin(printGroup, QStringLiteral("leftMargin"));
    topMargin_ = marginSpin(printGroup, QStringLiteral("topMargin"));
    footerText_ = new QPlainTextEdit(printGroup);
    footerText_->setObjectName(QStringLiteral("footerText"));
    // Tab moves on to the next widget instead of being typed into the text, so the footer does not
    // trap the keyboard.
    footerText_->setTabChangesFocus(true);
    footerText_->setMinimumHeight(90);

    auto *printForm = new QFormLayout;
    printForm->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    printForm->addRow(QStringLiteral("Wydruk :"), printColumns);
    printForm->addRow(QStringLiteral("Margines lewy w znakach :"), leftMargin_);
    printForm->addRow(QStringLiteral("Margines górny w liniach :"), topMargin_);
    auto *printLayout = new QVBoxLayout(printGroup);
    printLayout->setContentsMargins(14, 14, 14, 14);
    printLayout->setSpacing(8);
    printLayout->addLayout(printForm);
    printLayout->addWidget(new QLabel(QStringLiteral("Dowolny tekst pod fakturą:"), printGroup));
    printLayout->addWidget(footerText_);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Zamknij"));
    // The Close button has the reject role, so it ends in done() just as Escape does. There is no
    // separate path that discards the edits.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The text print module's own settings, in its window.
    QPushButton *advanced = buttons->addButton(QStringLiteral("Zaawansowane"), QDialogButtonBox::ActionRole);
    advanced->setAutoDefault(false); // Enter in a field must not open it
    connect(advanced, &QPushButton::clicked, this, [] { PrintModuleWindow::shared().showModal(); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 14);
    layout->setSpacing(14);
    layout->addLayout(programLayout);
    layout->addWidget(printGroup, 1);
    layout->addWidget(buttons);
    setMinimumWidth(520);

    // Must come after the last addFlagTick() call and after the widgets exist, because load()
    // writes to them all. It also makes loaded_ agree with the widgets, so values() is meaningful
    // before the opener loads a real record.
    load(ProgramSettingsValues{});
}

// Registers the box under its bit, which is all that load() and values() need to handle it; the
// caller still has to put the box in a layout. Each bit may be added once: with two boxes for one
// bit, the later one would decide the result in values(). The bit also forms the object name, for
// example printFlag16.
QCheckBox *SettingsWindow::addFlagTick(qint64 bit, const QString &caption)
{
    auto *box = new QCheckBox(caption, this);
    box->setObjectName(QStringLiteral("printFlag%1").arg(bit));
    flagTicks_.push_back({bit, box});
    return box;
}

void SettingsWindow::load(const ProgramSettingsValues &values)
{
    // Kept whole as the base for values() and as the reference against which the margins are
    // compared.
    loaded_ = values;
    netPricing_->setChecked(values.netPricing);
    cashAccounting_->setChecked(values.cashAccounting);
    lineSumsEditable_->setChecked(values.lineSumsEditable);
    // For example, printFlags of 273 (256 + 16 + 1) ticks the signature fields, the four decimals
    // and the index column, and clears the discounted price.
    for (const FlagTick &tick : flagTicks_)
        tick.box->setChecked((values.printFlags & tick.bit) != 0);
    issuer_->setText(values.issuer);
    secondAddressTitle_->setText(values.secondAddressTitle);
    leftMargin_->setValue(shownMargin(values.leftMarginChars));
    topMargin_->setValue(shownMargin(values.topMarginLines));
    footerText_->setPlainText(values.footerText);
}

ProgramSettingsValues SettingsWindow::values() const
{
    ProgramSettingsValues v = loaded_;
    v.netPricing = netPricing_->isChecked();
    v.cashAccounting = cashAccounting_->isChecked();
    v.lineSumsEditable = lineSumsEditable_->isChecked();
    for (const FlagTick &tick : flagTicks_) {
        // Each shown bit is cleared and then set again if ticked, which leaves the others alone.
        // Loaded as 276 (256 + 16 + 4), with 16 unticked and 1 ticked, the flags become 261: the 4
        // has no tick here and stays.
        v.printFlags &= ~tick.bit;
        if (tick.box->isChecked())
            v.printFlags |= tick.bit;
    }
    v.issuer = issuer_->text();
    v.secondAddressTitle = secondAddressTitle_->text();
    v.leftMarginChars = editedMargin(leftMargin_, loaded_.leftMarginChars);
    v.topMarginLines = editedMargin(topMargin_, loaded_.topMarginLines);
    v.footerText = footerText_->toPlainText();
    return v;
}

void SettingsWindow::done(int result)
{
    // The values are read and handed over before QDialog::done() hides the dialog and announces
    // its end, so code that waits for the dialog to finish runs after the handler. Without a
    // handler the edits go nowhere.
    if (onClose_)
        onClose_(values());
    QDialog::done(result);
}

} // namespace qx
