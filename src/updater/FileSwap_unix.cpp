#include "FileSwap.h"

#include <QFile>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// A process that ended but was not reaped yet still answers kill(); its
// state in /proc says it is gone.
bool isZombie(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close >= 0 && text.mid(close + 2, 1) == "Z";
}

bool running(qint64 pid)
{
    if (::kill(pid_t(pid), 0) != 0 && errno != EPERM)
        return false;
    return !isZombie(pid);
}

} // namespace

namespace FileSwap {

void waitForEnd(qint64 pid)
{
    while (pid > 0 && running(pid))
        QThread::msleep(200);
}

bool install(const QString &fresh, const QString &current, const QString &previous, QString *why)
{
    const QByteArray cur = QFile::encodeName(current);
    const QByteArray prev = QFile::encodeName(previous);
    if (::unlink(prev.constData()) != 0 && errno != ENOENT) {
        *why = QStringLiteral("não foi possível remover %1: %2").arg(previous, systemError());
        return false;
    }
    // A second name for the running version: current is never missing.
    if (::link(cur.constData(), prev.constData()) != 0 && !QFile::copy(current, previous)) {
        *why = QStringLiteral("não foi possível guardar %1 como %2").arg(current, previous);
        return false;
    }
    if (::rename(QFile::encodeName(fresh).constData(), cur.constData()) != 0) {
        *why = QStringLiteral("não foi possível trocar %1: %2").arg(current, systemError());
        return false;
    }
    return true;
}

bool restore(const QString &previous, const QString &current, QString *why)
{
    if (::rename(QFile::encodeName(previous).constData(), QFile::encodeName(current).constData()) != 0) {
        *why = QStringLiteral("não foi possível restaurar %1: %2").arg(current, systemError());
        return false;
    }
    return true;
}

} // namespace FileSwap
