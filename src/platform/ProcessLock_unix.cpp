#include "ProcessLock.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <utility>

ProcessLock::ProcessLock(QString path) : m_path(std::move(path)) {}

ProcessLock::~ProcessLock()
{
    // The file stays: removing it would let a process that opened it just
    // before lock an inode no one else sees.
    if (m_fd >= 0)
        ::close(m_fd);
}

bool ProcessLock::tryLock()
{
    if (m_fd >= 0)
        return true;
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    // pid, program, host, machine and boot, as QLockFile writes them. Not
    // synced: the lock itself is the system's, the text only names it.
    const QByteArray info = QByteArray::number(QCoreApplication::applicationPid()) + '\n'
                            + QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() + '\n'
                            + QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n'
                            + QSysInfo::bootUniqueId() + '\n';
    if (::ftruncate(fd, 0) == 0) {
        qsizetype written = 0;
        while (written < info.size()) {
            const ssize_t n = ::write(fd, info.constData() + written, size_t(info.size() - written));
            if (n <= 0)
                break;
            written += n;
        }
    }
    m_fd = fd;
    return true;
}

bool ProcessLock::isLocked() const { return m_fd >= 0; }
