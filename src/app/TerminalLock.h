#pragma once

#include <QString>

#include <memory>

class QLockFile;

// One program per terminal. The data folder holds one terminal's parameters,
// so a lock file there stands for the terminal: the first program takes it
// for its whole life; a second one finds it taken. A lock left by a program
// that died is taken over (its process no longer runs).
class TerminalLock {
public:
    TerminalLock();
    ~TerminalLock();
    TerminalLock(const TerminalLock &) = delete;
    TerminalLock &operator=(const TerminalLock &) = delete;

    bool take();
    bool held() const;

private:
    std::unique_ptr<QLockFile> m_file;
};
