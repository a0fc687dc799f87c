#pragma once

#include "StoreEngine.h"

#include <chrono>
#include <functional>
#include <memory>

// An engine whose every call is answered within a bound. No ODBC driver
// bounds its own cancel: a server that goes silent would hold a statement
// for its query time-out, a cancel nobody answers and a new login. Here each
// call runs on a thread of the engine's own while the caller waits at most
// the bound; a call not answered by then is declared lost (DbError, link
// silent): that thread and its connection are left to end on their own, and
// the next open() makes a new engine with the factory, on a new thread.
// A write that was in flight may or may not have reached the store.
class BoundedEngine : public StoreEngine {
public:
    using Factory = std::function<std::unique_ptr<StoreEngine>()>;
    // statementBound covers execute, commit and rollback; openBound the login.
    BoundedEngine(Factory factory, std::chrono::milliseconds statementBound, std::chrono::milliseconds openBound);
    ~BoundedEngine() override;

    void open() override;
    void close() override;
    bool isOpen() const override;
    SqlResult execute(const QString &sql, const QList<SqlParam> &params) override;
    void beginBranchTransaction(const QString &branchKey) override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override;

    int enginesMade() const { return m_made; }

private:
    struct Runner;
    template <typename R>
    R run(std::function<R(StoreEngine &)> work, std::chrono::milliseconds bound) const;
    template <typename R>
    R call(std::function<R(Runner &)> work, std::chrono::milliseconds bound) const;
    void abandon() const;

    Factory m_factory;
    std::chrono::milliseconds m_statementBound;
    std::chrono::milliseconds m_openBound;
    mutable std::shared_ptr<Runner> m_runner; // none before open() and after a lost call
    int m_made = 0;
};
