/*
 * Decides, before anything of Qt is set up, whether this process should go on starting. A single
 * "--self-check" argument runs the self-check and returns its exit code. Otherwise, when the
 * first-start mark beside the executable names the running version, each start is counted in an
 * attempts file. After two counted starts, the updater is launched to roll back and 3 is returned.
 * Every other path returns -1, so the normal start continues.
 */
#include "StartGuard.h"

#include "SelfCheck.h"
#include "Version.h"
#include "platform/DataPaths.h"
#include "updater/Staging.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>

#include <cstdio>
#include <cstring>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

// Worked through: with no attempts file the count reads 0 and 1 is written; the next start writes
// 2. The third start reads 2, which is not below 2, so it rolls back.
constexpr int failedStartsBeforeRollback = 2;

QString runningExecutable()
{
#ifdef Q_OS_WIN
    wchar_t path[MAX_PATH];
    // A failed call returns 0, which gives an empty path, and the guard then lets the start
    // proceed.
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return QString::fromWCharArray(path, int(n));
#else
    // The target is empty if the link cannot be read.
    return QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
#endif
}

qint64 ownPid()
{
#ifdef Q_OS_WIN
    return qint64(GetCurrentProcessId());
#else
    return qint64(::getpid());
#endif
}

// A missing or unreadable file gives an empty line, which the count reads as 0. Only the first
// 4096 bytes of the line are read.
QByteArray firstLine(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readLine(4096).trimmed() : QByteArray();
}

} // namespace

namespace StartGuard {

int beforeStart(int argc, char *argv[])
{
    // The check applies only when it is the one and only argument.
    if (argc == 2 && std::strcmp(argv[1], "--self-check") == 0)
        return SelfCheck::run(argc, argv);

    const QString exe = runningExecutable();
    if (exe.isEmpty())
        return -1;
    const QString mark = Staging::firstStartFile(exe);
    if (QString::fromUtf8(firstLine(mark)) != currentVersionText())
        return -1; // not a version the updater just installed
    const QString attempts = Staging::startAttemptsFile(exe);
    // Text that is not a number also counts as 0.
    const int failed = firstLine(attempts).toInt();
    if (failed < failedStartsBeforeRollback) {
        QFile count(attempts);
        // If the file cannot be written, this start proceeds without being counted.
        if (count.open(QIODevice::WriteOnly | QIODevice::Truncate))
            count.write(QByteArray::number(failed + 1) + '\n');
        return -1;
    }
    const QString updater = QFileInfo(exe).absolutePath() + QLatin1Char('/') + Staging::updaterFileName();
    // The updater gets this process's id and executable path, plus the same log file that the
    // update component sets.
    const bool started = QProcess::startDetached(updater, {QStringLiteral("--rollback"), QStringLiteral("--pid"),
                                                           QString::number(ownPid()), QStringLiteral("--exe"), exe,
                                                           QStringLiteral("--log"),
                                                           DataPaths::root() + QStringLiteral("marvendo-updater.log")});
    std::fprintf(stderr, "%s não abriu a janela em %d inícios; %s\n", qPrintable(currentVersionText()), failed,
                 started ? "o atualizador vai restaurar a versão anterior. Execute o módulo novamente."
                         : "o atualizador não pôde ser iniciado.");
    // Returns 3 only when the updater started. If it could not start, -1 lets this version try to
    // start again.
    return started ? 3 : -1;
}

} // namespace StartGuard
