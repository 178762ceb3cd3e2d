/*
 * Gives the editor tests a demo company, an InvoiceEditorWindow on its data and helpers that type
 * through focus and key events. A test selects or inserts a header in dm and then calls open(),
 * which the helpers that use the fixture's window depend on. The typing helpers finish with Enter
 * and drain the event queue, so the outcome can be read at once through shown(), cell() or
 * expectTotals(). Editor and test share dm, so its cursors move with the window.
 */
#pragma once

#include "foundation/core/Messages.h"
#include "qx/FieldNames.h"
#include "foundation/ui/TableGrid.h"
#include "foundation/ui/TableModel.h"
#include "tools/demo/DemoData.h"
#include "invoicing/testing/DemoCompanyFixture.h"
#include "invoicing/data/InvoicingDataModule.h"
#include "invoicing/documents/ui/InvoiceEditorWindow.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace qx::test {

// A small demo company with net pricing; the editor is driven as a user would drive it.
class InvoiceEditorWindowTest : public DemoCompanyTest {
protected:
    void SetUp() override
    {
        startDemo(120, 5);
        // A fatal failure inside startDemo() returns from that function alone, so SetUp has to
        // stop here before it touches dm.
        if (HasFatalFailure())
            return;
        dm->settings.edit();
        dm->settings.setValue(fld::NETTO, true);
        ASSERT_TRUE(dm->settings.post());
    }
    // The window was built on *dm, so it goes before the data module does.
    void TearDown() override { window.reset(); }

    void open()
    {
        window = std::make_unique<InvoiceEditorWindow>(*dm);
        window->show();
        // typeCell() finds its cell editor through QApplication::focusWidget(), which needs an
        // active window.
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    QLineEdit *edit(const char *field) const
    {
        // Null when the field has no editor or has another kind, such as a combo box.
        return qobject_cast<QLineEdit *>(window->editor(QLatin1String(field)));
    }
    QString shown(const char *field) const
    {
        if (QLineEdit *e = edit(field))
            return e->text();
        if (auto *c = qobject_cast<QComboBox *>(window->editor(QLatin1String(field))))
            return c->currentText();
        return QStringLiteral("<no editor>");
    }
    // Types into a header field and leaves it with Enter.
    void typeInto(const char *field, const QString &text)
    {
        QLineEdit *e = edit(field);
        ASSERT_TRUE(e);
        e->setFocus();
        e->selectAll();
        // Deleting first lets an empty text clear the field.
        QTest::keyClick(e, Qt::Key_Delete);
        // The character travels as the event's text with an unknown key code, so letters such as ę
        // can be typed too.
        for (QChar c : text)
            QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::keyClick(e, Qt::Key_Return);
        QApplication::processEvents();
    }
    // Opens the cell editor of the line's field, types the text and confirms with Enter (in the
    // fixture's editor unless another is given).
    void typeCell(int row, const char *field, const QString &text, InvoiceEditorWindow *in = nullptr)
    {
        InvoiceEditorWindow *editorWindow = in ? in : window.get();
        TableGrid *grid = editorWindow->grid();
        const QModelIndex index = editorWindow->lineModel()->index(row, editorWindow->lineModel()->columnOf(QLatin1String(field)));
        grid->setFocus();
        grid->setCurrentIndex(index);
        grid->edit(index);
        // A column with a list (the rate) is chosen from it, as a user picks an entry.
        if (auto *list = qobject_cast<QComboBox *>(QApplication::focusWidget())) {
            // The first match wins. Both sides are trimmed, so "8" finds the padded entry " 8".
            int entry = -1;
            for (int i = 0; i < list->count() && entry < 0; ++i)
                if (list->itemText(i).trimmed() == text.trimmed())
                    entry = i;
            ASSERT_GE(entry, 0) << field << ": no entry " << qPrintable(text);
            list->setCurrentIndex(entry);
            QTest::keyClick(list, Qt::Key_Return);
            QApplication::processEvents();
            return;
        }
        // When the cell cannot be edited, the focus is not on a line edit and the check below
        // fails.
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_TRUE(editor) << field << " has no cell editor";
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Delete);
        for (QChar c : text)
            QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    }
    QString cell(int row, const char *field) const
    {
        const TableModel *m = window->lineModel();
        return m->data(m->index(row, m->columnOf(QLatin1String(field)))).toString();
    }
    void expectTotals(const char *net, const char *vat, const char *gross)
    {
        EXPECT_EQ(window->totalText(QStringLiteral("NETTO")), QLatin1String(net));
        EXPECT_EQ(window->totalText(QStringLiteral("VAT")), QLatin1String(vat));
        EXPECT_EQ(window->totalText(QStringLiteral("KWOTA")), QLatin1String(gross));
        // This holds while nothing is paid; a test with a payment reads the totals itself.
        EXPECT_EQ(window->totalText(QStringLiteral("DOZAP")), QLatin1String(gross)) << "nothing paid yet";
    }
    // A contractor of the demo catalog (number, tax number, name), the n-th in number order.
    struct Contractor {
        QString number, nip, name;
    };
    Contractor contractor(int n)
    {
        Table &k = dm->contractors;
        // Counts from zero and leaves the catalog's cursor on the contractor returned.
        k.first();
        for (int i = 0; i < n; ++i)
            k.next();
        return {k.string(fld::NR), k.string(fld::NIP).trimmed(),
                k.string(fld::NAZWA1).trimmed()};
    }

    std::unique_ptr<InvoiceEditorWindow> window;
};

} // namespace qx::test
