#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

class QFile;
class QProcess;

namespace qx {

// A printer port: a device file written as it is, or a raw print queue ("kolejka:NAME"),
// handed to `lp -d NAME -o raw` started with an argument list, never through a shell.
class PortOutput {
public:
    PortOutput();
    ~PortOutput();

    static constexpr const char *QueuePrefix = "kolejka:";
    // The program and arguments that take a queue's output; empty for a device file.
    static QStringList queueCommand(const QString &target);

    bool open(const QString &target);
    bool write(const QByteArray &bytes);
    // Closes the device or waits for the queue program; false when it failed.
    bool close();
    QString errorString() const { return error_; }

private:
    std::unique_ptr<QFile> file_;
    std::unique_ptr<QProcess> process_;
    QString error_;
};

} // namespace qx
