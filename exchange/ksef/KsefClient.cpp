/*
 * Talks to KSeF over HTTP: signs in, sends invoices singly or as a package, follows their
 * processing and fetches purchase invoices. authenticate must succeed first, since it obtains the
 * tokens; ensureAccess then renews the access token when needed. Single sending runs
 * openOnlineSession, sendInvoice, waitForInvoice and closeSession, and leans on the session
 * number, key and vector kept in the object. sendBatch makes its whole round in one call and
 * returns a session number for waitForSession and sessionInvoices. A failure gives false or an
 * empty result, with the reason in error.
 */
#include "exchange/ksef/KsefClient.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QUrl>

namespace qx::ksef {

namespace {

// The form the service's invoices are written in: FA (3).
const char *const kSystemCode = "FA (3)";
const char *const kSchemaVersion = "1-0E";
const char *const kFormValue = "FA";

// Returns false so that a bool method can set the reason and leave in one statement; methods with
// other results call it and then return their own empty value. error may be null.
bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

QByteArray json(const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

QString str(const QJsonValue &v) { return v.toString(); }

// A missing or malformed date becomes an invalid QDateTime, which serviceKey and ensureAccess take
// as no limit.
QDateTime dateTime(const QJsonValue &v) { return QDateTime::fromString(v.toString(), Qt::ISODateWithMs); }

// Percent-encodes a reference before it goes into an address, so a slash or question mark in it
// cannot change the path.
QString path(const QString &text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); }

QJsonObject formCode()
{
    return {{QStringLiteral("systemCode"), QLatin1String(kSystemCode)},
            {QStringLiteral("schemaVersion"), QLatin1String(kSchemaVersion)},
            {QStringLiteral("value"), QLatin1String(kFormValue)}};
}

// Puts the details after the description: "Błąd" with details "a" and "b" gives "Błąd: a; b".
// Blank details are dropped.
QString statusText(const QJsonObject &status)
{
    QString text = status.value(QStringLiteral("description")).toString().trimmed();
    QStringList details;
    for (const QJsonValue &d : status.value(QStringLiteral("details")).toArray())
        if (!d.toString().trimmed().isEmpty())
            details << d.toString().trimmed();
    if (!details.isEmpty())
        text += QStringLiteral(": ") + details.join(QStringLiteral("; "));
    return text;
}

// Reads both the answer about one invoice and an entry of a session's list. Fields absent from the
// JSON become empty text, an invalid date or code 0.
Client::InvoiceStatus invoiceStatusOf(const QJsonObject &o)
{
    const QJsonObject s = o.value(QStringLiteral("status")).toObject();
    Client::InvoiceStatus st;
    st.code = s.value(QStringLiteral("code")).toInt();
    st.description = statusText(s);
    st.ksefNumber = str(o.value(QStringLiteral("ksefNumber")));
    st.acquired = dateTime(o.value(QStringLiteral("acquisitionDate")));
    st.invoiceHash = str(o.value(QStringLiteral("invoiceHash")));
    st.originalKsefNumber = str(s.value(QStringLiteral("extensions")).toObject().value(QStringLiteral("originalKsefNumber")));
    st.reference = str(o.value(QStringLiteral("referenceNumber")));
    st.fileName = str(o.value(QStringLiteral("invoiceFileName")));
    return st;
}

} // namespace

Client::Client(const Settings &settings, Connection &connection) : settings_(settings), http_(connection) {}

Client::~Client() = default;

// Asks for the certificates anew at each call, so a key the service has replaced is picked up at
// the next sign-in or session. It needs no token, which is why authenticate can use it first.
PublicKey Client::serviceKey(const char *usage, QString *keyId, QString *error)
{
    const auto r = http_.call("GET", QStringLiteral("/security/public-key-certificates"), {}, {}, {200});
    if (!r.ok()) {
        fail(error, r.error);
        return nullptr;
    }
    // The newest certificate valid now that serves the usage.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QJsonObject best;
    for (const QJsonValue &v : r.json.array()) {
        const QJsonObject c = v.toObject();
        // A certificate may list several usages: signing in looks for KsefTokenEncryption,
        // sessions for SymmetricKeyEncryption.
        if (!c.value(QStringLiteral("usage")).toArray().contains(QLatin1String(usage)))
            continue;
        const QDateTime from = dateTime(c.value(QStringLiteral("validFrom"))), to = dateTime(c.value(QStringLiteral("validTo")));
        // A bound that is missing or unreadable does not exclude the certificate.
        if ((from.isValid() && from > now) || (to.isValid() && to < now))
            continue;
        // Of two valid certificates starting on 1 January and 1 June, the June one is taken
        // whatever their order in the list; with equal starts the first one stays.
        if (best.isEmpty() || dateTime(best.value(QStringLiteral("validFrom"))) < from)
            best = c;
    }
    if (best.isEmpty()) {
        fail(error, QStringLiteral("KSeF nie podał ważnego certyfikatu klucza publicznego (%1)").arg(QLatin1String(usage)));
        return nullptr;
    }
    // Callers send this id along with the encrypted data, so the service can tell which of its
    // keys was used.
    if (keyId)
        *keyId = str(best.value(QStringLiteral("publicKeyId")));
    return publicKeyOfCertificate(QByteArray::fromBase64(best.value(QStringLiteral("certificate")).toString().toLatin1()), error);
}

// Signs in by steps that each need the one before: the public key, a challenge, the encrypted
// token, the wait for the operation to end, and the exchange of the operation token for the access
// and refresh tokens.
bool Client::authenticate(const QString &ksefToken, QString *error)
{
    // The old tokens go first, so a failed sign-in leaves the client signed out instead of working
    // on under an earlier one.
    access_.clear();
    refresh_.clear();
    if (settings_.nip.size() != 10)
        return fail(error, QStringLiteral("Brak NIP firmy (10 cyfr) w danych firmy: KSeF go wymaga"));
    QString keyId;
    const PublicKey key = serviceKey("KsefTokenEncryption", &keyId, error);
    if (!key)
        return false;
    const auto challenge = http_.call("POST", QStringLiteral("/auth/challenge"), {}, {}, {200});
    if (!challenge.ok())
        return fail(error, challenge.error);
    const QJsonObject c = challenge.json.object();
    const QString challengeText = str(c.value(QStringLiteral("challenge")));
    // Milliseconds are used when given; otherwise they are worked out from the ISO text, so
    // 1970-01-01T00:00:01Z gives 1000.
    const qint64 timestampMs = c.value(QStringLiteral("timestampMs")).toInteger(dateTime(c.value(QStringLiteral("timestamp"))).toMSecsSinceEpoch());
    if (challengeText.isEmpty() || timestampMs <= 0)
        return fail(error, QStringLiteral("KSeF nie podał wyzwania uwierzytelniania"));
    // The encrypted text is the token and the time, such as "abc|1000". The time is the one that
    // came with the challenge, not this computer's clock, because the service matches the two.
    const auto encrypted = rsaOaepEncrypt(key.get(), (ksefToken.trimmed() + QLatin1Char('|') + QString::number(timestampMs)).toUtf8(), error);
    if (!encrypted)
        return false;
    QJsonObject request{{QStringLiteral("challenge"), challengeText},
                        {QStringLiteral("contextIdentifier"),
                         QJsonObject{{QStringLiteral("type"), QStringLiteral("Nip")}, {QStringLiteral("value"), settings_.nip}}},
                        {QStringLiteral("encryptedToken"), QString::fromLatin1(encrypted->toBase64())}};
    if (!keyId.isEmpty())
        request.insert(QStringLiteral("publicKeyId"), keyId);
    const auto init = http_.call("POST", QStringLiteral("/auth/ksef-token"), json(request), {}, {202});
    if (!init.ok())
        return fail(error, init.error);
    const QString reference = str(init.json.object().value(QStringLiteral("referenceNumber")));
    // Serves only to follow and redeem this sign-in; later calls carry the access token it is
    // exchanged for.
    const QString operationToken = str(init.json.object().value(QStringLiteral("authenticationToken")).toObject().value(QStringLiteral("token")));
    if (reference.isEmpty() || operationToken.isEmpty())
        return fail(error, QStringLiteral("KSeF nie podał numeru operacji uwierzytelniania"));
    // Code 100 means still in progress, 200 done, and any other code is a refusal. The limit is
    // tested after the answer, so pollAttempts_ of 3 would give four requests with three pauses
    // between them.
    for (int attempt = 0;; ++attempt) {
        const auto status = http_.call("GET", QStringLiteral("/auth/") + path(reference), {}, operationToken, {200});
        if (!status.ok())
            return fail(error, status.error);
        const QJsonObject s = status.json.object().value(QStringLiteral("status")).toObject();
        const int code = s.value(QStringLiteral("code")).toInt();
        if (code == 200)
            break;
        if (code != 100)
            return fail(error, QStringLiteral("KSeF nie uwierzytelnił firmy (%1): %2").arg(code).arg(statusText(s)));
        if (attempt >= pollAttempts_)
            return fail(error, QStringLiteral("KSeF nie zakończył uwierzytelniania w oczekiwanym czasie"));
        Connection::pause(pollMs_);
    }
    const auto tokens = http_.call("POST", QStringLiteral("/auth/token/redeem"), {}, operationToken, {200});
    if (!tokens.ok())
        return fail(error, tokens.error);
    const QJsonObject t = tokens.json.object();
    access_ = str(t.value(QStringLiteral("accessToken")).toObject().value(QStringLiteral("token")));
    accessUntil_ = dateTime(t.value(QStringLiteral("accessToken")).toObject().value(QStringLiteral("validUntil")));
    refresh_ = str(t.value(QStringLiteral("refreshToken")).toObject().value(QStringLiteral("token")));
    if (access_.isEmpty())
        return fail(error, QStringLiteral("KSeF nie wydał tokena dostępowego"));
    return true;
}

// Gets a new access token for the refresh token. The stored one is replaced only once the answer
// is known to hold a token, so a failed renewal changes nothing. The refresh token itself stays
// the same.
bool Client::refreshAccess(QString *error)
{
    if (refresh_.isEmpty())
        return fail(error, QStringLiteral("Brak uwierzytelnienia w KSeF"));
    const auto r = http_.call("POST", QStringLiteral("/auth/token/refresh"), {}, refresh_, {200});
    if (!r.ok())
        return fail(error, r.error);
    const QJsonObject a = r.json.object().value(QStringLiteral("accessToken")).toObject();
    if (str(a.value(QStringLiteral("token"))).isEmpty())
        return fail(error, QStringLiteral("KSeF nie odnowił tokena dostępowego"));
    access_ = str(a.value(QStringLiteral("token")));
    accessUntil_ = dateTime(a.value(QStringLiteral("validUntil")));
    return true;
}

// Goes before each request that carries access_, also inside loops and after long uploads, because
// the token may run out in between. It does not sign in by itself: without an access token it
// fails. A token with no known end time is used as it is.
bool Client::ensureAccess(QString *error)
{
    if (access_.isEmpty())
        return fail(error, QStringLiteral("Brak uwierzytelnienia w KSeF"));
    // Renewed a minute before it runs out, so no call meets an expired token.
    if (accessUntil_.isValid() && accessUntil_ < QDateTime::currentDateTimeUtc().addSecs(60))
        return refreshAccess(error);
    return true;
}

// Draws a new key and vector for a session, keeps them for the encryption that follows and returns
// the JSON that hands them to the service. The key travels encrypted with the service's public
// key; the vector goes in plain Base64, as it is no secret. Online and batch sessions share these
// fields, so each call replaces the pair of the session before.
std::optional<QJsonObject> Client::newSessionKey(QString *error)
{
    QString keyId;
    const PublicKey key = serviceKey("SymmetricKeyEncryption", &keyId, error);
    if (!key)
        return std::nullopt;
    // 32 bytes make an AES-256 key and 16 bytes are one AES block. The sizes are checked below so
    // that a failed draw cannot lead to a short key.
    sessionKey_ = randomBytes(32);
    sessionIv_ = randomBytes(16);
    if (sessionKey_.size() != 32 || sessionIv_.size() != 16) {
        fail(error, QStringLiteral("Brak liczb losowych do klucza sesji"));
        return std::nullopt;
    }
    const auto encryptedKey = rsaOaepEncrypt(key.get(), sessionKey_, error);
    if (!encryptedKey)
        return std::nullopt;
    QJsonObject encryption{{QStringLiteral("encryptedSymmetricKey"), QString::fromLatin1(encryptedKey->toBase64())},
                           {QStringLiteral("initializationVector"), QString::fromLatin1(sessionIv_.toBase64())}};
    if (!keyId.isEmpty())
        encryption.insert(QStringLiteral("publicKeyId"), keyId);
    return encryption;
}

// Leaves the session number in session_, on which sendInvoice and closeSession work. The key is
// made before the request because the request is what delivers it.
bool Client::openOnlineSession(QString *error)
{
    if (!ensureAccess(error))
        return false;
    const auto encryption = newSessionKey(error);
    if (!encryption)
        return false;
    const QJsonObject request{{QStringLiteral("formCode"), formCode()}, {QStringLiteral("encryption"), *encryption}};
    const auto r = http_.call("POST", QStringLiteral("/sessions/online"), json(request), access_, {200, 201});
    if (!r.ok())
        return fail(error, r.error);
    session_ = str(r.json.object().value(QStringLiteral("referenceNumber")));
    if (session_.isEmpty())
        return fail(error, QStringLiteral("KSeF nie podał numeru sesji"));
    return true;
}

// Needs a session from openOnlineSession, whose key it encrypts with. The reference it returns
// means that the invoice was received, not that it was accepted; the outcome comes from
// waitForInvoice.
std::optional<QString> Client::sendInvoice(const QByteArray &xml, QString *error)
{
    if (session_.isEmpty()) {
        fail(error, QStringLiteral("Brak otwartej sesji KSeF"));
        return std::nullopt;
    }
    if (!ensureAccess(error))
        return std::nullopt;
    const auto encrypted = aesEncrypt(sessionKey_, sessionIv_, xml);
    if (!encrypted) {
        fail(error, QStringLiteral("Nie można zaszyfrować faktury"));
        return std::nullopt;
    }
    // Hash and size are given for both the plain XML and the encrypted bytes, so the service can
    // check the transfer and the decryption separately. The encrypted size counts the bytes before
    // Base64, not the length of the text sent.
    const QJsonObject request{{QStringLiteral("invoiceHash"), sha256Base64(xml)},
                              {QStringLiteral("invoiceSize"), qint64(xml.size())},
                              {QStringLiteral("encryptedInvoiceHash"), sha256Base64(*encrypted)},
                              {QStringLiteral("encryptedInvoiceSize"), qint64(encrypted->size())},
                              {QStringLiteral("encryptedInvoiceContent"), QString::fromLatin1(encrypted->toBase64())}};
    const auto r = http_.call("POST", QStringLiteral("/sessions/online/%1/invoices").arg(path(session_)), json(request), access_, {202});
    if (!r.ok()) {
        fail(error, r.error);
        return std::nullopt;
    }
    const QString reference = str(r.json.object().value(QStringLiteral("referenceNumber")));
    if (reference.isEmpty()) {
        fail(error, QStringLiteral("KSeF nie podał numeru referencyjnego faktury"));
        return std::nullopt;
    }
    return reference;
}

// Takes the session as an argument and not from session_, so an invoice can still be asked about
// after its session was closed, or one that went out in a batch.
std::optional<Client::InvoiceStatus> Client::invoiceStatus(const QString &session, const QString &invoiceReference, QString *error)
{
    if (!ensureAccess(error))
        return std::nullopt;
    const auto r = http_.call("GET", QStringLiteral("/sessions/%1/invoices/%2").arg(path(session), path(invoiceReference)), {},
                              access_, {200});
    if (!r.ok()) {
        fail(error, r.error);
        return std::nullopt;
    }
    const InvoiceStatus st = invoiceStatusOf(r.json.object());
    // An answer without a code reads as 0 and counts as a failure, so waitForInvoice does not go
    // on with an empty status.
    if (st.code == 0) {
        fail(error, QStringLiteral("KSeF nie podał stanu faktury"));
        return std::nullopt;
    }
    return st;
}

// Returns at once on a failure or a finished status. When the attempts run out it gives back the
// last status without setting a reason, so the caller has to test inProgress() before taking the
// result as final.
std::optional<Client::InvoiceStatus> Client::waitForInvoice(const QString &session, const QString &invoiceReference, QString *error)
{
    for (int attempt = 0;; ++attempt) {
        auto st = invoiceStatus(session, invoiceReference, error);
        if (!st || !st->inProgress() || attempt >= pollAttempts_)
            return st;
        Connection::pause(pollMs_);
    }
}

// Hands back the body of the answer as it came, without parsing it.
std::optional<QByteArray> Client::invoiceUpo(const QString &session, const QString &invoiceReference, QString *error)
{
    if (!ensureAccess(error))
        return std::nullopt;
    const auto r = http_.call("GET", QStringLiteral("/sessions/%1/invoices/%2/upo").arg(path(session), path(invoiceReference)), {},
                              access_, {200});
    if (!r.ok()) {
        fail(error, r.error);
        return std::nullopt;
    }
    return r.body;
}

// Sends many invoices as one ZIP: packs and splits it, encrypts the parts, opens a batch session
// that announces their sizes and hashes, uploads them where the service says and closes the
// session. The result is the session number; whether the invoices were accepted is learned from
// waitForSession and sessionInvoices.
std::optional<QString> Client::sendBatch(const QList<PackageFile> &files, QString *error)
{
    if (files.isEmpty()) {
        fail(error, QStringLiteral("Brak faktur do wysłania"));
        return std::nullopt;
    }
    if (!ensureAccess(error))
        return std::nullopt;
    const auto zip = zipPackage(files, error);
    if (!zip)
        return std::nullopt;
    const auto encryption = newSessionKey(error);
    if (!encryption)
        return std::nullopt;
    // Split first and encrypted afterwards, so each part is a complete ciphertext that can be
    // decrypted without the others.
    const QList<QByteArray> plainParts = splitPackage(*zip, partLimit_);
    QList<QByteArray> parts;
    QJsonArray partInfo;
    for (const QByteArray &plain : plainParts) {
        const auto encrypted = aesEncrypt(sessionKey_, sessionIv_, plain);
        if (!encrypted) {
            fail(error, QStringLiteral("Nie można zaszyfrować paczki faktur"));
            return std::nullopt;
        }
        parts << *encrypted;
        // The part is already in the list, so its size is the ordinal: the first part gets 1. Size
        // and hash are those of the encrypted bytes, which are what gets uploaded.
        partInfo.append(QJsonObject{{QStringLiteral("ordinalNumber"), int(parts.size())},
                                    {QStringLiteral("fileSize"), qint64(encrypted->size())},
                                    {QStringLiteral("fileHash"), sha256Base64(*encrypted)}});
    }
    // The outer fileSize and fileHash describe the whole ZIP before encryption, unlike those in
    // fileParts. Swapping the two would make the service's checks fail.
    const QJsonObject request{{QStringLiteral("formCode"), formCode()},
                              {QStringLiteral("batchFile"),
                               QJsonObject{{QStringLiteral("fileSize"), qint64(zip->size())},
                                           {QStringLiteral("fileHash"), sha256Base64(*zip)},
                                           {QStringLiteral("fileParts"), partInfo}}},
                              {QStringLiteral("encryption"), *encryption}};
    const auto r = http_.call("POST", QStringLiteral("/sessions/batch"), json(request), access_, {200, 201});
    if (!r.ok()) {
        fail(error, r.error);
        return std::nullopt;
    }
    const QJsonObject opened = r.json.object();
    const QString session = str(opened.value(QStringLiteral("referenceNumber")));
    if (session.isEmpty()) {
        fail(error, QStringLiteral("KSeF nie podał numeru sesji"));
        return std::nullopt;
    }
    // Each part goes where the service says, with the headers it names (the address carries its
    // own permission: no token goes with it).
    QSet<int> sent;
    for (const QJsonValue &v : opened.value(QStringLiteral("partUploadRequests")).toArray()) {
        const QJsonObject u = v.toObject();
        const int ordinal = u.value(QStringLiteral("ordinalNumber")).toInt();
        // Ordinals count from 1 and the part is taken at ordinal - 1, so this test also keeps the
        // index inside the list. A missing ordinal reads as 0 and is refused.
        if (ordinal < 1 || ordinal > parts.size()) {
            fail(error, QStringLiteral("KSeF podał nieznaną część paczki (%1)").arg(ordinal));
            return std::nullopt;
        }
        QList<std::pair<QByteArray, QByteArray>> headers;
        const QJsonObject given = u.value(QStringLiteral("headers")).toObject();
        for (auto it = given.begin(); it != given.end(); ++it)
            headers.emplaceBack(it.key().toLatin1(), it.value().toString().toLatin1());
        headers.emplaceBack("Content-Type", "application/octet-stream");
        // PUT is used when the service names no method.
        const QString method = str(u.value(QStringLiteral("method"))).isEmpty() ? QStringLiteral("PUT") : str(u.value(QStringLiteral("method")));
        const auto put = http_.upload(method, QUrl(str(u.value(QStringLiteral("url")))), headers, parts[ordinal - 1], {200, 201, 204});
        if (!put.ok()) {
            fail(error, QStringLiteral("Część %1 paczki nie została wysłana: %2").arg(ordinal).arg(put.error));
            return std::nullopt;
        }
        sent.insert(ordinal);
    }
    // Distinct ordinals are counted, so an answer that names part 1 twice and leaves out part 2 is
    // caught: one sent against two parts.
    if (sent.size() != parts.size()) {
        fail(error, QStringLiteral("KSeF nie wskazał, gdzie wysłać wszystkie części paczki"));
        return std::nullopt;
    }
    // Asked again because the uploads may have outlasted the token checked at the start.
    if (!ensureAccess(error))
        return std::nullopt;
    // Closing tells the service that the package is complete and can be processed, so it must come
    // after the last upload.
    const auto closed = http_.call("POST", QStringLiteral("/sessions/batch/%1/close").arg(path(session)), {}, access_, {200, 204});
    if (!closed.ok()) {
        fail(error, closed.error);
        return std::nullopt;
    }
    return session;
}

// Works for online and batch sessions alike, as both are asked about by number. Counts missing
// from the answer read as 0, while a missing code is a failure.
std::optional<Client::SessionStatus> Client::sessionStatus(const QString &session, QString *error)
{
    if (!ensureAccess(error))
        return std::nullopt;
    const auto r = http_.call("GET", QStringLiteral("/sessions/%1").arg(path(session)), {}, access_, {200});
    if (!r.ok()) {
        fail(error, r.error);
        return std::nullopt;
    }
    const QJsonObject o = r.json.object();
    SessionStatus st;
    st.code = o.value(QStringLiteral("status")).toObject().value(QStringLiteral("code")).toInt();
    st.description = statusText(o.value(QStringLiteral("status")).toObject());
    st.invoices = o.value(QStringLiteral("invoiceCount")).toInt();
    st.successful = o.value(QStringLiteral("successfulInvoiceCount")).toInt();
    st.failed = o.value(QStringLiteral("failedInvoiceCount")).toInt();
    if (st.code == 0) {
        fail(error, QStringLiteral("KSeF nie podał stanu sesji"));
        return std::nullopt;
    }
    return st;
}

// Keeps to the rule of waitForInvoice: running out of attempts yields the last status, still in
// progress, and no reason.
std::optional<Client::SessionStatus> Client::waitForSession(const QString &session, QString *error)
{
    for (int attempt = 0;; ++attempt) {
        auto st = sessionStatus(session, error);
        if (!st || !st->inProgress() || attempt >= pollAttempts_)
            return st;
        Connection::pause(pollMs_);
    }
}

// Gathers the list page by page: the continuation token of one answer goes into a header of the
// next request, and an empty one ends the list. With full pages, 2500 invoices take three
// requests. A failure on a later page drops what was already read, so a partial list is not
// returned for a failed request.
std::optional<QList<Client::InvoiceStatus>> Client::sessionInvoices(const QString &session, QString *error)
{
    QList<InvoiceStatus> all;
    QByteArray continuation;
    for (int guard = 0; guard < 100000; ++guard) {
        if (!ensureAccess(error))
            return std::nullopt;
        QList<std::pair<QByteArray, QByteArray>> headers;
        if (!continuation.isEmpty())
            headers.emplaceBack("x-continuation-token", continuation);
        const auto r = http_.call("GET", QStringLiteral("/sessions/%1/invoices?pageSize=1000").arg(path(session)), {}, access_,
                                  headers, {200});
        if (!r.ok()) {
            fail(error, r.error);
            return std::nullopt;
        }
        const QJsonObject o = r.json.object();
        for (const QJsonValue &v : o.value(QStringLiteral("invoices")).toArray())
            all << invoiceStatusOf(v.toObject());
        continuation = str(o.value(QStringLiteral("continuationToken"))).toLatin1();
        if (continuation.isEmpty())
            break;
    }
    return all;
}

// Succeeds without a request when no session is open, so calling it twice does no harm. session_
// is cleared only after the service confirms, which lets a failed closing be tried again.
bool Client::closeSession(QString *error)
{
    if (session_.isEmpty())
        return true;
    if (!ensureAccess(error))
        return false;
    const auto r = http_.call("POST", QStringLiteral("/sessions/online/%1/close").arg(path(session_)), {}, access_, {200, 204});
    if (!r.ok())
        return fail(error, r.error);
    session_.clear();
    return true;
}

// Lists the invoices on which the firm is the buyer, by issue date with both end days included. It
// reads pages of 100 and, when the service cuts a result set short, starts a new query from the
// last date reached.
std::optional<QList<Client::Metadata>> Client::purchaseInvoices(const QDate &from, const QDate &to, QString *error)
{
    if (!ensureAccess(error))
        return std::nullopt;
    QList<Metadata> all;
    QSet<QString> seen;
    QDate start = from;
    int page = 0;
    for (int guard = 0; guard < 10000; ++guard) {
        // Built anew at each turn because start may have moved. 1 to 31 January 2025 becomes
        // 2025-01-01T00:00:00Z to 2025-01-31T23:59:59Z.
        const QJsonObject filters{
            {QStringLiteral("subjectType"), QStringLiteral("Subject2")},
            {QStringLiteral("dateRange"),
             QJsonObject{{QStringLiteral("dateType"), QStringLiteral("Issue")},
                         {QStringLiteral("from"), start.startOfDay(Qt::UTC).toString(Qt::ISODate)},
                         {QStringLiteral("to"), to.endOfDay(Qt::UTC).toString(Qt::ISODate)}}}};
        const auto r = http_.call("POST", QStringLiteral("/invoices/query/metadata?sortOrder=Asc&pageOffset=%1&pageSize=100").arg(page),
                                  json(filters), access_, {200});
        if (!r.ok()) {
            fail(error, r.error);
            return std::nullopt;
        }
        const QJsonObject o = r.json.object();
        QDate last;
        for (const QJsonValue &v : o.value(QStringLiteral("invoices")).toArray()) {
            const QJsonObject i = v.toObject();
            Metadata m;
            m.ksefNumber = str(i.value(QStringLiteral("ksefNumber")));
            m.invoiceNumber = str(i.value(QStringLiteral("invoiceNumber")));
            m.sellerNip = str(i.value(QStringLiteral("seller")).toObject().value(QStringLiteral("nip")));
            m.sellerName = str(i.value(QStringLiteral("seller")).toObject().value(QStringLiteral("name")));
            m.issueDate = QDate::fromString(str(i.value(QStringLiteral("issueDate"))), Qt::ISODate);
            // The query asks for ascending order, so after the loop this holds the latest date of
            // the page.
            last = m.issueDate;
            // A query restarted at the last date reads that day's invoices again; the set of seen
            // numbers keeps them from being listed twice. Entries without a KSeF number are
            // skipped.
            if (!m.ksefNumber.isEmpty() && !seen.contains(m.ksefNumber)) {
                seen.insert(m.ksefNumber);
                all << m;
            }
        }
        if (!o.value(QStringLiteral("hasMore")).toBool())
            return all;
        // A set that began on 1 March and was cut short at 20 March goes on from 20 March at page
        // 0. The date must have moved forward: restarting on the same day would read the same
        // pages again, so the next page is asked for instead.
        if (o.value(QStringLiteral("isTruncated")).toBool() && last.isValid() && last > start) {
            start = last; // the next set begins at the last date read
            page = 0;
        } else {
            ++page;
        }
    }
    return all;
}

// Returns the body as received and does not parse or check it, so a hash taken over these bytes is
// that of the downloaded file.
std::optional<QByteArray> Client::downloadInvoice(const QString &ksefNumber, QString *error)
{
    if (!ensureAccess(error))
        return std::nullopt;
    const auto r = http_.call("GET", QStringLiteral("/invoices/ksef/") + path(ksefNumber), {}, access_, {200});
    if (!r.ok()) {
        fail(error, r.error);
        return std::nullopt;
    }
    return r.body;
}

} // namespace qx::ksef
