#include "StoreConnection.h"

#include "StoreWorker.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <QTimer>

#include <condition_variable>
#include <mutex>

namespace {

// A wait shorter than this passes unnoticed; a longer one is shown.
constexpr int kNoticeableWaitMs = 250;
// How long the program's end waits for the store's thread.
constexpr int kEndBoundMs = 5000;

// Work handed to the store's thread and its end, waited for by a blocked
// caller (never by an event loop).
struct Finished {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    void set()
    {
        {
            const std::lock_guard lock(mutex);
            done = true;
        }
        cv.notify_all();
    }
    bool waitFor(int ms)
    {
        std::unique_lock lock(mutex);
        if (ms < 0) {
            cv.wait(lock, [this] { return done; });
            return true;
        }
        return cv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return done; });
    }
};

} // namespace

bool StoreConnection::alive(Life &life)
{
    const std::lock_guard lock(life.mutex);
    return life.alive;
}

// The awaitable of one piece of work on the store's thread: the reaction
// resumes from the event loop of the connection's thread once it is done.
class StoreConnection::StoreCall {
public:
    StoreCall(StoreConnection &connection, std::function<void(StoreLink &)> work)
        : m_connection(connection), m_work(std::move(work)), m_error(std::make_shared<std::exception_ptr>())
    {
    }

    bool await_ready()
    {
        StoreWorker *worker = m_connection.m_worker.get();
        if (worker && !worker->runsHere())
            return false;
        run(m_connection, m_work, *m_error);
        return true;
    }

    void await_suspend(std::coroutine_handle<> awaiting)
    {
        StoreConnection *connection = &m_connection;
        connection->beginWait();
        connection->m_worker->post(
            [connection, life = connection->m_life, work = std::move(m_work), error = m_error, awaiting] {
                if (!alive(*life))
                    return; // the program ended without this answer
                try {
                    work(*connection->m_link);
                } catch (...) {
                    *error = std::current_exception();
                }
                const std::lock_guard lock(life->mutex);
                if (!life->alive)
                    return;
                connection->snapshot();
                // Posted after what the work told on its way (a lost link).
                QMetaObject::invokeMethod(
                    connection->m_home,
                    [connection, life, awaiting] {
                        if (!alive(*life))
                            return;
                        connection->endWait();
                        awaiting.resume();
                    },
                    Qt::QueuedConnection);
            });
    }

    void await_resume()
    {
        if (*m_error)
            std::rethrow_exception(*m_error);
    }

private:
    static void run(StoreConnection &connection, const std::function<void(StoreLink &)> &work,
                    std::exception_ptr &error)
    {
        try {
            work(*connection.m_link);
        } catch (...) {
            error = std::current_exception();
        }
        connection.snapshot();
    }

    StoreConnection &m_connection;
    std::function<void(StoreLink &)> m_work;
    std::shared_ptr<std::exception_ptr> m_error;
};

StoreConnection::StoreConnection(Threading threading)
    : m_link(std::make_unique<StoreLink>()), m_home(new QObject), m_events(new QObject(m_home))
{
    if (threading == Threading::Worker)
        m_worker = std::make_unique<StoreWorker>();
    m_notice = new QTimer(m_home);
    m_notice->setSingleShot(true);
    m_notice->setInterval(kNoticeableWaitMs);
    QObject::connect(m_notice, &QTimer::timeout, m_home, [this] {
        m_noticed = true;
        if (m_busyObserver)
            m_busyObserver(true);
    });
    m_link->setLinkObserver([this](LinkEvent event, const QString &detail) {
        if (!m_worker) {
            if (m_observer)
                m_observer(event, detail);
            return;
        }
        QMetaObject::invokeMethod(
            m_events,
            [this, life = m_life, event, detail] {
                if (alive(*life) && m_observer)
                    m_observer(event, detail);
            },
            Qt::QueuedConnection);
    });
}

StoreConnection::StoreConnection(std::unique_ptr<StoreEngine> engine) : StoreConnection(Threading::Caller)
{
    setEngine(std::move(engine));
}

StoreConnection::~StoreConnection()
{
    // Answers still on their way find nobody to tell.
    {
        const std::lock_guard lock(m_life->mutex);
        m_life->alive = false;
    }
    if (m_worker) {
        // The engine ends on the thread that used it (a driver's connection
        // belongs to its thread), within a bound: a driver that never answers
        // keeps its thread, left to the process's end rather than waited for.
        auto ended = std::make_shared<Finished>();
        m_worker->post([link = m_link.release(), ended] {
            delete link;
            ended->set();
        });
        if (!ended->waitFor(kEndBoundMs)) {
            // Its thread and the objects it may still post to stay behind.
            qWarning("Marvendo: o banco de dados da loja não respondeu em %d s; o programa segue sem esperar por ele.",
                     kEndBoundMs / 1000);
            (void)m_worker.release();
            return;
        }
        m_worker.reset();
    }
    m_link.reset();
    delete m_home;
}

void StoreConnection::setLinkObserver(LinkObserver observer) { m_observer = std::move(observer); }

void StoreConnection::snapshot()
{
    m_hasEngine = m_link->hasEngine();
    m_linkBroken = m_link->linkBroken();
    m_inTransaction = m_link->inTransaction();
}

void StoreConnection::beginWait()
{
    if (m_waiting++ == 0 && m_busyObserver)
        m_notice->start();
}

void StoreConnection::endWait()
{
    if (--m_waiting > 0)
        return;
    m_notice->stop();
    if (std::exchange(m_noticed, false) && m_busyObserver)
        m_busyObserver(false);
}

StoreConnection::StoreCall StoreConnection::onStore(std::function<void(StoreLink &)> work)
{
    return StoreCall(*this, std::move(work));
}

void StoreConnection::callBlocking(const std::function<void(StoreLink &)> &work)
{
    std::exception_ptr error;
    auto run = [&] {
        try {
            work(*m_link);
        } catch (...) {
            error = std::current_exception();
        }
        snapshot();
    };
    if (!m_worker || m_worker->runsHere()) {
        run();
    } else {
        // The caller is blocked until done, so its frame outlives the work.
        auto done = std::make_shared<Finished>();
        m_worker->post([run, done] {
            run();
            done->set();
        });
        done->waitFor(-1);
        // What the work told on its way (a lost link) is told before its
        // answer; nothing else is run here.
        QCoreApplication::sendPostedEvents(m_events);
    }
    if (error)
        std::rethrow_exception(error);
}

void StoreConnection::setEngine(std::unique_ptr<StoreEngine> engine)
{
    callBlocking([&](StoreLink &link) { link.setEngine(std::move(engine)); });
}

void StoreConnection::open()
{
    callBlocking([](StoreLink &link) { link.open(); });
}

bool StoreConnection::isConnected() const
{
    bool connected = false;
    const_cast<StoreConnection *>(this)->callBlocking([&](StoreLink &link) { connected = link.isConnected(); });
    return connected;
}

void StoreConnection::close()
{
    callBlocking([](StoreLink &link) { link.close(); });
}

SqlResult StoreConnection::execute(const QString &sql, const QList<SqlParam> &params, Rerun rerun)
{
    SqlResult result;
    callBlocking([&](StoreLink &link) { result = link.execute(sql, params, rerun); });
    return result;
}

QCoro::Task<SqlResult> StoreConnection::executeTask(QString sql, QList<SqlParam> params, Rerun rerun)
{
    SqlResult result;
    // Awaited as a named object: GCC 12 mishandles temporaries that live
    // across a suspension.
    StoreCall call = onStore([&](StoreLink &link) { result = link.execute(sql, params, rerun); });
    co_await call;
    co_return result;
}

QCoro::Task<> StoreConnection::setEngineTask(std::unique_ptr<StoreEngine> engine)
{
    auto shared = std::make_shared<std::unique_ptr<StoreEngine>>(std::move(engine));
    StoreCall call = onStore([shared](StoreLink &link) { link.setEngine(std::move(*shared)); });
    co_await call;
}

QCoro::Task<> StoreConnection::openTask()
{
    StoreCall call = onStore([](StoreLink &link) { link.open(); });
    co_await call;
}

QCoro::Task<bool> StoreConnection::isConnectedTask()
{
    bool connected = false;
    StoreCall call = onStore([&](StoreLink &link) { connected = link.isConnected(); });
    co_await call;
    co_return connected;
}

QCoro::Task<> StoreConnection::runTogetherTask(std::function<void()> work)
{
    StoreCall call = onStore([&](StoreLink &) { work(); });
    co_await call;
}

void StoreConnection::beginBranchTransaction(const QString &branchKey)
{
    callBlocking([&](StoreLink &link) { link.beginBranchTransaction(branchKey); });
}

void StoreConnection::commit()
{
    callBlocking([](StoreLink &link) { link.commit(); });
}

void StoreConnection::rollback()
{
    callBlocking([](StoreLink &link) { link.rollback(); });
}

void StoreConnection::runTogether(const std::function<void()> &work)
{
    callBlocking([&](StoreLink &) { work(); });
}

BranchTransaction::BranchTransaction(StoreConnection &connection, const QString &branchKey) : m_connection(connection)
{
    m_connection.beginBranchTransaction(branchKey);
}

BranchTransaction::~BranchTransaction()
{
    if (!m_done) {
        try {
            m_connection.rollback();
        } catch (...) {
            // The failure that brought us here is the one to report.
        }
    }
}

void BranchTransaction::commit()
{
    m_connection.commit();
    m_done = true;
}
