#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QUrl;

namespace qx::ksef {

// One request to the e-invoice service and its answer, waited for: the service's own errors
// (its codes and texts) told in Polish, a refusal for too many requests ("429") retried after
// the time the service names, time-outs and cut connections told as such. No token, key or
// content of a request ever goes into a message.
class Connection {
public:
    explicit Connection(QString baseAddress);
    ~Connection();

    struct Reply {
        int status = 0;       // HTTP status; 0 when no answer came
        QByteArray body;
        QJsonDocument json;   // when the body is JSON
        QString error;        // "" when the answer is one of the expected ones
        bool ok() const { return error.isEmpty(); }
    };

    // method "GET"/"POST"; body JSON (empty: none); bearer: the token for Authorization.
    // expected: the statuses that are success (e.g. {200}, {202}).
    Reply call(const char *method, const QString &path, const QByteArray &jsonBody, const QString &bearer,
               std::initializer_list<int> expected);
    // The same with headers of the request's own (a page's continuation token).
    Reply call(const char *method, const QString &path, const QByteArray &jsonBody, const QString &bearer,
               const QList<std::pair<QByteArray, QByteArray>> &extra, std::initializer_list<int> expected);
    // A part of a batch package to the address and with the headers the service gave for it
    // (no token: the address itself is the permission).
    Reply upload(const QString &method, const QUrl &address, const QList<std::pair<QByteArray, QByteArray>> &headers,
                 const QByteArray &body, std::initializer_list<int> expected);

    // The longest wait for one answer (ms) and for one "429" pause (s) the user is made to bear.
    void setTimeout(int ms) { timeoutMs_ = ms; }
    void setLongestPause(int seconds) { longestPauseS_ = seconds; }
    // Told before each pause for "429" (seconds), so a window can show it.
    void setPauseListener(std::function<void(int seconds)> listener) { pauseListener_ = std::move(listener); }
    int pausesTaken() const { return pauses_; }

    // The Polish message of a service's error answer.
    static QString serviceError(int status, const QByteArray &body);
    // Waits seconds without blocking the program's events.
    static void pause(int ms);

private:
    Reply send(const QByteArray &method, const QUrl &address, const QList<std::pair<QByteArray, QByteArray>> &headers,
               const QByteArray &body, const QList<int> &wanted);
    QString base_;
    std::unique_ptr<QNetworkAccessManager> manager_;
    int timeoutMs_ = 60000;
    int longestPauseS_ = 120;
    int pauses_ = 0;
    std::function<void(int)> pauseListener_;
};

} // namespace qx::ksef
