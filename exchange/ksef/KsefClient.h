#pragma once

#include "exchange/ksef/KsefConnection.h"
#include "exchange/ksef/KsefCrypto.h"
#include "exchange/ksef/KsefSettings.h"

#include <QDate>
#include <QDateTime>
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
        bool inProgress() const { return code == 100 || code == 150; }
    };
    std::optional<InvoiceStatus> invoiceStatus(const QString &session, const QString &invoiceReference, QString *error);
    // Polls the status until it is final (or the wait runs out: then the last status seen).
    std::optional<InvoiceStatus> waitForInvoice(const QString &session, const QString &invoiceReference, QString *error);
    std::optional<QByteArray> invoiceUpo(const QString &session, const QString &invoiceReference, QString *error);
    bool closeSession(QString *error);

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
    PublicKey serviceKey(const char *usage, QString *keyId, QString *error);

    Settings settings_;
    Connection &http_;
    QString access_, refresh_;
    QDateTime accessUntil_;
    QString session_;
    QByteArray sessionKey_, sessionIv_;
    int pollMs_ = 1000;
    int pollAttempts_ = 60;
};

} // namespace qx::ksef
