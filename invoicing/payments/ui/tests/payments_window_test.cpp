#include "foundation/core/Messages.h"
#include "qx/FieldNames.h"
#include "foundation/ui/TableGrid.h"
#include "foundation/ui/TableModel.h"
#include "invoicing/documents/DocumentSession.h"
#include "invoicing/data/InvoicingDataModule.h"
#include "invoicing/payments/ui/PaymentsWindow.h"
#include "tests/support/TestSupport.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include "invoicing/testing/TestCompany.h"

using namespace qx;

namespace {

class PaymentsWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(test::startNewCompany(dir.path(), QDate(2026, 5, 20), ctx, dm), QString());
        session = std::make_unique<DocumentSession>(*dm);
        ASSERT_TRUE(session->create(QStringLiteral("AFV")));
        ASSERT_TRUE(session->addLine());
        ASSERT_TRUE(session->setLineField(fld::ILOSC, 3));
        ASSERT_TRUE(session->setLineMoney(fld::CENA, Money::fromUnits(100000)));
        ASSERT_EQ(dm->headers.money(fld::KWOTA), Money::fromUnits(369000));
    }
    QPushButton *button(PaymentsWindow &w, const QString &caption)
    {
        for (QPushButton *b : w.findChildren<QPushButton *>())
            if (b->text() == caption)
                return b;
        return nullptr;
    }

    test::TempDir dir;
    ScriptedMessages messages;
    ScopedMessageSink sink{&messages};
    AppContext ctx;
    std::unique_ptr<InvoicingDataModule> dm;
    std::unique_ptr<DocumentSession> session;
};

} // namespace

TEST_F(PaymentsWindowTest, PayingPartOfADocument)
{
    PaymentsWindow window(*dm, *session);
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Rozliczenie zapłaty"));
    QTest::mouseClick(button(window, QStringLiteral("Dodaj nowy")), Qt::LeftButton);
    ASSERT_EQ(window.model()->rowCount(), 1);
    EXPECT_EQ(window.model()->data(window.model()->index(0, 3)).toString(), QStringLiteral("36,90"))
        << "a new entry is what is still unpaid";
    ASSERT_TRUE(window.model()->setData(window.model()->index(0, 3), QStringLiteral("10,00")));
    window.accept();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    dm->headers.refresh();
    EXPECT_EQ(dm->headers.money(fld::KWOTAZ), Money::fromUnits(100000));
    EXPECT_EQ(dm->headers.money(QStringLiteral("DOZAP")), Money::fromUnits(269000));
}

TEST_F(PaymentsWindowTest, PaymentsBeyondTheDocumentAreRefused)
{
    PaymentsWindow window(*dm, *session);
    window.show();
    QTest::mouseClick(button(window, QStringLiteral("Dodaj nowy")), Qt::LeftButton);
    QTest::mouseClick(button(window, QStringLiteral("Dodaj nowy")), Qt::LeftButton);
    ASSERT_TRUE(window.model()->setData(window.model()->index(1, 3), QStringLiteral("0,01")));
    window.accept();
    EXPECT_TRUE(messages.contains(QStringLiteral("Wartość zapłat przekracza wartość faktury.")));
    EXPECT_TRUE(window.isVisible()) << "the window stays open to correct the entries";
    dm->headers.refresh();
    EXPECT_TRUE(dm->headers.money(fld::KWOTAZ).isZero());

    messages.queueAnswer(MessageAnswer::Yes);
    window.grid()->setCurrentIndex(window.model()->index(1, 0));
    QTest::mouseClick(button(window, QStringLiteral("Usuń")), Qt::LeftButton);
    EXPECT_EQ(window.model()->rowCount(), 1);
    window.accept();
    EXPECT_FALSE(window.isVisible());
    dm->headers.refresh();
    EXPECT_EQ(dm->headers.money(fld::KWOTAZ), Money::fromUnits(369000));
    EXPECT_TRUE(dm->headers.money(QStringLiteral("DOZAP")).isZero());
}
