// The e-invoice service's client driven end to end through a fake service on 127.0.0.1: the
// settings and the token's file, authentication, sending (number, UPO, refusal, "429", cut
// connections), receiving purchase invoices once, the verification link, and the token never
// written where it does not belong.
#include "exchange/KsefInvoiceWriter.h"
#include "exchange/ksef/KsefExchange.h"
#include "exchange/ksef/KsefPackage.h"
#include "exchange/ksef/KsefSettings.h"
#include "exchange/ksef/tests/FakeKsefService.h"
#include "exchange/tests/ExchangeFixture.h"

#include "foundation/core/Progress.h"
#include "foundation/store/Condition.h"
#include "invoicing/documents/KsefState.h"
#include "invoicing/printing/TextInvoicePrintout.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QSet>

namespace qx::test {
namespace {

using ksef::SendOutcome;

// The company the tests act for. Its digits also stand inside kToken, with dashes in the settings
// test, and written out in the link expected by the verification test, so a change here has to be
// made in those places too.
const QString kNip = QStringLiteral("5250001090");
// The token the fake service is set up to accept. The last service test searches for its first
// twenty characters, so these must stay distinctive enough not to turn up in ordinary data.
const QString kToken = QStringLiteral("20260101-EC-0123456789ABCDEF-1234567890|nip-5250001090|0f1e2d3c4b5a69788796a5b4c3d2e1f0");
// Plays two parts: the buyer on the sales invoices that should be accepted, and the seller of the
// purchase invoices once the parties are swapped.
const QString kSupplier = QStringLiteral("7740001454");

// Gives each test its own fake service, configuration folder and stored token. The last errand is
// kept as a member, so a pointer handed out by send() stays usable after send() has returned,
// until the next call replaces it.
class KsefClientTest : public ExchangeFixture {
protected:
    // The order matters: the configuration folder is named before the settings are loaded and
    // saved, and the fake service is started before its address, with the port it got, can be
    // passed on. A failed ASSERT here keeps the test's body from running.
    void SetUp() override
    {
        ExchangeFixture::SetUp();
        qputenv("QX_CONFIG", config.path().toUtf8());
        fake = std::make_unique<FakeKsefService>(kNip, kToken);
        // Takes the place of the environment's own address, so a client built from
        // Settings::apiAddress() talks to the fake although the settings name the Test
        // environment.
        qputenv("QX_KSEF_ADRES", fake->address().toUtf8());
        ksef::Errand::setPollingForTests(10, 50);
        ksef::Settings s = ksef::Settings::load(kNip);
        s.environment = ksef::Environment::Test;
        QString error;
        ASSERT_TRUE(s.save(&error)) << error.toStdString();
        ASSERT_TRUE(ksef::TokenStore(s).write(kToken, &error)) << error.toStdString();
    }
    void TearDown() override
    {
        // The limit is shared by the whole process. The batch tests lower it to 3000, and without
        // this the tests after them would cut their packages at that size too.
        ksef::Errand::setBatchPartLimitForTests(ksef::Client::kBatchPartLimit);
        fake.reset();
        qunsetenv("QX_KSEF_ADRES");
        qunsetenv("QX_CONFIG");
    }

    // Adds a sales invoice to a buyer; its bookmark.
    Bookmark invoice(const QString &buyerNip, const QString &price = QStringLiteral("100.00"))
    {
        // The date is fixed, and the verification link test expects it back as 10-03-2026. Callers
        // vary the price to get documents that differ although the buyer is the same.
        add(QStringLiteral("DOKUMENT      RD=AFV DATA=2026.03.10 ONAZ1=Nabywca ONIP=%1 OUL=Długa_5 OKOD=90-001 OMIEJSC=Łódź\n"
                           "NAZWA=Usługa ILOSC=1 CENA=%2 SVAT=23\n")
                .arg(buyerNip, price));
        // Taken while the headers still stand on the document just added; the next add or field()
        // moves them.
        return dm->headers.bookmark();
    }
    // Runs one errand over the documents, with authentication of its own. No value means the
    // errand could not start or failed as a whole; trouble with a single document is told in that
    // document's outcome instead.
    std::optional<QList<SendOutcome>> send(const QList<Bookmark> &docs, QString *error, ksef::Errand **kept = nullptr,
                                           ksef::SendMode mode = ksef::SendMode::Auto)
    {
        // Assigning destroys the errand of the previous call, so a pointer got earlier through
        // kept must not be used after this.
        errand = ksef::Errand::start(*dm, error);
        if (!errand)
            return std::nullopt;
        if (kept)
            *kept = errand.get();
        NullProgress progress;
        auto outcomes = errand->send(docs, progress, error, mode);
        // The descriptions are gathered as a user would read them, so that the token test can
        // search them afterwards.
        if (outcomes)
            for (const SendOutcome &o : *outcomes)
                said << ksef::describe(o);
        // Added after a success as well, when the text may be empty or left from an earlier call.
        // That does not matter, as the list is searched for the token and not counted.
        if (error)
            said << *error;
        return outcomes;
    }
    // A function apart because ASSERT works only in a function returning void, and field() returns
    // a string. A failure ends this function, not the test that called it.
    void at(const Bookmark &b) { ASSERT_TRUE(dm->headers.gotoBookmark(b)); }
    // Leaves the shared headers standing on the document. Tests build on that: after field(b, ...)
    // they call KsefState::stageOf(dm->headers) and get the stage of b.
    QString field(const Bookmark &b, const QString &name)
    {
        at(b);
        return dm->headers.string(name).trimmed();
    }
    // The metadata query's path contains "/invoices" as well, so its requests are taken off. With
    // one file sent and two pages queried the count is 3 - 2 = 1.
    int postsOfInvoices() const { return fake->requests(QStringLiteral("POST"), QStringLiteral("/invoices")) - fake->requests(QStringLiteral("POST"), QStringLiteral("/query")); }

    TempDir config;
    std::unique_ptr<FakeKsefService> fake;
    std::unique_ptr<ksef::Errand> errand;
    QStringList said; // every message the errands gave
};

TEST_F(KsefClientTest, SettingsKeepTheDocumentedAddressesAndAPrivateTokenFile)
{
    const struct {
        ksef::Environment env;
        const char *code, *api, *qr;
    } cases[] = {{ksef::Environment::Test, "test", "https://api-test.ksef.mf.gov.pl/v2", "https://qr-test.ksef.mf.gov.pl"},
                 {ksef::Environment::Demo, "demo", "https://api-demo.ksef.mf.gov.pl/v2", "https://qr-demo.ksef.mf.gov.pl"},
                 {ksef::Environment::Production, "produkcja", "https://api.ksef.mf.gov.pl/v2", "https://qr.ksef.mf.gov.pl"}};
    // SetUp pointed this at the fake service; left set, it would hide the three addresses compared
    // below.
    qunsetenv("QX_KSEF_ADRES");
    for (const auto &c : cases) {
        // Saved under the NIP written with dashes and loaded back under the bare digits, so both
        // spellings have to lead to the same settings.
        ksef::Settings s = ksef::Settings::load(QStringLiteral("525-000-10-90"));
        s.environment = c.env;
        QString error;
        ASSERT_TRUE(s.save(&error));
        const ksef::Settings back = ksef::Settings::load(kNip);
        EXPECT_EQ(back.environment, c.env);
        EXPECT_EQ(ksef::Settings::environmentOf(QLatin1String(c.code)), c.env);
        EXPECT_EQ(back.apiAddress(), QLatin1String(c.api));
        EXPECT_EQ(back.qrAddress(), QLatin1String(c.qr));
    }
    // An unknown code gives no environment at all, rather than falling back to one of the three.
    EXPECT_FALSE(ksef::Settings::environmentOf(QStringLiteral("inne")));

    // The token: outside the data tree, readable by the owner only, its folder entered by the
    // owner only; a file others may read is refused.
    ksef::Settings s = ksef::Settings::load(kNip);
    // The loop ended with Production saved, while SetUp wrote the token with the settings on Test,
    // so the store is made for Test again.
    s.environment = ksef::Environment::Test;
    const ksef::TokenStore store(s);
    EXPECT_TRUE(store.filePath().startsWith(config.path()));
    EXPECT_FALSE(store.filePath().startsWith(dir.path()));
    // Qt may also report what the current user can do, in flags of their own. The mask leaves the
    // owner, group and other bits, so the comparison below can be exact.
    const QFile::Permissions ownerGroupOther = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
        | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(QFile::permissions(store.filePath()) & ownerGroupOther, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(QFileInfo(store.filePath()).absolutePath() + QLatin1Char('/'), config.path() + QStringLiteral("KSEF/"));
    EXPECT_FALSE(QFile::permissions(config.path() + QStringLiteral("KSEF")) & (QFile::ReadOther | QFile::ReadGroup));
    QString error;
    EXPECT_EQ(store.read(&error), kToken);
    // One extra bit, reading by the group, is enough to have the file refused.
    ASSERT_TRUE(QFile::setPermissions(store.filePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    EXPECT_FALSE(store.read(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("inni użytkownicy"))) << error.toStdString();
    // The refusal must not quote what the file holds, as messages reach the screen.
    EXPECT_FALSE(error.contains(kToken));
    // Written again, it is private again.
    ASSERT_TRUE(store.write(kToken, &error));
    // The file already existed with the wider rights, so writing has to set them anew and not just
    // when it creates the file. Reading works again only because of that.
    EXPECT_EQ(store.read(&error), kToken);
}

// Drives Client directly, without an Errand, so that the steps an errand takes by itself can be
// checked one at a time.
TEST_F(KsefClientTest, AuthenticationWithTheTokenAndItsRenewal)
{
    ksef::Settings s = ksef::Settings::load(kNip);
    ksef::Connection http(s.apiAddress());
    ksef::Client client(s, http);
    client.setPolling(10, 50);
    QString error;
    ASSERT_TRUE(client.authenticate(kToken, &error)) << error.toStdString();
    EXPECT_TRUE(client.isAuthenticated());
    // The status was asked until it was final (the first answer is "in progress").
    EXPECT_GE(fake->requests(QStringLiteral("GET"), QStringLiteral("/auth/")), 2);

    // A token about to run out is renewed through the refresh token before the next call.
    fake->setAccessLifetime(30);
    // The token from authenticate() was issued before the lifetime was shortened. This renewal
    // fetches one that lives 30 seconds, which the client already counts as about to run out.
    ASSERT_TRUE(client.refreshAccess(&error)) << error.toStdString();
    // Counted after the renewal asked for above, so the one more expected below is the renewal
    // openOnlineSession() makes on its own.
    const int before = fake->refreshes();
    ASSERT_TRUE(client.openOnlineSession(&error)) << error.toStdString();
    EXPECT_EQ(fake->refreshes(), before + 1);
    EXPECT_TRUE(client.closeSession(&error)) << error.toStdString();

    // Tokens never travel unencrypted to another computer.
    ksef::Connection plain(QStringLiteral("http://ksef.example.com/v2"));
    ksef::Client unsafe(s, plain);
    EXPECT_FALSE(unsafe.authenticate(kToken, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("https://"))) << error.toStdString();

    // A service that does not answer is given up after the time-out, said so.
    fake->stall(QStringLiteral("/auth/challenge"));
    // Shortened so that the unanswered request ends soon. The connection is shared with the
    // clients made below, which is why the longer time is put back before the refusals are tried.
    http.setTimeout(300);
    ksef::Client waiting(s, http);
    EXPECT_FALSE(waiting.authenticate(kToken, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("upłynął czas oczekiwania"))) << error.toStdString();
    http.setTimeout(60000);

    // Refusals come with the service's code and text, never with the token.
    const struct {
        QString token, nip;
        const char *said;
    } cases[] = {{QStringLiteral("zly-token"), kNip, "450"},
                 {kToken, QStringLiteral("7740001454"), "415"}};
    for (const auto &c : cases) {
        ksef::Settings other = s;
        // Changed in a copy that is not saved, so the company's stored settings stay as they were.
        other.nip = c.nip;
        ksef::Client refused(other, http);
        refused.setPolling(10, 50);
        EXPECT_FALSE(refused.authenticate(c.token, &error));
        EXPECT_TRUE(error.contains(QLatin1String(c.said))) << error.toStdString();
        EXPECT_FALSE(error.contains(kToken));
        EXPECT_FALSE(refused.isAuthenticated());
    }
}

TEST_F(KsefClientTest, SentInvoicesGetTheirNumbersAndUpoAndTheSessionIsClosed)
{
    // Two documents in one errand, to show that they share one session and still get a number and
    // a UPO each.
    const Bookmark first = invoice(kSupplier), second = invoice(kSupplier, QStringLiteral("250.00"));
    QString error;
    const auto outcomes = send({first, second}, &error);
    ASSERT_TRUE(outcomes) << error.toStdString();
    ASSERT_EQ(outcomes->size(), 2);
    for (const SendOutcome &o : *outcomes)
        EXPECT_EQ(o.result, SendOutcome::Result::Accepted) << o.reason.toStdString();
    // A session left open would mean the errand ended without closing it, so the fake's count has
    // to be back at zero.
    EXPECT_EQ(fake->openSessions(), 0);
    EXPECT_EQ(fake->sessionsOpened(), 1) << "one session for the errand";

    for (const Bookmark &b : {first, second}) {
        const QString number = field(b, fld::KSEF);
        EXPECT_TRUE(KsefState::isValidNumber(number)) << number.toStdString();
        // Reads the document the field() call above moved the headers to.
        EXPECT_EQ(KsefState::stageOf(dm->headers), KsefState::Stage::Accepted);
        // The date kept is the day the number was given, today, and not the invoice's own date of
        // 10 March.
        EXPECT_EQ(field(b, fld::DATAKSEF), QDate::currentDate().toString(QStringLiteral("yyyy.MM.dd")));
        // The hash kept is the one of the bytes the service holds, which validate.
        const QByteArray held = fake->invoiceBytes(number);
        // Compared with the bytes the service decrypted and stored. A hash taken from a file made
        // anew could differ from these.
        EXPECT_EQ(field(b, fld::SKROTKSEF), KsefState::fileHash(held));
        QFile file(dir.file(number + QStringLiteral(".xml")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(held);
        // Closed before the check, because the schema checker opens the file by its name and has
        // to find all the bytes on the disk.
        file.close();
        EXPECT_EQ(schemaErrors(file.fileName(), QStringLiteral("ksef_fa_3/schemat_FA(3)_v1-0E.xsd")), QString());
        // The UPO is kept with the document.
        ksef::Records records;
        ASSERT_TRUE(records.open(*dm, &error)) << error.toStdString();
        // The record is looked up for the document the headers stand on.
        at(b);
        const auto record = records.find(dm->headers);
        ASSERT_TRUE(record);
        EXPECT_TRUE(record->upo.contains(QStringLiteral("<NumerKSeFDokumentu>") + number)) << record->upo.toStdString();
        EXPECT_EQ(record->ksefNumber, number);
    }
    // Its file cannot be made again, and sending it again sends nothing.
    at(first);
    EXPECT_FALSE(KsefInvoiceWriter::writeFile(*dm, dir.file(QStringLiteral("again.xml")), &error));
    // Counted beforehand: a document already accepted is reported as accepted again from what is
    // kept, and the number of files posted must not grow.
    const int posts = postsOfInvoices();
    const auto again = send({first}, &error);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->first().result, SendOutcome::Result::Accepted);
    EXPECT_EQ(postsOfInvoices(), posts);
}

TEST_F(KsefClientTest, ARefusedInvoiceKeepsTheReasonAndMayBeSentAgainWhenMended)
{
    // The last digit of this NIP cannot be right: the weighted sum of the first nine is 230, which
    // leaves 10 when divided by 11, and no single digit equals 10. For kSupplier the sum is 169,
    // the remainder 4, and its last digit is 4.
    const Bookmark bad = invoice(QStringLiteral("1234567890"));
    QString error;
    auto outcomes = send({bad}, &error);
    ASSERT_TRUE(outcomes) << error.toStdString();
    EXPECT_EQ(outcomes->first().result, SendOutcome::Result::Rejected);
    EXPECT_TRUE(outcomes->first().reason.contains(QStringLiteral("450"))) << outcomes->first().reason.toStdString();
    EXPECT_TRUE(outcomes->first().reason.contains(QStringLiteral("Nieprawidłowy NIP nabywcy"))) << outcomes->first().reason.toStdString();
    // A refusal is marked on the document, unlike a lost connection, which leaves the state empty.
    EXPECT_EQ(field(bad, fld::STANKSEF), KsefState::code(KsefState::Stage::Rejected));
    EXPECT_EQ(field(bad, fld::KSEF), QString());
    ksef::Records records;
    ASSERT_TRUE(records.open(*dm, &error));
    at(bad);
    // The reason is kept in the records too, so it can be shown after the errand and its outcomes
    // are gone.
    EXPECT_TRUE(records.find(dm->headers)->reason.contains(QStringLiteral("Nieprawidłowy NIP nabywcy")));

    // The buyer's NIP mended, it goes again and is accepted.
    at(bad);
    // A refused document can still be edited; its state must not lock it as an accepted number
    // would.
    ASSERT_TRUE(dm->headers.edit());
    dm->headers.setValue(fld::ONIP, kSupplier);
    ASSERT_TRUE(dm->headers.post());
    outcomes = send({bad}, &error);
    ASSERT_TRUE(outcomes);
    EXPECT_EQ(outcomes->first().result, SendOutcome::Result::Accepted) << outcomes->first().reason.toStdString();
    EXPECT_TRUE(KsefState::isValidNumber(field(bad, fld::KSEF)));
}

TEST_F(KsefClientTest, TooManyRequestsAreRetriedAfterTheTimeTheServiceGives)
{
    const Bookmark doc = invoice(kSupplier);
    // Two requests are answered 429 with one second to wait, so the errand pauses, tries, pauses
    // again and gets through at the third try. The test takes about two seconds for this.
    fake->throttle(QStringLiteral("/sessions/online"), 2, 1);
    QString error;
    ksef::Errand *errandUsed = nullptr;
    const auto outcomes = send({doc}, &error, &errandUsed);
    ASSERT_TRUE(outcomes) << error.toStdString();
    EXPECT_EQ(outcomes->first().result, SendOutcome::Result::Accepted) << outcomes->first().reason.toStdString();
    // Read before the next send(), which destroys the errand this points to.
    EXPECT_EQ(errandUsed->connection().pausesTaken(), 2);

    // A wait longer than the user is made to bear is told, with the time.
    fake->throttle(QStringLiteral("/auth/challenge"), 1, 3600);
    const Bookmark later = invoice(kSupplier);
    // The wait is asked for during authentication, before any document is handled, so the whole
    // errand fails and there are no outcomes. An hour is not waited out; the message gives the
    // seconds instead.
    EXPECT_FALSE(send({later}, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("429"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("3600 s"))) << error.toStdString();
    EXPECT_EQ(field(later, fld::STANKSEF), QString());
}

TEST_F(KsefClientTest, ACutConnectionLeavesNothingHalfMarked)
{
    QString error;
    // Cut before the service took the file: the document stays unsent, no hash, no number.
    const Bookmark lost = invoice(kSupplier);
    // The fake cuts repeats of the request as well, so a client that tries again at once still
    // fails.
    fake->cut(QStringLiteral("/invoices"), false);
    auto outcomes = send({lost}, &error);
    ASSERT_TRUE(outcomes) << error.toStdString();
    // The errand itself ended in order; the failure belongs to the document.
    EXPECT_EQ(outcomes->first().result, SendOutcome::Result::Failed);
    EXPECT_TRUE(outcomes->first().reason.contains(QStringLiteral("Brak połączenia z KSeF"))) << outcomes->first().reason.toStdString();
    EXPECT_EQ(field(lost, fld::STANKSEF), QString());
    EXPECT_EQ(field(lost, fld::SKROTKSEF), QString());
    EXPECT_EQ(field(lost, fld::KSEF), QString());

    // Cut while asking for the status: the document is sent, without a number; the next errand
    // asks again and does not send the file twice.
    const Bookmark waiting = invoice(kSupplier, QStringLiteral("7.00"));
    // The request that posts the file has nothing after "/invoices", so it gets through. What is
    // cut is the later question about an invoice whose reference begins with 2.
    fake->cut(QStringLiteral("/invoices/2"), false);
    outcomes = send({waiting}, &error);
    ASSERT_TRUE(outcomes);
    EXPECT_EQ(outcomes->first().result, SendOutcome::Result::Pending);
    EXPECT_EQ(field(waiting, fld::STANKSEF), KsefState::code(KsefState::Stage::Sent));
    EXPECT_EQ(field(waiting, fld::KSEF), QString());
    // The hash is the link between this document and the file the service already holds, so it has
    // to be kept before any number is known.
    const QString hash = field(waiting, fld::SKROTKSEF);
    EXPECT_FALSE(hash.isEmpty());
    const int posts = postsOfInvoices();
    outcomes = send({waiting}, &error);
    ASSERT_TRUE(outcomes);
    EXPECT_EQ(outcomes->first().result, SendOutcome::Result::Accepted) << outcomes->first().reason.toStdString();
    EXPECT_EQ(postsOfInvoices(), posts);
    // An unchanged hash shows that the second errand took up the file sent before and did not make
    // a new one.
    EXPECT_EQ(field(waiting, fld::SKROTKSEF), hash);
    EXPECT_TRUE(KsefState::isValidNumber(field(waiting, fld::KSEF)));

    // Cut after the service took the file (the answer lost): unsent here; sent again, the
    // service names the number it gave the first time and the document takes it, with the hash
    // of the file the service holds.
    const Bookmark answerLost = invoice(kSupplier, QStringLiteral("9.00"));
    fake->cut(QStringLiteral("/invoices"), true);
    outcomes = send({answerLost}, &error);
    ASSERT_TRUE(outcomes);
    EXPECT_EQ(outcomes->first().result, SendOutcome::Result::Failed);
    EXPECT_EQ(field(answerLost, fld::STANKSEF), QString());
    // Taken after the lost answer and before the second sending, so a number found in this list
    // was given the first time.
    const QStringList numbersBefore = fake->acceptedNumbers();
    outcomes = send({answerLost}, &error);
    ASSERT_TRUE(outcomes);
    EXPECT_EQ(outcomes->first().result, SendOutcome::Result::Accepted) << outcomes->first().reason.toStdString();
    const QString number = field(answerLost, fld::KSEF);
    EXPECT_TRUE(numbersBefore.contains(number));
    // The writer puts the time of making into its input, so a file made again need not have the
    // same bytes. The hash kept must therefore be that of the first file, the one the service
    // numbered.
    EXPECT_EQ(field(answerLost, fld::SKROTKSEF), KsefState::fileHash(fake->invoiceBytes(number)));
}

TEST_F(KsefClientTest, ManyInvoicesGoInOneBatchPackageAndEachGetsItsOwnAnswer)
{
    // As many documents as make the errand choose a batch session by itself; one buyer's NIP is
    // wrong. The package is cut into several parts.
    ksef::Errand::setBatchPartLimitForTests(3000);
    QList<Bookmark> docs;
    // One short of the threshold; the document with the wrong NIP added after the loop makes
    // exactly kBatchFrom, the smallest number that should choose a batch.
    for (int i = 0; i < ksef::kBatchFrom - 1; ++i)
        docs << invoice(kSupplier, QStringLiteral("%1.00").arg(100 + i));
    const Bookmark bad = invoice(QStringLiteral("1234567890"));
    // Put last on purpose of the checks below, which go through all but the last document for
    // acceptance and then look at the last for the refusal.
    docs << bad;
    QString error;
    auto outcomes = send(docs, &error);
    ASSERT_TRUE(outcomes) << error.toStdString();
    ASSERT_EQ(outcomes->size(), docs.size());
    EXPECT_EQ(fake->batchesOpened(), 1);
    EXPECT_EQ(fake->sessionsOpened(), 0) << "no online session";
    EXPECT_EQ(postsOfInvoices(), 0);
    EXPECT_GE(fake->requests(QStringLiteral("PUT"), QStringLiteral("/storage/")), 2) << "the package went in parts";

    // A set, so that a number given to two documents would show as a smaller size at the end.
    QSet<QString> numbers;
    for (int i = 0; i < docs.size() - 1; ++i) {
        EXPECT_EQ(outcomes->at(i).result, SendOutcome::Result::Accepted) << outcomes->at(i).reason.toStdString();
        const QString number = field(docs[i], fld::KSEF);
        EXPECT_TRUE(KsefState::isValidNumber(number)) << number.toStdString();
        numbers.insert(number);
        // Each number belongs to that document's own file, and its UPO is kept.
        EXPECT_EQ(field(docs[i], fld::SKROTKSEF), KsefState::fileHash(fake->invoiceBytes(number)));
        // Relies on the field() call just above having put the headers on this document.
        EXPECT_EQ(KsefState::stageOf(dm->headers), KsefState::Stage::Accepted);
        ksef::Records records;
        ASSERT_TRUE(records.open(*dm, &error));
        at(docs[i]);
        EXPECT_TRUE(records.find(dm->headers)->upo.contains(number));
    }
    EXPECT_EQ(numbers.size(), docs.size() - 1);
    EXPECT_EQ(outcomes->last().result, SendOutcome::Result::Rejected);
    EXPECT_TRUE(outcomes->last().reason.contains(QStringLiteral("Nieprawidłowy NIP nabywcy"))) << outcomes->last().reason.toStdString();
    EXPECT_EQ(field(bad, fld::STANKSEF), KsefState::code(KsefState::Stage::Rejected));

    // Mended and sent with the others again: only the mended one goes, in a package of its own.
    at(bad);
    ASSERT_TRUE(dm->headers.edit());
    dm->headers.setValue(fld::ONIP, kSupplier);
    ASSERT_TRUE(dm->headers.post());
    // The mode is named because just one document still has to go, and the result should not hang
    // on how Auto counts.
    outcomes = send(docs, &error, nullptr, ksef::SendMode::Batch);
    ASSERT_TRUE(outcomes) << error.toStdString();
    for (const SendOutcome &o : *outcomes)
        EXPECT_EQ(o.result, SendOutcome::Result::Accepted) << o.reason.toStdString();
    EXPECT_EQ(fake->batchesOpened(), 2);
    // All but one were accepted in the first package and the mended one in the second. A higher
    // count would mean that an accepted invoice went twice.
    EXPECT_EQ(fake->acceptedNumbers().size(), docs.size());
}

TEST_F(KsefClientTest, ABatchThatCouldNotBeSentWholeLeavesEveryDocumentUnsent)
{
    ksef::Errand::setBatchPartLimitForTests(3000);
    // Sent with the batch mode named, so the test does not depend on the threshold for choosing
    // it.
    const QList<Bookmark> docs{invoice(kSupplier), invoice(kSupplier, QStringLiteral("5.00")),
                               invoice(kSupplier, QStringLiteral("6.00"))};
    QString error;
    fake->cut(QStringLiteral("/storage/"), false);
    auto outcomes = send(docs, &error, nullptr, ksef::SendMode::Batch);
    ASSERT_TRUE(outcomes) << error.toStdString();
    // No document may be marked as sent when a part of the package was lost, even if other parts
    // arrived: the service can read the package only as a whole.
    for (int i = 0; i < docs.size(); ++i) {
        EXPECT_EQ(outcomes->at(i).result, SendOutcome::Result::Failed);
        EXPECT_TRUE(outcomes->at(i).reason.contains(QStringLiteral("Brak połączenia z KSeF"))) << outcomes->at(i).reason.toStdString();
        EXPECT_EQ(field(docs[i], fld::STANKSEF), QString());
        EXPECT_EQ(field(docs[i], fld::SKROTKSEF), QString());
    }
    EXPECT_TRUE(fake->acceptedNumbers().isEmpty()) << "a session never closed is never processed";

    // The connection back, the same documents go whole.
    outcomes = send(docs, &error, nullptr, ksef::SendMode::Batch);
    ASSERT_TRUE(outcomes) << error.toStdString();
    for (const SendOutcome &o : *outcomes)
        EXPECT_EQ(o.result, SendOutcome::Result::Accepted) << o.reason.toStdString();
    // Exactly as many as there are documents, so the broken attempt left nothing behind at the
    // service.
    EXPECT_EQ(fake->acceptedNumbers().size(), docs.size());
}

TEST_F(KsefClientTest, ABatchStillInWorkIsAskedAboutLaterAndNeverSentTwice)
{
    const QList<Bookmark> docs{invoice(kSupplier), invoice(kSupplier, QStringLiteral("8.00"))};
    QString error;
    fake->holdBatches(true); // the processing outlasts the errand's wait
    auto outcomes = send(docs, &error, nullptr, ksef::SendMode::Batch);
    // Let go before the checks, so that the next errand finds the session processed.
    fake->holdBatches(false);
    ASSERT_TRUE(outcomes) << error.toStdString();
    for (int i = 0; i < docs.size(); ++i) {
        EXPECT_EQ(outcomes->at(i).result, SendOutcome::Result::Pending) << outcomes->at(i).reason.toStdString();
        // The package was taken whole and the session closed, so the documents count as sent
        // although the answer is still to come.
        EXPECT_EQ(field(docs[i], fld::STANKSEF), KsefState::code(KsefState::Stage::Sent));
        EXPECT_EQ(field(docs[i], fld::KSEF), QString());
    }
    // Asked again, one by one: each finds its invoice in the session's list by its file's hash.
    outcomes = send(docs, &error);
    ASSERT_TRUE(outcomes) << error.toStdString();
    for (int i = 0; i < docs.size(); ++i) {
        EXPECT_EQ(outcomes->at(i).result, SendOutcome::Result::Accepted) << outcomes->at(i).reason.toStdString();
        EXPECT_TRUE(KsefState::isValidNumber(field(docs[i], fld::KSEF)));
    }
    // Still one batch and no online session: the second errand asked about the old session and
    // opened none.
    EXPECT_EQ(fake->batchesOpened(), 1);
    EXPECT_EQ(fake->sessionsOpened(), 0);
    EXPECT_EQ(fake->acceptedNumbers().size(), docs.size());
}

// Needs no service, settings or data, so it runs without the fixture.
TEST(KsefPackage, TheFilesComeBackWholeFromTheirParts)
{
    // Random bytes do not compress: the parts follow the files' sizes.
    auto randomFile = [](int size, char seed) {
        // Left unfilled because the loop below writes each byte; for size 0 the loop does nothing
        // and the file is empty.
        QByteArray b(size, Qt::Uninitialized);
        // Computed from the seed, so each run gets the same bytes and a failure can be repeated.
        // The 1 added keeps the start from being zero for seed 0.
        quint32 x = quint32(seed) * 2654435761u + 1;
        for (char &c : b) {
            // Unsigned 32-bit arithmetic wraps round by definition, and the sequence counts on it.
            // From seed 0 the first value is 1664525 + 1013904223 = 1015568748.
            x = x * 1664525u + 1013904223u;
            // The top byte is used because the low bits of such a sequence repeat after a few
            // steps. For the first value above it is 60.
            c = char(x >> 24);
        }
        return b;
    };
    // The least number of parts follows from the sizes: five files of 3000 bytes that do not
    // compress are at least 15000 bytes, so a limit of 1000 gives 15 parts or more. Two empty
    // files still make an archive with their names in it, so there is at least one part.
    const struct {
        int files, size;
        qint64 limit;
        int minParts;
    } cases[] = {{1, 10, ksef::Client::kBatchPartLimit, 1}, {5, 3000, 1000, 15}, {3, 2000, 7000, 1}, {2, 0, 100, 1}};
    for (const auto &c : cases) {
        QList<ksef::PackageFile> files;
        for (int i = 0; i < c.files; ++i)
            files.append({QStringLiteral("AFV_2026_03_%1.xml").arg(i + 1), randomFile(c.size, char(i))});
        QString error;
        const auto zip = ksef::zipPackage(files, &error);
        ASSERT_TRUE(zip) << error.toStdString();
        const QList<QByteArray> parts = ksef::splitPackage(*zip, c.limit);
        EXPECT_GE(parts.size(), c.minParts) << c.files << " x " << c.size;
        QByteArray joined;
        for (const QByteArray &p : parts) {
            // A part may be as large as the limit but not larger, and an empty one would be a
            // needless upload.
            EXPECT_LE(p.size(), c.limit);
            EXPECT_FALSE(p.isEmpty());
            joined += p;
        }
        EXPECT_EQ(joined, *zip);
        const auto back = ksef::unzipPackage(joined, &error);
        ASSERT_TRUE(back) << error.toStdString();
        // ASSERT and not EXPECT, because the loop below indexes both lists with the same i.
        ASSERT_EQ(back->size(), files.size());
        for (int i = 0; i < files.size(); ++i) {
            EXPECT_EQ(back->at(i).name, files[i].name);
            EXPECT_EQ(back->at(i).content, files[i].content);
        }
    }
    QString error;
    // Begins with the signature of a real ZIP entry, so the refusal has to come from reading the
    // content and not from the first bytes alone.
    EXPECT_FALSE(ksef::unzipPackage(QByteArray("PK\x03\x04 to nie jest archiwum"), &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Nieprawidłowa paczka faktur (ZIP)"))) << error.toStdString();
}

TEST_F(KsefClientTest, PurchaseInvoicesAreReadIntoTheRegisterOnce)
{
    // A supplier's invoices: the files of our own sales invoices with the parties swapped.
    QList<QByteArray> files;
    for (const char *price : {"100.00", "20.00", "35.50", "12.00"}) {
        invoice(kSupplier, QLatin1String(price));
        QString error;
        auto xml = KsefInvoiceWriter::xml(TextInvoice::read(*dm), QDateTime::currentDateTime(), &error);
        ASSERT_TRUE(xml) << error.toStdString();
        // Swapped in three steps through a placeholder. Replacing the seller's NIP by the buyer's
        // directly would make both the same, and the next replacement would then turn both back
        // together.
        xml->replace(QByteArray("<NIP>" + kNip.toLatin1() + "</NIP>"), "<NIP>SELLER</NIP>")
            .replace(QByteArray("<NIP>" + kSupplier.toLatin1() + "</NIP>"), QByteArray("<NIP>" + kNip.toLatin1() + "</NIP>"))
            .replace("<NIP>SELLER</NIP>", QByteArray("<NIP>" + kSupplier.toLatin1() + "</NIP>"));
        files << *xml;
    }
    // The dates given here decide what falls in the period, since the files themselves all carry
    // 10 March. The third is the period's last day, which counts as inside.
    const QStringList numbers{fake->addPurchase(kSupplier, QDate(2026, 3, 2), files[0]),
                              fake->addPurchase(kSupplier, QDate(2026, 3, 15), files[1]),
                              fake->addPurchase(kSupplier, QDate(2026, 3, 31), files[2])};
    fake->addPurchase(kSupplier, QDate(2026, 4, 1), files[3]); // outside the period
    // Listed like the others, but its content is not a whole invoice. It must be reported by its
    // number without stopping the rest from being imported.
    const QString broken = fake->addPurchase(kSupplier, QDate(2026, 3, 20), QByteArray("<Faktura>"));

    // A count that fails gives -1, which cannot be taken for an empty register.
    auto count = [&] { return dm->headers.count(Condition().equal(fld::RD, QStringLiteral("CFZ"))).value_or(-1); };
    QString error;
    // Kept for both rounds of receiving and for the refused periods. It hides the fixture's member
    // of the same name.
    auto errand = ksef::Errand::start(*dm, &error);
    ASSERT_TRUE(errand) << error.toStdString();
    NullProgress progress;
    auto summary = errand->receive(QStringLiteral("CFZ"), QDate(2026, 3, 1), QDate(2026, 3, 31), progress, &error);
    ASSERT_TRUE(summary) << error.toStdString();
    // Three good invoices and the broken one; the one from 1 April is not listed at all.
    EXPECT_EQ(summary->listed, 4);
    EXPECT_EQ(summary->imported, 3);
    EXPECT_EQ(summary->present, 0);
    ASSERT_EQ(summary->problems.size(), 1);
    EXPECT_TRUE(summary->problems.first().startsWith(broken));
    EXPECT_EQ(count(), 3);
    for (const QString &n : numbers)
        EXPECT_EQ(dm->headers.count(Condition().equal(fld::KSEF, n).equal(fld::RD, QStringLiteral("CFZ"))).value_or(-1), 1);
    // Four results need at least two requests, so the following page has to be asked for.
    EXPECT_GE(fake->requests(QStringLiteral("POST"), QStringLiteral("/invoices/query/metadata")), 2) << "paged";

    // Received again: nothing changes.
    summary = errand->receive(QStringLiteral("CFZ"), QDate(2026, 3, 1), QDate(2026, 3, 31), progress, &error);
    ASSERT_TRUE(summary) << error.toStdString();
    EXPECT_EQ(summary->imported, 0);
    // The three are recognised as already in the register, so a repeated or overlapping period
    // adds no second copy.
    EXPECT_EQ(summary->present, 3);
    EXPECT_EQ(count(), 3);

    // A period outside the year or turned round is refused before anything is asked.
    EXPECT_FALSE(errand->receive(QStringLiteral("CFZ"), QDate(2026, 3, 31), QDate(2026, 3, 1), progress, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Okres"))) << error.toStdString();
    // Begins in the year before the one the data belongs to, so it is refused although the dates
    // are in order.
    EXPECT_FALSE(errand->receive(QStringLiteral("CFZ"), QDate(2025, 12, 1), QDate(2026, 1, 31), progress, &error));
}

TEST_F(KsefClientTest, TheVerificationLinkOfASentInvoiceHasTheDocumentedForm)
{
    // The documentation's own example, from its inputs, in the test environment the company's
    // settings name.
    qunsetenv("QX_KSEF_QR_ADDRESS");
    // Takes the address from the company's saved settings, which SetUp put on Test; that is why
    // the links below begin with the test environment's address.
    ksef::useCompanyEnvironment(*dm);
    // The date goes in as year, month, day with dots and comes out as day, month, year with
    // dashes: 2026.02.01 becomes 01-02-2026.
    EXPECT_EQ(KsefState::verificationLink(QStringLiteral("1111111111"), QStringLiteral("2026.02.01"),
                                          QStringLiteral("UtQp9Gpc51y-u3xApZjIjgkpZ01js-J8KflSPW8WzIE")),
              QStringLiteral("https://qr-test.ksef.mf.gov.pl/invoice/1111111111/01-02-2026/UtQp9Gpc51y-u3xApZjIjgkpZ01js-J8KflSPW8WzIE"));
    // A sent invoice's link names the hash of the file the service holds.
    const Bookmark doc = invoice(kSupplier);
    QString error;
    const auto outcomes = send({doc}, &error);
    ASSERT_TRUE(outcomes);
    const QString number = field(doc, fld::KSEF);
    const QByteArray held = fake->invoiceBytes(number);
    // Worked out here from the service's bytes, apart from the program's own hashing. SHA-256
    // gives 32 bytes, in Base64 44 characters with one "=" at the end; without it 43 remain, in
    // the alphabet that can stand in an address.
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(held, QCryptographicHash::Sha256)
                                                 .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    EXPECT_EQ(KsefState::verificationLink(dm->company.string(fld::NIP), field(doc, fld::DATA), field(doc, fld::SKROTKSEF)),
              QStringLiteral("https://qr-test.ksef.mf.gov.pl/invoice/5250001090/10-03-2026/") + hash);
    // The address is held outside the fixture, so it is taken back here and later tests do not
    // inherit it.
    KsefState::setVerificationAddress({});
}

TEST_F(KsefClientTest, TheTokenIsNeverInTablesFilesOrMessages)
{
    // One accepted and one refused invoice, so that records and messages of both kinds are there
    // to be searched.
    const Bookmark good = invoice(kSupplier), bad = invoice(QStringLiteral("1234567890"));
    QString error;
    ASSERT_TRUE(send({good, bad}, &error)) << error.toStdString();
    // A wrong token's refusal.
    ksef::Settings s = ksef::Settings::load(kNip);
    ksef::Connection http(s.apiAddress());
    ksef::Client client(s, http);
    client.setPolling(10, 50);
    // The result is not looked at; what is wanted is the message the service's refusal leaves in
    // error.
    client.authenticate(kToken + QStringLiteral("x"), &error);
    said << error;
    // Every record of the year's invoicing tables.
    const QString folder = QFileInfo(dm->headers.filePath()).absolutePath() + QLatin1Char('/');
    const QByteArray secret = kToken.toUtf8();
    // A part is searched for, not the whole, so that a token cut short or broken off would be
    // found as well.
    const QByteArray secretPart = kToken.left(20).toUtf8();
    for (const QString &table : {QStringLiteral("NAGFAKS"), QStringLiteral("KSEFDOK"), QStringLiteral("POZFAKS")}) {
        Table t;
        ASSERT_TRUE(t.open(folder + table + QStringLiteral(".DB"))) << table.toStdString();
        int rows = 0;
        for (t.first(); !t.eof(); t.next(), ++rows)
            for (const FieldDef &f : t.fields())
                EXPECT_FALSE(t.string(f.name).contains(kToken.left(20))) << table.toStdString() << '.' << f.name.toStdString();
        // With no rows the search above would pass without having looked at anything.
        EXPECT_GT(rows, 0) << table.toStdString();
    }
    // Every file of the data tree and of the configuration folder but the token's own.
    const QString tokenFile = ksef::TokenStore(s).filePath();
    for (const QString &root : {dir.path(), config.path()}) {
        // Hidden files and subfolders are included, since a stray copy could lie in either.
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            // The one file meant to hold the token, skipped by its full path so that a copy
            // elsewhere is still found.
            if (f == tokenFile)
                continue;
            QFile file(f);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_FALSE(file.readAll().contains(secretPart)) << f.toStdString();
        }
    }
    // Every message said.
    ASSERT_FALSE(said.isEmpty());
    for (const QString &m : std::as_const(said))
        EXPECT_FALSE(m.contains(kToken.left(20))) << m.toStdString();
    (void)secret;
}

TEST(KsefServiceErrors, EachFormTheServiceAnswersInIsToldInPolish)
{
    // The bodies differ in form: a list of exceptions, a title with a detail, a status object,
    // nothing, and text that is not JSON. The last two still give a message, made from the status
    // alone. For 400 the details follow in brackets, while for 429 they are left out.
    const struct {
        int status;
        const char *body;
        const char *said;
    } cases[] = {
        {400,
         R"({"exception":{"exceptionDetailList":[{"exceptionCode":21405,"exceptionDescription":"Błąd walidacji danych wejściowych.","details":["Pole NIP jest wymagane."]}]}})",
         "KSeF odrzucił żądanie (400): 21405 Błąd walidacji danych wejściowych. (Pole NIP jest wymagane.)"},
        {401, R"({"title":"Unauthorized","status":401,"detail":"Brak tokena."})",
         "KSeF nie przyjął uwierzytelnienia (401): Unauthorized: Brak tokena."},
        {403, R"({"title":"Forbidden","status":403,"detail":"Brak uprawnienia InvoiceWrite.","reasonCode":"x"})",
         "KSeF odmówił dostępu: brak uprawnień (403): Forbidden: Brak uprawnienia InvoiceWrite."},
        {429, R"({"status":{"code":429,"description":"Too Many Requests","details":["Spróbuj później."]}})",
         "KSeF ogranicza liczbę zapytań (429): 429 Too Many Requests"},
        {500, "", "Błąd po stronie KSeF (500)"},
        {404, "<html>nie JSON</html>", "KSeF odrzucił żądanie (404)"},
    };
    // The expected texts hold Polish letters in UTF-8, so they are converted with fromUtf8 and
    // compared whole; a change of wording in the program has to be made here too.
    for (const auto &c : cases)
        EXPECT_EQ(ksef::Connection::serviceError(c.status, QByteArray(c.body)), QString::fromUtf8(c.said)) << c.status;
}

} // namespace
} // namespace qx::test
