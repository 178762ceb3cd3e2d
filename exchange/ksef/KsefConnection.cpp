/*
 * Sends HTTP requests to the e-invoice service and turns each outcome into a Reply whose error is
 * empty on success. Both forms of call() add headers to a path under the base address, upload()
 * takes a complete address, and all end in send(). There a nested event loop waits for the answer;
 * without an HTTP status the message comes from Qt's error, while an unexpected status is
 * explained by serviceError() from the body. Only 429 is repeated, within the limits kept in the
 * object.
 */
#include "exchange/ksef/KsefConnection.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace qx::ksef {

namespace {

// What the user is told of a connection that failed, by Qt's error.
struct NetworkText {
    QNetworkReply::NetworkError error;
    const char *text;
};
// Qt reports an expired transfer timeout as a cancelled operation, hence the same text for
// TimeoutError and OperationCanceledError.
const NetworkText kNetworkTexts[] = {
    {QNetworkReply::ConnectionRefusedError, "serwer odmówił połączenia"},
    {QNetworkReply::RemoteHostClosedError, "serwer przerwał połączenie"},
    {QNetworkReply::HostNotFoundError, "nie znaleziono serwera"},
    {QNetworkReply::TimeoutError, "upłynął czas oczekiwania na odpowiedź"},
    {QNetworkReply::OperationCanceledError, "upłynął czas oczekiwania na odpowiedź"},
    {QNetworkReply::SslHandshakeFailedError, "nie udało się nawiązać bezpiecznego połączenia (TLS)"},
    {QNetworkReply::NetworkSessionFailedError, "brak połączenia z siecią"},
    {QNetworkReply::TemporaryNetworkFailureError, "chwilowy brak połączenia z siecią"},
    {QNetworkReply::UnknownNetworkError, "błąd sieci"},
};

QString networkText(QNetworkReply::NetworkError error)
{
    for (const NetworkText &t : kNetworkTexts)
        if (t.error == error)
            return QString::fromUtf8(t.text);
    // An error missing from the table still gets a message, carrying Qt's number for it.
    return QStringLiteral("błąd połączenia (%1)").arg(int(error));
}

// Blank and non-string entries are dropped: ["a ", " ", "b"] gives "a; b". A missing or non-array
// value gives an empty string.
QString joinDetails(const QJsonValue &details)
{
    QStringList parts;
    for (const QJsonValue &d : details.toArray())
        if (!d.toString().trimmed().isEmpty())
            parts << d.toString().trimmed();
    return parts.join(QStringLiteral("; "));
}

} // namespace

Connection::Connection(QString baseAddress) : base_(std::move(baseAddress)), manager_(std::make_unique<QNetworkAccessManager>())
{
    // Paths are appended to the base as they stand, so they must bring their own leading slash; a
    // slash kept here would be doubled.
    while (base_.endsWith(QLatin1Char('/')))
        base_.chop(1);
    // The service is reached directly: a proxy of the environment is not asked to carry the
    // company's tokens.
    manager_->setProxy(QNetworkProxy::NoProxy);
}

// Defined here because unique_ptr needs the complete QNetworkAccessManager to delete it, and the
// header only declares that class.
Connection::~Connection() = default;

void Connection::pause(int ms)
{
    // Other events are handled during the wait, so the program's slots may run before this
    // returns.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The known error forms are tried in turn, a later one only when the earlier ones gave no text. A
// body that is not JSON parses to an empty object, and the message then holds just the sentence
// for the status.
QString Connection::serviceError(int status, const QByteArray &body)
{
    const QJsonObject o = QJsonDocument::fromJson(body).object();
    QStringList texts;
    // The service's own form: exception.exceptionDetailList[] with codes and descriptions.
    for (const QJsonValue &d : o.value(QStringLiteral("exception")).toObject().value(QStringLiteral("exceptionDetailList")).toArray()) {
        // Code 5, description "X" and details ["a", "b"] become "5 X (a; b)".
        const QJsonObject e = d.toObject();
        QString text = QStringLiteral("%1 %2").arg(e.value(QStringLiteral("exceptionCode")).toInt())
                           .arg(e.value(QStringLiteral("exceptionDescription")).toString().trimmed());
        if (const QString more = joinDetails(e.value(QStringLiteral("details"))); !more.isEmpty())
            text += QStringLiteral(" (") + more + QLatin1Char(')');
        texts << text;
    }
    // Problem details: title, detail, errors[].
    if (texts.isEmpty() && o.contains(QStringLiteral("title"))) {
        QString text = o.value(QStringLiteral("title")).toString();
        if (const QString detail = o.value(QStringLiteral("detail")).toString(); !detail.isEmpty())
            text += QStringLiteral(": ") + detail;
        for (const QJsonValue &e : o.value(QStringLiteral("errors")).toArray())
            text += QStringLiteral("; %1 %2").arg(e.toObject().value(QStringLiteral("code")).toInt())
                        .arg(e.toObject().value(QStringLiteral("description")).toString());
        texts << text;
    }
    // The "429" form: status.code, description, details.
    if (texts.isEmpty() && o.value(QStringLiteral("status")).isObject()) {
        const QJsonObject s = o.value(QStringLiteral("status")).toObject();
        texts << QStringLiteral("%1 %2").arg(s.value(QStringLiteral("code")).toInt()).arg(s.value(QStringLiteral("description")).toString());
    }
    const QString said = texts.join(QStringLiteral("; "));
    switch (status) {
    case 401:
        return QStringLiteral("KSeF nie przyjął uwierzytelnienia (401)") + (said.isEmpty() ? QString() : QStringLiteral(": ") + said);
    case 403:
        return QStringLiteral("KSeF odmówił dostępu: brak uprawnień (403)") + (said.isEmpty() ? QString() : QStringLiteral(": ") + said);
    case 429:
        return QStringLiteral("KSeF ogranicza liczbę zapytań (429)") + (said.isEmpty() ? QString() : QStringLiteral(": ") + said);
    default:
        break;
    }
    // Statuses below 500 without a case above fall through to the last return, including a success
    // status the caller did not list as expected.
    if (status >= 500)
        return QStringLiteral("Błąd po stronie KSeF (%1)").arg(status) + (said.isEmpty() ? QString() : QStringLiteral(": ") + said);
    return QStringLiteral("KSeF odrzucił żądanie (%1)").arg(status) + (said.isEmpty() ? QString() : QStringLiteral(": ") + said);
}

Connection::Reply Connection::call(const char *method, const QString &path, const QByteArray &jsonBody,
                                   const QString &bearer, std::initializer_list<int> expected)
{
    return call(method, path, jsonBody, bearer, {}, expected);
}

Connection::Reply Connection::call(const char *method, const QString &path, const QByteArray &jsonBody,
                                   const QString &bearer, const QList<std::pair<QByteArray, QByteArray>> &extra,
                                   std::initializer_list<int> expected)
{
    // setRawHeader() replaces an earlier value of the same name, so the order matters: an extra
    // header can override Accept, but Content-Type and Authorization, when added, override the
    // extras.
    QList<std::pair<QByteArray, QByteArray>> headers{{"Accept", "application/json, application/xml"}};
    headers += extra;
    if (!jsonBody.isEmpty())
        headers.emplaceBack("Content-Type", "application/json");
    if (!bearer.isEmpty())
        headers.emplaceBack("Authorization", "Bearer " + bearer.toLatin1());
    return send(method, QUrl(base_ + path), headers, jsonBody, QList<int>(expected));
}

Connection::Reply Connection::upload(const QString &method, const QUrl &address,
                                     const QList<std::pair<QByteArray, QByteArray>> &headers, const QByteArray &body,
                                     std::initializer_list<int> expected)
{
    // The base address plays no part here, and no header is added to those given.
    return send(method.toLatin1(), address, headers, body, QList<int>(expected));
}

Connection::Reply Connection::send(const QByteArray &method, const QUrl &address,
                                   const QList<std::pair<QByteArray, QByteArray>> &headers, const QByteArray &body,
                                   const QList<int> &wanted)
{
    // Tokens and invoices travel only encrypted: plain http only to a service on this computer
    // (trials).
    if (address.scheme() != QLatin1String("https")
        && !(address.scheme() == QLatin1String("http") && QHostAddress(address.host()).isLoopback())) {
        Reply r;
        // The query is cut from the message because an upload address may itself be the
        // permission.
        r.error = QStringLiteral("Adres KSeF musi zaczynać się od https:// (%1)").arg(address.toString(QUrl::RemoveQuery));
        return r;
    }
    // Each turn sends the same request anew with its own timeout. Only the 429 branch continues
    // the loop, so there are at most six sends with five pauses between them.
    for (int attempt = 0;; ++attempt) {
        QNetworkRequest request(address);
        request.setTransferTimeout(timeoutMs_);
        for (const auto &[name, value] : headers)
            request.setRawHeader(name, value);
        QNetworkReply *reply = manager_->sendCustomRequest(request, method, body);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // A reply already finished has emitted its signal, and waiting for it then would never
        // end.
        if (!reply->isFinished())
            loop.exec();
        Reply r;
        r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->isOpen())
            r.body = reply->readAll();
        const QNetworkReply::NetworkError netError = reply->error();
        const QByteArray retryAfter = reply->rawHeader("Retry-After");
        // Everything needed has been copied by now; the manager would otherwise keep the reply
        // until its own destruction.
        reply->deleteLater();
        // Without an HTTP answer the attribute is missing and converts to 0.
        if (r.status == 0) {
            r.error = QStringLiteral("Brak połączenia z KSeF (%1): %2")
                          .arg(address.toString(QUrl::RemoveQuery | QUrl::RemovePath), networkText(netError));
            return r;
        }
        // A body that is not JSON, such as an invoice's XML, leaves json null; callers read it
        // from body.
        r.json = QJsonDocument::fromJson(r.body);
        if (wanted.contains(r.status))
            return r;
        if (r.status == 429) {
            bool ok = false;
            int seconds = retryAfter.trimmed().toInt(&ok);
            // A missing header, or one that gives a date instead of seconds, fails the conversion
            // and counts as 30 seconds.
            if (!ok || seconds < 0)
                seconds = 30;
            // With the default limit of 120, a requested 90 seconds is waited out, while 300
            // returns the error at once with the time to wait.
            if (attempt < 5 && seconds <= longestPauseS_) {
                // Counted before the listener is told, so pausesTaken() read from it includes this
                // pause.
                ++pauses_;
                if (pauseListener_)
                    pauseListener_(seconds);
                pause(seconds * 1000);
                continue;
            }
            r.error = serviceError(r.status, r.body) + QStringLiteral(". Spróbuj ponownie za %1 s.").arg(seconds);
            return r;
        }
        // Status, body and json stay filled beside the error, so a caller can still examine the
        // refusal.
        r.error = serviceError(r.status, r.body);
        return r;
    }
}

} // namespace qx::ksef
