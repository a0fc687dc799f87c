#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>

class DbQuery;
class ProcessLock;
class QWidget;
struct SessaoTerminal;

// One program per terminal. The data folder holds one terminal's parameters,
// so a lock file there stands for the terminal: the first program takes it
// for its whole life; a second one finds it taken. A lock left by a program
// that died is taken over (the system dropped it with the process).
class TerminalLock {
public:
    TerminalLock();
    ~TerminalLock();
    TerminalLock(const TerminalLock &) = delete;
    TerminalLock &operator=(const TerminalLock &) = delete;

    bool take();
    bool held() const;

    // This run's stamp for its register row.
    QString stamp() const { return m_stamp; }

    // Once the store is open: removes the register rows that an earlier run
    // of this data folder left, keeps every other row of the terminal number
    // and tells the person when there are some (two computers set to the
    // same number). Gives the session this run's stamp. A store failure is
    // logged and the start goes on.
    QCoro::Task<> settleRegister(DbQuery &query, SessaoTerminal &sessao, QWidget *window,
                                 std::function<void(const QString &)> log);

private:
    std::unique_ptr<ProcessLock> m_file;
    QString m_stamp;
};
