/*
 * Checks the attachments and the mail command, starts it as a child process and turns its outcome
 * into a message for the user, where an empty string means success. The call blocks while it
 * waits, up to 10 seconds for the start and 15 for the end.
 */
#include "foundation/report/MailHandOff.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace qx::report {

QStringList MailHandOff::arguments(const MailRequest &request)
{
    QStringList args{QStringLiteral("--utf8")};
    if (!request.subject.isEmpty())
        args << QStringLiteral("--subject") << request.subject;
    if (!request.body.isEmpty())
        args << QStringLiteral("--body") << request.body;
    for (const QString &file : request.attachments)
        args << QStringLiteral("--attach") << file;
    // The address goes last, after all options, and is left out when blank.
    if (!request.to.trimmed().isEmpty())
        args << request.to.trimmed();
    return args;
}

QString MailHandOff::send(const MailRequest &request, const QString &program)
{
    // Checked before anything starts, so a missing file opens no mail window. A directory is
    // refused too.
    for (const QString &file : request.attachments)
        if (!QFileInfo(file).isFile())
            return QStringLiteral("Nie znaleziono załącznika: ") + file;
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        return QStringLiteral("Nie znaleziono programu pocztowego: brak polecenia %1.\n"
                              "Zainstaluj pakiet xdg-utils i ustaw domyślny program pocztowy.")
            .arg(program);
    // The mail program may stay open as long as the user writes: it is waited for a while, then
    // left to run on its own.
    auto *process = new QProcess;
    process->setProgram(path);
    process->setArguments(arguments(request));
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start();
    if (!process->waitForStarted(10000)) {
        // The reason has to be read before the process object is deleted.
        const QString why = process->errorString();
        delete process;
        return QStringLiteral("Nie można uruchomić programu pocztowego %1: %2").arg(program, why);
    }
    if (!process->waitForFinished(15000)) {
        // Still running after the wait counts as success, and a later exit code is not looked at.
        // The object deletes itself when the program ends.
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        return {};
    }
    // A crash has no usable exit code; -1 sends it to the general message below.
    const int code = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
    delete process;
    switch (code) {
    case 0:
        return {};
    case 3:
        return QStringLiteral("Nie znaleziono programu pocztowego: ustaw domyślny program pocztowy w systemie.");
    case 2:
        return QStringLiteral("Program pocztowy nie odczytał załącznika.");
    default:
        return QStringLiteral("Błąd podczas próby wysłania maila\nKod błędu:") + QString::number(code);
    }
}

} // namespace qx::report
