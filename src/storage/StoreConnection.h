#pragma once

#include "StoreLink.h"

#include <QCoroTask>

#include <atomic>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

class AppSettings;
class QObject;
class QTimer;
class StoreWorker;
struct ConnectionProfile;

// The store database connection (DM.UniConnection1). The engine behind it is
// chosen by the settings file; nothing else in the program knows which one
// runs. The rules for a broken link are StoreLink's.
//
// With a worker, every statement runs on a thread of its own, so the window
// never waits on the store:
//  - the *Task() calls are awaited by a reaction (a coroutine): the reaction
//    is suspended, the window's thread goes back to its event loop, and the
//    reaction resumes from that loop with the answer. Nothing is waited for
//    inside a nested event loop;
//  - the plain calls block the calling thread until the answer is in, without
//    running any event: they are for the store's own thread (a transaction
//    run together), tools, tests, and the program's end.
// Without a worker everything runs on the caller's thread at once.
class StoreConnection {
public:
    using Rerun = StoreLink::Rerun;
    using LinkEvent = StoreLink::LinkEvent;
    using LinkObserver = StoreLink::LinkObserver;
    using BusyObserver = std::function<void(bool busy)>;
    enum class Threading { Caller, Worker };

    explicit StoreConnection(Threading threading = Threading::Caller);
    explicit StoreConnection(std::unique_ptr<StoreEngine> engine);
    // Closes on the store's thread within a bound; a driver that never
    // answers is left behind with its thread (the program is ending).
    ~StoreConnection();
    StoreConnection(const StoreConnection &) = delete;
    StoreConnection &operator=(const StoreConnection &) = delete;

    // Builds the engine named by the settings, for the given profile.
    static std::unique_ptr<StoreEngine> makeEngine(const AppSettings &settings, const ConnectionProfile &profile);

    void setEngine(std::unique_ptr<StoreEngine> engine);
    bool hasEngine() const { return m_hasEngine; }
    // Told on the thread that made the connection.
    void setLinkObserver(LinkObserver observer);
    // Told when awaited work has taken long enough for the operator to
    // notice, and again when none is left.
    void setBusyObserver(BusyObserver observer) { m_busyObserver = std::move(observer); }

    void open();
    void close();
    bool isConnected() const; // asks the engine, after the work before it
    bool linkBroken() const { return m_linkBroken; }

    // rerun: OnceAfterReopen only for statements that change nothing.
    SqlResult execute(const QString &sql, const QList<SqlParam> &params = {}, Rerun rerun = Rerun::Never);

    // Awaited by a reaction on the connection's thread.
    QCoro::Task<SqlResult> executeTask(QString sql, QList<SqlParam> params = {}, Rerun rerun = Rerun::Never);
    QCoro::Task<> setEngineTask(std::unique_ptr<StoreEngine> engine);
    QCoro::Task<> openTask();
    QCoro::Task<bool> isConnectedTask();
    // Runs `work` on the store's thread in one go: the statements it sends
    // through this connection run there directly, so a transaction's steps
    // pay no crossing each and no window event lands between them. `work`
    // must use only objects that nothing else touches meanwhile (its own
    // query objects). Its exception reaches the awaiting reaction.
    QCoro::Task<> runTogetherTask(std::function<void()> work);

    void beginBranchTransaction(const QString &branchKey);
    void commit();
    void rollback();
    bool inTransaction() const { return m_inTransaction; }

    // The blocking form of runTogetherTask, for tools and tests.
    void runTogether(const std::function<void()> &work);

private:
    class StoreCall;
    StoreCall onStore(std::function<void(StoreLink &)> work);
    void callBlocking(const std::function<void(StoreLink &)> &work);
    struct Life;
    static bool alive(Life &life);
    void snapshot();
    void beginWait();
    void endWait();

    std::unique_ptr<StoreLink> m_link;
    std::unique_ptr<StoreWorker> m_worker;
    QObject *m_home = nullptr;   // lives on the connection's thread; answers come to it
    QObject *m_events = nullptr; // the same, for what the link tells on its way
    QTimer *m_notice = nullptr;  // an awaited answer late enough to be shown
    bool m_noticed = false;
    LinkObserver m_observer;
    BusyObserver m_busyObserver;
    int m_waiting = 0; // awaited calls not answered yet
    // Whether the connection is still there, for work and answers still on
    // their way when it goes (a store that never answered at the end).
    struct Life {
        std::mutex mutex; // held while work that ended touches the connection
        bool alive = true;
    };
    std::shared_ptr<Life> m_life = std::make_shared<Life>();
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
