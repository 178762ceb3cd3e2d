/*
 * Ties a text print module to the screen: it supplies a canvas over the shared printer, a progress
 * window and callbacks for the title, the file name and the finished preview. The widgets and
 * module_.settings mirror each other: readSettings() fills the widgets, takeSettings() copies a
 * user's change back, and saveSettings() stores the result for later runs. The filling_ flag keeps
 * the first direction from setting off the second. Printing takes its text from the editor, so
 * whatever was edited or selected there is what goes out.
 */
#include "foundation/printing/ui/PrintModuleWindow.h"

#include "foundation/ui/ProgressWindow.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPageSetupDialog>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace qx {

namespace {

// A Windows printer's page: the module's 1/300-inch units scaled to the printer's resolution,
// text in a monospaced font that has the Polish letters.
class PrinterPageCanvas : public PrinterCanvas {
public:
    // Both are held by reference, so a logo given to the window after this canvas was made is
    // still the one drawn.
    PrinterPageCanvas(QPrinter &printer, const QImage &logo) : printer_(printer), logo_(logo) {}

    bool begin(const QString &title) override
    {
        // The name is set before the painter starts, because that is when the print job is opened.
        printer_.setDocName(title);
        if (!painter_.begin(&printer_))
            return false;
        // Worked out anew for each printout, since the printer or its resolution may have changed.
        // At 1200 dots per inch the scale is 4, so 300 units become 1200 pixels, one inch.
        scale_ = printer_.resolution() / 300.0;
        return true;
    }
    // The height inside the margins, rounded down: at 600 dots per inch, 6542 pixels give 3271
    // units. It needs begin() first, as scale_ is 1 until then and the result would be in pixels.
    int pageHeight() const override
    {
        return int(printer_.pageLayout().paintRectPixels(printer_.resolution()).height() / scale_);
    }
    void newPage() override { printer_.newPage(); }
    void drawText(int x, int y, int pointSize, const QString &text) override
    {
        QFont font(QStringLiteral("Lucida Console"));
        // If the named font is missing, the hint and the fixed pitch steer the choice to another
        // typewriter face, so columns made of characters still line up.
        font.setStyleHint(QFont::TypeWriter);
        font.setFixedPitch(true);
        font.setPointSize(pointSize);
        painter_.setFont(font);
        // Measured for the printer, not the screen. The y given is the top of the line while Qt
        // draws from the baseline, hence the added ascent: y 40 at scale 2 with an ascent of 30
        // draws at 110.
        const QFontMetricsF metrics(font, &printer_);
        painter_.drawText(QPointF(x * scale_, y * scale_ + metrics.ascent()), text);
    }
    void drawLogo() override
    {
        if (!logo_.isNull())
            painter_.drawImage(QPointF(120, 60), logo_);
    }
    void end() override { painter_.end(); }

private:
    QPrinter &printer_;
    const QImage &logo_;
    QPainter painter_;
    double scale_ = 1;
};

QPrinter &printer() { return PrintModuleWindow::printer(); }

// Anything but a whole number from 0 up counts as 0: "12" gives 12 and " 7" gives 7, while "", "x"
// and "-3" give 0.
int fieldNumber(const QLineEdit *edit)
{
    bool ok = false;
    const int v = edit->text().trimmed().toInt(&ok);
    return ok && v >= 0 ? v : 0;
}

} // namespace

PrintModuleWindow::PrintModuleWindow(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Moduł wydruku"));
    setModal(false);
    module_.settings = PrintSettings::loadUserSettings();
    canvas_ = std::make_unique<PrinterPageCanvas>(printer(), logo_);
    // The module gets a plain pointer; the window keeps ownership of the canvas.
    module_.canvas = canvas_.get();
    progress_ = new ProgressWindow(this);
    module_.progress = progress_;
    // A cancelled dialog returns nullopt, which keeps it apart from a title the user left empty.
    module_.askTitle = [this](const QString &title) -> std::optional<QString> {
        bool ok = false;
        const QString text = QInputDialog::getText(this, QStringLiteral("Nazwa wydruku"), QStringLiteral("Podaj nazwę wydruku :"),
                                                   QLineEdit::Normal, title, &ok);
        return ok ? std::optional<QString>(text) : std::nullopt;
    };
    // An empty string means the user cancelled. A name typed without an ending gets one: "wydruk"
    // becomes "wydruk.txt".
    module_.chooseFile = [this] {
        QFileDialog dialog(this, QStringLiteral("Zapisz wydruk"), QStringLiteral("eksport.txt"),
                           QStringLiteral("Plik tekstowy (*.txt)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("txt"));
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };
    module_.showWindow = [this] { showSettings(); };
    // The order matters: readSettings() writes to the widgets that build() creates.
    build();
    readSettings();
}

PrintModuleWindow::~PrintModuleWindow() = default;

// One printer for all windows, created at the first call, so the canvas, the printer list and the
// page setup dialog act on the same object.
QPrinter &PrintModuleWindow::printer()
{
    static QPrinter p(QPrinter::HighResolution);
    return p;
}

PrintModuleWindow &PrintModuleWindow::shared()
{
    // The window has no parent to delete it, and a widget must not outlive the application object,
    // so quitting schedules its deletion. The returned reference must not be used after that.
    static PrintModuleWindow *window = [] {
        auto *w = new PrintModuleWindow;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, w, &QObject::deleteLater);
        return w;
    }();
    return *window;
}

// The connections to takeSettings() are made last. Adding items to an empty combo box already
// changes its index, and with the signal connected that would overwrite the loaded settings with
// half-built widgets.
void PrintModuleWindow::build()
{
    outputs_ = new QButtonGroup(this);
    // The button id is the output constant itself, so checkedId() converts straight back to
    // typWydruku. The shared group makes the buttons exclude each other although they sit in
    // different boxes.
    auto radio = [this](const QString &text, int id) {
        auto *r = new QRadioButton(text, this);
        outputs_->addButton(r, id);
        return r;
    };

    auto *windows = new QGroupBox(QStringLiteral("Wydruk WINDOWS"), this);
    auto *windowsForm = new QFormLayout(windows);
    windowsForm->addRow(radio(QStringLiteral("drukarka WINDOWS"), PrintSettings::drWINDOWS));
    printers_ = new QComboBox(windows);
    printers_->addItems(QPrinterInfo::availablePrinterNames());
    auto *setup = new QPushButton(QStringLiteral("Ustawienia drukarki"), windows);
    windowsForm->addRow(QStringLiteral("Drukarka :"), printers_);
    windowsForm->addRow(setup);
    connect(printers_, &QComboBox::currentTextChanged, this, [](const QString &name) { printer().setPrinterName(name); });
    connect(setup, &QPushButton::clicked, this, [this] {
        QPageSetupDialog dialog(&printer(), this);
        dialog.exec();
    });

    auto *dos = new QGroupBox(QStringLiteral("Wydruk DOS"), this);
    auto *dosForm = new QFormLayout(dos);
    dosForm->addRow(radio(QStringLiteral("port drukarki"), PrintSettings::drDOS));
    ports_ = new QComboBox(dos);
    // The item's index is used as the enum value, so the items must keep the order of PortWydruku.
    // The same holds for density_ with Rodzaj and letters_ with Pl.
    ports_->addItems({QStringLiteral("LPT1"), QStringLiteral("LPT2"), QStringLiteral("LPT3")});
    dosForm->addRow(QStringLiteral("Port wydruku :"), ports_);

    auto *exportBox = new QGroupBox(QStringLiteral("EXPORT"), this);
    auto *exportLayout = new QVBoxLayout(exportBox);
    exportLayout->addWidget(radio(QStringLiteral("Z wycinaniem ramek"), PrintSettings::drEKSPORT));
    exportLayout->addWidget(radio(QStringLiteral("Bez wycinania"), PrintSettings::drBW));
    // Shows the file format and nothing more: it is disabled and no code reads it.
    auto *txt = new QCheckBox(QStringLiteral("Plik tekstowy  - TXT"), exportBox);
    txt->setChecked(true);
    txt->setEnabled(false);
    exportLayout->addWidget(txt);

    auto *parameters = new QGroupBox(QStringLiteral("PARAMETRY"), this);
    auto *parametersForm = new QFormLayout(parameters);
    density_ = new QComboBox(parameters);
    density_->addItems({QStringLiteral("automatyczny"), QStringLiteral("zagęszczony"), QStringLiteral("normalny"),
                        QStringLiteral("rozstrzelony")});
    letters_ = new QComboBox(parameters);
    letters_->addItems({QStringLiteral("brak"), QStringLiteral("MAZOVIA"), QStringLiteral("LATIN"), QStringLiteral("WINDOWS")});
    parametersForm->addRow(QStringLiteral("Rodzaj wydruku :"), density_);
    parametersForm->addRow(QStringLiteral("Kodowanie polskich liter :"), letters_);

    // The length is limited but the characters are not, so letters can be typed; fieldNumber()
    // turns them into 0.
    auto twoDigits = [this] {
        auto *e = new QLineEdit(this);
        e->setMaxLength(2);
        e->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000")));
        return e;
    };
    topMargin_ = twoDigits();
    leftMargin_ = twoDigits();
    linesPerPage_ = twoDigits();
    topMargin_->setObjectName(QStringLiteral("topMargin"));
    leftMargin_->setObjectName(QStringLiteral("leftMargin"));
    linesPerPage_->setObjectName(QStringLiteral("linesPerPage"));
    letters_->setObjectName(QStringLiteral("letters"));
    pageDivision_ = new QCheckBox(QStringLiteral("podział strony"), this);
    direct_ = new QCheckBox(QStringLiteral("bez bufora"), this);
    auto *fields = new QHBoxLayout;
    fields->addWidget(new QLabel(QStringLiteral("margines górny :"), this));
    fields->addWidget(topMargin_);
    fields->addWidget(new QLabel(QStringLiteral("margines lewy :"), this));
    fields->addWidget(leftMargin_);
    fields->addWidget(new QLabel(QStringLiteral("wierszy :"), this));
    fields->addWidget(linesPerPage_);
    fields->addWidget(pageDivision_);
    fields->addWidget(direct_);
    fields->addStretch();

    auto *print = new QPushButton(QStringLiteral("DRUKUJ"), this);
    auto *save = new QPushButton(QStringLiteral("ZAPISZ USTAWIENIA"), this);
    print->setObjectName(QStringLiteral("print"));
    save->setObjectName(QStringLiteral("save"));
    connect(print, &QPushButton::clicked, this, &PrintModuleWindow::printPreview);
    connect(save, &QPushButton::clicked, this, &PrintModuleWindow::saveSettings);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(print);
    buttons->addWidget(save);
    buttons->addStretch();

    preview_ = new QPlainTextEdit(this);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSize(8);
    preview_->setFont(mono);
    preview_->setLineWrapMode(QPlainTextEdit::NoWrap);

    auto *top = new QHBoxLayout;
    top->addWidget(windows);
    top->addWidget(dos);
    top->addWidget(exportBox);
    top->addWidget(parameters);
    top->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(fields);
    layout->addWidget(preview_, 1);
    resize(1100, 640);

    // A change applies at once, until the program ends or the settings are saved.
    connect(outputs_, &QButtonGroup::idClicked, this, &PrintModuleWindow::takeSettings);
    for (QComboBox *c : {ports_, density_, letters_})
        connect(c, &QComboBox::currentIndexChanged, this, &PrintModuleWindow::takeSettings);
    // textEdited fires for typing but not for setText(), whereas the signals of the combo boxes
    // and check boxes also fire when the program changes them, which is why filling_ is needed.
    for (QLineEdit *e : {topMargin_, leftMargin_, linesPerPage_})
        connect(e, &QLineEdit::textEdited, this, &PrintModuleWindow::takeSettings);
    for (QCheckBox *c : {pageDivision_, direct_})
        connect(c, &QCheckBox::toggled, this, &PrintModuleWindow::takeSettings);
}

void PrintModuleWindow::readSettings()
{
    // Without the flag, the first combo box to change would run takeSettings(), which copies all
    // the widgets. Those not yet filled would then overwrite the settings still to be shown.
    filling_ = true;
    const PrintSettings &s = module_.settings;
    // A type that has no button leaves the present choice alone.
    if (QAbstractButton *b = outputs_->button(s.typWydruku))
        b->setChecked(true);
    ports_->setCurrentIndex(s.port);
    density_->setCurrentIndex(s.rodzaj);
    letters_->setCurrentIndex(s.pl);
    topMargin_->setText(QString::number(s.marG));
    leftMargin_->setText(QString::number(s.marL));
    linesPerPage_->setText(QString::number(s.maxLiniaDOS));
    pageDivision_->setChecked(s.podzial);
    direct_->setChecked(s.bufor);
    filling_ = false;
}

void PrintModuleWindow::takeSettings()
{
    if (filling_)
        return;
    PrintSettings &s = module_.settings;
    // With no button checked checkedId() is -1, which becomes type 0.
    s.typWydruku = PrintSettings::TypWydruku(qMax(0, outputs_->checkedId()));
    s.port = PrintSettings::PortWydruku(ports_->currentIndex());
    s.rodzaj = PrintSettings::Rodzaj(density_->currentIndex());
    s.pl = PrintSettings::Pl(letters_->currentIndex());
    s.marG = fieldNumber(topMargin_);
    s.marL = fieldNumber(leftMargin_);
    // The field's text is not corrected. Typing 65 passes through 6, which is below 10 and sets
    // the default, until the second digit gives 65.
    s.maxLiniaDOS = fieldNumber(linesPerPage_);
    if (s.maxLiniaDOS < 10) // as when the settings are loaded: a page is never empty
        s.maxLiniaDOS = PrintSettings::DefaultLinesPerPage;
    s.podzial = pageDivision_->isChecked();
    s.bufor = direct_->isChecked();
}

void PrintModuleWindow::printReport(const QString &title, const QStringList &lines)
{
    // Works on the shared window's module, in the order START, one PISZ per line, STOP. An empty
    // list still makes a printout with no lines.
    TextPrintModule &module = shared().module();
    module.START(title, false, int(lines.size()), 0, true);
    for (const QString &line : lines)
        module.PISZ(line);
    module.STOP(true);
}

// Also the module's showWindow callback. The preview is fetched anew, so text edited in the window
// is replaced.
void PrintModuleWindow::showSettings()
{
    readSettings();
    preview_->setPlainText(module_.preview());
    show();
    raise();
    activateWindow();
}

void PrintModuleWindow::showModal()
{
    readSettings();
    preview_->setPlainText(module_.preview());
    // Modality takes effect when a window is shown, so one already open is hidden first and exec()
    // shows it again as modal.
    if (isVisible())
        hide();
    exec();
}

void PrintModuleWindow::printPreview()
{
    QString text = preview_->textCursor().selectedText();
    if (text.isEmpty())
        text = preview_->toPlainText();
    // The editor's paragraph separators and line feeds become the printout's line ends.
    text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    // The optional \r matches the pairs made just above as a whole; without it they would turn
    // into \r\r\n.
    text.replace(QRegularExpression(QStringLiteral("\r?\n")), QStringLiteral("\r\n"));
    module_.print(text);
    // Dropping the selection makes the next click print the whole text instead of the same part
    // again.
    QTextCursor cursor = preview_->textCursor();
    cursor.clearSelection();
    preview_->setTextCursor(cursor);
}

void PrintModuleWindow::saveSettings()
{
    // Reads the widgets once more, so that what is stored matches what the window holds.
    takeSettings();
    PrintSettings::saveUserSettings(module_.settings);
}

} // namespace qx
