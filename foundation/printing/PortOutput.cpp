/*
 * Sends raw bytes either to a device file or to the standard input of a print program, chosen by
 * the form of the target. At most one of the two is held after open, and write uses whichever is
 * there. Closing matters for the result, because a queue program's failure may show only in its
 * exit status.
 */
#include "foundation/printing/PortOutput.h"

#include <QFile>
#include <QProcess>
#include <QStringList>

namespace qx {

PortOutput::PortOutput() = default;
// Without an earlier close the destructor does it, and may wait for the queue program; its result
// is then lost.
PortOutput::~PortOutput() { close(); }

QStringList PortOutput::queueCommand(const QString &target)
{
    if (!target.startsWith(QLatin1String(QueuePrefix)))
        return {};
    // "kolejka: BIURO " gives the queue name BIURO.
    const QString queue = target.mid(int(qstrlen(QueuePrefix))).trimmed();
    return {QStringLiteral("lp"), QStringLiteral("-d"), queue, QStringLiteral("-o"), QStringLiteral("raw")};
}

bool PortOutput::open(const QString &target)
{
    // An output still open is finished first, so one object can be opened again for another
    // target.
    close();
    error_.clear();
    const QStringList command = queueCommand(target);
    if (!command.isEmpty()) {
        process_ = std::make_unique<QProcess>();
        process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_->start(command.first(), command.mid(1));
        // Waits up to 10 seconds, so that a program that cannot start is reported here and not at
        // the first write.
        if (!process_->waitForStarted(10000)) {
            error_ = process_->errorString();
            process_.reset();
            return false;
        }
        return true;
    }
    file_ = std::make_unique<QFile>(target);
    // Unbuffered, so a device error shows at the write that caused it.
    if (!file_->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        error_ = file_->errorString();
        file_.reset();
        return false;
    }
    return true;
}

bool PortOutput::write(const QByteArray &bytes)
{
    QIODevice *device = process_ ? static_cast<QIODevice *>(process_.get()) : file_.get();
    if (!device)
        return false;
    // A partial write counts as a failure.
    if (device->write(bytes) != bytes.size()) {
        error_ = device->errorString();
        return false;
    }
    return true;
}

bool PortOutput::close()
{
    bool ok = true;
    if (file_) {
        ok = file_->flush();
        file_->close();
        file_.reset();
    }
    if (process_) {
        // The end of input tells the program that the job is complete; without it the program
        // would go on reading and the wait below would run out.
        process_->closeWriteChannel();
        ok = process_->waitForFinished(60000) && process_->exitStatus() == QProcess::NormalExit
             && process_->exitCode() == 0;
        if (!ok)
            error_ = process_->errorString();
        process_.reset();
    }
    return ok;
}

} // namespace qx
