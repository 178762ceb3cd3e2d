/*
 * Drives the sales and purchase editor on the demo company through clicks and keys, together with
 * the windows opened from it and the main window that opens it. Two plain tests check column and
 * mode tables without a window. The others select a register in dm, stand on or insert a header
 * and open the editor on that cursor. Watches for modal windows and answers to questions are set
 * up before the action that needs them. Editor, dialogs and test share dm's cursors, so several
 * tests return by bookmark or reread through tables of their own.
 */
#include "foundation/core/Messages.h"
#include "qx/FieldNames.h"
#include "foundation/startup/Session.h"
#include "foundation/ui/Screenshot.h"
#include "foundation/ui/TableGrid.h"
#include "foundation/ui/TableNavigator.h"
#include "tools/demo/DemoData.h"
#include "invoicing/registers/DocumentNumbering.h"
#include "invoicing/data/InvoicingDataModule.h"
#include "invoicing/documents/NewDocument.h"
#include "invoicing/registers/RegisterMaintenance.h"
#include "invoicing/documentindex/ui/DocumentIndexWindow.h"
#include "invoicing/documents/ui/InvoiceEditorWindow.h"
#include "invoicing/payments/ui/PaymentsWindow.h"
#include "invoicing/materials/ui/MaterialIndexWindow.h"
#include "invoicing/documents/ui/tests/InvoiceEditorFixture.h"
#include "invoicing/dictionaries/ui/ExchangeRateWindow.h"
#include "invoicing/documents/ui/VatSummaryWindow.h"
#include "invoicing/documents/ui/WorkingDateWindow.h"
#include <QTableWidget>
#include <QPushButton>
#include "tests/support/ModalDriver.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qx;

using InvoiceEditorWindowTest = test::InvoiceEditorWindowTest;

namespace {

// The editor's caption is the register's name.
QString registerName(InvoicingDataModule &dm, const char *code)
{
    // A register that is not found gives a text no caption should equal, so the comparison fails
    // readably and nothing is dereferenced.
    const auto reg = RegisterMaintenance::find(dm.registers, QLatin1String(code));
    return reg ? reg->name.trimmed() : QStringLiteral("<no register>");
}

} // namespace

// Works on the column description alone, without data or a window. Net pricing makes the gross
// value read-only and gross pricing the net value; editable values open both. X with gross pricing
// departs from this and keeps both open.
TEST(InvoiceEditorColumns, TitlesAndReadOnlyValuesByKindAndPricing)
{
    const struct {
        char kind;
        bool net;
        bool valuesEditable;
        const char *price, *netTitle, *grossTitle;
        bool netReadOnly, grossReadOnly;
        bool hidesRateNetVat;
    } cases[] = {
        {'A', true, false, "CENA NETTO", "NETTO", "BRUTTO", false, true, false},
        {'A', false, false, "CENA BRUTTO", "NETTO", "BRUTTO", true, false, false},
        {'A', true, true, "CENA NETTO", "NETTO", "BRUTTO", false, false, false},
        {'C', false, false, "CENA BRUTTO", "NETTO", "BRUTTO", true, false, false},
        {'R', true, false, "CENA", "NETTO", "BRUTTO", false, true, true},
        {'S', false, false, "CENA", "NETTO", "BRUTTO", true, false, true},
        {'X', false, false, "CENA", "ZAKUPU", "SPRZEDAŻY", false, false, false},
        {'X', true, false, "CENA", "ZAKUPU", "SPRZEDAŻY", false, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(1, c.kind) + (c.net ? " net" : " gross"));
        const auto columns = InvoiceEditorWindow::lineColumns(QLatin1Char(c.kind), c.net, false, c.valuesEditable);
        // A missing column is recorded as a failure and replaced by an empty one, so the remaining
        // checks of the case still run.
        auto column = [&](const char *field) {
            for (const GridColumn &s : columns.columns)
                if (s.field == QLatin1String(field))
                    return s;
            ADD_FAILURE() << "no column " << field;
            return GridColumn{};
        };
        // The titles in the table are plain UTF-8 literals, and one of them, SPRZEDAŻY, goes
        // beyond ASCII.
        EXPECT_EQ(column("CENA").caption, QString::fromUtf8(c.price));
        EXPECT_EQ(column("WNETTO").caption, QString::fromUtf8(c.netTitle));
        EXPECT_EQ(column("WBRUTTO").caption, QString::fromUtf8(c.grossTitle));
        EXPECT_EQ(column("WNETTO").readOnly, c.netReadOnly);
        EXPECT_EQ(column("WBRUTTO").readOnly, c.grossReadOnly);
        EXPECT_EQ(column("VAT").readOnly, !c.valuesEditable) << "VAT is typed only when the settings allow";
        EXPECT_EQ(column("ILOSC").caption, QStringLiteral("ILOŚĆ"));
        EXPECT_EQ(column("BON").caption, QStringLiteral("UPUST [%]"));
        EXPECT_EQ(column("SVAT").caption, QStringLiteral("S_VAT [%]"));
        const QStringList hidden{QStringLiteral("SVAT"), QStringLiteral("WNETTO"), QStringLiteral("VAT")};
        // The lists are compared with their order, so hidden columns have to come as SVAT, WNETTO,
        // VAT.
        EXPECT_EQ(columns.hidden, c.hidesRateNetVat ? hidden : QStringList());
    }
}

// The mode follows from the register code alone, whatever its length: RT, AFV and EPRO all give
// Sales.
TEST(InvoiceEditorColumns, PurchaseRegistersOpenThePurchaseEditor)
{
    const struct {
        const char *code;
        InvoiceEditorWindow::Mode mode;
    } cases[] = {{"AFV", InvoiceEditorWindow::Mode::Sales},   {"CFZ", InvoiceEditorWindow::Mode::Purchase},
                 {"DFZ", InvoiceEditorWindow::Mode::Purchase}, {"GWZ", InvoiceEditorWindow::Mode::Purchase},
                 {"ZPZ", InvoiceEditorWindow::Mode::Purchase}, {"RT", InvoiceEditorWindow::Mode::Sales},
                 {"EPRO", InvoiceEditorWindow::Mode::Sales},  {"XT", InvoiceEditorWindow::Mode::Sales}};
    for (const auto &c : cases)
        EXPECT_EQ(InvoiceEditorWindow::modeOf(QLatin1String(c.code)), c.mode) << c.code;
    EXPECT_EQ(InvoiceEditorWindow::captionOf(InvoiceEditorWindow::Mode::Sales), QStringLiteral("SPRZEDAŻ"));
    EXPECT_EQ(InvoiceEditorWindow::captionOf(InvoiceEditorWindow::Mode::Purchase), QStringLiteral("ZAKUPY"));
}

// One long session in which later steps build on earlier ones: the buyer and payment method are
// typed first, the first line then saves the header, and the document is finally closed and opened
// again to compare what was kept.
TEST_F(InvoiceEditorWindowTest, NewSalesDocumentTypedAsAUser)
{
    dm->selectDocuments(QStringLiteral("AFV"), QStringLiteral("13"), false);
    // Leaves a new header in dm that is not saved yet, which is the document open() then shows.
    ASSERT_TRUE(NewDocument::insertHeader(*dm, QStringLiteral("AFV")));
    open();
    EXPECT_EQ(window->windowTitle(), registerName(*dm, "AFV"));
    EXPECT_FALSE(window->windowTitle().isEmpty());
    EXPECT_EQ(shown("NRD"), QString()) << "no number before the first save";
    auto *month = qobject_cast<QComboBox *>(window->editor(fld::MC));
    ASSERT_TRUE(month) << "AFV numbers monthly";
    // The month comes from the document's date, 2026.06.15.
    EXPECT_EQ(month->currentText(), QStringLiteral("06"));
    EXPECT_TRUE(month->isEnabled());
    EXPECT_EQ(window->editor(fld::NRDZ2), nullptr) << "only advances and pro formas";
    EXPECT_EQ(shown("DATA"), QStringLiteral("2026.06.15"));

    // The buyer by number, then another one by tax number.
    const Contractor first = contractor(0);
    const Contractor second = contractor(3);
    // Two contractors of the same name could not show that the second lookup replaced the first.
    ASSERT_NE(first.name, second.name);
    // Leaving the number field looks the contractor up and fills in the name and tax number; the
    // tax number field works the other way round.
    typeInto("ONR", first.number.trimmed());
    EXPECT_EQ(shown("ONAZ1"), first.name);
    EXPECT_EQ(shown("ONIP"), first.nip);
    typeInto("ONIP", second.nip);
    EXPECT_EQ(shown("ONAZ1"), second.name);
    EXPECT_EQ(shown("ONR"), second.number.trimmed());
    // A number the catalog does not hold is kept as typed, the name stays.
    typeInto("ONR", QStringLiteral("99998"));
    EXPECT_EQ(shown("ONR"), QStringLiteral("99998"));
    EXPECT_EQ(shown("ONAZ1"), second.name);
    // Puts the known number back, so the document is saved with a buyer from the catalog.
    typeInto("ONR", second.number.trimmed());

    // The payment method sets the due date from its days.
    auto *spz = qobject_cast<QComboBox *>(window->editor(fld::SPZ));
    ASSERT_TRUE(spz);
    ASSERT_GE(spz->findText(QStringLiteral("przelew 14 dni")), 0);
    spz->setFocus();
    // The payment method is an editable combo box, for which edit() gives null, so the text is
    // typed into its inner line edit and not through typeInto().
    spz->lineEdit()->selectAll();
    QTest::keyClick(spz->lineEdit(), Qt::Key_Delete);
    for (QChar c : QStringLiteral("przelew 14 dni"))
        QTest::sendKeyEvent(QTest::Click, spz->lineEdit(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    QTest::keyClick(spz->lineEdit(), Qt::Key_Return);
    QApplication::processEvents();
    // 15 June plus 14 days is 29 June.
    EXPECT_EQ(shown("TERMINZ"), QStringLiteral("2026.06.29"));

    // The first line saves the header, which gets its number.
    window->navigator()->action(TableNavigator::Insert)->trigger();
    const qint64 number = dm->headers.integer(fld::NRD);
    // Kept so that the same document can be found again after the window is gone.
    const Bookmark document = dm->headers.bookmark();
    ASSERT_GT(number, 0);
    EXPECT_EQ(shown("NRD"), DocumentNumbering(*dm).printedNumber(dm->headers));
    // The printed number holds the counter and the month: counter 5 in June starts with FV/5/06/.
    EXPECT_TRUE(shown("NRD").startsWith(QStringLiteral("FV/%1/06/").arg(number))) << qPrintable(shown("NRD"));
    EXPECT_FALSE(month->isEnabled()) << "the month stays with the number";
    ASSERT_EQ(window->lineModel()->rowCount(), 1);
    EXPECT_EQ(cell(0, "SVAT").trimmed(), QStringLiteral("23")) << "the highest rate by default";

    typeCell(0, "NAZWA", QStringLiteral("Usługa montażowa"));
    typeCell(0, "ILOSC", QStringLiteral("3"));
    typeCell(0, "CENA", QStringLiteral("10,00"));
    // 3 x 10,00 gives 30,00 net; 23% of it is 6,90, and together they make 36,90.
    EXPECT_EQ(cell(0, "WNETTO"), QStringLiteral("30,00"));
    EXPECT_EQ(cell(0, "VAT"), QStringLiteral("6,90"));
    EXPECT_EQ(cell(0, "WBRUTTO"), QStringLiteral("36,90"));
    expectTotals("30,00", "6,90", "36,90");

    // A changed price: the line and the totals follow.
    typeCell(0, "CENA", QStringLiteral("12,50"));
    // 3 x 12,50 gives 37,50. The VAT of 8,625 is rounded up to 8,63, which makes 46,13 gross.
    expectTotals("37,50", "8,63", "46,13");

    // A second line, then deleting it brings the totals back.
    window->navigator()->action(TableNavigator::Insert)->trigger();
    ASSERT_EQ(window->lineModel()->rowCount(), 2);
    typeCell(1, "ILOSC", QStringLiteral("1"));
    typeCell(1, "CENA", QStringLiteral("100"));
    // The new line adds 100,00 net and 23,00 VAT at the default rate to the 37,50 and 8,63 of the
    // first.
    expectTotals("137,50", "31,63", "169,13");
    // The question comes up inside the delete action, so the answer has to be waiting before it is
    // triggered.
    messages.queueAnswer(MessageAnswer::Yes);
    window->navigator()->action(TableNavigator::Delete)->trigger();
    EXPECT_EQ(window->lineModel()->rowCount(), 1);
    expectTotals("37,50", "8,63", "46,13");

    typeInto("TYT2", QStringLiteral("Montaż w siedzibie klienta"));
    QTest::mouseClick(window->saveButton(), Qt::LeftButton);
    EXPECT_EQ(dm->headers.state(), TableState::Browse);
    // The header has just been saved, so closing has nothing to ask about.
    window->close();
    EXPECT_FALSE(window->isVisible());

    // Reopened: everything was kept, the number did not change.
    window.reset();
    // Moves away first, so that the bookmark has to find the document again.
    dm->headers.first();
    ASSERT_TRUE(dm->headers.gotoBookmark(document));
    open();
    EXPECT_EQ(dm->headers.integer(fld::NRD), number);
    EXPECT_EQ(shown("ONAZ1"), second.name);
    EXPECT_EQ(shown("SPZ"), QStringLiteral("przelew 14 dni"));
    EXPECT_EQ(shown("TERMINZ"), QStringLiteral("2026.06.29"));
    EXPECT_EQ(shown("TYT2"), QStringLiteral("Montaż w siedzibie klienta"));
    ASSERT_EQ(window->lineModel()->rowCount(), 1);
    EXPECT_EQ(cell(0, "NAZWA"), QStringLiteral("Usługa montażowa"));
    EXPECT_EQ(cell(0, "CENA"), QStringLiteral("12,50"));
    expectTotals("37,50", "8,63", "46,13");
    // A buyer was given and the header was saved in time, so the question about deleting the line
    // is the one message allowed.
    EXPECT_TRUE(messages.texts().isEmpty() || messages.texts() == QStringList{QStringLiteral("Usunąć rekord?")})
        << qPrintable(messages.texts().join(QLatin1Char('|')));
}

TEST_F(InvoiceEditorWindowTest, ClosingWithAnUnsavedHeaderAsksAndKeepsOrDrops)
{
    dm->selectDocuments(QStringLiteral("AFV"), QStringLiteral("13"), false);
    dm->headers.last();
    const qint64 number = dm->headers.integer(fld::NRD);
    const QString before = dm->headers.string(fld::TYT2).trimmed();
    // A null kept means that the value from before the typing is expected back. The discarding
    // case runs first, so that value still holds when it is checked.
    const struct {
        bool save;
        const char *typed;
        const char *kept;
    } cases[] = {{false, "porzucone", nullptr}, {true, "zapisane", "zapisane"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        // The cursor is put back on the document at the start of each pass, because the window
        // opens on whatever dm stands on.
        ASSERT_TRUE(dm->headers.locate({QStringLiteral("NRD")}, {number}));
        open();
        // Leaves the field but does not save the header, so closing finds a pending change.
        typeInto("TYT2", QLatin1String(c.typed));
        messages.clear();
        messages.queueAnswer(c.save ? MessageAnswer::Yes : MessageAnswer::No);
        window->close();
        EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Czy zapisać zmiany ?")});
        window.reset();
        // Reads the record again, so the comparison is made with what was stored.
        dm->headers.refresh();
        EXPECT_EQ(dm->headers.string(fld::TYT2).trimmed(), c.kept ? QLatin1String(c.kept) : before);
    }
}

// Cash paid at once: a method without days makes the due date the issue date, and closing
// the unpaid document asks whether it was paid; Yes settles it in full, No leaves it unpaid.
TEST_F(InvoiceEditorWindowTest, ClosingAnUnpaidCashDocumentAsksToSettleIt)
{
    for (const bool settle : {true, false}) {
        SCOPED_TRACE(settle ? "settled" : "left unpaid");
        dm->selectDocuments(QStringLiteral("AFV"), QStringLiteral("13"), false);
        // Both passes make a document of their own, so the settled one does not affect the unpaid
        // one.
        ASSERT_TRUE(NewDocument::insertHeader(*dm, QStringLiteral("AFV")));
        open();
        auto *spz = qobject_cast<QComboBox *>(window->editor(fld::SPZ));
        spz->setFocus();
        spz->lineEdit()->selectAll();
        QTest::keyClick(spz->lineEdit(), Qt::Key_Delete);
        for (QChar c : QStringLiteral("gotówka"))
            QTest::sendKeyEvent(QTest::Click, spz->lineEdit(), Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::keyClick(spz->lineEdit(), Qt::Key_Return);
        QApplication::processEvents();
        // The method carries no days, so the due date falls on the document's date.
        EXPECT_EQ(shown("TERMINZ"), shown("DATA"));
        window->navigator()->action(TableNavigator::Insert)->trigger();
        typeCell(0, "ILOSC", QStringLiteral("2"));
        typeCell(0, "CENA", QStringLiteral("50"));
        // 2 x 50,00 at the default 23%: 23,00 VAT and 123,00 gross, the amount a settlement has to
        // enter.
        expectTotals("100,00", "23,00", "123,00");
        const Bookmark document = dm->headers.bookmark();

        // No buyer was typed, so adding the line has already asked about that; its question is
        // removed before the one on closing is checked.
        messages.clear();
        messages.queueAnswer(settle ? MessageAnswer::Yes : MessageAnswer::No);
        window->close();
        EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Czy rozliczyć zapłatę ")});
        window.reset();
        dm->headers.first();
        ASSERT_TRUE(dm->headers.gotoBookmark(document));
        // Settling enters the full 123,00 with the document's own date; otherwise the amount is
        // zero and the date blank.
        EXPECT_EQ(dm->headers.money(fld::KWOTAZ), settle ? *Money::parse(QStringLiteral("123")) : Money());
        EXPECT_EQ(dm->headers.string(fld::DATAZ).trimmed(),
                  settle ? dm->headers.string(fld::DATA) : QString());
    }
}

// A document of a month the ledger has closed can be looked at, not changed; an open month's
// document is editable.
// "Rozliczenie zapłaty" on a new document saves it first: that is its first save, which
// numbers it, so its payment entries hang on a number of its own.
TEST_F(InvoiceEditorWindowTest, PaymentWindowOnANewDocumentNumbersIt)
{
    dm->selectDocuments(QStringLiteral("AFV"), QStringLiteral("06"), false);
    ASSERT_TRUE(NewDocument::insertHeader(*dm, QStringLiteral("AFV")));
    open();
    // A name alone counts as a buyer, so saving does not stop to ask.
    typeInto("ONAZ1", QStringLiteral("Nabywca Testowy"));
    qint64 numberInWindow = -1;
    const test::WhenModal<PaymentsWindow> watch([&](PaymentsWindow *payments) {
        // Read while the payments window is open and before an entry is added, to show that the
        // number came first.
        numberInWindow = dm->headers.integer(fld::NRD);
        payments->addEntry();
        payments->accept();
    });
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("paymentsButton")), Qt::LeftButton);
    // Shows that the payments window really opened; otherwise its checks would not have run.
    ASSERT_TRUE(watch.seen);
    EXPECT_GT(numberInWindow, 0) << "numbered before its entries are made";
    EXPECT_EQ(dm->headers.integer(fld::NRD), numberInWindow);
    EXPECT_EQ(shown("NRD"), DocumentNumbering(*dm).printedNumber(dm->headers));
    // A failed query counts as true here, so an error cannot pass for the absence of such a
    // header.
    EXPECT_FALSE(dm->headers.exists(Condition().equal(QStringLiteral("NRD"), 0)).value_or(true))
        << "no header without a number";
}

// A sales document naming no buyer is not numbered without a word: "Nie" keeps it unsaved for
// the buyer to be filled in, which then needs no question.
TEST_F(InvoiceEditorWindowTest, ADocumentWithoutABuyerIsNumberedOnlyWhenTheUserSaysSo)
{
    dm->selectDocuments(QStringLiteral("AFV"), QStringLiteral("06"), false);
    const qint64 before = dm->headers.recordCount();
    ASSERT_TRUE(NewDocument::insertHeader(*dm, QStringLiteral("AFV")));
    open();
    // Adding a line saves the header first, so the refusal has to stop both the save and the line.
    messages.queueAnswer(MessageAnswer::No);
    window->navigator()->action(TableNavigator::Insert)->trigger();
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral("Dokument nie ma nabywcy ani numeru NIP.\rCzy zapisać go i nadać mu numer ?")});
    EXPECT_EQ(dm->headers.state(), TableState::Insert) << "not saved";
    EXPECT_EQ(window->lineModel()->rowCount(), 0) << "no line before the document is saved";
    // dm still holds the pending header, so the records on file are counted through a separate
    // table.
    Table stored;
    ASSERT_TRUE(stored.open(dm->headers.filePath()));
    // The same values at both ends limit the range to one register, year and month, the selection
    // before was counted in.
    stored.setRange({QStringLiteral("AFV"), QStringLiteral("2026"), QStringLiteral("06")},
                    {QStringLiteral("AFV"), QStringLiteral("2026"), QStringLiteral("06")});
    EXPECT_EQ(stored.recordCount(), before);

    messages.clear();
    // The name is enough to number the document this time; neither a tax number nor a catalog
    // number is typed.
    typeInto("ONAZ1", QStringLiteral("Jan Nowak"));
    window->navigator()->action(TableNavigator::Insert)->trigger();
    EXPECT_TRUE(messages.texts().isEmpty()) << qPrintable(messages.texts().join(QLatin1Char('|')));
    EXPECT_GT(dm->headers.integer(fld::NRD), 0);
    EXPECT_EQ(window->lineModel()->rowCount(), 1);
}

TEST_F(InvoiceEditorWindowTest, ClosedMonthOpensReadOnly)
{
    // With month 3 as the last closed one, March is the newest read-only month and April the first
    // open one, so the two cases lie on either side of the limit.
    dm->context().ledgerPresent = true;
    dm->context().lastClosedMonth = 3;
    const struct {
        const char *month;
        bool readOnly;
    } cases[] = {{"03", true}, {"04", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.month);
        dm->selectDocuments(QStringLiteral("AFV"), QLatin1String(c.month), false);
        dm->headers.first();
        ASSERT_FALSE(dm->headers.isEmpty());
        open();
        EXPECT_EQ(window->isReadOnly(), c.readOnly);
        EXPECT_EQ(edit("ONAZ1")->isReadOnly(), c.readOnly);
        EXPECT_EQ(window->lineModel()->isReadOnly(), c.readOnly);
        EXPECT_EQ(window->saveButton()->isEnabled(), !c.readOnly);
        // The navigator adds and deletes lines, so it is switched off together with the fields.
        EXPECT_EQ(window->navigator()->isEnabled(), !c.readOnly);
        window.reset();
    }

    // Moving from the last March document to the first April one and back: each shows its
    // own number and lines, read-only only in the closed month.
    dm->selectDocuments(QStringLiteral("AFV"), QStringLiteral("13"), false);
    // This selection runs across months, which is what the walk from March to April needs.
    dm->headers.first();
    // Characters 5 and 6 of a date are its month: 2026.03.31 gives "03". Two digits with a leading
    // zero compare correctly as text.
    while (!dm->headers.eof() && dm->headers.string(fld::DATA).mid(5, 2) <= QLatin1String("03"))
        dm->headers.next();
    // The loop stops one document too far, on the first of April, so one step back is the last of
    // March. The check below confirms it.
    dm->headers.prior();
    ASSERT_EQ(dm->headers.string(fld::DATA).mid(5, 2), QStringLiteral("03"));
    const QString march = DocumentNumbering(*dm).printedNumber(dm->headers);
    open();
    EXPECT_TRUE(window->isReadOnly());
    EXPECT_TRUE(window->nextButton()->isEnabled()) << "moving on stays possible";
    QTest::mouseClick(window->nextButton(), Qt::LeftButton);
    // Moving works out the read-only state anew for the document reached.
    EXPECT_FALSE(window->isReadOnly());
    EXPECT_NE(shown("NRD"), march);
    EXPECT_EQ(shown("NRD"), DocumentNumbering(*dm).printedNumber(dm->headers));
    // dm->lines holds the lines of the current header, so its count is the one the grid should
    // show.
    EXPECT_EQ(window->lineModel()->rowCount(), dm->lines.recordCount());
    EXPECT_FALSE(edit("ONAZ1")->isReadOnly());
    EXPECT_TRUE(edit("KWOTAZ")->isReadOnly()) << "the paid amount is never typed";
    QTest::mouseClick(window->previousButton(), Qt::LeftButton);
    EXPECT_TRUE(window->isReadOnly());
    EXPECT_EQ(shown("NRD"), march);
}

// Dates are checked as typed: a day that does not exist is refused with a message and the
// stored date stays.
TEST_F(InvoiceEditorWindowTest, ImpossibleDateIsRefused)
{
    dm->selectDocuments(QStringLiteral("AFV"), QStringLiteral("13"), false);
    dm->headers.last();
    const QString date = dm->headers.string(fld::DATA);
    open();
    // A day that does not exist, a real day written in the wrong order, and no date at all.
    for (const QString &typed : {QStringLiteral("2026.02.30"), QStringLiteral("15.06.2026"), QStringLiteral("jutro")}) {
        messages.clear();
        typeInto("DATA", typed);
        ASSERT_EQ(messages.texts().size(), 1) << qPrintable(typed);
        EXPECT_EQ(messages.texts().first(), QStringLiteral("Niepoprawna data w polu Data wystawienia: %1 (RRRR.MM.DD)").arg(typed));
        // The field goes back to the stored date, and the header itself is checked as well.
        EXPECT_EQ(shown("DATA"), date);
        EXPECT_EQ(dm->headers.string(fld::DATA), date);
    }
}

// An advance typed into "Wpłacona zaliczka :" becomes the paid amount, and the amount to pay
// follows; F6 is the contractor catalog.
TEST_F(InvoiceEditorWindowTest, AdvanceBecomesThePaidAmount)
{
    dm->selectDocuments(QStringLiteral("AFV"), QStringLiteral("13"), false);
    ASSERT_TRUE(NewDocument::insertHeader(*dm, QStringLiteral("AFV")));
    open();
    window->navigator()->action(TableNavigator::Insert)->trigger();
    typeCell(0, "ILOSC", QStringLiteral("1"));
    typeCell(0, "CENA", QStringLiteral("100"));
    typeInto("Kwotazal", QStringLiteral("23,50"));
    // The typed advance is carried into the paid amount, a field that cannot be typed into itself.
    EXPECT_EQ(shown("KWOTAZ"), QStringLiteral("23,50"));
    // 100,00 at 23% is 123,00 gross, less the 23,50 paid.
    EXPECT_EQ(window->totalText(QStringLiteral("DOZAP")), QStringLiteral("99,50"));
    EXPECT_TRUE(edit("KWOTAZ")->isReadOnly());
    QTest::mouseClick(window->saveButton(), Qt::LeftButton);
    EXPECT_EQ(dm->headers.money(fld::KWOTAZ), *Money::parse(QStringLiteral("23.50")));

    typeInto("DATAZ", QStringLiteral("2026.13.01"));
    // Looks for the message among others, because no buyer was typed and that question is still in
    // the list.
    EXPECT_TRUE(messages.contains(QStringLiteral("Niepoprawna data w polu Rozliczenie zapłaty: 2026.13.01 (RRRR.MM.DD)")))
        << qPrintable(messages.texts().join(QLatin1Char('|')));
    EXPECT_EQ(shown("DATAZ"), QString()) << "a blank payment date is allowed, a wrong one is not";
}

// The fields below the grid show the current line and save what is chosen at once; the price
// after discount recalculates the line.
TEST_F(InvoiceEditorWindowTest, LineFieldsBelowTheGrid)
{
    dm->selectDocuments(QStringLiteral("AFV"), QStringLiteral("13"), false);
    ASSERT_TRUE(NewDocument::insertHeader(*dm, QStringLiteral("AFV")));
    open();
    window->navigator()->action(TableNavigator::Insert)->trigger();
    typeCell(0, "ILOSC", QStringLiteral("3"));
    typeCell(0, "CENA", QStringLiteral("10"));
    auto *vatCode = qobject_cast<QComboBox *>(window->lineEditor(QStringLiteral("DEK")));
    auto *ledger = qobject_cast<QComboBox *>(window->lineEditor(QStringLiteral("KKONTO")));
    ASSERT_TRUE(vatCode && ledger);
    EXPECT_TRUE(vatCode->currentText().startsWith(QStringLiteral("S.00 - "))) << "the register's default code";

    ledger->setFocus();
    // Goes down the list one key at a time, as a user would. The bound on the index ends the loop
    // on the last entry if KOL.8 is missing, and the check below then fails.
    while (!ledger->currentText().startsWith(QStringLiteral("KOL.8")) && ledger->currentIndex() < ledger->count() - 1)
        QTest::keyClick(ledger, Qt::Key_Down);
    EXPECT_EQ(dm->lines.string(fld::KKONTO).trimmed(), QStringLiteral("KOL.8"));
    // Back in Browse means the line is not left in an edit that still has to be posted.
    EXPECT_EQ(dm->lines.state(), TableState::Browse) << "saved at once";

    auto *discounted = qobject_cast<QLineEdit *>(window->lineEditor(QStringLiteral("L1")));
    ASSERT_TRUE(discounted);
    // Without a discount the price after discount is the price itself.
    EXPECT_EQ(discounted->text(), QStringLiteral("10,00"));
    discounted->setFocus();
    discounted->selectAll();
    QTest::keyClicks(discounted, QStringLiteral("9,50"));
    QTest::keyClick(discounted, Qt::Key_Return);
    QApplication::processEvents();
    // 3 x 9,50 is 28,50. Its VAT of 6,555 is rounded up to 6,56, which gives 35,06 gross.
    EXPECT_EQ(cell(0, "WNETTO"), QStringLiteral("28,50"));
    expectTotals("28,50", "6,56", "35,06");

    // A second line shows its own values, the first line's come back with it.
    window->navigator()->action(TableNavigator::Insert)->trigger();
    typeCell(1, "ILOSC", QStringLiteral("1"));
    EXPECT_TRUE(vatCode->currentText().startsWith(QStringLiteral("S.00")));
    // The new line starts with the account KOL.7 and does not take over the KOL.8 chosen for the
    // first.
    EXPECT_EQ(ledger->currentText(), QStringLiteral("KOL.7       - Wartość sprzedanych towarów i usług"));
    window->grid()->setCurrentIndex(window->lineModel()->index(0, 2));
    EXPECT_TRUE(ledger->currentText().startsWith(QStringLiteral("KOL.8")));
    EXPECT_EQ(discounted->text(), QStringLiteral("9,50"));
}

// "Zmiana daty wystawienia" from the editor: preset with the document's date; WYKONAJ makes a
// real date the working date and leaves the document's date alone; a wrong one is refused.
TEST_F(InvoiceEditorWindowTest, WorkingDateWindowChangesTheWorkingDateOnly)
{
    dm->selectDocuments(QStringLiteral("AFV"), QStringLiteral("13"), false);
    dm->headers.last();
    const QString documentDate = dm->headers.string(fld::DATA);
    open();
    // The refused date comes first, so the working date it must leave alone is the one from before
    // the window was used.
    const struct {
        const char *typed;
        bool accepted;
    } cases[] = {{"2026.02.30", false}, {"2026.07.01", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        // Taken anew for each case, because a refusal is measured against the value just before
        // it.
        const QString before = dm->context().workingDate;
        messages.clear();
        QString preset;
        const test::WhenModal<WorkingDateWindow> watch([&preset, &c](WorkingDateWindow *dateWindow) {
            preset = dateWindow->dateField()->text();
            dateWindow->dateField()->setText(QLatin1String(c.typed));
            QTest::mouseClick(dateWindow->executeButton(), Qt::LeftButton);
            // After a refusal the dialog stays open. It has to be rejected here, or the click that
            // opened it would not return.
            if (dateWindow->isVisible())
                dateWindow->reject();
        });
        QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("workingDateButton")), Qt::LeftButton);
        EXPECT_EQ(preset, documentDate);
        EXPECT_EQ(dm->context().workingDate, c.accepted ? QLatin1String(c.typed) : before);
        EXPECT_EQ(messages.texts().size(), c.accepted ? 0 : 1);
        // The document keeps its date on screen and in the header, even when the new working date
        // was accepted.
        EXPECT_EQ(shown("DATA"), documentDate);
        EXPECT_EQ(dm->headers.string(fld::DATA), documentDate);
    }
}

// "Rozliczenie VAT" of a typed document: one row per rate, then RAZEM matching the header.
// The rate of a line is chosen from the VAT rate dictionary and a rate it does not hold is
// refused; the VAT column is typed into only when the settings let values be typed.
TEST_F(InvoiceEditorWindowTest, RatesComeFromTheDictionaryAndVatIsTypedOnlyWhenAllowed)
{
    dm->selectDocuments(QStringLiteral("AFV"), QStringLiteral("13"), false);
    // Steps back from the last document to one with lines; dm->lines follows the header. If there
    // is none, the loop ends at the beginning and the check below stops the test.
    for (dm->headers.last(); !dm->headers.bof() && dm->lines.recordCount() == 0; dm->headers.prior()) {
    }
    ASSERT_GT(dm->lines.recordCount(), 0);
    open();
    TableModel *lines = window->lineModel();
    const GridColumn &rate = lines->column(lines->columnOf(QStringLiteral("SVAT")));
    // In the dictionary's order (its key); a blank first, for a line without a rate.
    EXPECT_EQ(rate.choices, (QStringList{QString(), QStringLiteral(" 0"), QStringLiteral(" 5"), QStringLiteral(" 8"),
                                         QStringLiteral("23"), QStringLiteral("NP"), QStringLiteral("ZW")}));
    const QString before = cell(0, "SVAT");
    // Set through the model, because the list in the cell would not offer 17 at all.
    EXPECT_FALSE(lines->setData(lines->index(0, lines->columnOf(QStringLiteral("SVAT"))), QStringLiteral("17")));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Stawki „17” nie ma w słowniku stawek VAT.")});
    EXPECT_EQ(cell(0, "SVAT"), before);
    // The rate is written with its leading space, as the dictionary holds it.
    EXPECT_TRUE(lines->setData(lines->index(0, lines->columnOf(QStringLiteral("SVAT"))), QStringLiteral(" 8")));
    EXPECT_EQ(dm->lines.string(fld::SVAT), QStringLiteral(" 8"));

    const QModelIndex vat = lines->index(0, lines->columnOf(QStringLiteral("VAT")));
    EXPECT_FALSE(lines->flags(vat) & Qt::ItemIsEditable) << "values are not typed by default";
    // lines, rate and vat belong to this window and are not used after it is gone; the checks
    // below ask the new one. The editor is opened again so that it works with the changed setting.
    window.reset();
    ensureEditing(dm->settings);
    dm->settings.setValue(fld::B3, true);
    ASSERT_TRUE(saveTable(dm->settings));
    open();
    EXPECT_TRUE(window->lineModel()->flags(window->lineModel()->index(0, window->lineModel()->columnOf(QStringLiteral("VAT"))))
                & Qt::ItemIsEditable);
}

TEST_F(InvoiceEditorWindowTest, VatSummaryOfTheTypedLines)
{
    dm->selectDocuments(QStringLiteral("AFV"), QStringLiteral("13"), false);
    ASSERT_TRUE(NewDocument::insertHeader(*dm, QStringLiteral("AFV")));
    open();
    // Two lines share the 23% rate, so the summary has to add them up: 30,00 + 5,00 net and 6,90 +
    // 1,15 VAT.
    const struct {
        const char *rate, *quantity, *price;
    } lines[] = {{"23", "3", "10"}, {"8", "2", "50"}, {"23", "1", "5"}};
    for (int i = 0; i < 3; ++i) {
        window->navigator()->action(TableNavigator::Insert)->trigger();
        // "8" finds the list entry " 8", because typeCell() compares trimmed texts.
        typeCell(i, "SVAT", QLatin1String(lines[i].rate));
        typeCell(i, "ILOSC", QLatin1String(lines[i].quantity));
        typeCell(i, "CENA", QLatin1String(lines[i].price));
    }
    expectTotals("135,00", "16,05", "151,05");
    QStringList rows;
    const test::WhenModal<VatSummaryWindow> watch([&rows](VatSummaryWindow *summary) {
        QTableWidget *t = summary->table();
        for (int r = 0; r < t->rowCount(); ++r) {
            QStringList cells;
            // The window fills all four columns of its rows, so an item can be read from each
            // cell.
            for (int c = 0; c < t->columnCount(); ++c)
                cells << t->item(r, c)->text();
            rows << cells.join(QLatin1Char('|'));
        }
        summary->close();
    });
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("vatSummaryButton")), Qt::LeftButton);
    // 23 comes before 8, unlike in the rate dictionary, and the 8% row shows its code without the
    // leading space. The RAZEM row equals the totals of the editor.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("23|35,00|8,05|43,05"), QStringLiteral("8|100,00|8,00|108,00"),
                                 QStringLiteral("RAZEM|135,00|16,05|151,05")}));
}

// The button beside the exchange rate opens the exchange-rate tables.
TEST_F(InvoiceEditorWindowTest, ExchangeRateTablesFromTheCurrency)
{
    dm->selectDocuments(QStringLiteral("AFV"), QStringLiteral("13"), false);
    dm->headers.last();
    open();
    // Set by the callback; if no exchange-rate window appears, it stays false and the test fails.
    bool opened = false;
    const test::WhenModal<ExchangeRateWindow> watch([&opened](ExchangeRateWindow *rates) {
        opened = true;
        rates->close();
    });
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("exchangeRatesButton")), Qt::LeftButton);
    EXPECT_TRUE(opened);
}

TEST_F(InvoiceEditorWindowTest, PurchaseEditorCaptionsAndBadAmount)
{
    dm->selectDocuments(QStringLiteral("CFZ"), QStringLiteral("13"), false);
    dm->headers.last();
    ASSERT_FALSE(dm->headers.isEmpty());
    open();
    EXPECT_EQ(window->windowTitle(), registerName(*dm, "CFZ"));
    QStringList labels;
    // Captions are plain labels without a field name, so their texts are gathered and searched.
    for (QLabel *l : window->findChildren<QLabel *>())
        labels << l->text();
    for (const char *caption : {"Numer ewidencyjny :", "Data wpływu :", "Data dokumentu :", "Numer dokumentu :",
                                "DOSTAWCA :"})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(caption))) << caption;
    // The buyer's caption belongs to a sales document; here the supplier's stands in its place.
    EXPECT_FALSE(labels.contains(QStringLiteral("NABYWCA :")));
    EXPECT_EQ(shown("NRD"), DocumentNumbering(*dm).printedNumber(dm->headers));
    // The count on file uses the document's key with AUTO 0, the same mark the other tests look
    // stored lines up by.
    EXPECT_EQ(window->lineModel()->rowCount(),
              *dm->lines.count(Condition::key({QStringLiteral("RD"), QStringLiteral("NRD"), QStringLiteral("MC"), QStringLiteral("AUTO")},
                                              {QStringLiteral("CFZ"), dm->headers.integer(fld::NRD),
                                               dm->headers.string(fld::MC), 0})));

    // A rate that is not an amount is refused with a message; the stored rate is untouched.
    const Money rate = dm->headers.money(fld::L1);
    typeInto("L1", QStringLiteral("abc"));
    ASSERT_EQ(messages.texts().size(), 1);
    // The message begins with the field's caption, so just its end is compared.
    EXPECT_TRUE(messages.texts().first().endsWith(QStringLiteral(": Niepoprawna kwota: abc"))) << qPrintable(messages.texts().first());
    EXPECT_EQ(dm->headers.money(fld::L1), rate);
}

// The main window opens the editor of the register's kind: F4 for a new document, F3 and a
// double click for the current one.
TEST_F(InvoiceEditorWindowTest, MainWindowOpensTheEditors)
{
    // The editors here are created by the main window, so the fixture's own window and its helpers
    // are not used.
    DocumentIndexWindow main(*dm);
    main.show();
    QApplication::setActiveWindow(&main);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    struct Seen {
        QString caption, number, supplier;
    };
    // What the modal editor shows, read once it is open; then it is closed as a user would.
    auto whenOpen = [](Seen &seen) {
        // Returned on the heap so that the watch lives as long as the caller keeps it. The
        // callback writes into seen, which therefore has to outlive the watch.
        return std::make_unique<test::WhenModal<InvoiceEditorWindow>>([&seen](InvoiceEditorWindow *editor) {
            seen.caption = editor->windowTitle();
            seen.number = qobject_cast<QLineEdit *>(editor->editor(fld::NRD))->text();
            seen.supplier = qobject_cast<QLineEdit *>(editor->editor(fld::ONAZ1))->text();
            editor->close();
        });
    };

    const qint64 before = dm->headers.recordCount();
    Seen added;
    const auto addedWatch = whenOpen(added);
    messages.queueAnswer(MessageAnswer::No); // "Czy zapisać zmiany ?" for the untouched new header
    // Returns after the callback has closed the modal editor, so added is filled by the next line.
    QTest::keyClick(&main, Qt::Key_F4);
    EXPECT_EQ(added.caption, registerName(*dm, "AFV"));
    EXPECT_EQ(added.number, QString());
    EXPECT_EQ(dm->headers.recordCount(), before) << "a new document closed unsaved is not kept";

    main.chooseRegister(QStringLiteral("CFZ"));
    main.chooseMonth(QStringLiteral("13"));
    dm->headers.last();
    // dm was moved directly, so the grid is told to follow before its current row is used.
    main.grid()->followCursor();
    const QString number = DocumentNumbering(*dm).printedNumber(dm->headers);
    const QString supplier = dm->headers.string(fld::ONAZ1).trimmed();
    Seen shown;
    const QPoint at = main.grid()->visualRect(main.model()->index(main.grid()->currentIndex().row(), 0)).center();
    // The closed editor had taken the activation, which the main window needs back before it is
    // clicked again.
    QApplication::setActiveWindow(&main);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    // The first click selects the row. The watch is set after it, so what it catches comes from
    // the double click.
    QTest::mouseClick(main.grid()->viewport(), Qt::LeftButton, {}, at);
    const auto shownWatch = whenOpen(shown);
    QTest::mouseDClick(main.grid()->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(shown.caption, registerName(*dm, "CFZ"));
    EXPECT_EQ(shown.number, number);
    EXPECT_EQ(shown.supplier, supplier);

    Seen again;
    QApplication::setActiveWindow(&main);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    const auto againWatch = whenOpen(again);
    // F3 has to open the document the double click opened, since the cursor has not been moved in
    // between.
    QTest::keyClick(&main, Qt::Key_F3);
    EXPECT_EQ(again.number, number);
}

namespace {

// A document as it is on file, read past every cursor of the windows: its lines (position,
// quantity, price and values) and its header totals beside the sums of those lines.
struct StoredDocument {
    QStringList lines;
    QString totals, sumsOfLines;
};

QVariantList documentKey(const Table &header)
{
    // The order register, year, month, number is that of the key the ranges below are set on. The
    // test relies on it too when it reads the number at index 3.
    return {header.string(fld::RD), header.string(fld::ROK),
            header.string(fld::MC), header.integer(fld::NRD)};
}

StoredDocument storedDocument(InvoicingDataModule &dm, const QVariantList &key)
{
    StoredDocument d;
    // Separate tables leave dm's cursors and ranges alone, so this can be called while windows
    // stand on a document.
    Table headers, lines;
    if (!headers.open(dm.headers.filePath()) || !lines.open(dm.lines.filePath()))
        return {{QStringLiteral("<tables not open>")}, {}, {}};
    // The key is copied and extended by AUTO 0, which limits the range to the lines of this one
    // document.
    const QVariantList lineKey = QVariantList(key) << 0;
    lines.setRange(lineKey, lineKey);
    Money net, vat, gross;
    for (lines.first(); !lines.eof(); lines.next()) {
        // A line of 3 pieces at 10,00 and 23% reads "1: 3 x 10,00 = 30,00 + 6,90 = 36,90", so two
        // states of a document can be compared as texts.
        d.lines << QStringLiteral("%1: %2 x %3 = %4 + %5 = %6")
                       .arg(lines.integer(fld::POZ))
                       .arg(lines.number(fld::ILOSC))
                       .arg(lines.money(fld::CENA).format(), lines.money(fld::WNETTO).format(),
                            lines.money(fld::VAT).format(), lines.money(fld::WBRUTTO).format());
        net += lines.money(fld::WNETTO);
        vat += lines.money(fld::VAT);
        gross += lines.money(fld::WBRUTTO);
    }
    // Written in the same form as the header totals, net/VAT/gross, so that the two can be
    // compared directly.
    d.sumsOfLines = net.format() + QLatin1Char('/') + vat.format() + QLatin1Char('/') + gross.format();
    headers.setRange(key, key);
    headers.first();
    // A document without a header on file leaves totals empty, which differs from the sums even
    // when those are zero.
    if (!headers.isEmpty())
        d.totals = headers.money(fld::NETTO).format() + QLatin1Char('/')
                   + headers.money(fld::VAT).format() + QLatin1Char('/')
                   + headers.money(fld::KWOTA).format();
    return d;
}

} // namespace

// F4 while the main window stands on a document: the new document shows no lines, the lines
// typed and changed are its own, and the document stood on keeps its lines and totals. For a
// sales, a correction and a purchase register.
TEST_F(InvoiceEditorWindowTest, NewDocumentFromTheMainWindowHasOnlyItsOwnLines)
{
    DocumentIndexWindow main(*dm);
    main.show();
    for (const char *code : {"AFV", "BFV", "CFZ"}) {
        SCOPED_TRACE(code);
        main.chooseRegister(QLatin1String(code));
        main.chooseMonth(QStringLiteral("13"));
        // A document without lines could not show whether the new one wrongly takes them over, so
        // one that has lines is looked for from the end.
        for (dm->headers.last(); !dm->headers.bof() && dm->lines.recordCount() == 0; dm->headers.prior()) {
        }
        ASSERT_GT(dm->lines.recordCount(), 0) << "a document with lines to stand on";
        main.grid()->followCursor();
        // The key and contents are taken before the editor opens, because it moves the same
        // cursors to the new document.
        const QVariantList stoodOn = documentKey(dm->headers);
        const StoredDocument before = storedDocument(*dm, stoodOn);
        ASSERT_FALSE(before.lines.isEmpty());

        // -1 stands for an editor that was not seen, so 0 can mean one that showed no lines.
        int shownLines = -1;
        QVariantList added;
        const test::WhenModal<InvoiceEditorWindow> watch([&](InvoiceEditorWindow *editor) {
            // The cell editors are found through the focus, which needs this editor active and not
            // the main window.
            QApplication::setActiveWindow(editor);
            QTest::qWaitForWindowActive(editor);
            shownLines = editor->lineModel()->rowCount();
            // What the user did: changed the quantity of the first line the editor showed.
            if (shownLines > 0)
                typeCell(0, "ILOSC", QStringLiteral("7"), editor);
            editor->navigator()->action(TableNavigator::Insert)->trigger();
            // The last row is the one just added, even if the editor should have shown others
            // before it.
            const int row = editor->lineModel()->rowCount() - 1;
            typeCell(row, "NAZWA", QStringLiteral("Towar nowego dokumentu"), editor);
            typeCell(row, "ILOSC", QStringLiteral("2"), editor);
            typeCell(row, "CENA", QStringLiteral("10,00"), editor);
            // The quantity is typed a second time so that a recalculated line is tested too: 3 x
            // 10,00 and not the first 2 x 10,00.
            typeCell(row, "ILOSC", QStringLiteral("3"), editor);
            // Read after the first line was added, since that saves the header and gives it its
            // number, and before closing, while dm still stands on it.
            added = documentKey(dm->headers);
            editor->close(); // every question answered "Tak"
        });
        QApplication::setActiveWindow(&main);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
        QTest::keyClick(&main, Qt::Key_F4);
        ASSERT_TRUE(watch.seen);
        EXPECT_EQ(shownLines, 0) << "a new document has no lines";

        const StoredDocument after = storedDocument(*dm, stoodOn);
        EXPECT_EQ(after.lines, before.lines) << "the document stood on keeps its lines";
        EXPECT_EQ(after.totals, before.totals);
        // Also makes sure that the number at index 3 exists before it is read.
        ASSERT_EQ(added.size(), 4);
        EXPECT_GT(added[3].toLongLong(), 0) << "the new document is numbered";
        EXPECT_NE(added, stoodOn);
        const StoredDocument made = storedDocument(*dm, added);
        ASSERT_EQ(made.lines.size(), 1) << qPrintable(made.lines.join(QLatin1Char('|')));
        // Just the net value is fixed here, and the check of the totals below covers VAT and
        // gross.
        EXPECT_TRUE(made.lines[0].startsWith(QStringLiteral("1: 3 x 10,00 = 30,00"))) << qPrintable(made.lines[0]);
        EXPECT_EQ(made.totals, made.sumsOfLines) << "its totals are those of its own line";
    }
}

// Pictures for the documentation: QX_SCREENSHOT_DIR=docs/screenshots writes them.
TEST_F(InvoiceEditorWindowTest, Screenshots)
{
    // Writing pictures is opt-in: without the variable the test is skipped, so an ordinary run
    // leaves no files behind.
    const QString target = qEnvironmentVariable("QX_SCREENSHOT_DIR");
    if (target.isEmpty())
        GTEST_SKIP() << "QX_SCREENSHOT_DIR not set";
    const struct {
        const char *code;
        const char *file;
    } editors[] = {{"AFV", "/editor-sales.png"}, {"CFZ", "/editor-purchase.png"}, {"BFV", "/editor-correction.png"}};
    for (const auto &e : editors) {
        // The loop goes back from the last document until one has at least three lines. If there
        // is none, the picture shows the document the cursor ended on.
        dm->selectDocuments(QLatin1String(e.code), QStringLiteral("13"), false);
        // A document with a few lines looks like a real one.
        for (dm->headers.last(); !dm->headers.bof(); dm->headers.prior())
            if (dm->lines.recordCount() >= 3)
                break;
        open();
        EXPECT_TRUE(saveScreenshot(window.get(), target + QLatin1String(e.file)));
        // Closes this editor before the next register is selected in the same dm.
        window.reset();
    }
    // The material index the editors choose goods from.
    MaterialIndexWindow index(*dm);
    index.show();
    EXPECT_TRUE(saveScreenshot(&index, target + QStringLiteral("/material-index.png")));
}
