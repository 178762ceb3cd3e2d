#pragma once

#include <QString>
#include <QStringList>

namespace qx::report {

// A new message for the user's mail program: all parts optional.
struct MailRequest {
    QString to;
    QString subject;
    QString body;
    QStringList attachments; // full paths
};

// Hands a message with its attachments to the user's mail program, which opens its own window
// for the user to address and send it. On Linux this is xdg-email, started with an argument
// list (never through a shell).
class MailHandOff {
public:
    // The arguments given to xdg-email for a request.
    static QStringList arguments(const MailRequest &request);
    // Starts the mail program; "" when it took the message, otherwise what went wrong, in
    // Polish, for the user. `program` is looked up on PATH.
    static QString send(const MailRequest &request, const QString &program = QStringLiteral("xdg-email"));
    // The caption of the messages of a failed hand-off.
    static QString errorTitle() { return QStringLiteral("Błąd - wysyłka e-mail"); }
};

} // namespace qx::report
