#include "foundation/core/Messages.h"
#include "qx/FieldNames.h"
#include "foundation/startup/DataTree.h"
#include "foundation/startup/FirstStart.h"
#include "foundation/ui/CompanyWindow.h"
#include "foundation/ui/ContractorCatalogWindow.h"
#include "foundation/ui/MenuEntries.h"
#include "foundation/ui/SettingsWindow.h"
#include "foundation/ui/TableGrid.h"
#include "foundation/ui/TableModel.h"
#include "foundation/ui/TableNavigator.h"
#include "invoicing/registers/DocumentNumbering.h"
#include "invoicing/data/InvoicingDataModule.h"
#include "invoicing/documentindex/ui/DocumentIndexWindow.h"
#include "invoicing/dictionaries/ui/DictionaryListWindow.h"
#include "invoicing/documents/ui/InvoiceEditorWindow.h"
#include "invoicing/payments/ui/PaymentsWindow.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Typing.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <memory>
#include <gtest/gtest.h>

using namespace qx;

namespace {

// Replaces a field's text from the keyboard and leaves it with Tab.
void typeAndLeave(QWidget *field, const QString &text)
{
    ASSERT_TRUE(field);
    field->setFocus(Qt::TabFocusReason);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Delete);
    test::typeText(field, text);
    QTest::keyClick(field, Qt::Key_Tab);
    QApplication::processEvents();
}

// Types into the current line's cell and confirms with Enter. A cell with a list (the VAT rate)
// is chosen from by typing its first characters, as in any list.
void typeCell(InvoiceEditorWindow *editor, int row, const char *field, const QString &text)
{
    TableGrid *grid = editor->grid();
    // The editor is the active window again once a window opened over it has closed.
    if (QApplication::activeWindow() != editor) {
        QApplication::setActiveWindow(editor);
        ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
    }
    const QModelIndex index = editor->lineModel()->index(row, editor->lineModel()->columnOf(QLatin1String(field)));
    grid->setFocus();
    grid->setCurrentIndex(index);
    QTest::keyClick(grid, Qt::Key_F2);
    QWidget *cell = QApplication::focusWidget();
    ASSERT_TRUE(cell && cell != grid) << field;
    if (auto *line = qobject_cast<QLineEdit *>(cell)) {
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Delete);
    } else {
        ASSERT_TRUE(qobject_cast<QComboBox *>(cell)) << field;
        EXPECT_GE(qobject_cast<QComboBox *>(cell)->findText(text), 0) << qPrintable(text) << " on the list";
    }
    test::typeText(cell, text);
    QTest::keyClick(cell, Qt::Key_Return);
    QApplication::processEvents();
}

} // namespace

// A bookkeeper's first day: an empty folder, the company's data, a contractor, the first
// invoice with three VAT rates, its payment, and the invoice in the main window's month.
TEST(FirstInvoiceWalk, FromAnEmptyFolderToTheInvoiceInItsMonth)
{
    test::TempDir dir;
    qputenv("QX_CONFIG", QByteArray(dir.path().toUtf8() + "config"));
    ScriptedMessages messages; // answers "Tak"
    ScopedMessageSink sink{&messages};

    // First start: the folder is empty and the program offers a new company there.
    AppContext ctx = AppContext::forToday(QDate(2026, 6, 15), AppContext::InvoicingProgram);
    ctx.workingDirectory = dir.path();
    InvoicingDataModule dm(ctx);
    ASSERT_EQ(FirstStart::offerNewTree(dm, ctx), FirstStart::Outcome::Created)
        << qPrintable(messages.texts().join(QLatin1Char('|')));
    EXPECT_TRUE(messages.contains(QStringLiteral("Czy utworzyć nowe dane firmy?")));
    EXPECT_FALSE(DataTree::isEmptyWorkingDirectory(dir.path()));
    ASSERT_TRUE(dm.start()) << qPrintable(messages.texts().join(QLatin1Char('|')));

    // The new company does not know its VAT method yet: the main window says so and opens the
    // program's settings, where the user chooses net prices and leaves cash accounting off.
    messages.clear();
    std::unique_ptr<DocumentIndexWindow> mainWindow;
    {
        const test::WhenModal<SettingsWindow> settings([&](SettingsWindow *window) {
            auto *net = window->findChild<QCheckBox *>(QStringLiteral("netPricing"));
            EXPECT_TRUE(net);
            if (net && !net->isChecked())
                net->click();
            QTest::keyClick(window, Qt::Key_Escape);
        });
        mainWindow = std::make_unique<DocumentIndexWindow>(dm);
        EXPECT_TRUE(settings.seen);
    }
    EXPECT_TRUE(messages.contains(QStringLiteral("Brak określonej metody rozliczenia podatku VAT.")));
    EXPECT_FALSE(dm.settings.isNull(fld::B2)) << "the method is known after the settings";
    EXPECT_TRUE(dm.settings.logical(fld::NETTO));
    DocumentIndexWindow &main = *mainWindow;
    main.show();
    QApplication::setActiveWindow(&main);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    auto activate = [&main] {
        QApplication::setActiveWindow(&main);
        return QTest::qWaitForWindowActive(&main);
    };

    // The company's data, typed into "Dane o Firmie". The bank's name is longer than a
    // document holds: the window warns, and documents get it cut at a word.
    const QString longBank = QStringLiteral("Bank Spółdzielczy w Kańczudze Oddział w Rzeszowie");
    messages.clear();
    {
        const test::WhenModal<CompanyWindow> company([&](CompanyWindow *window) {
            const struct {
                const char *field;
                QString text;
            } fields[] = {{"NAZWA1", QStringLiteral("Pracownia Stolarska Dąb s.c.")}, {"SKROT", QStringLiteral("Dąb")},
                          {"NIP", QStringLiteral("526-104-08-28")}, {"BANK", longBank},
                          {"NUM1", QStringLiteral("PL61 1090 1014 0000 0712 1981 2874")}};
            for (const auto &f : fields) {
                QWidget *w = window->editor(QLatin1String(f.field));
                for (int i = 0; i < window->pages()->count(); ++i)
                    if (w && window->pages()->widget(i)->isAncestorOf(w))
                        window->pages()->setCurrentIndex(i);
                typeAndLeave(w, f.text);
            }
            window->close();
        });
        QAction *companyData = findMenuAction(main.menuBar(), QStringLiteral("Dane o firmie"));
        ASSERT_TRUE(companyData);
        companyData->trigger();
        ASSERT_TRUE(company.seen);
    }
    EXPECT_TRUE(messages.contains(QStringLiteral("nie zmieści się na dokumencie")))
        << qPrintable(messages.texts().join(QLatin1Char('|')));
    EXPECT_TRUE(main.windowTitle().endsWith(QStringLiteral("Dąb"))) << qPrintable(main.windowTitle());
    const QString bankName = QStringLiteral("Bank Spółdzielczy w Kańczudze");

    // The first invoice, from the keyboard: F4 in the sales register.
    main.chooseRegister(QStringLiteral("AFV"));
    QString number;
    bool editorShown = false;
    const test::WhenModal<InvoiceEditorWindow> editing([&](InvoiceEditorWindow *editor) {
        editorShown = true;
        QApplication::setActiveWindow(editor);
        EXPECT_TRUE(QTest::qWaitForWindowActive(editor));
        auto shown = [editor](const char *field) {
            QWidget *w = editor->editor(QLatin1String(field));
            if (auto *e = qobject_cast<QLineEdit *>(w))
                return e->text();
            if (auto *c = qobject_cast<QComboBox *>(w))
                return c->currentText();
            return QString();
        };
        EXPECT_EQ(shown("ZBANK"), bankName) << "the company's bank on the document";

        // A new contractor, added in the catalog (F6) and taken over with Enter.
        const test::WhenModal<ContractorCatalogWindow> catalog([&](ContractorCatalogWindow *window) {
            QApplication::setActiveWindow(window);
            EXPECT_TRUE(QTest::qWaitForWindowActive(window));
            QTest::keyClick(window, Qt::Key_F4);
            const struct {
                const char *field;
                const char16_t *text;
            } fields[] = {{"SKROT", u"Kowalski"}, {"NAZWA1", u"Jan Kowalski Usługi Remontowe"},
                          {"NIP", u"7251801126"}, {"UL", u"ul. Piotrkowska 12"}, {"KOD", u"90-001"},
                          {"MIEJSC", u"Łódź"}};
            for (const auto &f : fields)
                typeAndLeave(window->findChild<QLineEdit *>(QLatin1String(f.field)), QString::fromUtf16(f.text));
            auto *grid = window->findChild<TableGrid *>(QStringLiteral("catalogGrid"));
            grid->setFocus();
            QTest::keyClick(grid, Qt::Key_Return);
        });
        QTest::keyClick(editor, Qt::Key_F6);
        EXPECT_TRUE(catalog.seen);
        EXPECT_EQ(shown("ONAZ1"), QStringLiteral("Jan Kowalski Usługi Remontowe"));
        EXPECT_EQ(shown("OMIEJSC"), QStringLiteral("Łódź"));

        // The payment method, chosen with "..." from its dictionary: Enter on the row.
        {
            const test::WhenModal<DictionaryListWindow> methods([](DictionaryListWindow *window) {
                TableModel *model = window->model();
                int row = -1;
                for (int r = 0; r < model->rowCount(); ++r)
                    if (model->storedValue(r, QStringLiteral("NAZWA")).toString().trimmed() == QStringLiteral("przelew 14 dni"))
                        row = r;
                EXPECT_GE(row, 0) << "the dictionary of a new company offers the transfer";
                window->grid()->setFocus();
                window->grid()->setCurrentIndex(model->index(std::max(row, 0), 0));
                QTest::keyClick(window->grid(), Qt::Key_Return);
                if (window->isVisible()) {
                    ADD_FAILURE() << "Enter on a row of the list opened with \"...\" does not choose it";
                    window->reject();
                }
            });
            QPushButton *choose = editor->findChild<QPushButton *>(QStringLiteral("SPZButton"));
            ASSERT_TRUE(choose);
            QTest::mouseClick(choose, Qt::LeftButton);
            EXPECT_TRUE(methods.seen);
        }
        EXPECT_EQ(shown("SPZ"), QStringLiteral("przelew 14 dni"));
        EXPECT_EQ(shown("TERMINZ"), QStringLiteral("2026.06.29"));

        // Three lines at three rates chosen from the rate list, each line added with "Nowy".
        const struct {
            const char16_t *name;
            const char *quantity, *price, *rate;
        } lines[] = {{u"Stół dębowy", "1", "1000,00", "23"},
                     {u"Montaż schodów", "2", "500,00", "8"},
                     {u"Książka o meblach", "1", "100,00", "5"}};
        for (int row = 0; row < 3; ++row) {
            // "Nowy" under the grid (Insert in the keyboard tests).
            editor->navigator()->action(TableNavigator::Insert)->trigger();
            ASSERT_EQ(editor->lineModel()->rowCount(), row + 1) << qPrintable(messages.texts().join(QLatin1Char('|')));
            typeCell(editor, row, "NAZWA", QString::fromUtf16(lines[row].name));
            typeCell(editor, row, "ILOSC", QLatin1String(lines[row].quantity));
            typeCell(editor, row, "CENA", QLatin1String(lines[row].price));
            typeCell(editor, row, "SVAT", QLatin1String(lines[row].rate));
        }
        EXPECT_EQ(editor->lineModel()->rowCount(), 3);
        EXPECT_EQ(editor->totalText(QStringLiteral("NETTO")), QStringLiteral("2 100,00"));
        EXPECT_EQ(editor->totalText(QStringLiteral("VAT")), QStringLiteral("315,00"));
        EXPECT_EQ(editor->totalText(QStringLiteral("KWOTA")), QStringLiteral("2 415,00"));
        number = shown("NRD");

        // The payment of the whole amount.
        const test::WhenModal<PaymentsWindow> paying([](PaymentsWindow *payments) {
            payments->addEntry();
            payments->accept();
        });
        QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("paymentsButton")), Qt::LeftButton);
        EXPECT_TRUE(paying.seen);
        EXPECT_EQ(shown("KWOTAZ"), QStringLiteral("2 415,00"));
        EXPECT_EQ(editor->totalText(QStringLiteral("DOZAP")), QStringLiteral("0,00"));

        // Closed with Esc: everything is saved, nothing is asked.
        QTest::keyClick(editor, Qt::Key_Escape);
    });
    messages.clear();
    ASSERT_TRUE(activate());
    QTest::keyClick(main.grid(), Qt::Key_F4);
    ASSERT_TRUE(editorShown);
    EXPECT_TRUE(messages.texts().isEmpty()) << qPrintable(messages.texts().join(QLatin1Char('|')));
    EXPECT_EQ(number, QStringLiteral("1/2026")) << "the first number of a new company's sales register";

    // In the main window: June, the one invoice, paid.
    EXPECT_EQ(main.index().month(), QStringLiteral("06"));
    ASSERT_EQ(main.model()->rowCount(), 1);
    TableModel *model = main.model();
    EXPECT_EQ(model->storedValue(0, QStringLiteral("ONAZ1")).toString().trimmed(), QStringLiteral("Jan Kowalski Usługi Remontowe"));
    EXPECT_EQ(Money::fromUnits(model->storedValue(0, QStringLiteral("KWOTA")).toLongLong()).format(), QStringLiteral("2 415,00"));
    EXPECT_EQ(model->index(0, 6).data().toString(), QStringLiteral("0,00")) << "nothing left to pay";
    EXPECT_EQ(model->storedValue(0, QStringLiteral("DATAZ")).toString(), QStringLiteral("2026.06.15"));
}
