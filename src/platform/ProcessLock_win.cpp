#include "ProcessLock.h"

#include <QLockFile>

#include <utility>

ProcessLock::ProcessLock(QString path) : m_path(std::move(path)) {}

ProcessLock::~ProcessLock() = default;

bool ProcessLock::tryLock()
{
    if (isLocked())
        return true;
    m_file = std::make_unique<QLockFile>(m_path);
    // Never broken for its age: a terminal stays open for days. A lock left
    // by a process that died is taken over (its process no longer runs).
    m_file->setStaleLockTime(0);
    return m_file->tryLock(0);
}

bool ProcessLock::isLocked() const { return m_file && m_file->isLocked(); }
