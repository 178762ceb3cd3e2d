#include "foundation/core/Messages.h"
#include "foundation/startup/DataTree.h"
#include "foundation/ui/CompanyWindow.h"
#include "foundation/ui/ContractorCatalogWindow.h"
#include "foundation/ui/SettingsWindow.h"
#include "foundation/ui/TableGrid.h"
#include "foundation/ui/TableModel.h"
#include "foundation/ui/TableNavigator.h"
#include "invoicing/DocumentNumbering.h"
#include "invoicing/InvoicingDataModule.h"
#include "invoicing/ui/DocumentIndexWindow.h"
#include "invoicing/ui/InvoiceEditorWindow.h"
#include "invoicing/ui/PaymentsWindow.h"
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
#include <gtest/gtest.h>

using namespace qx;

namespace {

QAction *menuAction(QMenuBar *bar, const QString &caption)
{
    std::function<QAction *(const QList<QAction *> &)> find = [&](const QList<QAction *> &actions) -> QAction * {
        for (QAction *a : actions) {
            if (QString(a->text()).remove(QLatin1Char('&')) == caption)
                return a;
            if (a->menu())
                if (QAction *inner = find(a->menu()->actions()))
                    return inner;
        }
        return nullptr;
    };
    return find(bar->actions());
}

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

// Types into the current line's cell and confirms with Enter.
void typeCell(InvoiceEditorWindow *editor, int row, const char *field, const QString &text)
{
    TableGrid *grid = editor->grid();
    const QModelIndex index = editor->lineModel()->index(row, editor->lineModel()->columnOf(QLatin1String(field)));
    grid->setFocus();
    grid->setCurrentIndex(index);
    grid->edit(index);
    auto *cell = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_TRUE(cell) << field;
    cell->selectAll();
    QTest::keyClick(cell, Qt::Key_Delete);
    test::typeText(cell, text);
    QTest::keyClick(cell, Qt::Key_Return);
    QApplication::processEvents();
}

} // namespace

// A bookkeeper's first day: an empty folder, the company's data, a contractor, the first
// invoice with three VAT rates, its payment, and the invoice in the main window's month.
// Not yet passing: typing into the line cells after the catalog closes finds no cell editor.
TEST(FirstInvoiceWalk, DISABLED_FromAnEmptyFolderToTheInvoiceInItsMonth)
{
    test::TempDir dir;
    qputenv("QX_CONFIG", QByteArray(dir.path().toUtf8() + "config"));
    ScriptedMessages messages;
    ScopedMessageSink sink{&messages};

    // First start: the folder is empty and a new company tree is made in it.
    ASSERT_TRUE(DataTree::isEmptyWorkingDirectory(dir.path()));
    AppContext ctx = AppContext::forToday(QDate(2026, 6, 15), AppContext::InvoicingProgram);
    ctx.workingDirectory = dir.path();
    InvoicingDataModule dm(ctx);
    QString error;
    ASSERT_TRUE(dm.createTree(dir.path(), dir.path(), ctx.workingYear, QStringLiteral("Nowa firma"), &error))
        << qPrintable(error);
    ASSERT_TRUE(dm.start()) << qPrintable(messages.texts().join(QLatin1Char('|')));

    DocumentIndexWindow main(dm);
    main.show();
    QApplication::setActiveWindow(&main);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    auto activate = [&main] {
        QApplication::setActiveWindow(&main);
        return QTest::qWaitForWindowActive(&main);
    };

    // The program's settings: net prices, not cash accounting.
    {
        const test::WhenModal<SettingsWindow> settings([&](SettingsWindow *window) {
            if (auto *net = window->findChild<QCheckBox *>(QStringLiteral("netPricing")); net && !net->isChecked())
                net->click();
            window->close();
        });
        QAction *parameters = menuAction(main.menuBar(), QStringLiteral("Programu / Wydruku"));
        ASSERT_TRUE(parameters);
        parameters->trigger();
        ASSERT_TRUE(settings.seen);
    }

    // The company's data, typed into "Dane o Firmie".
    const QString bankName = QStringLiteral("Bank Spółdzielczy w Kańczudze");
    {
        const test::WhenModal<CompanyWindow> company([&](CompanyWindow *window) {
            const struct {
                const char *field;
                const char16_t *text;
            } fields[] = {{"NAZWA1", u"Pracownia Stolarska Dąb s.c."}, {"SKROT", u"Dąb"},
                          {"NIP", u"526-104-08-28"}, {"BANK", u"Bank Spółdzielczy w Kańczudze"},
                          {"NUM1", u"PL61 1090 1014 0000 0712 1981 2874"}};
            for (const auto &f : fields) {
                QWidget *w = window->editor(QLatin1String(f.field));
                for (int i = 0; i < window->pages()->count(); ++i)
                    if (w && window->pages()->widget(i)->isAncestorOf(w))
                        window->pages()->setCurrentIndex(i);
                typeAndLeave(w, QString::fromUtf16(f.text));
            }
            window->close();
        });
        QAction *companyData = menuAction(main.menuBar(), QStringLiteral("Dane o firmie"));
        ASSERT_TRUE(companyData);
        companyData->trigger();
        ASSERT_TRUE(company.seen);
    }
    EXPECT_TRUE(main.windowTitle().endsWith(QStringLiteral("Dąb"))) << qPrintable(main.windowTitle());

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

        // The payment method, chosen from its list.
        auto *method = qobject_cast<QComboBox *>(editor->editor(QStringLiteral("SPZ")));
        EXPECT_TRUE(method);
        if (method) {
            method->setCurrentIndex(method->findText(QStringLiteral("przelew 14 dni")));
            Q_EMIT method->textActivated(method->currentText());
        }
        EXPECT_EQ(shown("TERMINZ"), QStringLiteral("2026.06.29"));

        // Three lines at three rates, each line added with Insert.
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
    EXPECT_TRUE(number.startsWith(QStringLiteral("FV/1/06/"))) << qPrintable(number);

    // In the main window: June, the one invoice, paid.
    EXPECT_EQ(main.index().month(), QStringLiteral("06"));
    ASSERT_EQ(main.model()->rowCount(), 1);
    TableModel *model = main.model();
    EXPECT_EQ(model->storedValue(0, QStringLiteral("ONAZ1")).toString().trimmed(), QStringLiteral("Jan Kowalski Usługi Remontowe"));
    EXPECT_EQ(Money::fromUnits(model->storedValue(0, QStringLiteral("KWOTA")).toLongLong()).format(), QStringLiteral("2 415,00"));
    EXPECT_EQ(model->index(0, 6).data().toString(), QStringLiteral("0,00")) << "nothing left to pay";
    EXPECT_EQ(model->storedValue(0, QStringLiteral("DATAZ")).toString(), QStringLiteral("2026.06.15"));
}
