/*
 * Moves invoices between the year's documents and the KSeF service. Errand loads the settings and
 * token, authenticates on first need and hands its client to a Sender or to receivePurchases.
 * Sender works on whichever row dm.headers stands on, so that shared cursor must be on the right
 * document before each stage is read or written. Sending goes in steps: build the XML, hand it
 * over, save a record and mark the header as sent, then let settle turn the service's answer into
 * a final state. Receiving lists a period, skips numbers already present and imports the rest.
 */
#include "exchange/ksef/KsefExchange.h"
#include "qx/FieldNames.h"

#include "exchange/KsefInvoiceReader.h"
#include "exchange/KsefInvoiceWriter.h"
#include "foundation/core/Progress.h"
#include "foundation/store/Condition.h"
#include "invoicing/data/InvoicingDataModule.h"
#include "invoicing/documents/KsefState.h"
#include "invoicing/printing/TextInvoicePrintout.h"
#include "invoicing/registers/DocumentNumbering.h"

#include <QRegularExpression>

namespace qx::ksef {

namespace {

// Process-wide values that each Errand copies into its client when constructed; changing them
// later does not affect an Errand that already exists.
int gPollMs = 1000;
int gPollAttempts = 60;
qint64 gPartLimit = Client::kBatchPartLimit;

// The service's time is turned to local time before the day is cut off: 23:30 UTC on 31 January is
// 1 February in Poland. Without a valid time the day comes from the number, where a ten-digit NIP
// and a dash fill positions 0 to 10: NIP-20260201-... gives 2026.02.01.
QString storedDate(const QDateTime &when, const QString &number)
{
    if (when.isValid())
        return when.toLocalTime().date().toString(QStringLiteral("yyyy.MM.dd"));
    // The number carries the day it was given: NIP-RRRRMMDD-...
    const QString d = number.mid(11, 8);
    return d.left(4) + u'.' + d.mid(4, 2) + u'.' + d.mid(6, 2);
}

// Works on a copy and changes only the result and the reason, so the document's printed number
// stays in the outcome.
SendOutcome failed(SendOutcome o, const QString &why)
{
    o.result = SendOutcome::Result::Failed;
    o.reason = why;
    return o;
}

} // namespace

void useCompanyEnvironment(InvoicingDataModule &dm)
{
    // The address is chosen by the company's NIP, so without an open company table the current one
    // is left as it is.
    if (dm.company.isOpen())
        KsefState::setVerificationAddress(Settings::load(dm.company.string(fld::NIP)).qrAddress());
}

QString describe(const SendOutcome &o)
{
    // One line per document, its fields separated by tabs. The texts go into a single arg call, so
    // a "%1" inside a reason is not taken for a placeholder.
    switch (o.result) {
    case SendOutcome::Result::Accepted:
        return QStringLiteral("%1\tprzyjęta\t%2\t%3").arg(o.document, o.ksefNumber, o.date);
    case SendOutcome::Result::Rejected:
        return QStringLiteral("%1\todrzucona\t%2").arg(o.document, o.reason);
    case SendOutcome::Result::Pending:
        return QStringLiteral("%1\twysłana, bez numeru KSeF\t%2").arg(o.document, o.reason);
    case SendOutcome::Result::Failed:
        break;
    }
    return QStringLiteral("%1\tnie wysłano\t%2").arg(o.document, o.reason);
}

Sender::Sender(InvoicingDataModule &dm, Client &client) : dm_(dm), client_(client) {}

// Closes no session; finish has to be called for that.
Sender::~Sender() = default;

bool Sender::openRecords(QString *error)
{
    // Opened on first use. After a failure the flag stays false, so the next call tries again.
    if (!recordsOpen_)
        recordsOpen_ = records_.open(dm_, error);
    return recordsOpen_;
}

// Branches on the stage in the header: an accepted document is answered from its own fields, a
// sent one is only asked about, and the others are built, sent and settled. The first two return
// before an online session is opened, which sendBatch relies on.
SendOutcome Sender::sendCurrent()
{
    Table &h = dm_.headers;
    SendOutcome o;
    o.document = DocumentNumbering(dm_).printedNumber(h);
    QString error;
    if (!openRecords(&error))
        return failed(o, error);
    const KsefState::Stage stage = KsefState::stageOf(h);
    if (stage == KsefState::Stage::Accepted) {
        o.result = SendOutcome::Result::Accepted;
        o.ksefNumber = h.string(fld::KSEF).trimmed();
        o.date = h.string(fld::DATAKSEF).trimmed();
        return o;
    }
    if (stage == KsefState::Stage::Sent) {
        // Taken by the service earlier: its answer is asked for, the file is not sent again.
        auto record = records_.find(h);
        if (!record || record->session.isEmpty())
            return failed(o, QStringLiteral("Dokument oznaczony jako wysłany, ale brak numeru sesji KSeF"));
        // A document from a batch has a session but no invoice reference until the session's list
        // supplies one. Until then it is pending, and nothing is written.
        if (record->reference.isEmpty() && !findInSession(*record, &error)) {
            o.result = SendOutcome::Result::Pending;
            o.reason = error;
            return o;
        }
        return settle(o, *record);
    }
    const auto xml = salesInvoiceXml(&error);
    if (!xml)
        return failed(o, error);
    // The session is opened only once there is a file to send, and later documents reuse it.
    if (!client_.hasSession() && !client_.openOnlineSession(&error))
        return failed(o, error);
    const auto reference = client_.sendInvoice(*xml, &error);
    if (!reference)
        return failed(o, error);
    // The service has the file: what it answers is found again through this record, and the
    // header says "sent" with the hash of exactly these bytes.
    SentRecord record = Records::keyOf(h);
    record.session = client_.sessionReference();
    record.reference = *reference;
    record.xml = QString::fromUtf8(*xml);
    record.when = QDateTime::currentDateTime().toString(QStringLiteral("yyyy.MM.dd HH:mm:ss"));
    // The hash is taken from the bytes sent, not from a newly built file: the XML is given the
    // current time, so a second build could differ.
    const QString hash = KsefState::fileHash(*xml);
    QString recordError;
    // A failed save is remembered, not returned at once: the header must still be marked as sent,
    // or the next attempt would send the file again.
    const bool recorded = records_.save(record, &recordError);
    if (!KsefState::setSent(h, hash, &error))
        return failed(o, QStringLiteral("KSeF przyjął plik, ale nie zapisano stanu dokumentu: ") + error);
    if (!recorded)
        return failed(o, recordError);
    return settle(o, record);
}

std::optional<QByteArray> Sender::salesInvoiceXml(QString *error)
{
    const QString kind = dm_.headers.string(fld::RD).left(1);
    // The empty check is needed because contains is true for an empty string, which would let a
    // document without a kind through.
    if (kind.isEmpty() || !QStringLiteral("AB").contains(kind)) {
        if (error)
            *error = QStringLiteral("Do KSeF wysyła się dokumenty sprzedaży (faktura, korekta, faktura zaliczkowa)");
        return std::nullopt;
    }
    return KsefInvoiceWriter::xml(TextInvoice::read(dm_), QDateTime::currentDateTime(), error);
}

// Matches by hash because a batch gives back one session reference for the whole package. The
// record's text is encoded to UTF-8 again, which must yield the same bytes that were sent.
bool Sender::findInSession(SentRecord &record, QString *error)
{
    auto listed = listed_.constFind(record.session);
    if (listed == listed_.constEnd()) {
        // Only a successful answer is cached; after a failed request the next document of the same
        // session asks again.
        const auto invoices = client_.sessionInvoices(record.session, error);
        if (!invoices)
            return false;
        listed = listed_.insert(record.session, *invoices);
    }
    const QString hash = sha256Base64(record.xml.toUtf8());
    for (const Client::InvoiceStatus &st : *listed)
        if (st.invoiceHash == hash && !st.reference.isEmpty()) {
            record.reference = st.reference;
            return true;
        }
    if (error)
        *error = QStringLiteral("KSeF nie podał jeszcze stanu faktury z paczki %1").arg(record.session);
    return false;
}

// Runs in three passes: prepare the files, mark every document as sent once the package is taken,
// then settle each one from the session's list. Each pass calls positionOn again, because the one
// before has moved dm.headers.
QList<SendOutcome> Sender::sendBatch(int count, const std::function<bool(int)> &positionOn, Progress &progress)
{
    QList<SendOutcome> outcomes(count);
    struct Prepared {
        // Position in outcomes. Skipped documents make this list shorter: if only documents 1 and
        // 3 of four need sending, its two entries carry 1 and 3.
        int index;
        SentRecord record;
        QByteArray xml;
    };
    QList<Prepared> prepared;
    QList<PackageFile> files;
    Table &h = dm_.headers;
    QString error;
    // A failure here does not end the batch at once: each document that would need a new file gets
    // this error as its own outcome.
    const bool recordsReady = openRecords(&error);
    progress.start(QStringLiteral("Przygotowanie paczki faktur dla KSeF"), count);
    for (int i = 0; i < count; ++i) {
        progress.step();
        SendOutcome &o = outcomes[i];
        if (!positionOn(i)) {
            o.reason = QStringLiteral("Nie znaleziono dokumentu");
            continue;
        }
        const KsefState::Stage stage = KsefState::stageOf(h);
        if (stage == KsefState::Stage::Accepted || stage == KsefState::Stage::Sent) {
            o = sendCurrent(); // accepted or sent before: its answer, never a second file
            continue;
        }
        o.document = DocumentNumbering(dm_).printedNumber(h);
        if (!recordsReady) {
            o = failed(o, error);
            continue;
        }
        QString why;
        const auto xml = salesInvoiceXml(&why);
        if (!xml) {
            o = failed(o, why);
            continue;
        }
        SentRecord record = Records::keyOf(h);
        QString name = QStringLiteral("%1_%2_%3_%4.xml").arg(record.registerCode, record.year, record.month).arg(record.number);
        // Whatever is not an ASCII letter, digit, underscore, dot or dash becomes an underscore:
        // register code F/1, year 2026, month 02 and number 7 give F_1_2026_02_7.xml.
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")), QStringLiteral("_"));
        prepared.append({i, record, *xml});
        files.append({name, *xml});
    }
    progress.stop();
    if (prepared.isEmpty())
        return outcomes;
    const auto session = client_.sendBatch(files, &error);
    // No header or record has been written for these documents yet, so they keep their stage and
    // can be sent again.
    if (!session) {
        for (const Prepared &p : std::as_const(prepared))
            outcomes[p.index] = failed(outcomes[p.index], error);
        return outcomes;
    }
    // The service has the package: each document says "sent" with the hash of its file, and is
    // found again through its record whatever happens next.
    QList<Prepared> sent;
    const QString when = QDateTime::currentDateTime().toString(QStringLiteral("yyyy.MM.dd HH:mm:ss"));
    for (Prepared &p : prepared) {
        SendOutcome &o = outcomes[p.index];
        p.record.session = *session;
        p.record.xml = QString::fromUtf8(p.xml);
        p.record.when = when;
        QString why;
        // The row is found again first, because setSent writes to the row dm.headers stands on.
        if (!positionOn(p.index) || !KsefState::setSent(h, KsefState::fileHash(p.xml), &why)) {
            o = failed(o, QStringLiteral("KSeF przyjął plik, ale nie zapisano stanu dokumentu: ") + why);
            continue;
        }
        if (!records_.save(p.record, &why)) {
            o = failed(o, why);
            continue;
        }
        sent << p;
    }
    const auto status = client_.waitForSession(*session, &error);
    std::optional<QList<Client::InvoiceStatus>> listed;
    // The list is asked for only when the session has ended. If it is still running, or a request
    // failed, listed stays empty and the documents below become pending.
    if (status && !status->inProgress())
        listed = client_.sessionInvoices(*session, &error);
    // Put in the cache so that findInSession answers each document below without another request.
    if (listed)
        listed_.insert(*session, *listed);
    progress.start(QStringLiteral("Wysyłanie do KSeF"), int(sent.size()));
    for (Prepared &p : sent) {
        progress.step();
        SendOutcome &o = outcomes[p.index];
        if (!positionOn(p.index)) {
            o = failed(o, QStringLiteral("Nie znaleziono dokumentu"));
            continue;
        }
        if (!listed) {
            o.result = SendOutcome::Result::Pending;
            // The service's own description while it is still working, otherwise the error of the
            // request that failed.
            o.reason = status && status->inProgress() ? status->description : error;
            continue;
        }
        QString why;
        // Tried before the session's code is looked at, so an invoice that was listed gets its own
        // answer even when the session as a whole ended with an error. From here status can be
        // used unchecked, since listed is filled only when it holds a value.
        if (findInSession(p.record, &why)) {
            o = settle(o, p.record);
            continue;
        }
        if (status->code >= 400) {
            // The service refused the whole package: its reason is every document's.
            p.record.reason = QStringLiteral("%1 %2").arg(status->code).arg(status->description);
            o.reason = p.record.reason;
            // The record goes first: if it cannot be saved, the header is not set to rejected.
            if (!records_.save(p.record, &why) || !KsefState::setRejected(h, &why))
                o = failed(o, why);
            else
                o.result = SendOutcome::Result::Rejected;
            continue;
        }
        o.result = SendOutcome::Result::Pending;
        o.reason = why;
    }
    progress.stop();
    return outcomes;
}

// Waits for the service's answer to one invoice and writes it to the record and to the header.
// dm.headers must stand on that invoice. The outcome and record are copies, so the caller has to
// take the returned outcome.
SendOutcome Sender::settle(SendOutcome o, SentRecord record)
{
    Table &h = dm_.headers;
    QString error;
    const auto status = client_.waitForInvoice(record.session, record.reference, &error);
    // No final answer yet, or the request failed: nothing is written, and the document can be
    // asked about again later.
    if (!status || status->inProgress()) {
        o.result = SendOutcome::Result::Pending;
        o.reason = status ? status->description : error;
        return o;
    }
    if (status->code == 200 && !status->ksefNumber.isEmpty()) {
        record.ksefNumber = status->ksefNumber;
        o.date = storedDate(status->acquired, status->ksefNumber);
        // UPO is the official confirmation of receipt. Failing to fetch it does not undo the
        // acceptance; the cause is only noted in the record.
        if (const auto upo = client_.invoiceUpo(record.session, record.reference, &error))
            record.upo = QString::fromUtf8(*upo);
        else
            record.reason = QStringLiteral("UPO nie zostało pobrane: ") + error;
        // Saved before the hash is compared, so the number the service gave is kept in the record
        // even when the comparison stops the header from becoming accepted.
        if (!records_.save(record, &error))
            return failed(o, error);
        // The number belongs to the file whose hash the header keeps.
        if (!status->invoiceHash.isEmpty() && status->invoiceHash != sha256Base64(record.xml.toUtf8()))
            return failed(o, QStringLiteral("KSeF podał numer pliku o innym skrócie niż wysłany"));
        if (!KsefState::setAccepted(h, status->ksefNumber, o.date, &error))
            return failed(o, error);
        o.result = SendOutcome::Result::Accepted;
        o.ksefNumber = status->ksefNumber;
        return o;
    }
    if (status->code == 440 && !status->originalKsefNumber.isEmpty()) {
        // The same invoice was accepted before (an answer lost to a cut connection): the number
        // given then is the document's, with the hash of the file the service keeps.
        const auto original = client_.downloadInvoice(status->originalKsefNumber, &error);
        // Without the file there is no hash to put beside the number, so neither the header nor
        // the record is changed.
        if (!original)
            return failed(o, QStringLiteral("Faktura jest już w KSeF (%1), ale nie pobrano jej pliku: %2")
                                 .arg(status->originalKsefNumber, error));
        record.ksefNumber = status->originalKsefNumber;
        record.xml = QString::fromUtf8(*original);
        record.reason = status->description;
        // An empty time makes storedDate take the day from the original number, not from this
        // repeated sending.
        o.date = storedDate({}, status->originalKsefNumber);
        // setSent comes first to replace the hash of the file just sent with that of the original;
        // then setAccepted adds the number. Each step runs only if the one before succeeded.
        if (!records_.save(record, &error) || !KsefState::setSent(h, KsefState::fileHash(*original), &error)
            || !KsefState::setAccepted(h, status->originalKsefNumber, o.date, &error))
            return failed(o, error);
        o.result = SendOutcome::Result::Accepted;
        o.ksefNumber = status->originalKsefNumber;
        return o;
    }
    // Every final answer not handled above ends as a rejection, with its code and description as
    // the reason.
    record.reason = QStringLiteral("%1 %2").arg(status->code).arg(status->description);
    o.reason = record.reason;
    if (!records_.save(record, &error) || !KsefState::setRejected(h, &error))
        return failed(o, error);
    o.result = SendOutcome::Result::Rejected;
    return o;
}

bool Sender::finish(QString *error) { return client_.closeSession(error); }

// Failures of the list, the table or the search end the whole run with an empty result, though
// invoices imported so far stay. Trouble with a single invoice only adds a line to problems, and
// the run goes on.
std::optional<ReceiveSummary> receivePurchases(InvoicingDataModule &dm, Client &client, const QString &registerCode,
                                               const QDate &from, const QDate &to, Progress &progress, QString *error)
{
    const QString year = dm.context().workingYear;
    // Both ends must fall in the working year, since the invoices go into that year's documents:
    // with 2026 open, 2025-12-31 to 2026-01-05 is refused.
    if (!from.isValid() || !to.isValid() || from > to || QString::number(from.year()) != year
        || QString::number(to.year()) != year) {
        if (error)
            *error = QStringLiteral("Okres pobierania musi mieścić się w roku %1 (data od nie później niż data do)").arg(year);
        return std::nullopt;
    }
    const auto listed = client.purchaseInvoices(from, to, error);
    if (!listed)
        return std::nullopt;
    ReceiveSummary summary;
    summary.listed = int(listed->size());
    progress.start(QStringLiteral("Pobieranie faktur z KSeF"), summary.listed);
    // A second table on the headers' file, so that searching it does not move dm.headers.
    Table all;
    if (!all.open(dm.headers.filePath())) {
        if (error)
            *error = all.lastError();
        return std::nullopt;
    }
    for (const Client::Metadata &m : *listed) {
        progress.step();
        const auto present = all.exists(Condition().equal(fld::KSEF, m.ksefNumber));
        // An empty optional means the search itself failed, not that the number is absent. Going
        // on could import an invoice twice.
        if (!present) {
            if (error)
                *error = all.lastError();
            progress.stop();
            return std::nullopt;
        }
        if (*present) {
            ++summary.present;
            continue;
        }
        QString why;
        const auto bytes = client.downloadInvoice(m.ksefNumber, &why);
        if (!bytes) {
            summary.problems << m.ksefNumber + QStringLiteral(": ") + why;
            continue;
        }
        auto invoice = KsefInvoice::parse(*bytes, &why);
        if (!invoice) {
            summary.problems << m.ksefNumber + QStringLiteral(": ") + why;
            continue;
        }
        // The number comes from the service's list, the same value the search above compares with.
        invoice->ksefNumber = m.ksefNumber;
        if (!KsefInvoiceReader::import(dm, registerCode, *invoice, &why)) {
            summary.problems << m.ksefNumber + QStringLiteral(": ") + why;
            continue;
        }
        // After a full run each listed invoice is counted once: 5 listed may be 2 present, 1
        // problem and 2 imported.
        ++summary.imported;
    }
    progress.stop();
    return summary;
}

// The client is built on the connection. The header declares connection_ before client_, so it is
// created first and destroyed last; keep that order.
Errand::Errand(InvoicingDataModule &dm, const Settings &settings, QString token)
    : dm_(dm), settings_(settings), token_(std::move(token)), connection_(std::make_unique<Connection>(settings.apiAddress())),
      client_(std::make_unique<Client>(settings, *connection_))
{
    client_->setPolling(gPollMs, gPollAttempts);
    client_->setBatchPartLimit(gPartLimit);
}

void Errand::setBatchPartLimitForTests(qint64 bytes) { gPartLimit = bytes; }

void Errand::setPollingForTests(int intervalMs, int attempts)
{
    gPollMs = intervalMs;
    gPollAttempts = attempts;
}

std::unique_ptr<Errand> Errand::start(InvoicingDataModule &dm, QString *error)
{
    const Settings settings = Settings::load(dm.company.string(fld::NIP));
    if (settings.nip.size() != 10) {
        if (error)
            *error = QStringLiteral("Brak NIP firmy (10 cyfr) w danych firmy: KSeF go wymaga");
        return nullptr;
    }
    const auto token = TokenStore(settings).read(error);
    if (!token)
        return nullptr;
    // The constructor is private, so make_unique could not call it.
    return std::unique_ptr<Errand>(new Errand(dm, settings, *token));
}

bool Errand::authenticate(QString *error)
{
    // The token is used only while the client is not authenticated, so several sends and receives
    // on one Errand share a login.
    return client_->isAuthenticated() || client_->authenticate(token_, error);
}

std::optional<QList<SendOutcome>> Errand::send(const QList<Bookmark> &documents, Progress &progress, QString *error,
                                               SendMode mode)
{
    // The lambda refers to documents by reference, which holds because sendEach calls it only
    // before returning.
    return sendEach(int(documents.size()), [&](int i) { return dm_.headers.gotoBookmark(documents[i]); }, progress, error,
                    mode);
}

std::optional<QList<SendOutcome>> Errand::sendEach(int count, const std::function<bool(int)> &positionOn, Progress &progress,
                                                   QString *error, SendMode mode)
{
    if (!authenticate(error))
        return std::nullopt;
    Sender sender(dm_, *client_);
    // In Auto mode 9 documents go one by one and 10 go as a batch. The batch path returns without
    // finish because it opens no online session.
    if (mode == SendMode::Batch || (mode == SendMode::Auto && count >= kBatchFrom))
        return sender.sendBatch(count, positionOn, progress);
    QList<SendOutcome> outcomes;
    progress.start(QStringLiteral("Wysyłanie do KSeF"), count);
    for (int i = 0; i < count; ++i) {
        progress.step();
        if (!positionOn(i)) {
            SendOutcome o;
            o.reason = QStringLiteral("Nie znaleziono dokumentu");
            outcomes << o;
            continue;
        }
        outcomes << sender.sendCurrent();
    }
    progress.stop();
    QString closing;
    // The outcomes are still returned, so a filled error beside a result does not mean that
    // nothing was sent.
    if (!sender.finish(&closing) && error)
        *error = QStringLiteral("Sesja KSeF nie została zamknięta: ") + closing;
    return outcomes;
}

std::optional<ReceiveSummary> Errand::receive(const QString &registerCode, const QDate &from, const QDate &to, Progress &progress,
                                              QString *error)
{
    if (!authenticate(error))
        return std::nullopt;
    return receivePurchases(dm_, *client_, registerCode, from, to, progress, error);
}

} // namespace qx::ksef
