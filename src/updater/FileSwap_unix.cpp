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

} // namespace

namespace FileSwap {

bool isRunning(qint64 pid)
{
    if (pid <= 0)
        return false;
    if (::kill(pid_t(pid), 0) != 0 && errno != EPERM)
        return false;
    return !isZombie(pid);
}

void waitForEnd(qint64 pid)
{
    while (pid > 0 && isRunning(pid))
        QThread::msleep(200);
}

bool install(const QString &fresh, const QString &current, const QString &previous, QString *why,
             const std::function<void(const char *)> &step)
{
    const QByteArray cur = QFile::encodeName(current);
    const QByteArray prev = QFile::encodeName(previous);
    // A second name for the running version, then one rename over the older
    // previous: previous is never missing and never the new version.
    const QByteArray keep = prev + ".tmp-" + QByteArray::number(qint64(::getpid()));
    ::unlink(keep.constData());
    if (::link(cur.constData(), keep.constData()) != 0 && !QFile::copy(current, QFile::decodeName(keep))) {
        *why = QStringLiteral("não foi possível guardar %1: %2").arg(current, systemError());
        return false;
    }
    if (step)
        step("previous-linked");
    if (::rename(keep.constData(), prev.constData()) != 0) {
        *why = QStringLiteral("não foi possível guardar %1 como %2: %3").arg(current, previous, systemError());
        ::unlink(keep.constData());
        return false;
    }
    // A rename between two names of one file does nothing: previous was
    // already this version (an earlier run stopped after keeping it).
    ::unlink(keep.constData());
    if (step)
        step("previous-kept");
    if (::rename(QFile::encodeName(fresh).constData(), cur.constData()) != 0) {
        *why = QStringLiteral("não foi possível trocar %1: %2").arg(current, systemError());
        return false;
    }
    if (step)
        step("swapped");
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
