/*
 * Drives a SettingsWindow on screen as a user would and compares the ProgramSettingsValues that
 * come out. Values go in through load(), widgets found by caption or object name are clicked or
 * typed into, and the result is read from values() or from the callback run on closing. A rule
 * runs through many of the tests: what the window cannot show, such as flag bits without a tick or
 * a margin out of range, must come back as it was loaded. The last tests cover the warning about a
 * long issuer name and the window opened over the settings.
 */
#include "foundation/ui/SettingsWindow.h"

#include "foundation/core/Messages.h"
#include "foundation/printing/ui/PrintModuleWindow.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/Typing.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

using qx::ProgramSettingsValues;
using qx::SettingsWindow;

namespace {

// These captions must equal the check box texts letter for letter, since tick() finds a box by its
// text. They stand above FlagTicks because globals in one file are initialized in order and the
// array copies them.
const QString Signatures = QStringLiteral("Wydruk pól podpisów pod fakturą");
const QString FourDecimals =
    QStringLiteral("Zaokrąglenie ceny do 4 miejsc po przecinku - 9,9999");
const QString IndexColumn = QStringLiteral("INDEKS");
const QString DiscountedPrice = QStringLiteral("CENNA po upuście");

// The ticks of L3 with their bits.
const struct {
    QString caption;
    // The value of the bit itself, not its position: 16 is the fifth bit.
    qint64 bit;
} FlagTicks[] = {{IndexColumn, 1}, {DiscountedPrice, 2}, {FourDecimals, 16}, {Signatures, 256}};

using qx::test::typeText;

class SettingsWindowTest : public ::testing::Test {
protected:
    // The window is shown first because simulated clicks and keys need an exposed window. ASSERT
    // cannot be used in a constructor, hence EXPECT.
    SettingsWindowTest()
    {
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Records a failure and returns null when no box has this caption. click() tests for null;
    // code that uses the result directly needs a caption that exists.
    QCheckBox *tick(const QString &caption)
    {
        for (QCheckBox *box : window.findChildren<QCheckBox *>())
            if (box->text() == caption)
                return box;
        ADD_FAILURE() << "no tick box " << caption.toStdString();
        return nullptr;
    }

    void click(const QString &caption)
    {
        if (QCheckBox *box = tick(caption))
            QTest::mouseClick(box, Qt::LeftButton);
    }

    // Matches both the object name and the widget type, so renaming a widget or changing its class
    // in the window makes this return null.
    template <typename T> T *field(const char *name)
    {
        T *widget = window.findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    SettingsWindow window;
};

TEST_F(SettingsWindowTest, TickingSignaturesAndIndexGives257)
{
    window.load(ProgramSettingsValues{});
    click(Signatures);
    click(IndexColumn);
    // 256 for the signatures plus 1 for the index column, starting from default values with no
    // flags set.
    EXPECT_EQ(window.values().printFlags, 257);
}

TEST_F(SettingsWindowTest, EachLoadedBitShowsAsItsOwnTick)
{
    // One window serves all four rounds, so load() must also clear the tick left by the round
    // before: loading 2 after 1 has to untick INDEKS.
    for (const auto &shown : FlagTicks) {
        ProgramSettingsValues values;
        values.printFlags = shown.bit;
        window.load(values);
        for (const auto &other : FlagTicks)
            EXPECT_EQ(tick(other.caption)->isChecked(), other.bit == shown.bit)
                << other.caption.toStdString() << " with L3 = " << shown.bit;
    }
}

TEST_F(SettingsWindowTest, BitsWithoutATickSurvive)
{
    // Bits 4, 8 and 1024 have no tick. In the third case 4 + 16 + 256 = 276 loses 16 and 256 by
    // two clicks and keeps 4. The last case needs 64 bits all the way through, since bit 40 would
    // be lost in an int.
    const struct {
        qint64 loaded;
        QStringList clicked;
        qint64 expected;
    } cases[] = {
        {4, {}, 4},
        {4 | 8 | 1024, {IndexColumn}, 4 | 8 | 1024 | 1},
        {4 | 16 | 256, {FourDecimals, Signatures}, 4},
        {qint64(1) << 40 | 2, {DiscountedPrice}, qint64(1) << 40},
    };
    for (const auto &c : cases) {
        ProgramSettingsValues values;
        values.printFlags = c.loaded;
        window.load(values);
        for (const QString &caption : c.clicked)
            click(caption);
        EXPECT_EQ(window.values().printFlags, c.expected) << "loaded " << c.loaded;
    }
}

TEST_F(SettingsWindowTest, TypedTextEndsInTheValues)
{
    ProgramSettingsValues values;
    values.secondAddressTitle = QStringLiteral("MIEJSCE DOSTAWY :");
    window.load(values);

    // Typed without selecting first, as the box is empty after this load. The title below is
    // loaded with text and must be selected to be replaced.
    QTest::keyClicks(field<QLineEdit>("issuer"), QStringLiteral("Jan Kowalski"));
    auto *title = field<QLineEdit>("secondAddressTitle");
    title->selectAll();
    // typeText serves the texts with Polish letters; plain keyClicks is used for the unaccented
    // ones.
    typeText(title, QStringLiteral("ODBIÓRCA :"));
    auto *footer = field<QPlainTextEdit>("footerText");
    typeText(footer, QStringLiteral("Dziękujemy"));
    // Return adds a line break in the footer instead of ending the edit, and it comes back as
    // "\n".
    QTest::keyClick(footer, Qt::Key_Return);
    typeText(footer, QStringLiteral("za zakupy, Łódź"));

    const ProgramSettingsValues edited = window.values();
    EXPECT_EQ(edited.issuer, QStringLiteral("Jan Kowalski"));
    EXPECT_EQ(edited.secondAddressTitle, QStringLiteral("ODBIÓRCA :"));
    EXPECT_EQ(edited.footerText, QStringLiteral("Dziękujemy\nza zakupy, Łódź"));
}

TEST_F(SettingsWindowTest, SwitchesAndMarginsRoundTrip)
{
    ProgramSettingsValues values;
    // Set against the default, which is on, so a window that ignored load() would be noticed.
    values.netPricing = false;
    values.cashAccounting = true;
    values.lineSumsEditable = true;
    values.leftMarginChars = 5;
    values.topMarginLines = 3;
    values.issuer = QStringLiteral("Anna Nowak");
    values.footerText = QStringLiteral("Linia 1\nLinia 2");
    // Fields the window does not show must come back untouched.
    values.authMode = 2;
    values.p3 = QStringLiteral("1");
    values.copies = 1;
    values.zl2 = true;
    window.load(values);

    EXPECT_FALSE(tick(QStringLiteral("Wystawianie faktury wg ceny NETTO"))->isChecked());
    EXPECT_TRUE(tick(QStringLiteral("Podatnik rozlicza się metodą kasową"))->isChecked());
    EXPECT_TRUE(tick(QStringLiteral("Odblokowanie pól sum na pozycjach faktury"))->isChecked());
    EXPECT_EQ(field<QSpinBox>("leftMargin")->value(), 5);
    EXPECT_EQ(field<QSpinBox>("topMargin")->value(), 3);

    const ProgramSettingsValues back = window.values();
    EXPECT_EQ(back.netPricing, false);
    EXPECT_EQ(back.cashAccounting, true);
    EXPECT_EQ(back.lineSumsEditable, true);
    EXPECT_EQ(back.leftMarginChars, 5);
    EXPECT_EQ(back.topMarginLines, 3);
    EXPECT_EQ(back.issuer, values.issuer);
    EXPECT_EQ(back.footerText, values.footerText);
    EXPECT_EQ(back.authMode, 2);
    EXPECT_EQ(back.p3, QStringLiteral("1"));
    EXPECT_EQ(back.copies, 1);
    EXPECT_EQ(back.zl2, true);
}

TEST_F(SettingsWindowTest, ClickedSwitchesAndTypedMargins)
{
    window.load(ProgramSettingsValues{}); // NETTO on by default
    click(QStringLiteral("Wystawianie faktury wg ceny NETTO"));
    click(QStringLiteral("Podatnik rozlicza się metodą kasową"));
    auto *left = field<QSpinBox>("leftMargin");
    left->selectAll();
    QTest::keyClicks(left, QStringLiteral("12"));
    // One step up from the default of 0 gives the 1 expected below.
    QTest::keyClick(field<QSpinBox>("topMargin"), Qt::Key_Up);

    const ProgramSettingsValues edited = window.values();
    EXPECT_FALSE(edited.netPricing);
    EXPECT_TRUE(edited.cashAccounting);
    EXPECT_FALSE(edited.lineSumsEditable);
    EXPECT_EQ(edited.leftMarginChars, 12);
    EXPECT_EQ(edited.topMarginLines, 1);
}

// The window keeps the loaded number beside the one its box can show. 5000 is shown as 999, the
// top of the range, yet values() still gives 5000 until the user changes the box; one step down
// then gives 998.
TEST_F(SettingsWindowTest, MarginTheBoxCannotShowIsKeptUntilChanged)
{
    ProgramSettingsValues values;
    values.leftMarginChars = 5000;
    values.topMarginLines = -1;
    window.load(values);
    EXPECT_EQ(window.values().leftMarginChars, 5000);
    EXPECT_EQ(window.values().topMarginLines, -1);

    QTest::keyClick(field<QSpinBox>("leftMargin"), Qt::Key_Down);
    EXPECT_EQ(window.values().leftMarginChars, 998);
}

TEST_F(SettingsWindowTest, EveryWayOfClosingHandsOverTheValues)
{
    enum Way { CloseButton, Escape, WindowClose };
    for (Way way : {CloseButton, Escape, WindowClose}) {
        // The round before closed the window, so it has to be shown again.
        window.show();
        ProgramSettingsValues values;
        values.printFlags = 4;
        window.load(values);
        click(Signatures);

        int calls = 0;
        ProgramSettingsValues handed;
        // Set anew in each round because it writes to that round's own variables. The counter
        // catches a way of closing that would hand over the values twice.
        window.setOnClose([&](const ProgramSettingsValues &v) {
            ++calls;
            handed = v;
        });
        switch (way) {
        case CloseButton:
            QTest::mouseClick(
                window.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Close),
                Qt::LeftButton);
            break;
        case Escape:
            QTest::keyClick(&window, Qt::Key_Escape);
            break;
        case WindowClose:
            window.close();
            break;
        }
        EXPECT_FALSE(window.isVisible()) << way;
        EXPECT_EQ(calls, 1) << way;
        EXPECT_EQ(handed.printFlags, 4 | 256) << way;
    }
}

} // namespace

TEST_F(SettingsWindowTest, SaysWhenTheIssuerIsLongerThanADocumentHolds)
{
    qx::ScriptedMessages messages;
    qx::ScopedMessageSink sink{&messages};
    // "Jan Kowalski" has 12 characters and fits into 25. The second name has 36, and the 25th
    // falls inside the surname, so the message offers only the whole word "Katarzyna". The setting
    // itself keeps the full name.
    window.setIssuerWidth(25);
    window.load(ProgramSettingsValues{});
    auto *issuer = field<QLineEdit>("issuer");
    for (const QString &name : {QStringLiteral("Jan Kowalski"), QStringLiteral("Katarzyna Brzęczyszczykiewicz-Wójcik")}) {
        issuer->setFocus();
        issuer->selectAll();
        typeText(issuer, name);
        QTest::keyClick(issuer, Qt::Key_Return);
    }
    ASSERT_EQ(messages.texts().size(), 1) << "only the name that does not fit";
    EXPECT_TRUE(messages.texts().first().endsWith(QStringLiteral("Na nowych dokumentach będzie: „Katarzyna”.")));
    EXPECT_EQ(window.values().issuer, QStringLiteral("Katarzyna Brzęczyszczykiewicz-Wójcik"));
}

namespace {

// "Zaawansowane" opens the text print module's window over the settings; Enter in a field
// does not.
TEST_F(SettingsWindowTest, AdvancedOpensThePrintModuleWindow)
{
    QPushButton *advanced = nullptr;
    for (QPushButton *b : window.findChildren<QPushButton *>())
        if (b->text() == QLatin1String("Zaawansowane"))
            advanced = b;
    ASSERT_TRUE(advanced);
    // In a QDialog push buttons are autoDefault unless told otherwise, and Enter in a field would
    // then press one.
    EXPECT_FALSE(advanced->autoDefault());
    QString caption;
    // Set up before the click, which does not return while the modal window is open. The handler
    // notes the title and then closes the window, letting the test go on.
    qx::test::WhenModal<qx::PrintModuleWindow> opened([&](qx::PrintModuleWindow *w) {
        caption = w->windowTitle();
        w->reject();
    });
    QTest::mouseClick(advanced, Qt::LeftButton);
    EXPECT_TRUE(opened.seen);
    EXPECT_EQ(caption, QStringLiteral("Moduł wydruku"));
}

} // namespace
