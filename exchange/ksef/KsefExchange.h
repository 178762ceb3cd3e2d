#pragma once

#include "exchange/ksef/KsefClient.h"
#include "invoicing/documents/KsefRecords.h"
#include "foundation/store/Bookmark.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace qx {
class InvoicingDataModule;
class Progress;
}

namespace qx::ksef {

// What became of one document sent.
struct SendOutcome {
    enum class Result { Accepted, Rejected, Pending, Failed };
    QString document; // its printed number
    Result result = Result::Failed;
    QString ksefNumber, date, reason;
};

// Sends sales documents of the year's data module through an authenticated client, one online
// session for the errand. A document's KSeF state changes only with the service's word: "sent"
// once the service took the file (with the hash of the bytes sent), "accepted" with the number
// and date the service gave and the UPO kept, "rejected" with the service's reason; a request
// that failed (cut connection, refusal of the request itself, time-out) leaves the document as
// it was, and a document left "sent" is asked about again, not sent twice.
class Sender {
public:
    Sender(InvoicingDataModule &dm, Client &client);
    ~Sender();
    // The document dm.headers stands on.
    SendOutcome sendCurrent();
    // The documents positionOn puts dm.headers on (false: not found), in one batch session;
    // those accepted or sent before are settled as sendCurrent does. An outcome for each, in
    // their order.
    QList<SendOutcome> sendBatch(int count, const std::function<bool(int)> &positionOn, Progress &progress);
    // Closes the session, if one was opened.
    bool finish(QString *error);

private:
    SendOutcome settle(SendOutcome outcome, SentRecord record);
    // A record of a batch session without the invoice's reference gets it from the session's
    // list, by the hash of the file sent; false while the service has not listed it.
    bool findInSession(SentRecord &record, QString *error);
    bool openRecords(QString *error);
    // The FA(3) file of the sales document dm.headers stands on; refused for other kinds.
    std::optional<QByteArray> salesInvoiceXml(QString *error);
    InvoicingDataModule &dm_;
    Client &client_;
    Records records_;
    bool recordsOpen_ = false;
    QHash<QString, QList<Client::InvoiceStatus>> listed_; // a batch session's invoices, asked once
};

// How an errand sends: one online session, or a batch session, chosen by the number of
// documents (a batch from kBatchFrom) unless asked for.
enum class SendMode { Auto, Online, Batch };
constexpr int kBatchFrom = 10;

// Reads the purchase invoices the company received in a period into a purchase register,
// each KSeF number once: a number already among the year's documents is passed over.
struct ReceiveSummary {
    int listed = 0, imported = 0, present = 0;
    QStringList problems; // "number: reason" of the files that could not be read
};
std::optional<ReceiveSummary> receivePurchases(InvoicingDataModule &dm, Client &client, const QString &registerCode,
                                               const QDate &from, const QDate &to, Progress &progress, QString *error);

// The whole errand with the company's settings and token: authentication, then the work.
// The connection's address follows the settings (Settings::apiAddress).
class Errand {
public:
    // Reads the company's settings and token; nothing and the reason when they are missing.
    static std::unique_ptr<Errand> start(InvoicingDataModule &dm, QString *error);
    Client &client() { return *client_; }
    Connection &connection() { return *connection_; }

    std::optional<QList<SendOutcome>> send(const QList<Bookmark> &documents, Progress &progress, QString *error,
                                           SendMode mode = SendMode::Auto);
    // The same for count documents, dm.headers put on the i-th by positionOn (false: not found).
    std::optional<QList<SendOutcome>> sendEach(int count, const std::function<bool(int)> &positionOn, Progress &progress,
                                               QString *error, SendMode mode = SendMode::Auto);
    std::optional<ReceiveSummary> receive(const QString &registerCode, const QDate &from, const QDate &to, Progress &progress,
                                          QString *error);
    // Tests shorten the waits, and cut batch packages into small parts.
    static void setPollingForTests(int intervalMs, int attempts);
    static void setBatchPartLimitForTests(qint64 bytes);

private:
    Errand(InvoicingDataModule &dm, const Settings &settings, QString token);
    bool authenticate(QString *error);
    InvoicingDataModule &dm_;
    Settings settings_;
    QString token_;
    std::unique_ptr<Connection> connection_;
    std::unique_ptr<Client> client_;
};

// The verification link on printouts follows the environment the company works in.
void useCompanyEnvironment(InvoicingDataModule &dm);

// The stage captions of the windows and the command line, with the number or the reason.
QString describe(const SendOutcome &outcome);

} // namespace qx::ksef
