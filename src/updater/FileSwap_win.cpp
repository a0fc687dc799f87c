#include "FileSwap.h"

#include <QDir>

#include <windows.h>

namespace {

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

void waitForEnd(qint64 pid)
{
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, DWORD(pid));
    if (!process)
        return; // not running
    WaitForSingleObject(process, INFINITE);
    CloseHandle(process);
}

bool install(const QString &fresh, const QString &current, const QString &previous, QString *why)
{
    if (!move(current, previous)) {
        *why = QStringLiteral("não foi possível guardar %1 como %2: %3").arg(current, previous, systemError());
        return false;
    }
    if (!move(fresh, current)) {
        *why = QStringLiteral("não foi possível trocar %1: %2").arg(current, systemError());
        move(previous, current);
        return false;
    }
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
