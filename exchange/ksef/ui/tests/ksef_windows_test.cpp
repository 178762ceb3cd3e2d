// The e-invoice service's windows as the main window runs them, against the fake service:
// "Ustawienia KSeF", "Wyślij do KSeF" of the marked documents, "Pobierz z KSeF".
#include "exchange/KsefInvoiceWriter.h"
#include "exchange/ksef/KsefExchange.h"
#include "exchange/ksef/KsefSettings.h"
#include "exchange/ksef/tests/FakeKsefService.h"
#include "exchange/ksef/ui/KsefWindows.h"
#include "exchange/tests/ExchangeFixture.h"

#include "foundation/core/Messages.h"
#include "foundation/store/Condition.h"
#include "foundation/ui/Screenshot.h"
#include "invoicing/documents/KsefState.h"
#include "invoicing/documentindex/ui/DocumentIndexWindow.h"
#include "invoicing/documents/ui/InvoiceEditorWindow.h"
#include "invoicing/printing/TextInvoicePrintout.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

namespace qx::test {
namespace {

// The same ten digits that ExchangeFixture stores in the company record as 525-000-10-90. The
// dialog takes its NIP from that record, so it has to reach this hyphen-free form for
// Settings::load(kNip) to find what the dialog saved.
const QString kNip = QStringLiteral("5250001090");
const QString kToken = QStringLiteral("20260301-EC-AAAABBBBCCCCDDDD-0000000009|okno");

class KsefWindowsTest : public ExchangeFixture {
protected:
    void SetUp() override
    {
        ExchangeFixture::SetUp();
        // Both tests begin by expecting that no token is kept. A directory of the test's own gives
        // them that, whatever an earlier test saved.
        qputenv("QX_CONFIG", config.path().toUtf8());
        fake = std::make_unique<FakeKsefService>(kNip, kToken);
        qputenv("QX_KSEF_ADRES", fake->address().toUtf8());
        ksef::Errand::setPollingForTests(10, 50);
    }
    void TearDown() override
    {
        fake.reset();
        // Environment variables belong to the whole process, so they are removed here; otherwise a
        // later test in the same program would be sent to a service that has already been
        // destroyed.
        qunsetenv("QX_KSEF_ADRES");
        qunsetenv("QX_CONFIG");
    }
    // Makes a one-line AFV invoice of 100.00 net at 23% and returns its bookmark. The buyer's NIP
    // decides what the fake service answers: 7740001454 is accepted, 1234567890 is refused with
    // code 450. The bookmark is right because add leaves the header table on the document it has
    // just made.
    Bookmark invoice(const QString &buyerNip)
    {
        add(QStringLiteral("DOKUMENT      RD=AFV DATA=2026.03.10 ONAZ1=Nabywca ONIP=%1 OUL=Długa_5 OKOD=90-001 OMIEJSC=Łódź\n"
                           "NAZWA=Usługa ILOSC=1 CENA=100.00 SVAT=23\n")
                .arg(buyerNip));
        return dm->headers.bookmark();
    }
    // Does nothing unless QX_SCREENSHOT_DIR is set, so an ordinary run does not open the window
    // here. The ASSERT inside leaves this helper alone, and the calling test goes on.
    void shoot(QWidget &w, const char *name)
    {
        const QString target = qEnvironmentVariable("QX_SCREENSHOT_DIR");
        if (target.isEmpty())
            return;
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        EXPECT_TRUE(saveScreenshot(&w, target + QLatin1Char('/') + QLatin1String(name)));
    }

    TempDir config;
    std::unique_ptr<FakeKsefService> fake;
    ScriptedMessages messages;
    // Declared after messages because it holds a pointer to it: members are destroyed in reverse
    // order, so the sink goes first.
    ScopedMessageSink sink{&messages};
};

TEST_F(KsefWindowsTest, SettingsPageKeepsTheEnvironmentAndTheTokenHidden)
{
    ksef::KsefSettingsDialog d(*dm);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Ustawienia KSeF"));
    EXPECT_EQ(d.tokenField()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(d.tokenState()->text(), QStringLiteral("Brak zapisanego tokena."));
    // Chosen by the item's data, which leaves the labels and their order free to change.
    d.environmentBox()->setCurrentIndex(d.environmentBox()->findData(QStringLiteral("test")));
    QTest::keyClicks(d.tokenField(), kToken);
    shoot(d, "ksef-settings.png");
    ASSERT_TRUE(d.save());
    // A successful save also empties the field, so the token does not stay in the open window; the
    // label alone tells that one is kept.
    EXPECT_EQ(d.tokenField()->text(), QString());
    EXPECT_EQ(d.tokenState()->text(), QStringLiteral("Token zapisany."));
    // Read back through the store and not through the dialog, which proves that the values were
    // really saved.
    const ksef::Settings s = ksef::Settings::load(kNip);
    EXPECT_EQ(s.environment, ksef::Environment::Test);
    QString error;
    EXPECT_EQ(ksef::TokenStore(s).read(&error), kToken);
    // Opened again, the page shows the choice but never the token.
    ksef::KsefSettingsDialog again(*dm);
    EXPECT_EQ(again.environmentBox()->currentData().toString(), QStringLiteral("test"));
    EXPECT_EQ(again.tokenField()->text(), QString());
    for (QLabel *l : again.findChildren<QLabel *>())
        EXPECT_FALSE(l->text().contains(kToken.left(12)));
}

TEST_F(KsefWindowsTest, SendMarkedDocumentsAndReceiveInvoicesWithReports)
{
    // Without a token the errand says what is missing.
    const Bookmark good = invoice(QStringLiteral("7740001454")), bad = invoice(QStringLiteral("1234567890"));
    QStringList reports;
    // The hooks stand in for the user: marked supplies both invoices, ask accepts whatever dialog
    // comes, report keeps the text. Calling an empty std::function throws, so the empty refresh
    // also requires the errands to check a hook before using it.
    ksef::KsefWindowHooks hooks{.marked = [&] { return QList<Bookmark>{good, bad}; },
                                .refresh = {},
                                .ask = [](QDialog &) { return true; },
                                .report = [&](ksef::KsefReportDialog &d) { reports << d.text()->toPlainText(); }};
    QWidget parent;
    ksef::runKsefSend(*dm, &parent, hooks);
    EXPECT_TRUE(messages.contains(QStringLiteral("Brak tokena KSeF"))) << messages.texts().join(u'\n').toStdString();
    EXPECT_TRUE(reports.isEmpty());

    // runKsefSend receives no settings as an argument, so the environment and the token must be
    // saved, not just changed in memory, before the second run.
    ksef::Settings s = ksef::Settings::load(kNip);
    s.environment = ksef::Environment::Test;
    QString error;
    ASSERT_TRUE(s.save(&error));
    ASSERT_TRUE(ksef::TokenStore(s).write(kToken, &error));
    ksef::runKsefSend(*dm, &parent, hooks);
    ASSERT_EQ(reports.size(), 1);
    // The number is written to the document by the errand, so the header is fetched again before
    // reading it.
    ASSERT_TRUE(dm->headers.gotoBookmark(good));
    const QString number = dm->headers.string(fld::KSEF).trimmed();
    EXPECT_TRUE(KsefState::isValidNumber(number));
    EXPECT_TRUE(reports[0].contains(QStringLiteral("przyjęta\t") + number)) << reports[0].toStdString();
    EXPECT_TRUE(reports[0].contains(QStringLiteral("odrzucona\t450"))) << reports[0].toStdString();
    ksef::KsefReportDialog sent(QStringLiteral("Wyślij do KSeF"), reports[0]);
    shoot(sent, "ksef-send-report.png");

    // The main window's grid shows the stage in words beside the number.
    dm->selectDocuments(QStringLiteral("AFV"), QStringLiteral("13"), false);
    DocumentIndexModel model(*dm);
    const int numberColumn = int(DocumentIndexModel::fieldsOfColumns().indexOf(QStringLiteral("KSEF")));
    const int stageColumn = int(DocumentIndexModel::fieldsOfColumns().indexOf(QStringLiteral("STANKSEF")));
    ASSERT_GE(stageColumn, 0);
    // Each row becomes "number|stage". The refused invoice has no number, so its entry is expected
    // as "|odrzucona" with nothing before the bar.
    QStringList stages;
    for (int row = 0; row < model.rowCount(); ++row)
        stages << model.data(model.index(row, numberColumn)).toString().trimmed() + u'|'
                + model.data(model.index(row, stageColumn)).toString();
    EXPECT_TRUE(stages.contains(number + QStringLiteral("|przyjęta"))) << stages.join(u' ').toStdString();
    EXPECT_TRUE(stages.contains(QStringLiteral("|odrzucona"))) << stages.join(u' ').toStdString();
    // The editor says it too, with the service's reason.
    ASSERT_TRUE(dm->headers.gotoBookmark(bad));
    {
        // The editor shows the document the header table stands on, hence the move to the bookmark
        // first. The block destroys this editor before the table moves on to the other invoice.
        InvoiceEditorWindow editor(*dm);
        EXPECT_EQ(editor.ksefStage()->text(), QStringLiteral("odrzucona"));
        EXPECT_TRUE(editor.ksefRefusal()->text().startsWith(QStringLiteral("450 "))) << editor.ksefRefusal()->text().toStdString();
        EXPECT_TRUE(editor.ksefRefusal()->text().contains(QStringLiteral("Nieprawidłowy NIP nabywcy: 1234567890")))
            << editor.ksefRefusal()->text().toStdString();
        editor.show();
        EXPECT_TRUE(editor.ksefRefusal()->isVisible());
        shoot(editor, "ksef-editor-rejected.png");
    }
    ASSERT_TRUE(dm->headers.gotoBookmark(good));
    {
        InvoiceEditorWindow editor(*dm);
        EXPECT_EQ(editor.ksefStage()->text(), QStringLiteral("przyjęta"));
        // A child widget of a window that is not shown reports itself invisible, so without this
        // call the next check would pass for any document.
        editor.show();
        EXPECT_FALSE(editor.ksefRefusal()->isVisible());
    }

    // A purchase invoice: our accepted file with the parties swapped.
    QByteArray xml = fake->invoiceBytes(number);
    // The swap needs a placeholder. Replacing 5250001090 by 7740001454 directly would leave both
    // parties with the same number, and the second replacement would then turn both into
    // 5250001090.
    xml.replace("<NIP>5250001090</NIP>", "<NIP>SELLER</NIP>")
        .replace("<NIP>7740001454</NIP>", "<NIP>5250001090</NIP>")
        .replace("<NIP>SELLER</NIP>", "<NIP>7740001454</NIP>");
    const QString purchase = fake->addPurchase(QStringLiteral("7740001454"), QDate(2026, 3, 12), xml);
    // Replaces the accepting hook with one that fills in the dialog. The cast to a reference
    // throws if the errand asks with a dialog of another type.
    hooks.ask = [&](QDialog &dialog) {
        auto &d = dynamic_cast<ksef::KsefReceiveDialog &>(dialog);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Pobierz z KSeF"));
        d.fromField()->setText(QStringLiteral("2026/03/01"));
        d.toField()->setText(QStringLiteral("2026/03/31"));
        const int cfz = d.registerBox()->findData(QStringLiteral("CFZ"));
        EXPECT_GE(cfz, 0);
        d.registerBox()->setCurrentIndex(cfz);
        shoot(d, "ksef-receive.png");
        return true;
    };
    ksef::runKsefReceive(*dm, &parent, hooks);
    // The list still holds the report of the sending, so this one is at index 1.
    ASSERT_EQ(reports.size(), 2);
    EXPECT_TRUE(reports[1].contains(QStringLiteral("Pobrane: 1"))) << reports[1].toStdString();
    // A count that fails becomes -1 and cannot be mistaken for a result.
    EXPECT_EQ(dm->headers.count(Condition().equal(fld::KSEF, purchase).equal(fld::RD, QStringLiteral("CFZ"))).value_or(-1), 1);
    // The same period again: the invoice already in CFZ is counted as known and not added a second
    // time.
    ksef::runKsefReceive(*dm, &parent, hooks);
    ASSERT_EQ(reports.size(), 3);
    EXPECT_TRUE(reports[2].contains(QStringLiteral("Już w rejestrze: 1"))) << reports[2].toStdString();
}

} // namespace
} // namespace qx::test
