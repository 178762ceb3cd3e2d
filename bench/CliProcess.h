#pragma once

// Runs the command-line tool as a user runs it, a new process each time, for the benchmarks
// that time whole commands.
//   QX_CLI  the command-line tool (default: the one built beside the benchmark)

#include <QByteArray>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace qx::bench {

inline QByteArray cliPath()
{
    const QByteArray fromEnvironment = qgetenv("QX_CLI");
    return fromEnvironment.isEmpty() ? QByteArray(QX_CLI) : fromEnvironment;
}

// Runs the tool quietly (its output thrown away); its exit code and peak memory in kilobytes.
inline int run(const std::vector<QByteArray> &args, long *peakKb)
{
    std::vector<char *> argv;
    const QByteArray cli = cliPath();
    argv.push_back(const_cast<char *>(cli.constData()));
    for (const QByteArray &a : args)
        argv.push_back(const_cast<char *>(a.constData()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, cli.constData(), &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0)
        return -1;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (peakKb)
        *peakKb = usage.ru_maxrss;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace qx::bench
