#pragma once

#include <QString>

#include <memory>

class QLockFile;

// An exclusive lock that stands for this process as long as it runs.
// Linux: an advisory lock (flock) on the file, which the system drops
// whatever way the process ends, so that nothing left behind (a crash, a
// power cut, an empty file) can hold a later run out; the file stays. Its
// content, written after locking and never synced, names the holder in the
// layout QLockFile reads, so that an earlier version of the program, which
// locked with QLockFile, sees the lock as held. Windows: QLockFile, never
// broken for its age.
class ProcessLock {
public:
    explicit ProcessLock(QString path);
    ~ProcessLock();
    ProcessLock(const ProcessLock &) = delete;
    ProcessLock &operator=(const ProcessLock &) = delete;

    bool tryLock(); // false when another process holds it (or the file cannot be opened)
    bool isLocked() const;

private:
    QString m_path;
#ifdef Q_OS_WIN
    std::unique_ptr<QLockFile> m_file;
#else
    int m_fd = -1;
#endif
};
