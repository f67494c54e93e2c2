#pragma once
// A plain tool (diff, awk, sed, cat, tr) beside ours, run as a shell runs it: posix_spawn, its input and output
// redirected to files, waited for to its end. Started through QProcess from a bench's large process it pays a
// start-up that a shell does not, which would flatter ours beside it.
#include <QFile>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace lumvo::bench {

// Runs arguments[0] (looked up on PATH) with the rest as its arguments, its standard output to output and its
// standard input from input. The tool's exit status, or -1 when it could not be started or was killed.
inline int runPlainTool(const QStringList& arguments, const QString& output = QStringLiteral("/dev/null"),
                        const QString& input = QStringLiteral("/dev/null")) {
    std::vector<QByteArray> bytes;
    for (const QString& argument : arguments)
        bytes.push_back(QFile::encodeName(argument));
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    const QByteArray out = QFile::encodeName(output);
    const QByteArray in = QFile::encodeName(input);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.constData(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace lumvo::bench
