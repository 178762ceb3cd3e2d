#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class QThread;
class QTcpServer;
class QTcpSocket;

namespace qx::test {

// A stand-in of the e-invoice service on 127.0.0.1 for the tests, answering the paths the
// programs use as the service's contract describes them. It has a key pair of its own in place
// of the ministry's and checks what it is sent with it: the KSeF token encrypted with the
// challenge's time, the session key, each invoice's hashes, sizes and encryption, the invoice
// against the FA(3) schema and the buyer's NIP. It gives KSeF numbers and UPOs, answers "429"
// with a time to wait when told to, cuts connections when told to, and serves purchase
// invoices for download. It runs in a thread of its own, so a program waiting for an answer in
// the test's thread (or another process) gets it.
class FakeKsefService {
public:
    FakeKsefService(const QString &nip, const QString &ksefToken);
    ~FakeKsefService();

    QString address() const; // http://127.0.0.1:port/v2

    // The next count requests whose path contains pathPart are answered "429" with Retry-After.
    void throttle(const QString &pathPart, int count, int retryAfterSeconds);
    // The next request whose path contains pathPart loses its connection: before the service
    // took it, or after (the work done, the answer lost). Repeats of it meet the same cut until
    // another path is asked.
    void cut(const QString &pathPart, bool afterProcessing);
    // The next request whose path contains pathPart is never answered.
    void stall(const QString &pathPart);
    // While held, closed batch sessions stay "in work".
    void holdBatches(bool held);
    // The access token's life (seconds).
    void setAccessLifetime(int seconds);
    // An invoice the company received, offered for download (issue date, its FA(3) bytes).
    QString addPurchase(const QString &sellerNip, const QDate &issued, const QByteArray &xml);

    // What happened, for the tests' checks.
    int requests(const QString &method, const QString &pathPart) const;
    QStringList acceptedNumbers() const;
    QByteArray invoiceBytes(const QString &ksefNumber) const;
    int openSessions() const;
    int sessionsOpened() const; // online sessions
    int batchesOpened() const;  // batch sessions
    int refreshes() const;

    class Impl;

private:
    std::unique_ptr<Impl> impl_;
    QThread *thread_;
};

} // namespace qx::test
