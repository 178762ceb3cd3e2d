#pragma once

#include "exchange/ksef/KsefClient.h"
#include "exchange/ksef/KsefRecords.h"
#include "foundation/store/Bookmark.h"

#include <QDate>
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
    // Closes the session, if one was opened.
    bool finish(QString *error);

private:
    SendOutcome settle(SendOutcome outcome, SentRecord record);
    InvoicingDataModule &dm_;
    Client &client_;
    Records records_;
    bool recordsOpen_ = false;
};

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

    std::optional<QList<SendOutcome>> send(const QList<Bookmark> &documents, Progress &progress, QString *error);
    // The same for count documents, dm.headers put on the i-th by positionOn (false: not found).
    std::optional<QList<SendOutcome>> sendEach(int count, const std::function<bool(int)> &positionOn, Progress &progress,
                                               QString *error);
    std::optional<ReceiveSummary> receive(const QString &registerCode, const QDate &from, const QDate &to, Progress &progress,
                                          QString *error);
    // Tests shorten the waits.
    static void setPollingForTests(int intervalMs, int attempts);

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
