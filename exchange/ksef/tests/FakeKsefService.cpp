/*
 * Plays the e-invoice service over plain HTTP on a loopback port, in a thread of its own, so that
 * a client can be run against it end to end. Socket bytes are gathered into whole requests,
 * planned disturbances are applied, and a router answers from maps held in memory. Invoices sent
 * singly or in a batch package are decrypted with the key given at the session's opening and end
 * in the same judging step. The public methods run in the caller's thread and share the state with
 * the server's thread under one mutex; sockets are touched in the server's thread only.
 */
#include "exchange/ksef/tests/FakeKsefService.h"

#include "exchange/SchemaValidator.h"
#include "exchange/ksef/KsefCrypto.h"
#include "exchange/ksef/KsefPackage.h"
#include "invoicing/documents/KsefState.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QSet>
#include <QXmlStreamReader>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>

#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

namespace qx::test {

namespace {

// Callers that build reference numbers drop the hyphens and keep 20 of the 32 hexadecimal digits.
QString uuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

QString iso(const QDateTime &t) { return t.toUTC().toString(Qt::ISODateWithMs); }

// What a handler hands back to respond, which adds the length and connection headers itself. The
// defaults describe a JSON success, so a handler sets only what differs.
struct Answer {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    QList<QPair<QByteArray, QByteArray>> headers;
};

// A value that is not an array is written as an object; anything else would come out as an empty
// object.
Answer json(int status, const QJsonValue &v)
{
    Answer a;
    a.status = status;
    a.body = v.isArray() ? QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact)
                         : QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
    return a;
}

// The service's error form (ExceptionResponse).
Answer exception(int status, int code, const QString &description, const QStringList &details = {})
{
    // The answer is returned, not thrown. The HTTP status and the code inside the body are
    // independent: most refusals here share one code and differ in the details text.
    return json(status, QJsonObject{{QStringLiteral("exception"),
                                     QJsonObject{{QStringLiteral("exceptionDetailList"),
                                                  QJsonArray{QJsonObject{{QStringLiteral("exceptionCode"), code},
                                                                         {QStringLiteral("exceptionDescription"), description},
                                                                         {QStringLiteral("details"), QJsonArray::fromStringList(details)}}}},
                                                 {QStringLiteral("referenceNumber"), uuid()},
                                                 {QStringLiteral("serviceCode"), uuid()},
                                                 {QStringLiteral("timestamp"), iso(QDateTime::currentDateTimeUtc())}}}});
}

// A missing or expired token is answered in a flat problem form, not in the form exception()
// builds, so a client has to read both.
Answer unauthorized()
{
    Answer a = json(401, QJsonObject{{QStringLiteral("title"), QStringLiteral("Unauthorized")},
                                     {QStringLiteral("status"), 401},
                                     {QStringLiteral("detail"), QStringLiteral("Brak lub nieprawidłowy token dostępowy.")},
                                     {QStringLiteral("timestamp"), iso(QDateTime::currentDateTimeUtc())}});
    a.contentType = "application/problem+json";
    return a;
}

// An interactive session. Closing clears the flag but keeps the entry, so that sessions opened and
// sessions still open can be counted apart.
struct Session {
    QByteArray key, iv;
    bool open = true;
};

// A batch session: the package and its parts as declared, the parts as received, the verdict.
struct Batch {
    // One key and one initialization vector serve all the parts, yet each part is encrypted
    // separately.
    QByteArray key, iv;
    // Size and hash of the whole ZIP before encryption, unlike those in parts, which describe
    // encrypted bytes. The first pair is checked after joining, the second at each upload.
    qint64 fileSize = 0;
    QString fileHash;
    QList<QPair<qint64, QString>> parts; // size and hash of each encrypted part, by ordinal
    // Keyed by ordinal, so parts may come in any order, and a part sent again replaces itself
    // instead of counting twice.
    QMap<int, QByteArray> received;
    bool closed = false;
    int code = 100;
    QString description = QStringLiteral("Sesja wsadowa rozpoczęta");
    // Grows only once the batch is closed and not held, because the status handler tests those
    // conditions first.
    int polls = 0;
    QStringList invoices; // the invoices' references, in the package's order
};

// A fresh RSA key with a self-signed certificate for each service. The object owns the key and
// frees it in the destructor, so it must not be copied.
struct Keys {
    EVP_PKEY *key = nullptr;
    QByteArray certificate;
    Keys()
    {
        // With 2048 bits and OAEP over SHA-256 one block carries at most 256 - 2*32 - 2 = 190
        // bytes, enough for a 32-byte symmetric key.
        key = EVP_RSA_gen(2048);
        X509 *x = X509_new();
        // X.509 versions are numbered from zero, so 2 means version 3.
        X509_set_version(x, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
        // The validity begins an hour back, so the certificate is already valid when a client
        // looks at it.
        X509_gmtime_adj(X509_getm_notBefore(x), -3600);
        X509_gmtime_adj(X509_getm_notAfter(x), 3600L * 24 * 30);
        X509_set_pubkey(x, key);
        X509_NAME *name = X509_get_subject_name(x);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("Fake KSeF"), -1, -1, 0);
        // Issuer equal to subject makes it self-signed. The names, dates and key must be in place
        // before X509_sign, because the signature covers them.
        X509_set_issuer_name(x, name);
        X509_sign(x, key, EVP_sha256());
        // The first call only measures the DER form. The second writes it and moves the pointer it
        // is given, hence the separate variable p.
        const int size = i2d_X509(x, nullptr);
        certificate.resize(size);
        unsigned char *p = reinterpret_cast<unsigned char *>(certificate.data());
        i2d_X509(x, &p);
        X509_free(x);
    }
    ~Keys() { EVP_PKEY_free(key); }
    // Opens what a client encrypted with the published certificate; nothing when the data does not
    // fit the key or the padding.
    std::optional<QByteArray> decrypt(const QByteArray &data) const
    {
        EVP_PKEY_CTX *ctx = EVP_PKEY_CTX_new(key, nullptr);
        size_t size = 0;
        std::optional<QByteArray> out;
        // The padding and both digests must equal the client's, and are set before the size is
        // asked. That first EVP_PKEY_decrypt, without an output buffer, yields only an upper
        // bound.
        if (EVP_PKEY_decrypt_init(ctx) == 1 && EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_OAEP_PADDING) == 1
            && EVP_PKEY_CTX_set_rsa_oaep_md(ctx, EVP_sha256()) == 1 && EVP_PKEY_CTX_set_rsa_mgf1_md(ctx, EVP_sha256()) == 1
            && EVP_PKEY_decrypt(ctx, nullptr, &size, reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size())) == 1) {
            QByteArray buffer(qsizetype(size), Qt::Uninitialized);
            // This call sets size to the true length, so the buffer is cut to it: a 32-byte key
            // comes out as 32 bytes, not as the 256 reserved. Callers rely on that when they check
            // the key's length.
            if (EVP_PKEY_decrypt(ctx, reinterpret_cast<unsigned char *>(buffer.data()), &size,
                                 reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size()))
                == 1)
                out = buffer.left(qsizetype(size));
        }
        EVP_PKEY_CTX_free(ctx);
        return out;
    }
};

// The weighted sum of nine digits modulo 11 must equal the tenth. For 1234563218 the sum is 118,
// and 118 % 11 = 8 matches the last digit. A remainder of 10 equals no digit, so such a number is
// refused.
bool nipValid(const QString &nip)
{
    static const int weights[] = {6, 5, 7, 2, 3, 4, 5, 6, 7};
    if (nip.size() != 10)
        return false;
    int sum = 0;
    for (int i = 0; i < 9; ++i)
        sum += nip[i].digitValue() * weights[i];
    return sum % 11 == nip[9].digitValue();
}

// The text of the first element of a name below an element of a name ("" for the parent:
// anywhere).
QString textOf(const QByteArray &xml, const QString &parent, const QString &name)
{
    // Reads as a stream and compares local names, so namespace prefixes do not matter. Malformed
    // XML ends the loop and gives an empty text.
    QXmlStreamReader r(xml);
    // Depth of open parent elements. The wanted name counts at any depth below the parent, not
    // only as its direct child.
    int inside = 0;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            if (r.name() == parent)
                ++inside;
            else if (r.name() == name && (inside > 0 || parent.isEmpty()))
                return r.readElementText().trimmed();
        } else if (r.isEndElement() && r.name() == parent) {
            --inside;
        }
    }
    return {};
}

} // namespace

// A QObject so that it can be moved to the service's thread: the socket handlers connected with it
// as context then run there.
class FakeKsefService::Impl : public QObject {
public:
    // A sent invoice with its verdict. Refused ones are kept too, since a client learns of the
    // refusal by asking for the invoice's status.
    struct Invoice {
        QString session, number, invoiceNumber, hash, description, fileName;
        // Stays 1 for an invoice of an interactive session; a batch sets the position in the
        // package.
        int ordinal = 1;
        QStringList details;
        // Filled only on acceptance, as are the KSeF number and the entry in issued_.
        QByteArray xml;
        int code = 100;
        int polls = 0;
        QDateTime acquired;
        // For a duplicate, the KSeF number given to the invoice accepted earlier.
        QString original;
    };
    // An invoice issued to the company by somebody else. It is planted by addPurchase and found
    // through the metadata query or by its number.
    struct Purchase {
        QString number, sellerNip;
        QDate issued;
        QByteArray xml;
    };

    // No socket object is made here, because the constructor still runs in the caller's thread;
    // listen makes the server after the move.
    Impl(QString nip, QString token) : nip_(std::move(nip)), token_(std::move(token)) {}

    void listen()
    {
        server_ = new QTcpServer(this);
        // Port 0 lets the system pick a free one, so several services can run at once. The port
        // must be read after listening.
        server_->listen(QHostAddress::LocalHost, 0);
        port_ = server_->serverPort();
        QObject::connect(server_, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied.
            while (QTcpSocket *s = server_->nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] { readFrom(s); });
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    // Has to run in the service's thread. Deleting the server also deletes the sockets it created,
    // as they are its children.
    void stop()
    {
        delete server_;
        server_ = nullptr;
    }

    // A request may arrive in pieces, so bytes are collected for each socket until the headers and
    // the announced body are there.
    void readFrom(QTcpSocket *s)
    {
        QByteArray &buffer = buffers_[s];
        buffer += s->readAll();
        for (;;) {
            const int end = int(buffer.indexOf("\r\n\r\n"));
            if (end < 0)
                return;
            // Splitting at the line feed leaves a carriage return at the line's end, which
            // trimmed() removes below.
            const QList<QByteArray> lines = buffer.left(end).split('\n');
            qsizetype length = 0;
            QMap<QByteArray, QByteArray> headers;
            for (int i = 1; i < lines.size(); ++i) {
                const int colon = int(lines[i].indexOf(':'));
                if (colon > 0)
                    headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
            }
            // Without the header the length is 0, and a GET is complete at the blank line.
            length = headers.value("content-length").toLongLong();
            // Headers ending at byte 120 with a length of 30 make a request of 120 + 4 + 30 = 154
            // bytes. With fewer the buffer is left untouched and parsed again at the next arrival.
            if (buffer.size() < end + 4 + length)
                return;
            const QList<QByteArray> first = lines[0].trimmed().split(' ');
            const QByteArray body = buffer.mid(end + 4, length);
            // The body is copied out first, and the request leaves the buffer before it is
            // answered, so it cannot be handled twice.
            buffer.remove(0, end + 4 + length);
            if (first.size() < 2)
                return;
            respond(s, QString::fromLatin1(first[0]), QString::fromLatin1(first[1]), headers, body);
        }
    }

    // Order of decisions: log, cut before processing, stall, throttle or real answer, cut after
    // processing. The mutex is held in short scopes and released before the socket is written or
    // aborted.
    void respond(QTcpSocket *s, const QString &method, const QString &target, const QMap<QByteArray, QByteArray> &headers,
                 const QByteArray &body)
    {
        const QByteArray authorization = headers.value("authorization");
        const QUrl url(target);
        QString path = url.path();
        // The version prefix goes, so "/v2/auth/challenge" becomes "/auth/challenge". The log, the
        // disturbances and the router all see this shorter form; storage addresses come without
        // the prefix.
        if (path.startsWith(QStringLiteral("/v2")))
            path = path.mid(3);
        bool cutBefore = false, cutAfter = false;
        std::optional<Answer> throttled;
        {
            QMutexLocker lock(&mutex_);
            // Logged before a disturbance can stop the request, so requests() also counts those
            // cut, stalled or throttled.
            log_ << method + QLatin1Char(' ') + path;
            // A cut lasts while the same path is asked again (a client's own retries of the
            // request meet the same outage) and ends with the first other request.
            for (auto it = cuts_.begin(); it != cuts_.end();) {
                // The first cut that fits decides, and the later ones are left as they are for
                // this request.
                if (path.contains(it->pathPart)) {
                    (it->afterProcessing ? cutAfter : cutBefore) = true;
                    it->used = true;
                    break;
                }
                // A cut that has not been met yet survives other requests and waits for its path;
                // one already met is over now.
                if (it->used)
                    it = cuts_.erase(it);
                else
                    ++it;
            }
            // One matching throttle is spent per request. Several for the same path therefore
            // follow one another, and a spent one stays in the list with count 0.
            for (Throttle &t : throttles_)
                if (t.count > 0 && path.contains(t.pathPart)) {
                    --t.count;
                    // The body has a "status" object where other refusals have "exception"; the
                    // waiting time is given both in the text and in the Retry-After header.
                    throttled = json(429, QJsonObject{{QStringLiteral("status"),
                                                       QJsonObject{{QStringLiteral("code"), 429},
                                                                   {QStringLiteral("description"), QStringLiteral("Too Many Requests")},
                                                                   {QStringLiteral("details"),
                                                                    QJsonArray{QStringLiteral("Przekroczono limit żądań. Spróbuj ponownie po %1 sekundach.").arg(t.seconds)}}}}});
                    throttled->headers.append({"Retry-After", QByteArray::number(t.seconds)});
                    break;
                }
        }
        // The connection drops without a byte of answer and the router has not run, so nothing in
        // the service has changed and a repeat starts afresh.
        if (cutBefore) {
            s->abort();
            return;
        }
        {
            QMutexLocker lock(&mutex_);
            for (int i = 0; i < stalls_.size(); ++i)
                if (path.contains(stalls_[i])) {
                    // Removed when used, so one stall holds one request. The socket stays open,
                    // which leaves the client to its own timeout.
                    stalls_.removeAt(i);
                    return; // no answer ever comes
                }
        }
        // A throttled request does not reach the router and leaves sessions and tokens unchanged.
        Answer a;
        if (throttled) {
            a = *throttled;
        } else {
            QMutexLocker lock(&mutex_);
            // Without a bearer token this is empty, which matches no issued token.
            QByteArray bearer = authorization.startsWith("Bearer ") ? authorization.mid(7) : QByteArray();
            a = route(method, path, QUrlQuery(url), QString::fromLatin1(bearer), body, headers);
        }
        // The request has taken effect but the client does not know it. An invoice sent again
        // after this is judged a duplicate, with the first one's KSeF number in the answer.
        if (cutAfter) {
            s->abort();
            return;
        }
        // A status without an entry, such as 403, goes out with the word "Error"; clients are
        // expected to go by the number.
        static const QMap<int, QByteArray> reasons{{200, "OK"}, {201, "Created"}, {202, "Accepted"}, {204, "No Content"},
                                                   {400, "Bad Request"}, {401, "Unauthorized"}, {404, "Not Found"},
                                                   {429, "Too Many Requests"}};
        QByteArray out = "HTTP/1.1 " + QByteArray::number(a.status) + ' ' + reasons.value(a.status, "Error") + "\r\n";
        out += "Content-Type: " + a.contentType + "\r\nContent-Length: " + QByteArray::number(a.body.size()) + "\r\n";
        for (const auto &[name, value] : a.headers)
            out += name + ": " + value + "\r\n";
        // Each connection carries one answer. disconnectFromHost closes only after the pending
        // bytes are written, whereas abort above drops them.
        out += "Connection: close\r\n\r\n" + a.body;
        s->write(out);
        s->disconnectFromHost();
    }

    // Expiry is judged at the moment of the request, so a token issued with a lifetime of 0 is
    // refused from the start.
    bool accessOk(const QString &bearer) const
    {
        const auto it = access_.find(bearer);
        return it != access_.end() && it.value() > QDateTime::currentDateTimeUtc();
    }

    // Called with mutex_ held, which is not recursive, so nothing reached from here may lock it
    // again. The order of branches matters: those above the access check bring their own proof,
    // and narrower paths stand before wider patterns that would also fit.
    Answer route(const QString &method, const QString &path, const QUrlQuery &query, const QString &bearer, const QByteArray &body,
                 const QMap<QByteArray, QByteArray> &headers)
    {
        // A body that is not a JSON object gives an empty one; its fields then read as empty and
        // fail the checks of the handlers.
        const QJsonObject in = QJsonDocument::fromJson(body).object();
        // Empty pieces are skipped, so "/sessions/online/X/invoices" gives four parts, with the
        // reference X at index 2.
        const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        // A part of a batch package, to the storage address the session gave (no token: the
        // address is the permission), with the headers it named.
        if (method == QLatin1String("PUT") && parts.size() == 3 && parts[0] == QLatin1String("storage")) {
            auto b = batches_.find(parts[1]);
            // Text that is not a number gives 0 and is refused by the range check. Ordinals start
            // at 1, so part 1 is described by parts[0].
            const int ordinal = parts[2].toInt();
            if (b == batches_.end() || b->closed || ordinal < 1 || ordinal > b->parts.size()
                || query.queryItemValue(QStringLiteral("sig")) != b->fileHash.left(8))
                return exception(403, 21405, QStringLiteral("Brak dostępu."), {QStringLiteral("Nieprawidłowy adres części paczki.")});
            // Size and hash are those of the encrypted bytes as they arrived; a part that differs
            // is not stored.
            if (headers.value("x-ms-blob-type") != "BlockBlob" || body.size() != b->parts[ordinal - 1].first
                || ksef::sha256Base64(body) != b->parts[ordinal - 1].second)
                return exception(400, 21405, QStringLiteral("Błąd walidacji danych wejściowych."),
                                 {QStringLiteral("Część paczki nie zgadza się z deklaracją.")});
            // Stored under its ordinal; the parts are decrypted only when the session is closed.
            b->received.insert(ordinal, body);
            Answer a;
            a.status = 201;
            return a;
        }
        if (method == QLatin1String("GET") && path == QLatin1String("/security/public-key-certificates")) {
            // The identifier is the SHA-256 of the DER certificate in Base64. One certificate is
            // offered for both uses, so tokens and symmetric keys are opened with the same private
            // key.
            const QString id = QString::fromLatin1(QCryptographicHash::hash(keys_.certificate, QCryptographicHash::Sha256).toBase64());
            return json(200, QJsonArray{QJsonObject{{QStringLiteral("certificate"), QString::fromLatin1(keys_.certificate.toBase64())},
                                                    {QStringLiteral("certificateId"), id},
                                                    {QStringLiteral("publicKeyId"), id},
                                                    {QStringLiteral("validFrom"), iso(QDateTime::currentDateTimeUtc().addDays(-1))},
                                                    {QStringLiteral("validTo"), iso(QDateTime::currentDateTimeUtc().addDays(30))},
                                                    {QStringLiteral("usage"), QJsonArray{QStringLiteral("KsefTokenEncryption"),
                                                                                         QStringLiteral("SymmetricKeyEncryption")}}}});
        }
        if (method == QLatin1String("POST") && path == QLatin1String("/auth/challenge")) {
            const QDateTime now = QDateTime::currentDateTimeUtc();
            const QString challenge = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("-CR-")
                + uuid().remove(QLatin1Char('-')).left(20).toUpper();
            // The same millisecond value goes to the client as timestampMs and must come back
            // inside the encrypted token.
            challenges_.insert(challenge, now.toMSecsSinceEpoch());
            return json(200, QJsonObject{{QStringLiteral("challenge"), challenge}, {QStringLiteral("timestamp"), iso(now)},
                                         {QStringLiteral("timestampMs"), now.toMSecsSinceEpoch()},
                                         {QStringLiteral("clientIp"), QStringLiteral("127.0.0.1")}});
        }
        if (method == QLatin1String("POST") && path == QLatin1String("/auth/ksef-token")) {
            const QString challenge = in.value(QStringLiteral("challenge")).toString();
            const QJsonObject context = in.value(QStringLiteral("contextIdentifier")).toObject();
            // Only a malformed request is refused at once. A wrong token still gets 202 with a
            // reference, and its fault shows when the status is asked.
            if (!challenges_.contains(challenge) || context.value(QStringLiteral("type")).toString() != QLatin1String("Nip")
                || in.value(QStringLiteral("encryptedToken")).toString().isEmpty())
                return exception(400, 21405, QStringLiteral("Błąd walidacji danych wejściowych."),
                                 {QStringLiteral("Nieprawidłowe wyzwanie lub kontekst.")});
            const auto plain = keys_.decrypt(QByteArray::fromBase64(in.value(QStringLiteral("encryptedToken")).toString().toLatin1()));
            Auth auth;
            auth.operationToken = QStringLiteral("op.") + uuid();
            // take() removes the challenge, so it serves one login. With the token "abc" and a
            // challenge of 1700000000000 the client must have encrypted "abc|1700000000000".
            const QString expected = token_ + QLatin1Char('|') + QString::number(challenges_.take(challenge));
            // A right token with a wrong time is told apart from a wrong token by comparing the
            // text before the bar. The company is checked last, so 415 means that the token itself
            // was right.
            if (!plain)
                auth.code = 450, auth.detail = QStringLiteral("Nieprawidłowy token");
            else if (QString::fromUtf8(*plain) != expected)
                auth.code = 450, auth.detail = QString::fromUtf8(*plain).section(QLatin1Char('|'), 0, 0) == token_
                    ? QStringLiteral("Nieprawidłowy czas tokena") : QStringLiteral("Nieprawidłowy token");
            else if (context.value(QStringLiteral("value")).toString() != nip_)
                auth.code = 415, auth.detail = QStringLiteral("Brak przypisanych uprawnień");
            else
                auth.code = 200;
            const QString reference = QStringLiteral("20260101-AU-") + uuid().remove(QLatin1Char('-')).left(20).toUpper();
            auths_.insert(reference, auth);
            return json(202, QJsonObject{{QStringLiteral("referenceNumber"), reference},
                                         {QStringLiteral("authenticationToken"),
                                          QJsonObject{{QStringLiteral("token"), auth.operationToken},
                                                      {QStringLiteral("validUntil"), iso(QDateTime::currentDateTimeUtc().addSecs(900))}}}});
        }
        if (method == QLatin1String("GET") && parts.size() == 2 && parts[0] == QLatin1String("auth")) {
            // The bearer here is the operation token of this very login, not an access token.
            auto it = auths_.find(parts[1]);
            if (it == auths_.end() || it->operationToken != bearer)
                return unauthorized();
            // The first question is answered with 100, so a client has to ask again; the verdict
            // was settled at login and is only withheld.
            const bool first = it->polls++ == 0;
            const int code = first ? 100 : it->code;
            static const QMap<int, QString> texts{{100, QStringLiteral("Uwierzytelnianie w toku")},
                                                  {200, QStringLiteral("Uwierzytelnianie zakończone sukcesem")},
                                                  {415, QStringLiteral("Uwierzytelnianie zakończone niepowodzeniem")},
                                                  {450, QStringLiteral("Uwierzytelnianie zakończone niepowodzeniem z powodu błędnego tokenu")}};
            return json(200, QJsonObject{{QStringLiteral("startDate"), iso(QDateTime::currentDateTimeUtc())},
                                         {QStringLiteral("authenticationMethod"), QStringLiteral("Token")},
                                         {QStringLiteral("status"),
                                          QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("description"), texts.value(code)},
                                                      {QStringLiteral("details"), first || it->detail.isEmpty()
                                                                                      ? QJsonArray() : QJsonArray{it->detail}}}}});
        }
        if (method == QLatin1String("POST") && path == QLatin1String("/auth/token/redeem")) {
            // Works once and only for a login that ended with 200. The operation token is
            // exchanged for an access token and a refresh token.
            for (Auth &auth : auths_)
                if (auth.operationToken == bearer && auth.code == 200 && !auth.redeemed) {
                    // A second exchange finds no entry and gets 400, not 401.
                    auth.redeemed = true;
                    return json(200, QJsonObject{{QStringLiteral("accessToken"), newAccess()},
                                                 {QStringLiteral("refreshToken"), newRefresh()}});
                }
            return exception(400, 21405, QStringLiteral("Błąd walidacji danych wejściowych."),
                             {QStringLiteral("Token uwierzytelniania został już wykorzystany lub jest nieważny.")});
        }
        if (method == QLatin1String("POST") && path == QLatin1String("/auth/token/refresh")) {
            // The refresh token stays in the set and can be used again. Access tokens issued
            // before remain valid until their own expiry.
            if (!refresh_.contains(bearer))
                return unauthorized();
            ++refreshes_;
            return json(200, QJsonObject{{QStringLiteral("accessToken"), newAccess()}});
        }
        // Everything below needs a valid access token.
        if (!accessOk(bearer))
            return unauthorized();
        if (method == QLatin1String("POST") && path == QLatin1String("/sessions/batch")) {
            const QJsonObject form = in.value(QStringLiteral("formCode")).toObject();
            const QJsonObject enc = in.value(QStringLiteral("encryption")).toObject();
            const QJsonObject file = in.value(QStringLiteral("batchFile")).toObject();
            // The symmetric key travels encrypted for the published certificate; the
            // initialization vector is only Base64.
            const auto key = keys_.decrypt(QByteArray::fromBase64(enc.value(QStringLiteral("encryptedSymmetricKey")).toString().toLatin1()));
            Batch b;
            b.iv = QByteArray::fromBase64(enc.value(QStringLiteral("initializationVector")).toString().toLatin1());
            b.fileSize = file.value(QStringLiteral("fileSize")).toInteger();
            b.fileHash = file.value(QStringLiteral("fileHash")).toString();
            const QJsonArray declared = file.value(QStringLiteral("fileParts")).toArray();
            // Ordinals must run 1, 2, 3 in the order declared. A wrong one empties the list, so
            // the comparison of sizes below fails: for 2, 2 the first clears, the second is added,
            // and 1 part against 2 declared is refused.
            for (int i = 0; i < declared.size(); ++i) {
                const QJsonObject p = declared[i].toObject();
                if (p.value(QStringLiteral("ordinalNumber")).toInt() != i + 1)
                    b.parts.clear();
                else
                    b.parts.append({p.value(QStringLiteral("fileSize")).toInteger(), p.value(QStringLiteral("fileHash")).toString()});
            }
            // The key is tested for presence before its size is read. 32 bytes of key and 16 of
            // vector are what AES-256 with a chained block mode takes.
            if (form.value(QStringLiteral("systemCode")).toString() != QLatin1String("FA (3)") || !key || key->size() != 32
                || b.iv.size() != 16 || b.fileSize <= 0 || b.fileHash.isEmpty() || b.parts.isEmpty() || b.parts.size() != declared.size()
                || declared.size() > 50)
                return exception(400, 21405, QStringLiteral("Błąd walidacji danych wejściowych."),
                                 {QStringLiteral("Nieprawidłowy opis paczki lub klucz szyfrujący.")});
            b.key = *key;
            const QString reference = QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("-SB-")
                + uuid().remove(QLatin1Char('-')).left(20).toUpper();
            // One upload address for each part. The start of the package's hash in the query
            // stands for the permission, and the storage branch compares it with the stored hash.
            QJsonArray uploads;
            for (int i = 1; i <= b.parts.size(); ++i)
                uploads.append(QJsonObject{
                    {QStringLiteral("ordinalNumber"), i},
                    {QStringLiteral("method"), QStringLiteral("PUT")},
                    {QStringLiteral("url"), QStringLiteral("http://127.0.0.1:%1/storage/%2/%3?sig=%4").arg(port_).arg(reference).arg(i).arg(b.fileHash.left(8))},
                    {QStringLiteral("headers"), QJsonObject{{QStringLiteral("x-ms-blob-type"), QStringLiteral("BlockBlob")}}}});
            batches_.insert(reference, b);
            return json(201, QJsonObject{{QStringLiteral("referenceNumber"), reference}, {QStringLiteral("partUploadRequests"), uploads}});
        }
        // Must stand before the interactive close further down: that pattern has the same length
        // and ending and would look this reference up among the interactive sessions.
        if (method == QLatin1String("POST") && parts.size() == 4 && parts[1] == QLatin1String("batch")
            && parts[3] == QLatin1String("close")) {
            auto b = batches_.find(parts[2]);
            if (b == batches_.end() || b->closed)
                return exception(400, 21405, QStringLiteral("Błąd walidacji danych wejściowych."), {QStringLiteral("Sesja nie istnieje.")});
            // From here on further parts and a second close are refused.
            b->closed = true;
            // The whole package is judged within this request, so the results exist before the
            // client receives 204.
            processBatch(parts[2], *b);
            Answer a;
            a.status = 204;
            return a;
        }
        if (method == QLatin1String("GET") && parts.size() == 2 && parts[0] == QLatin1String("sessions")) {
            // Only batch sessions are known to this question; the reference of an interactive
            // session gets the refusal.
            auto b = batches_.find(parts[1]);
            if (b == batches_.end())
                return exception(400, 21405, QStringLiteral("Błąd walidacji danych wejściowych."), {QStringLiteral("Sesja nie istnieje.")});
            // The first question after closing finds it in work.
            const bool working = !b->closed || holdBatches_ || b->polls++ == 0;
            // Counted from the stored verdicts at each question, so the total needs no separate
            // upkeep.
            int successful = 0;
            for (const QString &r : std::as_const(b->invoices))
                successful += invoices_.value(r).code == 200 ? 1 : 0;
            QJsonObject o{{QStringLiteral("status"), QJsonObject{{QStringLiteral("code"), working ? 150 : b->code},
                                                                 {QStringLiteral("description"), working ? QStringLiteral("Trwa przetwarzanie") : b->description}}},
                          {QStringLiteral("dateCreated"), iso(QDateTime::currentDateTimeUtc())},
                          {QStringLiteral("dateUpdated"), iso(QDateTime::currentDateTimeUtc())}};
            // The counts appear only with the final verdict; while the batch is in work the client
            // sees the code 150 alone.
            if (!working) {
                o.insert(QStringLiteral("invoiceCount"), int(b->invoices.size()));
                o.insert(QStringLiteral("successfulInvoiceCount"), successful);
                o.insert(QStringLiteral("failedInvoiceCount"), int(b->invoices.size()) - successful);
            }
            return json(200, o);
        }
        if (method == QLatin1String("GET") && parts.size() == 3 && parts[0] == QLatin1String("sessions")
            && parts[2] == QLatin1String("invoices")) {
            QStringList references;
            // A batch lists its invoices in the package's order. Those of an interactive session
            // come in the order of the map's keys, which is not the order of sending.
            if (const auto b = batches_.constFind(parts[1]); b != batches_.constEnd())
                references = b->invoices;
            else
                for (auto it = invoices_.cbegin(); it != invoices_.cend(); ++it)
                    if (it->session == parts[1])
                        references << it.key();
            // Pages of two, so the continuation is exercised.
            const int from = headers.value("x-continuation-token").toInt();
            // The token is the index of the next page's first invoice, and a missing header reads
            // as 0. Five invoices give pages from 0, 2 and 4 with the tokens "2" and "4", and none
            // after the last.
            QJsonArray listed;
            for (int i = from; i < qMin(int(references.size()), from + 2); ++i)
                listed.append(invoiceJson(references[i], invoices_.value(references[i]), false));
            QJsonObject o{{QStringLiteral("invoices"), listed}};
            if (from + 2 < references.size())
                o.insert(QStringLiteral("continuationToken"), QString::number(from + 2));
            return json(200, o);
        }
        if (method == QLatin1String("POST") && path == QLatin1String("/sessions/online")) {
            const QJsonObject form = in.value(QStringLiteral("formCode")).toObject();
            const QJsonObject enc = in.value(QStringLiteral("encryption")).toObject();
            const auto key = keys_.decrypt(QByteArray::fromBase64(enc.value(QStringLiteral("encryptedSymmetricKey")).toString().toLatin1()));
            const QByteArray iv = QByteArray::fromBase64(enc.value(QStringLiteral("initializationVector")).toString().toLatin1());
            // Stricter than the batch opening: the schema version and the form's value are
            // compared as well as the system code.
            if (form.value(QStringLiteral("systemCode")).toString() != QLatin1String("FA (3)")
                || form.value(QStringLiteral("schemaVersion")).toString() != QLatin1String("1-0E")
                || form.value(QStringLiteral("value")).toString() != QLatin1String("FA") || !key || key->size() != 32 || iv.size() != 16)
                return exception(400, 21405, QStringLiteral("Błąd walidacji danych wejściowych."),
                                 {QStringLiteral("Nieprawidłowy kod formularza lub klucz szyfrujący.")});
            const QString reference = QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("-SO-")
                + uuid().remove(QLatin1Char('-')).left(20).toUpper();
            sessions_.insert(reference, Session{*key, iv, true});
            return json(201, QJsonObject{{QStringLiteral("referenceNumber"), reference},
                                         {QStringLiteral("validUntil"), iso(QDateTime::currentDateTimeUtc().addSecs(12 * 3600))}});
        }
        if (method == QLatin1String("POST") && parts.size() == 4 && parts[0] == QLatin1String("sessions")
            && parts[1] == QLatin1String("online") && parts[3] == QLatin1String("invoices")) {
            // An iterator into the map, handed on by reference; acceptInvoice adds to invoices_
            // only, so it stays valid.
            const auto session = sessions_.find(parts[2]);
            if (session == sessions_.end() || !session->open)
                return exception(400, 21405, QStringLiteral("Błąd walidacji danych wejściowych."),
                                 {QStringLiteral("Sesja nie istnieje lub jest zamknięta.")});
            return acceptInvoice(parts[2], *session, in);
        }
        if (method == QLatin1String("GET") && parts.size() == 4 && parts[0] == QLatin1String("sessions")
            && parts[2] == QLatin1String("invoices")) {
            // The invoice must belong to the session in the path, so a right reference under
            // another session is not found.
            auto it = invoices_.find(parts[3]);
            if (it == invoices_.end() || it->session != parts[1])
                return exception(400, 21405, QStringLiteral("Błąd walidacji danych wejściowych."), {QStringLiteral("Nie znaleziono faktury.")});
            // The first question finds it still in work.
            const bool working = it->polls++ == 0;
            return json(200, invoiceJson(parts[3], *it, working));
        }
        if (method == QLatin1String("GET") && parts.size() == 5 && parts[0] == QLatin1String("sessions")
            && parts[4] == QLatin1String("upo")) {
            // A confirmation exists for accepted invoices alone, whichever kind of session brought
            // them.
            const auto it = invoices_.find(parts[3]);
            if (it == invoices_.end() || it->code != 200)
                return exception(400, 21405, QStringLiteral("Błąd walidacji danych wejściowych."), {QStringLiteral("Brak UPO faktury.")});
            Answer a;
            a.contentType = "application/xml";
            a.body = upo(parts[1], *it);
            return a;
        }
        if (method == QLatin1String("POST") && parts.size() == 4 && parts[3] == QLatin1String("close")) {
            // The entry stays after closing, and closing it again succeeds, unlike a batch, where
            // a second close is refused.
            auto it = sessions_.find(parts[2]);
            if (it == sessions_.end())
                return exception(400, 21405, QStringLiteral("Błąd walidacji danych wejściowych."), {QStringLiteral("Sesja nie istnieje.")});
            it->open = false;
            Answer a;
            a.status = 204;
            return a;
        }
        if (method == QLatin1String("POST") && path == QLatin1String("/invoices/query/metadata")) {
            const QJsonObject range = in.value(QStringLiteral("dateRange")).toObject();
            // Only the dates are compared and both ends belong to the range. An absent "to" leaves
            // it open, but "from" is required.
            const QDate from = QDateTime::fromString(range.value(QStringLiteral("from")).toString(), Qt::ISODate).date();
            const QDate to = QDateTime::fromString(range.value(QStringLiteral("to")).toString(), Qt::ISODate).date();
            if (in.value(QStringLiteral("subjectType")).toString() != QLatin1String("Subject2") || !from.isValid())
                return exception(400, 21405, QStringLiteral("Błąd walidacji danych wejściowych."), {QStringLiteral("Nieprawidłowe filtry.")});
            // An absent or unreadable size reads as 0 and is raised to 10, so the page below is
            // still two records.
            const int size = qBound(10, query.queryItemValue(QStringLiteral("pageSize")).toInt(), 250);
            // Counts pages, not records: the offset 1 with pages of two begins at record 2.
            const int offset = query.queryItemValue(QStringLiteral("pageOffset")).toInt();
            QList<Purchase> matching;
            for (const Purchase &p : std::as_const(purchases_))
                if (p.issued >= from && (!to.isValid() || p.issued <= to))
                    matching << p;
            // Pages of at most two records here, so the paging is exercised.
            const int page = qMin(size, 2);
            QJsonArray invoices;
            // With five matches the offsets 0, 1 and 2 give two, two and one records. hasMore
            // holds for the first two and fails at the third, since 3 * 2 = 6 is not below 5.
            for (int i = offset * page; i < qMin(int(matching.size()), (offset + 1) * page); ++i)
                invoices.append(QJsonObject{{QStringLiteral("ksefNumber"), matching[i].number},
                                            {QStringLiteral("invoiceNumber"), QStringLiteral("Z/%1").arg(i + 1)},
                                            {QStringLiteral("issueDate"), matching[i].issued.toString(Qt::ISODate)},
                                            {QStringLiteral("seller"), QJsonObject{{QStringLiteral("nip"), matching[i].sellerNip}}},
                                            {QStringLiteral("invoiceHash"), ksef::sha256Base64(matching[i].xml)}});
            return json(200, QJsonObject{{QStringLiteral("hasMore"), (offset + 1) * page < matching.size()},
                                         {QStringLiteral("isTruncated"), false},
                                         {QStringLiteral("invoices"), invoices}});
        }
        if (method == QLatin1String("GET") && parts.size() == 3 && parts[0] == QLatin1String("invoices") && parts[1] == QLatin1String("ksef")) {
            // Purchases are searched first, then the company's own accepted invoices. Both are
            // returned as the exact bytes received, so their hash still agrees.
            for (const Purchase &p : std::as_const(purchases_))
                if (p.number == parts[2]) {
                    Answer a;
                    a.contentType = "application/xml";
                    a.body = p.xml;
                    return a;
                }
            for (const Invoice &i : std::as_const(invoices_))
                if (i.code == 200 && i.number == parts[2]) {
                    Answer a;
                    a.contentType = "application/xml";
                    a.body = i.xml;
                    return a;
                }
            return exception(400, 21165, QStringLiteral("Faktura o podanym identyfikatorze nie istnieje."), {parts[2]});
        }
        // Reached only with a valid access token; without one an unknown path is answered with
        // 401.
        return exception(404, 21405, QStringLiteral("Nieznana ścieżka."), {path});
    }

    Answer acceptInvoice(const QString &sessionRef, const Session &session, const QJsonObject &in);
    // The checks of an invoice's file once decrypted: the schema, the seller, the buyer's NIP, a
    // duplicate; a KSeF number when all pass.
    void judge(Invoice &i, const QByteArray &plain);
    // A closed batch session's package: parts decrypted and joined, checked against the
    // declaration, unpacked, each invoice judged.
    void processBatch(const QString &reference, Batch &b);
    // Given to refused invoices as well; it identifies the sending, while the KSeF number
    // identifies an accepted invoice.
    QString newInvoiceReference() const
    {
        return QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("-EE-")
            + uuid().remove(QLatin1Char('-')).left(20).toUpper();
    }

    // While working is set the verdict, details and numbers are held back and 150 is shown. The
    // list handler passes false, so a listed invoice shows its verdict at once.
    static QJsonObject invoiceJson(const QString &reference, const Invoice &i, bool working)
    {
        QJsonObject st{{QStringLiteral("code"), working ? 150 : i.code},
                       {QStringLiteral("description"), working ? QStringLiteral("Trwa przetwarzanie") : i.description}};
        if (!working && !i.details.isEmpty())
            st.insert(QStringLiteral("details"), QJsonArray::fromStringList(i.details));
        if (!working && !i.original.isEmpty())
            st.insert(QStringLiteral("extensions"), QJsonObject{{QStringLiteral("originalKsefNumber"), i.original}});
        QJsonObject o{{QStringLiteral("ordinalNumber"), i.ordinal}, {QStringLiteral("referenceNumber"), reference},
                      {QStringLiteral("invoiceHash"), i.hash}, {QStringLiteral("invoicingDate"), iso(i.acquired)},
                      {QStringLiteral("status"), st}};
        if (!i.fileName.isEmpty())
            o.insert(QStringLiteral("invoiceFileName"), i.fileName);
        // The KSeF number goes out only with 200, so a client cannot take one from a refused
        // invoice.
        if (!working && i.code == 200) {
            o.insert(QStringLiteral("ksefNumber"), i.number);
            o.insert(QStringLiteral("invoiceNumber"), i.invoiceNumber);
            o.insert(QStringLiteral("acquisitionDate"), iso(i.acquired));
        }
        return o;
    }

    QByteArray upo(const QString &session, const Invoice &i) const
    {
        // The values are filled in by a single arg() call, so a percent sign inside an invoice
        // number is not taken for a placeholder. The number is escaped because it may hold
        // characters reserved in XML.
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                              "<Potwierdzenie xmlns=\"http://upo.schematy.mf.gov.pl/KSeF/v4-3\">\n"
                              "\t<NazwaPodmiotuPrzyjmujacego>Ministerstwo Finansów - środowisko testowe (TE)</NazwaPodmiotuPrzyjmujacego>\n"
                              "\t<NumerReferencyjnySesji>%1</NumerReferencyjnySesji>\n"
                              "\t<Uwierzytelnienie><IdKontekstu><Nip>%2</Nip></IdKontekstu></Uwierzytelnienie>\n"
                              "\t<NazwaStrukturyLogicznej>Schemat_FA(3)_v1-0E.xsd</NazwaStrukturyLogicznej>\n"
                              "\t<KodFormularza>FA (3)</KodFormularza>\n"
                              "\t<Dokument>\n\t\t<NipSprzedawcy>%2</NipSprzedawcy>\n"
                              "\t\t<NumerKSeFDokumentu>%3</NumerKSeFDokumentu>\n\t\t<NumerFaktury>%4</NumerFaktury>\n"
                              "\t\t<DataNadaniaNumeruKSeF>%5</DataNadaniaNumeruKSeF>\n\t\t<SkrotDokumentu>%6</SkrotDokumentu>\n"
                              "\t\t<TrybWysylki>Online</TrybWysylki>\n\t</Dokument>\n</Potwierdzenie>\n")
            .arg(session, nip_, i.number, i.invoiceNumber.toHtmlEscaped(), iso(i.acquired), i.hash)
            .toUtf8();
    }

    QJsonObject newAccess()
    {
        const QString t = QStringLiteral("acc.") + uuid();
        // The lifetime is read when the token is issued; changing it later leaves existing tokens
        // as they are.
        const QDateTime until = QDateTime::currentDateTimeUtc().addSecs(accessLifetime_);
        access_.insert(t, until);
        return {{QStringLiteral("token"), t}, {QStringLiteral("validUntil"), iso(until)}};
    }
    QJsonObject newRefresh()
    {
        const QString t = QStringLiteral("ref.") + uuid();
        refresh_.insert(t);
        return {{QStringLiteral("token"), t}, {QStringLiteral("validUntil"), iso(QDateTime::currentDateTimeUtc().addDays(7))}};
    }

    // A login in progress, found by its reference. The operation token is the bearer for asking
    // the status and for the exchange.
    struct Auth {
        QString operationToken, detail;
        // Decided when the encrypted token is opened, before the first status question.
        int code = 0;
        int polls = 0;
        bool redeemed = false;
    };
    struct Throttle {
        QString pathPart;
        int count = 0, seconds = 1;
    };

    QString nip_, token_;
    Keys keys_;
    QTcpServer *server_ = nullptr;
    // Written once by listen before the constructor returns, so address() reads it without the
    // mutex.
    quint16 port_ = 0;
    // Touched in the service's thread only, hence outside the mutex.
    QMap<QTcpSocket *, QByteArray> buffers_;
    // Guards the members below, which both threads use.
    mutable QMutex mutex_;
    QStringList log_;
    // The challenge and its time in milliseconds; an entry disappears when a login uses it.
    QMap<QString, qint64> challenges_;
    QMap<QString, Auth> auths_;
    QMap<QString, QDateTime> access_;
    QSet<QString> refresh_;
    QMap<QString, Session> sessions_;
    QMap<QString, Batch> batches_;
    // Invoices of both kinds of session, accepted or refused, by their reference.
    QMap<QString, Invoice> invoices_;
    QMap<QString, QString> issued_; // seller NIP + invoice number -> KSeF number
    QList<Purchase> purchases_;
    // A planned break of the connection; used tells one already met from one still waiting for its
    // path.
    struct Cut {
        QString pathPart;
        bool afterProcessing = false;
        bool used = false;
    };
    QList<Cut> cuts_;
    QStringList stalls_;
    QList<Throttle> throttles_;
    int accessLifetime_ = 3600;
    bool holdBatches_ = false;
    int refreshes_ = 0;
    // One counter for accepted invoices and planted purchases. Their numbers start from different
    // bases, so the two ranges stay apart.
    int serial_ = 0;
};

} // namespace qx::test

namespace qx::test {

// Two kinds of refusal: an envelope that disagrees with its encrypted content gets 400 and leaves
// no trace, while a fault inside is stored as the invoice's verdict and the client still receives
// 202 with a reference.
Answer FakeKsefService::Impl::acceptInvoice(const QString &sessionRef, const Session &session, const QJsonObject &in)
{
    const QByteArray encrypted = QByteArray::fromBase64(in.value(QStringLiteral("encryptedInvoiceContent")).toString().toLatin1());
    // These fields describe the encrypted bytes; invoiceSize and invoiceHash describe the plain
    // file and can be compared only after decryption.
    if (encrypted.isEmpty() || in.value(QStringLiteral("encryptedInvoiceSize")).toInteger() != encrypted.size()
        || in.value(QStringLiteral("encryptedInvoiceHash")).toString() != ksef::sha256Base64(encrypted))
        return exception(400, 21405, QStringLiteral("Błąd walidacji danych wejściowych."),
                         {QStringLiteral("Skrót lub rozmiar zaszyfrowanej faktury nie zgadza się z treścią.")});
    Invoice i;
    i.session = sessionRef;
    // Must be set before judge, which puts this day into the KSeF number.
    i.acquired = QDateTime::currentDateTimeUtc();
    i.hash = in.value(QStringLiteral("invoiceHash")).toString();
    // The session's key and vector are used for each of its invoices.
    const auto plain = ksef::aesDecrypt(session.key, session.iv, encrypted);
    if (!plain) {
        i.code = 435;
        i.description = QStringLiteral("Błąd odszyfrowania pliku");
    } else if (in.value(QStringLiteral("invoiceSize")).toInteger() != plain->size() || i.hash != ksef::sha256Base64(*plain)) {
        i.code = 430;
        i.description = QStringLiteral("Błąd weryfikacji pliku faktury");
        i.details << QStringLiteral("Skrót lub rozmiar faktury nie zgadza się z jej treścią.");
    } else {
        judge(i, *plain);
    }
    const QString reference = newInvoiceReference();
    invoices_.insert(reference, i);
    return json(202, QJsonObject{{QStringLiteral("referenceNumber"), reference}});
}

// Works in stages, and the first failure becomes the verdict of the whole batch. Invoices are
// stored only once the archive has been unpacked.
void FakeKsefService::Impl::processBatch(const QString &reference, Batch &b)
{
    // Sets the verdict whatever it is: the last line uses it for success as well.
    auto refuse = [&b](int code, const QString &description) {
        b.code = code;
        b.description = description;
    };
    // Comparing counts is enough, because an upload is accepted only for a declared ordinal and is
    // held once.
    if (b.received.size() != b.parts.size())
        return refuse(440, QStringLiteral("Sesja anulowana: Nie przesłano faktur"));
    QByteArray zip;
    // Each part is decrypted by itself and then joined by ordinal, so the order of arrival has no
    // influence.
    for (int ordinal = 1; ordinal <= b.parts.size(); ++ordinal) {
        const auto plain = ksef::aesDecrypt(b.key, b.iv, b.received.value(ordinal));
        if (!plain)
            return refuse(435, QStringLiteral("Błąd odszyfrowania zaszyfrowanych części archiwum"));
        zip += *plain;
    }
    // Compares the joined archive with what was declared at opening; this catches parts that were
    // each as declared but do not make up the package.
    if (zip.size() != b.fileSize || ksef::sha256Base64(zip) != b.fileHash)
        return refuse(405, QStringLiteral("Błąd weryfikacji poprawności dostarczonych elementów paczki"));
    QString why;
    const auto files = ksef::unzipPackage(zip, &why);
    if (!files)
        return refuse(430, QStringLiteral("Błąd dekompresji pierwotnego archiwum"));
    int accepted = 0;
    for (int n = 0; n < files->size(); ++n) {
        Invoice i;
        i.session = reference;
        i.acquired = QDateTime::currentDateTimeUtc();
        i.fileName = files->at(n).name;
        i.ordinal = n + 1;
        // Computed here, since a batch declares hashes for the package and its parts but not for
        // single invoices.
        i.hash = ksef::sha256Base64(files->at(n).content);
        judge(i, files->at(n).content);
        accepted += i.code == 200 ? 1 : 0;
        const QString invoiceReference = newInvoiceReference();
        // Stored whatever the verdict, so the batch's list covers each file of the package.
        invoices_.insert(invoiceReference, i);
        b.invoices << invoiceReference;
    }
    // One accepted invoice is enough for the batch to succeed: of three files with one accepted,
    // the batch has 200 and reports 1 successful and 2 failed. A list without files ends here too.
    if (accepted == 0)
        return refuse(445, QStringLiteral("Błąd weryfikacji, brak poprawnych faktur"));
    refuse(200, QStringLiteral("Sesja wsadowa przetworzona pomyślnie"));
}

// The checks run from the schema to the duplicate, and the first that fails gives the verdict. The
// caller sets acquired and hash beforehand.
void FakeKsefService::Impl::judge(Invoice &i, const QByteArray &plain)
{
    if (const QString schema = SchemaValidator::ksefInvoiceErrors(plain); !schema.isEmpty()) {
        i.code = 450;
        i.description = QStringLiteral("Błąd weryfikacji semantyki dokumentu faktury");
        i.details << schema;
    } else {
        // Both parties carry an element of this name, so the search is bound to the parent. The
        // invoice's number is looked for anywhere.
        const QString seller = textOf(plain, QStringLiteral("Podmiot1"), QStringLiteral("NIP"));
        const QString buyer = textOf(plain, QStringLiteral("Podmiot2"), QStringLiteral("NIP"));
        i.invoiceNumber = textOf(plain, QString(), QStringLiteral("P_2"));
        // Only accepted invoices enter issued_ under this key, so a refused invoice can be
        // corrected and sent again with the same number.
        const QString key = seller + QLatin1Char('|') + i.invoiceNumber;
        // The seller must be the company the service was made for.
        if (seller != nip_) {
            i.code = 410;
            i.description = QStringLiteral("Nieprawidłowy zakres uprawnień");
        } else if (!buyer.isEmpty() && !nipValid(buyer)) {
            // A buyer without a NIP passes; only a number that is present is checked.
            i.code = 450;
            i.description = QStringLiteral("Błąd weryfikacji semantyki dokumentu faktury");
            i.details << QStringLiteral("Nieprawidłowy NIP nabywcy: %1").arg(buyer);
        } else if (issued_.contains(key)) {
            i.code = 440;
            i.description = QStringLiteral("Duplikat faktury");
            i.original = issued_.value(key);
        } else {
            i.code = 200;
            i.description = QStringLiteral("Sukces");
            // Ten digits of NIP, eight of date and twelve hexadecimal digits with two hyphens make
            // 32 characters. The first serial gives 000100000001, the tenth 00010000000A. The
            // checksum is taken over these 32 and appended.
            const QString first32 = QStringLiteral("%1-%2-%3").arg(nip_, i.acquired.toString(QStringLiteral("yyyyMMdd")))
                                        .arg(QStringLiteral("%1").arg(0x0100000000ULL + quint64(++serial_), 12, 16, QLatin1Char('0')).toUpper());
            i.number = first32 + QLatin1Char('-') + KsefState::checksum(first32);
            i.xml = plain;
            issued_.insert(key, i.number);
        }
    }
}

// The object is moved before its server exists, so the sockets belong to the new thread. The
// blocking call returns after listen, which makes the port known as soon as the constructor ends.
FakeKsefService::FakeKsefService(const QString &nip, const QString &ksefToken)
    : impl_(std::make_unique<Impl>(nip, ksefToken)), thread_(new QThread)
{
    impl_->moveToThread(thread_);
    thread_->start();
    QMetaObject::invokeMethod(impl_.get(), [this] { impl_->listen(); }, Qt::BlockingQueuedConnection);
}

// The server is deleted in its own thread first, then the event loop ends and is waited for; impl_
// is freed afterwards, when no handler can run. Called from the service's own thread, the blocking
// call would deadlock.
FakeKsefService::~FakeKsefService()
{
    QMetaObject::invokeMethod(impl_.get(), [this] { impl_->stop(); }, Qt::BlockingQueuedConnection);
    thread_->quit();
    thread_->wait();
    delete thread_;
}

QString FakeKsefService::address() const { return QStringLiteral("http://127.0.0.1:%1/v2").arg(impl_->port_); }

// The path is matched without the version prefix, as a part of the text. The request after the
// last counted one is answered normally.
void FakeKsefService::throttle(const QString &pathPart, int count, int retryAfterSeconds)
{
    QMutexLocker lock(&impl_->mutex_);
    impl_->throttles_.append({pathPart, count, retryAfterSeconds});
}

// With afterProcessing the request takes effect and only its answer is lost; without it the
// service does not act at all.
void FakeKsefService::cut(const QString &pathPart, bool afterProcessing)
{
    QMutexLocker lock(&impl_->mutex_);
    impl_->cuts_.append({pathPart, afterProcessing, false});
}

// Each call holds one request, so two calls for a path hold two.
void FakeKsefService::stall(const QString &pathPart)
{
    QMutexLocker lock(&impl_->mutex_);
    impl_->stalls_ << pathPart;
}

// Held questions are not counted, so after the release a closed batch still answers once that it
// is in work.
void FakeKsefService::holdBatches(bool held)
{
    QMutexLocker lock(&impl_->mutex_);
    impl_->holdBatches_ = held;
}

void FakeKsefService::setAccessLifetime(int seconds)
{
    QMutexLocker lock(&impl_->mutex_);
    impl_->accessLifetime_ = seconds;
}

// The file is stored without being judged. The base differs from that of accepted invoices: with
// the serial 2 the digits are 000200000002.
QString FakeKsefService::addPurchase(const QString &sellerNip, const QDate &issued, const QByteArray &xml)
{
    QMutexLocker lock(&impl_->mutex_);
    const QString first32 = QStringLiteral("%1-%2-%3").arg(sellerNip, issued.toString(QStringLiteral("yyyyMMdd")))
                                .arg(QStringLiteral("%1").arg(0x0200000000ULL + quint64(++impl_->serial_), 12, 16, QLatin1Char('0')).toUpper());
    const QString number = first32 + QLatin1Char('-') + KsefState::checksum(first32);
    impl_->purchases_.append({number, sellerNip, issued, xml});
    return number;
}

// The space after the method makes it match as a whole word. Retries are counted separately, since
// each request has its own line in the log.
int FakeKsefService::requests(const QString &method, const QString &pathPart) const
{
    QMutexLocker lock(&impl_->mutex_);
    int n = 0;
    for (const QString &l : std::as_const(impl_->log_))
        if (l.startsWith(method + QLatin1Char(' ')) && l.contains(pathPart))
            ++n;
    return n;
}

// The order is that of the invoices' references, not that of acceptance, so compare it as a set or
// sort it.
QStringList FakeKsefService::acceptedNumbers() const
{
    QMutexLocker lock(&impl_->mutex_);
    QStringList numbers;
    for (const Impl::Invoice &i : std::as_const(impl_->invoices_))
        if (i.code == 200)
            numbers << i.number;
    return numbers;
}

// Gives the decrypted file exactly as it was judged. Planted purchases are not searched, and an
// unknown number gives empty bytes.
QByteArray FakeKsefService::invoiceBytes(const QString &ksefNumber) const
{
    QMutexLocker lock(&impl_->mutex_);
    for (const Impl::Invoice &i : std::as_const(impl_->invoices_))
        if (i.number == ksefNumber)
            return i.xml;
    return {};
}

// Counts interactive sessions alone; an unclosed batch does not show here.
int FakeKsefService::openSessions() const
{
    QMutexLocker lock(&impl_->mutex_);
    int n = 0;
    for (const Session &s : std::as_const(impl_->sessions_))
        n += s.open ? 1 : 0;
    return n;
}

// Entries are kept after closing, so this is the number ever opened.
int FakeKsefService::batchesOpened() const
{
    QMutexLocker lock(&impl_->mutex_);
    return int(impl_->batches_.size());
}

int FakeKsefService::sessionsOpened() const
{
    QMutexLocker lock(&impl_->mutex_);
    return int(impl_->sessions_.size());
}

// Counts only refreshes that were granted; an attempt with an unknown token leaves it unchanged.
int FakeKsefService::refreshes() const
{
    QMutexLocker lock(&impl_->mutex_);
    return impl_->refreshes_;
}

} // namespace qx::test
