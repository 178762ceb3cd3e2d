/*
 * Checks how header fields, line comments, correction references, purchase codes and goods from
 * the index travel from the editor's widgets into the tables. A test starts with openNew() for a
 * fresh numbered document, or stands on an existing purchase document and calls open(). Where
 * saving matters, the result is reread through stored() or storedLineCodes() and not taken from
 * the widgets. Dialogs are run by a WhenModal watch, which is created first because the action
 * that opens a dialog returns after the dialog has closed.
 */
#include "foundation/ui/GroupedHeaderView.h"
#include "qx/FieldNames.h"
#include "foundation/ui/MemoWindow.h"
#include "foundation/ui/TableNavigator.h"
#include "invoicing/documents/NewDocument.h"
#include "invoicing/documents/ui/tests/InvoiceEditorFixture.h"
#include "invoicing/dictionaries/ui/AttachmentTextWindow.h"
#include "invoicing/materials/ui/MaterialIndexWindow.h"
#include "vatregister/PurchaseVatCode.h"
#include "tests/support/ModalDriver.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace qx;

namespace {

class InvoiceEditorFieldsTest : public test::InvoiceEditorWindowTest {
protected:
    // A new, saved and numbered document of the register, opened in the editor.
    void openNew(const char *registerCode)
    {
        dm->selectDocuments(QLatin1String(registerCode), QStringLiteral("13"), false);
        ASSERT_TRUE(NewDocument::insertHeader(*dm, QLatin1String(registerCode)));
        open();
        // No answer is queued, and the unanswered question counts as "Tak", so the save goes
        // through and gives the number.
        ASSERT_TRUE(window->saveHeader());
        // Saved before a buyer was chosen: the user was asked and said "Tak".
        ASSERT_EQ(messages.texts(),
                  QStringList{QStringLiteral("Dokument nie ma nabywcy ani numeru NIP.\rCzy zapisać go i nadać mu numer ?")});
        // Cleared so that a test can count its own messages from zero.
        messages.clear();
    }
    // The stored header of the document the editor shows, read past its cursors.
    QVariant stored(const char *field) const
    {
        // The record is found by the AUTO of the header dm stands on. A missing record or a failed
        // read gives an empty QVariant, which reads as an empty string or 0.
        return dm->headers
            .firstValue(QLatin1String(field), Condition().equal(QStringLiteral("AUTO"), dm->headers.integer(fld::AUTO)))
            .value_or(QVariant());
    }
    QStringList storedLineCodes() const
    {
        QStringList codes;
        // A table of its own has its own cursor, so walking the file does not move dm->lines and
        // the editor's current line with it.
        Table l;
        l.open(dm->lines.filePath());
        for (l.first(); !l.eof(); l.next())
            if (l.string(fld::RD) == dm->headers.string(fld::RD)
                && l.integer(fld::NRD) == dm->headers.integer(fld::NRD)
                && l.string(fld::MC) == dm->headers.string(fld::MC)
                && l.integer(fld::AUTO) == 0)
                codes << l.string(fld::DEK);
        return codes;
    }
};

} // namespace

TEST_F(InvoiceEditorFieldsTest, CashMarkBankAndPostingPeriodsOfASalesDocument)
{
    openNew("AFV");
    QLabel *mark = window->cashMark();
    ASSERT_TRUE(mark);
    // The mark may start either way, so the expectations below are relative to this value.
    const bool initially = dm->headers.logical(fld::B2);
    EXPECT_EQ(mark->text(), initially ? QStringLiteral("MP") : QString());
    // A double click on its place switches the mark; saving keeps it.
    QTest::mouseDClick(mark, Qt::LeftButton);
    EXPECT_EQ(mark->text(), initially ? QString() : QStringLiteral("MP"));
    typeInto("ZBANK2", QStringLiteral("ul. Bankowa 1, 00-950 Warszawa"));
    typeInto("A1", QStringLiteral("12 1020 1026 0000 0102 0000 0000"));
    typeInto("A3", QStringLiteral("2026.07"));
    // A period that is not RRRR.MM is refused and the field shows what it had.
    typeInto("A2", QStringLiteral("2026.13"));
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts().first().startsWith(QStringLiteral("Niepoprawny okres w polu ")));
    EXPECT_TRUE(messages.texts().first().endsWith(QStringLiteral(": 2026.13 (RRRR.MM)"))) << qPrintable(messages.texts().first());
    // The refused 2026.13 falls back to 2026.06, the period the new document came with, and the
    // save below must store that one.
    EXPECT_EQ(shown("A2"), QStringLiteral("2026.06"));
    QTest::mouseClick(window->saveButton(), Qt::LeftButton);
    EXPECT_EQ(stored("B2").toLongLong() != 0, !initially);
    EXPECT_EQ(stored("ZBANK2").toString(), QStringLiteral("ul. Bankowa 1, 00-950 Warszawa"));
    EXPECT_EQ(stored("A1").toString(), QStringLiteral("12 1020 1026 0000 0102 0000 0000"));
    EXPECT_EQ(stored("A3").toString(), QStringLiteral("2026.07"));
    EXPECT_EQ(stored("A2").toString(), QStringLiteral("2026.06"));
    // The mark can still be switched after saving, and a second double click brings back the first
    // state.
    QTest::mouseDClick(mark, Qt::LeftButton);
    EXPECT_EQ(mark->text(), initially ? QStringLiteral("MP") : QString());
}

TEST_F(InvoiceEditorFieldsTest, BuyerSavedIntoTheCatalogGetsTheNextNumber)
{
    openNew("AFV");
    // The number expected for the new contractor: with 40 as the highest, the buyer gets 41.
    const qint64 next = dm->contractors.highest(QStringLiteral("NR"))->toLongLong() + 1;
    // The number stays empty, so the catalog has to give the buyer one.
    typeInto("ONR", QString());
    typeInto("ONAZ1", QStringLiteral("Pracownia „Dębowa” Jan Kowalczyk"));
    typeInto("OMIEJSC", QStringLiteral("Kraków"));
    typeInto("ONIP", QStringLiteral("677-111-22-33"));
    auto *button = window->findChild<QPushButton *>(QStringLiteral("saveToCatalogButton"));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->toolTip(), QStringLiteral("Zapisz w Katalogu Kontrahentów"));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(shown("ONR"), QString::number(next));
    // The button writes the number into the stored header as well, without a click on the save
    // button.
    EXPECT_EQ(stored("ONR").toString(), QString::number(next));
    // Opened separately, so the contractor is read from the file and not from the record dm holds.
    Table k;
    ASSERT_TRUE(k.open(dm->contractors.filePath()));
    ASSERT_TRUE(k.findKey({next}));
    EXPECT_EQ(k.string(fld::NAZWA1), QStringLiteral("Pracownia „Dębowa” Jan Kowalczyk"));
    EXPECT_EQ(k.string(fld::MIEJSC), QStringLiteral("Kraków"));
    EXPECT_EQ(k.string(fld::NIP), QStringLiteral("677-111-22-33"));

    // Saved again after a change: the same contractor is updated, no second one is made.
    typeInto("OMIEJSC", QStringLiteral("Wieliczka"));
    QTest::mouseClick(button, Qt::LeftButton);
    // The highest number has not grown, which shows that the second save found the contractor by
    // the number now in the header.
    EXPECT_EQ(dm->contractors.highest(QStringLiteral("NR"))->toLongLong(), next);
    // This table was opened before the second save, so it is refreshed before the changed town is
    // read.
    k.refresh();
    ASSERT_TRUE(k.findKey({next}));
    EXPECT_EQ(k.string(fld::MIEJSC), QStringLiteral("Wieliczka"));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(InvoiceEditorFieldsTest, LineCommentOpensOnADoubleClickAndIsSaved)
{
    openNew("AFV");
    window->newLine();
    typeCell(0, "NAZWA", QStringLiteral("Regał magazynowy"));
    typeCell(0, "CENA", QStringLiteral("100"));
    QString title;
    // Created before the double click, which does not return until the callback accepts the memo.
    const test::WhenModal<MemoWindow> watch([&title](MemoWindow *memo) {
        title = memo->windowTitle();
        memo->editor()->setFocus();
        QTest::keyClicks(memo->editor(), QStringLiteral("wys. 2 m"));
        // Return starts a new line in the memo and does not close it, hence the line break in the
        // text expected below.
        QTest::keyClick(memo->editor(), Qt::Key_Return);
        QTest::keyClicks(memo->editor(), QStringLiteral("kolor szary"));
        memo->accept();
    });
    TableGrid *grid = window->grid();
    const QModelIndex name = window->lineModel()->index(0, window->lineModel()->columnOf(QStringLiteral("NAZWA")));
    // A single click makes the name cell current, and the double click then lands on a current
    // cell, where it must open the memo and not the cell editor.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(name).center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(name).center());
    EXPECT_EQ(title, QStringLiteral("Komentarz do pozycji na fakturze"));
    EXPECT_EQ(cell(0, "NAZWA"), QStringLiteral("Regał magazynowy")) << "the double click did not start editing";
    // The comment is kept in the FF field of the line itself. The values follow the order of the
    // field names: AUTO, NRD, RD, MC.
    const auto comment = dm->lines.firstValue(
        QStringLiteral("FF"), Condition::key({QStringLiteral("AUTO"), QStringLiteral("NRD"), QStringLiteral("RD"), QStringLiteral("MC")},
                                             {0, dm->headers.integer(fld::NRD), QStringLiteral("AFV"),
                                              dm->headers.string(fld::MC)}));
    ASSERT_TRUE(comment);
    EXPECT_EQ(comment->toString(), QStringLiteral("wys. 2 m\nkolor szary"));
}

TEST_F(InvoiceEditorFieldsTest, AttachmentTextFromTheDictionary)
{
    {
        Table &texts = dm->descriptions;
        ASSERT_TRUE(texts.isOpen());
        // The dictionary's first row is the one double-clicked below, so this entry has to come
        // first in it.
        texts.insert();
        texts.setValue(fld::NAZWA, QStringLiteral("GWARANCJA"));
        texts.setValue(fld::OPIS, QStringLiteral("Gwarancja 24 miesiące.\nSerwis: tel. 12 345 67 89"));
        ASSERT_TRUE(texts.post());
    }
    openNew("AFV");
    const test::WhenModal<MemoWindow> watch([](MemoWindow *attachment) {
        EXPECT_EQ(attachment->windowTitle(), QStringLiteral("Załącznik do faktury"));
        // A dialog within a dialog: the watch for the dictionary has to exist before the button in
        // the attachment window opens it.
        const test::WhenModal<AttachmentTextWindow> inner([](AttachmentTextWindow *dictionary) {
            TableGrid *grid = dictionary->findChild<TableGrid *>();
            ASSERT_TRUE(grid);
            const QModelIndex first = grid->model()->index(0, 0);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(first).center());
            // The callback does not close the dictionary itself; the double click must both choose
            // the text and end the dialog.
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(first).center());
        });
        auto *texts = attachment->findChild<QPushButton *>(QStringLiteral("attachmentTextsButton"));
        ASSERT_TRUE(texts);
        QTest::mouseClick(texts, Qt::LeftButton);
        // The button click has returned, so the dictionary is closed and its text must already be
        // in the editor.
        EXPECT_EQ(attachment->editor()->toPlainText(), QStringLiteral("Gwarancja 24 miesiące.\nSerwis: tel. 12 345 67 89"));
        attachment->accept();
    });
    window->editAttachment();
    // Accepting the attachment stores it at once; no save button is clicked here.
    EXPECT_EQ(stored("Ff").toString(), QStringLiteral("Gwarancja 24 miesiące.\nSerwis: tel. 12 345 67 89"));
}

TEST_F(InvoiceEditorFieldsTest, CorrectionNamesTheCorrectedDocument)
{
    openNew("BFV");
    auto *group = window->findChild<QGroupBox *>(QStringLiteral("correctionGroup"));
    ASSERT_TRUE(group);
    EXPECT_EQ(group->title(), QStringLiteral("Korekta :"));
    // A variant of typeInto() that takes the widget, because the correction fields are reached
    // through accessors of the window and not by field name.
    auto typeLeave = [](QLineEdit *e, const QString &text) {
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Return);
    };
    typeLeave(window->correctionYear(), QStringLiteral("2026"));
    window->correctionMonth()->setFocus();
    window->correctionMonth()->setCurrentIndex(window->correctionMonth()->findText(QStringLiteral("02")));
    // setCurrentIndex() does not emit activated(), while a key press does. The index is therefore
    // put one entry short and the last step is made with the keyboard.
    QTest::keyClick(window->correctionMonth(), Qt::Key_Down); // "03"

    typeLeave(window->correctionNumber(), QStringLiteral("15"));
    QTest::mouseClick(window->saveButton(), Qt::LeftButton);
    // The reference is year, month and number joined: "2026" + "03" + "15".
    EXPECT_EQ(stored("NRDZ1").toString(), QStringLiteral("20260315"));
    // A short year is padded so that the month and number stay in their places.
    typeLeave(window->correctionYear(), QStringLiteral("26"));
    QTest::mouseClick(window->saveButton(), Qt::LeftButton);
    // "26" is filled with two spaces to four characters, so the month still starts at the fifth.
    EXPECT_EQ(stored("NRDZ1").toString(), QStringLiteral("26  0315"));

    // A sales register that is not a correction has no such group.
    window.reset();
    openNew("AFV");
    EXPECT_EQ(window->findChild<QGroupBox *>(QStringLiteral("correctionGroup")), nullptr);
}

TEST_F(InvoiceEditorFieldsTest, PurchaseCodeBoxesShowSetAndNormalizeTheLineCode)
{
    dm->selectDocuments(QStringLiteral("CFZ"), QStringLiteral("13"), false);
    dm->headers.last();
    ASSERT_FALSE(dm->headers.isEmpty());
    // An old-style code on the document's second line, to be normalized on closing.
    const QString mc = dm->headers.string(fld::MC);
    const qint64 nrd = dm->headers.integer(fld::NRD);
    open();
    ASSERT_GE(window->lineModel()->rowCount(), 1);
    QComboBox *kind = window->purchaseCodeBox(0);
    QComboBox *type = window->purchaseCodeBox(1);
    QComboBox *deduction = window->purchaseCodeBox(2);
    ASSERT_TRUE(kind && type && deduction);
    EXPECT_EQ(window->lineEditor(QStringLiteral("DEK")), nullptr) << "purchases have no sales code list";
    // Making row 0 current moves dm->lines to that line, so the boxes and the decoding below speak
    // of the same record.
    window->grid()->setCurrentIndex(window->lineModel()->index(0, 1));
    QApplication::processEvents();
    const auto decoded = PurchaseVatCode::decode(u'C', dm->lines.string(fld::DEK));
    EXPECT_EQ(kind->currentText(), decoded.kind);
    EXPECT_EQ(type->currentText(), decoded.type);
    EXPECT_EQ(deduction->currentText(), decoded.deduction);

    // Choosing with the keyboard sets the line's code at once.
    kind->setFocus();
    const int narrow = kind->width();
    // As with the correction month, the index is put next to the wanted entry and an arrow key
    // makes the choice.
    kind->setCurrentIndex(kind->findText(QStringLiteral("X-Brak")));
    QTest::keyClick(kind, Qt::Key_Down); // A-Wewnatrzwspólnotowe nabycie towaru
    type->setFocus();
    type->setCurrentIndex(1);
    QTest::keyClick(type, Qt::Key_Up); // S-Środki Trwałe
    deduction->setFocus();
    deduction->setCurrentIndex(0);
    QTest::keyClick(deduction, Qt::Key_Down); // 5-50%
    QApplication::processEvents();
    // V is followed by the character before the dash in each box: A, S and 5. The code is read
    // from the file, which shows that no separate save was needed.
    EXPECT_EQ(storedLineCodes().first(), QStringLiteral("VAS5"));
    kind->setFocus();
    QApplication::processEvents();
    EXPECT_GT(kind->minimumWidth(), 0) << "widened while focused (was " << narrow << ")";

    // Closing rewrites every purchase code in its normalized form.
    {
        // The code is written past the editor, straight into the file, because the boxes are not a
        // way to type a code such as this.
        Table l;
        ASSERT_TRUE(l.open(dm->lines.filePath()));
        ASSERT_TRUE(l.locate({QStringLiteral("RD"), QStringLiteral("MC"), QStringLiteral("NRD"), QStringLiteral("AUTO")},
                             {QStringLiteral("CFZ"), mc, nrd, 0}));
        ASSERT_TRUE(l.edit());
        l.setValue(fld::DEK, QStringLiteral("VQZ9"));
        ASSERT_TRUE(l.post());
    }
    window->close();
    QApplication::processEvents();
    EXPECT_FALSE(storedLineCodes().contains(QStringLiteral("VQZ9")));
    // VQZ9 is expected to come out as VXP1: the V stays, while Q, Z and 9 give way to X, P and 1.
    EXPECT_TRUE(storedLineCodes().contains(QStringLiteral("VXP1")));
}

TEST_F(InvoiceEditorFieldsTest, PurchaseCashMarkIsATickBox)
{
    dm->selectDocuments(QStringLiteral("CFZ"), QStringLiteral("13"), false);
    dm->headers.last();
    open();
    // In a purchase register B2 has a tick box as its field editor, while a sales document shows
    // it as the label returned by cashMark().
    auto *cash = qobject_cast<QCheckBox *>(window->editor(fld::B2));
    ASSERT_TRUE(cash);
    EXPECT_EQ(cash->text(), QStringLiteral("Faktura typu MP"));
    EXPECT_EQ(window->cashMark(), nullptr);
    const bool before = cash->isChecked();
    // On the box itself: the tick box takes clicks on its indicator and text only.
    QTest::mouseClick(cash, Qt::LeftButton, {}, QPoint(6, cash->height() / 2));
    QTest::mouseClick(window->saveButton(), Qt::LeftButton);
    EXPECT_EQ(stored("B2").toLongLong() != 0, !before);
}

TEST_F(InvoiceEditorFieldsTest, NumberChangeOfADocumentWithoutLines)
{
    openNew("AFV");
    const qint64 was = dm->headers.integer(fld::NRD);
    // The watch takes a plain QDialog, so the title check confirms that the right dialog came up.
    const test::WhenModal<QDialog> watch([](QDialog *dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Zmiana numeru"));
        auto *number = dialog->findChild<QLineEdit *>(QStringLiteral("newNumber"));
        ASSERT_TRUE(number);
        number->selectAll();
        QTest::keyClicks(number, QStringLiteral("777"));
        dialog->accept();
    });
    window->changeNumber();
    // Had the document been number 777 from the start, the checks below would prove nothing.
    EXPECT_NE(was, 777);
    EXPECT_EQ(dm->headers.integer(fld::NRD), 777);
    // The cursor and the stored record must agree on the new number.
    EXPECT_EQ(stored("NRD").toLongLong(), 777);
}

TEST_F(InvoiceEditorFieldsTest, ValueColumnsStandUnderOneTitle)
{
    // The columns in grouped stand visible under the shared title; those in hidden belong to the
    // same group but are not shown.
    const struct {
        const char *code;
        QStringList grouped, hidden;
    } cases[] = {
        {"AFV", {QStringLiteral("WNETTO"), QStringLiteral("VAT"), QStringLiteral("WBRUTTO")}, {}},
        // A bill shows only its gross value under the title.
        {"RRA", {QStringLiteral("WBRUTTO")}, {QStringLiteral("WNETTO"), QStringLiteral("VAT")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        // The last pass's editor is destroyed before openNew() moves dm to another register.
        window.reset();
        openNew(c.code);
        auto *header = qobject_cast<GroupedHeaderView *>(window->grid()->horizontalHeader());
        ASSERT_TRUE(header);
        const TableModel *m = window->lineModel();
        for (const char *field : {"POZ", "NAZWA", "CENA", "SVAT"})
            EXPECT_EQ(header->groupTitle(m->columnOf(QLatin1String(field))), QString()) << field;
        for (const QString &field : c.grouped) {
            EXPECT_EQ(header->groupTitle(m->columnOf(field)), QStringLiteral("WARTOŚĆ")) << field.toStdString();
            EXPECT_FALSE(header->isSectionHidden(m->columnOf(field)));
        }
        for (const QString &field : c.hidden)
            EXPECT_TRUE(header->isSectionHidden(m->columnOf(field))) << field.toStdString();
        // More than two text heights means there is room for the shared title above the column
        // titles.
        EXPECT_GT(header->height(), 2 * header->fontMetrics().height()) << "two lines of titles";
    }
}

TEST_F(InvoiceEditorFieldsTest, GoodsChosenFromTheMaterialIndexBecomeLines)
{
    openNew("AFV");
    // Two items marked in the index, as the user marks them (a click, then Ctrl+click).
    QStringList marked;
    const test::WhenModal<MaterialIndexWindow> watch([&marked](MaterialIndexWindow *index) {
        TableGrid *grid = index->grid();
        // Row 3 is the highest one clicked, so four rows are needed.
        ASSERT_GE(grid->model()->rowCount(), 4);
        // Clicked in the order 3, 1 but noted below as 1, 3: the lines must follow the index and
        // not the order of the clicks.
        const int rows[] = {3, 1};
        for (int i = 0; i < 2; ++i) {
            const QRect r = grid->visualRect(grid->model()->index(rows[i], 1));
            // A plain click starts a new selection and Ctrl+click adds to it, so both rows stay
            // marked.
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, i == 0 ? Qt::NoModifier : Qt::ControlModifier, r.center());
        }
        for (int row : {1, 3})
            marked << grid->model()->index(row, 0).data().toString().trimmed();
        QTest::mouseClick(index->transferButton(), Qt::LeftButton);
    });
    auto *goods = window->findChild<QPushButton *>(QStringLiteral("goodsButton"));
    ASSERT_TRUE(goods);
    // Returns once the transfer button has closed the index, so marked is filled from here on.
    QTest::mouseClick(goods, Qt::LeftButton);
    ASSERT_EQ(marked.size(), 2);
    ASSERT_EQ(window->lineModel()->rowCount(), 2);
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(marked[row].toStdString());
        EXPECT_EQ(cell(row, "INDEKS").trimmed(), marked[row]) << "in the order of the index";
        // The lookup is placed on the marked item to give the name and price the line should have
        // taken over.
        ASSERT_TRUE(dm->materialLookup.findKey({marked[row]}));
        EXPECT_EQ(cell(row, "NAZWA").trimmed(), dm->materialLookup.string(fld::NAZWA).trimmed());
        EXPECT_EQ(cell(row, "CENA"), dm->materialLookup.money(fld::CENA).format());
        EXPECT_EQ(cell(row, "ILOSC"), QString()) << "the quantity is the user's to type";
    }
    // A quantity typed into the first line values it; the totals follow.
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    typeCell(0, "ILOSC", QStringLiteral("2"));
    EXPECT_NE(window->totalText(QStringLiteral("NETTO")), QStringLiteral("0,00"));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
}
