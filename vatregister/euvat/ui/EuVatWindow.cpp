#include "vatregister/euvat/ui/EuVatWindow.h"
#include "qx/VatFieldNames.h"

#include "vatregister/data/VatDataModule.h"
#include "vatregister/data/VatPeriod.h"
#include "vatregister/data/ui/ParametersWindow.h"

#include "vatregister/declarations/Vat7Subject.h"
#include "vatregister/euvat/EuVatPrintout.h"

#include "foundation/core/Messages.h"
#include "foundation/report/ui/ReportPreviewWindow.h"
#include "foundation/store/Condition.h"
#include "foundation/store/Table.h"
#include "foundation/ui/GroupedHeaderView.h"
#include "foundation/ui/ProgressWindow.h"
#include "foundation/ui/TableGrid.h"
#include "foundation/ui/TableModel.h"
#include "foundation/ui/TableNavigator.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qx {

namespace {

const char *const kPartCaptions[] = {"Wewnątrzwspólnotowa dostawa towaru", "Wewnątrzwspólnotowe nabycie towarów",
                                     "Wewnątrzwspólnotowe świadczenie usług"};

// The grid: the declared values, then the values before the correction.
const struct {
    const char *field, *caption;
    int width;
} kColumns[] = {
    {"KRAJ", "Kod kraju", 85},
    {"NIP", "Numer Identyfikacyjy VAT kontrahnta", 265},
    {"KWOTA", "Kwota w zł", 110},
    {"TROJ", "Transakcje trójstronne", 175},
    {"KKRAJ", "Kod kraju", 85},
    {"KNIP", "Numer Identyfikacyjy VAT kontrahnta", 265},
    {"KKWOTA", "Kwota w zł", 110},
    {"KTROJ", "Transakcje trójstronne", 175},
};
constexpr int kTriangularColumns[] = {3, 7};

QString periodStyle(bool chosen)
{
    return chosen ? QStringLiteral("QPushButton { font-weight: bold; color: red; }")
                  : QStringLiteral("QPushButton { font-weight: normal; }");
}

} // namespace

EuVatWindow::EuVatWindow(VatDataModule &dm, QWidget *parent) : QDialog(parent), dm_(dm), lines_(dm)
{
    setWindowTitle(QStringLiteral("VAT-UE"));
    resize(1320, 560);
    periods_ = lines_.period();
    auto *layout = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    for (const char *caption : {"Sumuj", "Drukuj", "Parametry"}) {
        auto *b = new QPushButton(QString::fromUtf8(caption), this);
        b->setAutoDefault(false);
        buttons_.append(b);
        top->addWidget(b);
    }
    connect(button(QStringLiteral("Sumuj")), &QPushButton::clicked, this, [this] { sum(); });
    connect(button(QStringLiteral("Parametry")), &QPushButton::clicked, this, &EuVatWindow::showParameters);
    connect(button(QStringLiteral("Drukuj")), &QPushButton::clicked, this, [this] {
        if (QMenu *menu = printMenu())
            menu->popup(button(QStringLiteral("Drukuj"))->mapToGlobal(QPoint(0, button(QStringLiteral("Drukuj"))->height())));
    });
    printPage = [this](const report::Report &page, const QString &fileName) {
        ReportPreviewWindow preview([page] { return page; }, this);
        preview.setFileName(fileName);
        preview.exec();
    };
    correction_ = new QCheckBox(QStringLiteral("Korekta"), this);
    top->addWidget(correction_);
    connect(correction_, &QCheckBox::toggled, this, [this] { showLines(); });
    top->addStretch();
    layout->addLayout(top);

    auto *parts = new QHBoxLayout;
    auto *group = new QButtonGroup(this);
    for (const auto &p : euVatParts()) {
        auto *r = new QRadioButton(QString::fromUtf8(kPartCaptions[int(p.part)]), this);
        group->addButton(r);
        partButtons_.insert(int(p.part), r);
        parts->addWidget(r);
        connect(r, &QRadioButton::clicked, this, [this, part = p.part] { choosePart(part); });
    }
    partButtons_.value(int(EuVatPart::A))->setChecked(true);
    parts->addStretch();
    layout->addLayout(parts);

    periodHost_ = new QWidget(this);
    buildPeriodButtons(periodHost_);
    layout->addWidget(periodHost_);

    QList<GridColumn> columns;
    for (const auto &c : kColumns) {
        GridColumn g;
        g.field = QLatin1String(c.field);
        g.caption = QString::fromUtf8(c.caption);
        g.width = c.width;
        columns.append(g);
    }
    model_ = new TableModel(dm_.euLines, columns, this);
    grid_ = new TableGrid(this);
    header_ = new GroupedHeaderView(grid_);
    grid_->setHorizontalHeader(header_);
    grid_->setTableModel(model_);
    header_->addGroup(QStringLiteral("DEKLARACJA (jest)"), 0, 3);
    header_->addGroup(QStringLiteral("KOREKTA (było)"), 4, 7);
    for (int i = 0; i < int(std::size(kColumns)); ++i)
        grid_->setColumnWidth(i, kColumns[i].width);
    layout->addWidget(grid_, 1);

    navigator_ = new TableNavigator(model_, grid_,
                                    {TableNavigator::First, TableNavigator::Prior, TableNavigator::Next,
                                     TableNavigator::Last, TableNavigator::Insert, TableNavigator::Delete,
                                     TableNavigator::Edit, TableNavigator::Post, TableNavigator::Cancel},
                                    this);
    navigator_->setNewRecordHandler([this](Table &t) {
        t.setValue(fld::TYP, QLatin1String(euVatPart(part_).letter));
        t.setValue(fld::KWARTAL, period_);
    });
    layout->addWidget(navigator_);

    const int month = VatPeriod::monthOf(dm_.selectedMonth());
    choosePeriod(month == 0 ? EuVatPeriod::All : periods_.ofMonth(month));
}

EuVatWindow::~EuVatWindow()
{
    // The data module's cursor goes back to every line.
    dm_.euLines.setCondition(Condition());
}

QPushButton *EuVatWindow::button(const QString &caption) const
{
    for (QPushButton *b : buttons_)
        if (b->text() == caption)
            return b;
    return nullptr;
}

void EuVatWindow::buildPeriodButtons(QWidget *host)
{
    auto *row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    for (int p = 1; p <= periods_.count(); ++p) {
        auto *b = new QPushButton(periods_.caption(p), host);
        b->setAutoDefault(false);
        periodButtons_.insert(p, b);
        row->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, p] { choosePeriod(p); });
    }
    auto *all = new QPushButton(QStringLiteral("Wszystkie"), host);
    all->setAutoDefault(false);
    periodButtons_.insert(EuVatPeriod::All, all);
    row->addWidget(all);
    connect(all, &QPushButton::clicked, this, [this] { choosePeriod(EuVatPeriod::All); });
}

void EuVatWindow::choosePeriod(int period)
{
    if (!periodButtons_.contains(period))
        period = EuVatPeriod::All;
    grid_->commitEditor();
    period_ = period;
    for (auto it = periodButtons_.cbegin(); it != periodButtons_.cend(); ++it)
        it.value()->setStyleSheet(periodStyle(it.key() == period));
    // Every period together is for reading: lines are added and summed per period.
    navigator_->setEnabled(period != EuVatPeriod::All);
    button(QStringLiteral("Sumuj"))->setEnabled(period != EuVatPeriod::All);
    button(QStringLiteral("Drukuj"))->setEnabled(period != EuVatPeriod::All);
    showLines();
}

void EuVatWindow::choosePart(EuVatPart part)
{
    grid_->commitEditor();
    part_ = part;
    if (!partButtons_.value(int(part))->isChecked())
        partButtons_.value(int(part))->setChecked(true);
    const bool triangular = euVatPart(part).triangular;
    for (int c : kTriangularColumns)
        grid_->setColumnHidden(c, !triangular);
    showLines();
}

void EuVatWindow::showLines()
{
    Table &t = dm_.euLines;
    if (t.state() != TableState::Browse)
        model_->savePending();
    Condition where;
    if (period_ != EuVatPeriod::All)
        where.equal(fld::KWARTAL, period_);
    where.equal(fld::TYP, QLatin1String(euVatPart(part_).letter));
    if (correction_->isChecked())
        where.notEmpty(fld::KKWOTA);
    if (!t.setCondition(where))
        showError(QStringLiteral("Nie można odczytać zestawienia VAT-UE: %1").arg(t.lastError()));
    model_->reload();
    t.first();
    navigator_->updateActions();
}

bool EuVatWindow::sum()
{
    if (period_ == EuVatPeriod::All)
        return false;
    if (dm_.euLines.state() != TableState::Browse && !model_->savePending())
        return false;
    const auto unmatched = lines_.withoutTotals(period_);
    if (!unmatched) {
        showError(lines_.lastError());
        return false;
    }
    bool replace = false;
    if (!unmatched->isEmpty()) {
        QStringList shown;
        for (const EuVatLine &l : *unmatched)
            shown << QStringLiteral("%1: %2%3").arg(QLatin1String(euVatPart(l.part).letter), l.country, l.vatNumber);
        replace = askYesNo(QStringLiteral("Pozycje bez zapisów w rejestrze (wpisane ręcznie):\n%1\n"
                                          "Czy usunąć je z zestawienia?")
                               .arg(shown.join(u'\n')));
    }
    ProgressWindow progress(this);
    progress.start(QStringLiteral("Analiza danych do zestawienia"), 0);
    const auto report = lines_.sum(period_, replace);
    progress.stop();
    if (!report) {
        showError(lines_.lastError());
        showLines();
        return false;
    }
    if (!report->problems.isEmpty())
        showWarning(report->problems.join(u'\n'));
    choosePart(EuVatPart::A);
    return true;
}

QMenu *EuVatWindow::printMenu()
{
    if (period_ == EuVatPeriod::All)
        return nullptr;
    if (dm_.euLines.state() != TableState::Browse && !model_->savePending())
        return nullptr;
    ProgressWindow progress(this);
    progress.start(QStringLiteral("Przygotowanie numeratra"), 0);
    const auto counts = lines_.number(period_);
    progress.stop();
    if (!counts) {
        showError(lines_.lastError());
        return nullptr;
    }
    model_->reload();
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const auto &p : euVatParts()) {
        QMenu *sub = menu->addMenu(QStringLiteral("VAT UE/%1").arg(QLatin1String(p.letter)));
        const int pages = EuVatPages::annexPages(p.part, (*counts)[int(p.part)]);
        sub->setEnabled(pages > 0);
        for (int n = 1; n <= pages; ++n)
            sub->addAction(QStringLiteral("Strona %1").arg(n), this, [this, part = p.part, n] { printAnnex(part, n); });
    }
    return menu;
}

bool EuVatWindow::printAnnex(EuVatPart part, int page)
{
    const auto all = lines_.lines(period_, part);
    if (!all) {
        showError(lines_.lastError());
        return false;
    }
    dm_.company.first();
    const Vat7Taxpayer t = Vat7Taxpayer::read(dm_.company);
    const EuVatPrintout::Taxpayer taxpayer{t.nip, t.name1};
    const QString letter = QLatin1String(euVatPart(part).letter);
    if (printPage)
        printPage(EuVatPrintout::annexPage(part, page, *all, taxpayer, Vat7Printout::Options{}),
                  QStringLiteral("VAT-UE_%1_%2_%3_str%4.pdf").arg(dm_.context().workingYear, letter).arg(period_).arg(page));
    return true;
}

void EuVatWindow::showParameters()
{
    ParametersWindow window(dm_, this);
    window.exec();
    // A changed B3 changes the periods.
    const EuVatPeriod now = lines_.period();
    if (now.monthly == periods_.monthly)
        return;
    periods_ = now;
    qDeleteAll(periodHost_->findChildren<QPushButton *>(QString(), Qt::FindDirectChildrenOnly));
    delete periodHost_->layout();
    periodButtons_.clear();
    buildPeriodButtons(periodHost_);
    const int month = VatPeriod::monthOf(dm_.selectedMonth());
    choosePeriod(month == 0 ? EuVatPeriod::All : periods_.ofMonth(month));
}

} // namespace qx
