#include "TerminalLock.h"

#include "platform/DataPaths.h"

#include <QDir>
#include <QLockFile>

TerminalLock::TerminalLock() = default;
TerminalLock::~TerminalLock() = default;

bool TerminalLock::take()
{
    if (held())
        return true;
    QDir().mkpath(DataPaths::root());
    m_file = std::make_unique<QLockFile>(DataPaths::terminalLockFile());
    // Never broken for its age: a terminal stays open for days.
    m_file->setStaleLockTime(0);
    return m_file->tryLock(0);
}

bool TerminalLock::held() const { return m_file && m_file->isLocked(); }
