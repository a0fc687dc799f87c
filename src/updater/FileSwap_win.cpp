/*
 * Windows versions of the updater's process and file calls. A process is waited on through a
 * handle opened with SYNCHRONIZE. install keeps the running version as previous through a hard
 * link or copy under a temporary name, then moves the fresh file over current; each move replaces
 * its target and writes through before returning.
 */
#include "FileSwap.h"

#include <QDir>

#include <windows.h>

namespace {

// The code is read while the message is built, straight after the failing call.
QString systemError() { return QStringLiteral("erro do Windows %1").arg(GetLastError()); }

bool move(const QString &from, const QString &to)
{
    return MoveFileExW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(from).utf16()),
                       reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(to).utf16()),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
           != 0;
}

} // namespace

namespace FileSwap {

bool isRunning(qint64 pid)
{
    if (pid <= 0)
        return false;
    // A process that cannot be opened counts as not running, as does one whose handle is already
    // signalled.
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, DWORD(pid));
    if (!process)
        return false;
    const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return running;
}

void waitForEnd(qint64 pid)
{
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, DWORD(pid));
    if (!process)
        return; // not running
    WaitForSingleObject(process, INFINITE);
    CloseHandle(process);
}

bool install(const QString &fresh, const QString &current, const QString &previous, QString *why,
             const std::function<void(const char *)> &step)
{
    // A second name for the running version, then one move over the older
    // previous: previous is never missing and never the new version.
    const QString keep = previous + QStringLiteral(".tmp-%1").arg(GetCurrentProcessId());
    // The wide text lives until the end of the call it is written in.
    const auto native = [](const QString &path) { return QDir::toNativeSeparators(path).toStdWString(); };
    DeleteFileW(native(keep).c_str());
    // A hard link copies no bytes; when it is refused, a copy is made instead, which fails if keep
    // still exists.
    if (!CreateHardLinkW(native(keep).c_str(), native(current).c_str(), nullptr)
        && !CopyFileW(native(current).c_str(), native(keep).c_str(), TRUE)) {
        *why = QStringLiteral("não foi possível guardar %1: %2").arg(current, systemError());
        return false;
    }
    if (step)
        step("previous-linked");
    if (!move(keep, previous)) {
        *why = QStringLiteral("não foi possível guardar %1 como %2: %3").arg(current, previous, systemError());
        DeleteFileW(native(keep).c_str());
        return false;
    }
    DeleteFileW(native(keep).c_str());
    if (step)
        step("previous-kept");
    // If this move fails, previous already holds the running version while current is untouched.
    if (!move(fresh, current)) {
        *why = QStringLiteral("não foi possível trocar %1: %2").arg(current, systemError());
        return false;
    }
    if (step)
        step("swapped");
    return true;
}

bool restore(const QString &previous, const QString &current, QString *why)
{
    if (!move(previous, current)) {
        *why = QStringLiteral("não foi possível restaurar %1: %2").arg(current, systemError());
        return false;
    }
    return true;
}

} // namespace FileSwap
