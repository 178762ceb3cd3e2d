#pragma once

#include "exchange/ksef/KsefConnection.h"
#include "exchange/ksef/KsefCrypto.h"
#include "exchange/ksef/KsefPackage.h"
#include "exchange/ksef/KsefSettings.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace qx::ksef {

// The calls of the e-invoice service the programs make, in the service's order: authentication
// with the company's KSeF token (challenge, the token and the challenge's time encrypted with
// the service's key, the operation's status, the access and refresh tokens, the access token
// renewed before it runs out), an online session (opened with a fresh AES key sent under the
// service's key, each invoice encrypted with its hashes and sizes, its status, its UPO, the
// session closed), the purchase invoices' metadata and their files. Every call waits for its
// answer; failures come back as the reason in Polish.
class Client {
public:
    Client(const Settings &settings, Connection &connection);
    ~Client();

    // Authenticates in the company's context (Settings::nip) with its token.
    bool authenticate(const QString &ksefToken, QString *error);
    bool isAuthenticated() const { return !access_.isEmpty(); }
    // A fresh access token through the refresh token (done by the calls themselves when the
    // access token is about to run out).
    bool refreshAccess(QString *error);
    QDateTime accessValidUntil() const { return accessUntil_; }

    // --- online session -----------------------------------------------------------------------
    bool openOnlineSession(QString *error);
    bool hasSession() const { return !session_.isEmpty(); }
    QString sessionReference() const { return session_; }
    // Sends one invoice's XML; its reference in the session.
    std::optional<QString> sendInvoice(const QByteArray &xml, QString *error);
    struct InvoiceStatus {
        int code = 0;           // 100, 150 in progress; 200 accepted; 4xx/5xx refused
        QString description;    // the service's text and details
        QString ksefNumber;
        QDateTime acquired;     // when the number was given
        QString invoiceHash;
        QString originalKsefNumber; // a duplicate: the number of the invoice sent before
        QString reference;          // the invoice's in its session
        QString fileName;           // its file in a batch package
        bool inProgress() const { return code == 100 || code == 150; }
    };
    std::optional<InvoiceStatus> invoiceStatus(const QString &session, const QString &invoiceReference, QString *error);
    // Polls the status until it is final (or the wait runs out: then the last status seen).
    std::optional<InvoiceStatus> waitForInvoice(const QString &session, const QString &invoiceReference, QString *error);
    std::optional<QByteArray> invoiceUpo(const QString &session, const QString &invoiceReference, QString *error);
    bool closeSession(QString *error);

    // --- batch session ------------------------------------------------------------------------
    // Many invoices at once: their files in one ZIP package, cut into parts (at most
    // batchPartLimit bytes each before encryption), each part encrypted with a fresh session
    // key; the session opened with the hashes and sizes of the package and its parts, each part
    // sent where and as the service says, the session closed. The session's reference once the
    // service has taken every part; nothing and the reason otherwise (then nothing was sent).
    std::optional<QString> sendBatch(const QList<PackageFile> &files, QString *error);
    struct SessionStatus {
        int code = 0;        // 100, 150 in work; 200 processed; 4xx the package refused
        QString description;
        int invoices = 0, successful = 0, failed = 0;
        bool inProgress() const { return code == 100 || code == 150; }
    };
    std::optional<SessionStatus> sessionStatus(const QString &session, QString *error);
    // Polls the session's status until it is final (or the wait runs out: the last status).
    std::optional<SessionStatus> waitForSession(const QString &session, QString *error);
    // Every invoice of a session with its status, page by page.
    std::optional<QList<InvoiceStatus>> sessionInvoices(const QString &session, QString *error);
    static constexpr qint64 kBatchPartLimit = 100 * 1000 * 1000; // the service's 100 MB
    void setBatchPartLimit(qint64 bytes) { partLimit_ = bytes; }

    // --- received invoices ----------------------------------------------------------------------
    struct Metadata {
        QString ksefNumber, invoiceNumber, sellerNip, sellerName;
        QDate issueDate;
    };
    // Every invoice the company received (as the buyer) issued in the period, page by page.
    std::optional<QList<Metadata>> purchaseInvoices(const QDate &from, const QDate &to, QString *error);
    std::optional<QByteArray> downloadInvoice(const QString &ksefNumber, QString *error);

    // How long to wait between status questions and how many to ask (tests shorten them).
    void setPolling(int intervalMs, int attempts)
    {
        pollMs_ = intervalMs;
        pollAttempts_ = attempts;
    }

private:
    bool ensureAccess(QString *error);
    // A fresh symmetric key and IV for a session, as the request's "encryption" object.
    std::optional<QJsonObject> newSessionKey(QString *error);
    PublicKey serviceKey(const char *usage, QString *keyId, QString *error);

    Settings settings_;
    Connection &http_;
    QString access_, refresh_;
    QDateTime accessUntil_;
    QString session_;
    QByteArray sessionKey_, sessionIv_;
    qint64 partLimit_ = kBatchPartLimit;
    int pollMs_ = 1000;
    int pollAttempts_ = 60;
};

} // namespace qx::ksef
