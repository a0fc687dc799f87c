#pragma once

#include "StoreLink.h"

#include <QPointer>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>

class AppSettings;
class QObject;
class StoreWorker;
struct ConnectionProfile;

// The store database connection (DM.UniConnection1). The engine behind it is
// chosen by the settings file; nothing else in the program knows which one
// runs. The rules for a broken link are StoreLink's.
//
// With a worker, every statement runs on a thread of its own, so the window
// never waits on the store:
//  - the calls below still return the answer, but the calling thread keeps
//    its events running meanwhile (painting, timers, the window system);
//    a person's clicks and keys wait in the queue, in order, until the
//    answer is in, so no reaction starts in the middle of another;
//  - executeAsync() returns at once and hands the answer over later. An
//    answer never arrives in the middle of a call above: it waits for it.
class StoreConnection {
public:
    using Rerun = StoreLink::Rerun;
    using LinkEvent = StoreLink::LinkEvent;
    using LinkObserver = StoreLink::LinkObserver;
    using Answer = std::function<void(SqlResult result, std::exception_ptr error)>;
    using BusyObserver = std::function<void(bool busy)>;
    enum class Threading { Caller, Worker };

    explicit StoreConnection(Threading threading = Threading::Caller);
    explicit StoreConnection(std::unique_ptr<StoreEngine> engine);
    ~StoreConnection();
    StoreConnection(const StoreConnection &) = delete;
    StoreConnection &operator=(const StoreConnection &) = delete;

    // Builds the engine named by the settings, for the given profile.
    static std::unique_ptr<StoreEngine> makeEngine(const AppSettings &settings, const ConnectionProfile &profile);

    void setEngine(std::unique_ptr<StoreEngine> engine);
    bool hasEngine() const { return m_hasEngine; }
    // Told on the thread that made the connection.
    void setLinkObserver(LinkObserver observer);
    // Told when a call has waited long enough for the operator to notice,
    // and again when it is answered.
    void setBusyObserver(BusyObserver observer) { m_busyObserver = std::move(observer); }

    void open();
    void close();
    bool isConnected() const; // asks the engine, after the work before it
    bool linkBroken() const { return m_linkBroken; }

    // rerun: OnceAfterReopen only for statements that change nothing.
    SqlResult execute(const QString &sql, const QList<SqlParam> &params = {}, Rerun rerun = Rerun::Never);

    // The answer goes to `answer` on the context's thread, unless the context
    // is gone by then.
    void executeAsync(const QString &sql, const QList<SqlParam> &params, Rerun rerun, QObject *context,
                      Answer answer);

    void beginBranchTransaction(const QString &branchKey);
    void commit();
    void rollback();
    bool inTransaction() const { return m_inTransaction; }

    // Runs `work` on the store's thread in one go, waiting as a call above
    // does: the statements it sends through this connection run there
    // directly, so a transaction's steps pay no crossing each and no window
    // event lands between them. Its queries must not be used by the window
    // meanwhile. Its exception reaches the caller.
    void runTogether(const std::function<void()> &work);

private:
    struct Held;
    template <typename F>
    auto call(F &&work) -> decltype(work(std::declval<StoreLink &>()));
    void waitFor(const std::atomic<bool> &done);
    void snapshot();
    void deliver(std::shared_ptr<Held> held);
    void deliverHeld();

    std::unique_ptr<StoreLink> m_link;
    std::unique_ptr<StoreWorker> m_worker;
    QObject *m_home = nullptr; // lives on the connection's thread; answers come to it
    LinkObserver m_observer;
    BusyObserver m_busyObserver;
    int m_waiting = 0; // calls waiting for their answer, nested
    QList<std::shared_ptr<Held>> m_held;
    // What the connection's thread may read while the worker runs.
    std::atomic<bool> m_hasEngine{false};
    std::atomic<bool> m_linkBroken{false};
    std::atomic<bool> m_inTransaction{false};
};

// Holds a branch-serializing transaction: rolled back unless committed.
class BranchTransaction {
public:
    BranchTransaction(StoreConnection &connection, const QString &branchKey);
    ~BranchTransaction();
    BranchTransaction(const BranchTransaction &) = delete;
    BranchTransaction &operator=(const BranchTransaction &) = delete;
    void commit();

private:
    StoreConnection &m_connection;
    bool m_done = false;
};
