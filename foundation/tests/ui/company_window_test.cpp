/*
 * Drives the company data window with synthesized keys and focus changes, then reads the result
 * back from disk. The fixture creates two tables in a temporary directory, puts one record in the
 * first and hands both open cursors to the window. Edits stay in those cursors until the window
 * closes, so tests look at the widgets while it is open and at the file afterwards. Messages go to
 * a scripted sink, which lets a test assert their wording as well as their absence.
 */
#include "foundation/ui/CompanyWindow.h"
#include "qx/FieldNames.h"

#include "foundation/company/CompanyRecord.h"
#include "foundation/core/Messages.h"
#include "foundation/startup/FoundationTables.h"
#include "foundation/store/Table.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Typing.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace qx;

namespace {

using qx::test::typeText;

class CompanyWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        companyFile = dir.file(QStringLiteral("FIRMA.DB"));
        ASSERT_TRUE(Table::create(companyFile, FoundationTables::company()));
        ASSERT_TRUE(Table::create(dir.file(QStringLiteral("PARAMETRY.DB")), FoundationTables::parameters()));
        Table t;
        ASSERT_TRUE(t.open(companyFile));
        // The window edits an existing record, so one is posted here through a cursor of its own,
        // closed before the fixture opens the file. With a single row, onDisk can read a newly
        // opened table without searching for it.
        t.insert();
        t.setValue(fld::NR, 1);
        ASSERT_TRUE(t.post());
        t.close();
        ASSERT_TRUE(company.open(companyFile));
        ASSERT_TRUE(parameters.open(dir.file(QStringLiteral("PARAMETRY.DB"))));
    }

    // Activation matters because a widget in an inactive window does not report keyboard focus,
    // and typeAndLeave asserts on it. The function returns a value, so it uses EXPECT: the ASSERT
    // macros need a void function.
    std::unique_ptr<CompanyWindow> openWindow()
    {
        auto window = std::make_unique<CompanyWindow>(company, parameters, dir.path());
        window->show();
        QApplication::setActiveWindow(window.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return window;
    }

    // Suits fields edited in a line edit. RP and ZWOJEWODZTWO have combo boxes, so the tests fetch
    // those through window->editor with a cast of their own.
    QLineEdit *edit(CompanyWindow &window, const char *field)
    {
        auto *e = qobject_cast<QLineEdit *>(window.editor(QString::fromLatin1(field)));
        EXPECT_NE(e, nullptr) << field;
        return e;
    }

    // Replaces the text of a field the way a user does, then leaves it with Tab.
    void typeAndLeave(CompanyWindow &window, const char *field, const QString &text)
    {
        QWidget *w = window.editor(QString::fromLatin1(field));
        ASSERT_NE(w, nullptr) << field;
        // A widget on a tab page that is not current is hidden and cannot take focus, so the page
        // holding the editor is brought forward first. isAncestorOf finds it however deeply the
        // editor is nested.
        for (int i = 0; i < window.pages()->count(); ++i)
            if (window.pages()->widget(i)->isAncestorOf(w))
                window.pages()->setCurrentIndex(i);
        w->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(w->hasFocus()) << field;
        // Clearing by keys instead of setText makes the change a user edit, with the signals and
        // input limits that go with one.
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(w, Qt::Key_Delete);
        typeText(w, text);
        // Leaving the field is what the tests rely on to trigger completion of related fields and
        // length messages. The assertion after it proves that focus really moved on.
        QTest::keyClick(w, Qt::Key_Tab);
        ASSERT_FALSE(w->hasFocus()) << field;
    }

    // The record as it is on disk, through a cursor of its own.
    QString onDisk(const char *field)
    {
        // A second cursor sees what has been posted, not an edit still held in company, so it can
        // tell a saved value from a pending one.
        Table t;
        EXPECT_TRUE(t.open(companyFile));
        return t.string(QString::fromLatin1(field));
    }

    test::TempDir dir;
    QString companyFile;
    Table company{QStringLiteral("FIRMA")};
    Table parameters{QStringLiteral("PARAMETRY")};
    ScriptedMessages messages;
    // Members are destroyed in reverse order, so the sink goes before the messages object it
    // points to.
    ScopedMessageSink sink{&messages};
};

TEST_F(CompanyWindowTest, SixPagesInOrderUnderTheirCaption)
{
    auto window = openWindow();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Dane o Firmie"));
    const QStringList expected = {"Dane identyfikacyjne i ewidencyjne", "Adres siedziby", "Adres zamieszkana",
                                  "Rachunki bankowe", "Inne parametry", "Logo Firmy"};
    // The captions are collected first and compared as one list, so a missing, extra or swapped
    // page fails the same assertion.
    QStringList tabs;
    for (int i = 0; i < window->pages()->count(); ++i)
        tabs << window->pages()->tabText(i);
    EXPECT_EQ(tabs, expected);
    EXPECT_EQ(window->pages()->currentIndex(), 0);
    // Every field of the record but the printout margins edited elsewhere and the spare
    // fields has its editor.
    for (const char *field : {"NIP", "RP", "NRD", "ZMIEJSCOWOSC", "WWW", "NUM3", "Urzad", "ZAPAS1",
                              "ARCHDATA", "ARCHDNI", "OBRDATA", "DR", "LOGO"})
        EXPECT_NE(window->editor(QString::fromLatin1(field)), nullptr) << field;
}

TEST_F(CompanyWindowTest, PostOfficeCompletesBothAddressesAndNeverOverwrites)
{
    auto window = openWindow();
    // The record is blank at this point, so one post office name spreads to all seven fields
    // listed below, in both addresses.
    typeAndLeave(*window, "POCZTA", QStringLiteral("Kraków"));
    for (const char *field : {"ZPOCZTA", "POWIAT", "GMINA", "MIEJSCOWOSC", "ZPOWIAT", "ZGMINA", "ZMIEJSCOWOSC"})
        EXPECT_EQ(edit(*window, field)->text(), QStringLiteral("Kraków")) << field;

    // Now the related fields hold text. The town is changed by hand, then the post office is
    // changed too, and the others must keep "Kraków" because completion fills empty fields and
    // leaves filled ones alone.
    typeAndLeave(*window, "MIEJSCOWOSC", QStringLiteral("Wieliczka"));
    typeAndLeave(*window, "POCZTA", QStringLiteral("Wieliczka"));
    EXPECT_EQ(edit(*window, "MIEJSCOWOSC")->text(), QStringLiteral("Wieliczka"));
    EXPECT_EQ(edit(*window, "ZMIEJSCOWOSC")->text(), QStringLiteral("Kraków"));
    EXPECT_EQ(edit(*window, "ZPOCZTA")->text(), QStringLiteral("Kraków"));
    EXPECT_EQ(edit(*window, "POWIAT")->text(), QStringLiteral("Kraków"));

    // Typed voivodeships complete their twin like any other seat field.
    typeAndLeave(*window, "WOJEWODZTWO", QStringLiteral("MAŁOPOLSKIE"));
    // This editor is a combo box, so its value is read with currentText. It was still empty, which
    // is why the typed voivodeship could be copied into it.
    auto *home = qobject_cast<QComboBox *>(window->editor(fld::ZWOJEWODZTWO));
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->currentText(), QStringLiteral("MAŁOPOLSKIE"));

    window->close();
    EXPECT_EQ(onDisk("POCZTA"), QStringLiteral("Wieliczka"));
    EXPECT_EQ(onDisk("MIEJSCOWOSC"), QStringLiteral("Wieliczka"));
    EXPECT_EQ(onDisk("ZMIEJSCOWOSC"), QStringLiteral("Kraków"));
    EXPECT_EQ(onDisk("ZGMINA"), QStringLiteral("Kraków"));
    EXPECT_EQ(onDisk("ZWOJEWODZTWO"), QStringLiteral("MAŁOPOLSKIE"));
    EXPECT_TRUE(messages.texts().isEmpty());
}

TEST_F(CompanyWindowTest, ChoosingNaturalPersonStoresF)
{
    auto window = openWindow();
    auto *kind = qobject_cast<QComboBox *>(window->editor(fld::RP));
    ASSERT_NE(kind, nullptr);
    // An empty stored value selects no entry. From -1 the two Down presses below go to index 0 and
    // then 1, the "F" entry.
    EXPECT_EQ(kind->currentIndex(), -1);
    kind->setFocus();
    QTest::keyClick(kind, Qt::Key_Down);
    QTest::keyClick(kind, Qt::Key_Down);
    ASSERT_EQ(kind->currentText(), QStringLiteral("F - Osoba Fizyczna"));
    window->close();
    // The file keeps the single character "F", not the caption; the reopened window has to map it
    // back to the full text.
    EXPECT_EQ(onDisk("RP"), QStringLiteral("F"));

    // Shown again from the stored character.
    auto again = openWindow();
    EXPECT_EQ(qobject_cast<QComboBox *>(again->editor(fld::RP))->currentText(),
              QStringLiteral("F - Osoba Fizyczna"));
}

TEST_F(CompanyWindowTest, ClosingSavesTheFieldStillBeingTypedAndTheParameters)
{
    {
        auto window = openWindow();
        typeAndLeave(*window, "NIP", QStringLiteral("526-10-40-828"));
        QLineEdit *name = edit(*window, "SKROT");
        // Focus is given directly and no Tab follows, so when the window closes this edit has not
        // been ended by leaving the field.
        name->setFocus();
        typeText(name, QStringLiteral("Żabka"));
        // A parameter changed while the window is open is saved with it.
        parameters.insert();
        parameters.setValue(fld::PAR_ID, 7);
        parameters.setValue(fld::PAR_WARTOSC, QStringLiteral("tak"));
        EXPECT_EQ(onDisk("NIP"), QString()); // nothing is written before closing
        window->close();
    }
    // NIP was left with Tab and SKROT was not; closing has to save both.
    EXPECT_EQ(onDisk("NIP"), QStringLiteral("526-10-40-828"));
    EXPECT_EQ(onDisk("SKROT"), QStringLiteral("Żabka"));
    // The row inserted above was never posted by the test, so Browse here shows that closing the
    // window posted it.
    EXPECT_EQ(parameters.state(), TableState::Browse);
    Table p;
    ASSERT_TRUE(p.open(dir.file(QStringLiteral("PARAMETRY.DB"))));
    ASSERT_TRUE(p.findKey({7}));
    EXPECT_EQ(p.string(fld::PAR_WARTOSC), QStringLiteral("tak"));
}

TEST_F(CompanyWindowTest, TextLongerThanTheFieldCannotBeTyped)
{
    auto window = openWindow();
    // Seven characters are typed and six remain: the final "1" is dropped during typing, so there
    // is nothing to report on closing.
    typeAndLeave(*window, "KOD", QStringLiteral("00-9501"));
    EXPECT_EQ(edit(*window, "KOD")->text(), QStringLiteral("00-950"));
    window->close();
    EXPECT_EQ(onDisk("KOD"), QStringLiteral("00-950"));
    EXPECT_TRUE(messages.texts().isEmpty());
}

TEST_F(CompanyWindowTest, SaysWhenAValueIsLongerThanADocumentHolds)
{
    auto window = openWindow();
    // Each entry pairs a group of fields with the number of characters a document has for them.
    // BANK is measured alone; street, house and flat number are measured as one joined text.
    window->setDocumentCopies({{{QStringLiteral("BANK")}, 35},
                               {{QStringLiteral("ULICA"), QStringLiteral("NUMER"), QStringLiteral("LOKAL")}, 35}});
    // This name has 28 characters, within the limit of 35. The next one has 43, and its announced
    // short form ends after "Bank" at 33 characters, since a plain cut at 35 would leave a stray
    // "P" from the next word.
    typeAndLeave(*window, "BANK", QStringLiteral("Bank Spółdzielczy w Brodnicy"));
    EXPECT_TRUE(messages.texts().isEmpty()) << "fits: nothing said";
    typeAndLeave(*window, "BANK", QStringLiteral("Powszechna Kasa Oszczędności Bank Polski SA"));
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_EQ(messages.texts().first(),
              QStringLiteral("„Powszechna Kasa Oszczędności Bank Polski SA” nie zmieści się na dokumencie "
                             "(najwyżej 35 znaków).\rNa nowych dokumentach będzie: „Powszechna Kasa Oszczędności Bank”."));
    EXPECT_EQ(messages.messages().front().icon, MessageIcon::Warning);
    // A street fits alone; with the house number as a document joins them it does not.
    messages.clear();
    // The street has exactly 35 characters, so the limit itself still fits. Adding "112" pushes
    // the joined text over, and the shortened form falls back to the street alone.
    typeAndLeave(*window, "ULICA", QStringLiteral("Aleja Marszałka Józefa Piłsudskiego"));
    EXPECT_TRUE(messages.texts().isEmpty());
    typeAndLeave(*window, "NUMER", QStringLiteral("112"));
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts().first().endsWith(QStringLiteral("„Aleja Marszałka Józefa Piłsudskiego”.")));
    window->close();
    EXPECT_EQ(onDisk("BANK"), QStringLiteral("Powszechna Kasa Oszczędności Bank Polski SA")) << "the record keeps it whole";
}

TEST_F(CompanyWindowTest, ClosesAtOnceWhenTheCompanyTableIsNotOpen)
{
    // The table is closed before the window is built, and openWindow is not used because it would
    // wait for a window that is about to disappear.
    company.close();
    CompanyWindow window(company, parameters, dir.path());
    window.show();
    // The check is repeated while events are processed, for up to a second, so the window may
    // close itself after show() has returned.
    QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 1000);
    EXPECT_EQ(window.result(), QDialog::Rejected);
}

TEST_F(CompanyWindowTest, StatusBarShowsTheHintOfTheFieldUnderTheMouse)
{
    auto window = openWindow();
    QWidget *shortName = window->editor(fld::SKROT);
    QTest::mouseMove(shortName);
    QEvent enter(QEvent::Enter); // offscreen windows get no real pointer
    QApplication::sendEvent(shortName, &enter);
    EXPECT_EQ(window->statusBar()->currentMessage(), QStringLiteral("Nazwa skrócona używana w programie Płatnik"));
    // The same event goes to a second editor to prove that its hint replaces the earlier one.
    QApplication::sendEvent(window->editor(fld::NAZWA2), &enter);
    EXPECT_EQ(window->statusBar()->currentMessage(), QStringLiteral("Pełna nazwa firmy"));
}

TEST_F(CompanyWindowTest, LogoPageShowsTheLogoScaledIntoItsFrame)
{
    // The picture is twice as wide as it is high, so at a width of 278 its height is 278 / 2 =
    // 139, which stays within the frame's 160. An invalid QSize stands for no picture shown.
    const struct {
        const char *name;
        QByteArray content; // empty: a real 600 x 300 picture
        QString sizeLine;
        QSize shown;
    } cases[] = {
        {"picture", {}, QStringLiteral("Wymiar rysuknku :  600 / 300"), QSize(278, 139)},
        {"unreadable", "not a picture", QStringLiteral("Wymiar rysuknku :  0 / 0"), QSize()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.file(QStringLiteral("logo.bmp"));
        if (c.content.isEmpty()) {
            QImage image(600, 300, QImage::Format_RGB32);
            image.fill(Qt::darkBlue);
            ASSERT_TRUE(image.save(path, "BMP"));
        } else {
            // The file object ends with this block, which closes and flushes it before the window
            // below reads the logo.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.content);
        }
        // Both cases use the same file name, so a new window is built after the file has been
        // rewritten.
        CompanyWindow window(company, parameters, dir.path());
        auto *size = window.findChild<QLabel *>(QStringLiteral("logoSize"));
        auto *frame = window.findChild<QLabel *>(QStringLiteral("logoFrame"));
        ASSERT_TRUE(size && frame);
        EXPECT_EQ(size->text(), c.sizeLine);
        EXPECT_EQ(frame->size(), QSize(280, 160));
        // A null pixmap reports 0 x 0 while a default QSize is -1 x -1, hence the translation for
        // the unreadable case.
        EXPECT_EQ(frame->pixmap().size(), c.shown.isValid() ? c.shown : QSize(0, 0));
        auto *help = window.findChild<QLabel *>(QStringLiteral("logoHelp"));
        ASSERT_NE(help, nullptr);
        EXPECT_TRUE(help->text().contains(QDir::toNativeSeparators(dir.path())));
    }
}

} // namespace
