/*
 * Wraps a store engine so that every call returns within a time bound. The engine lives on a
 * detached worker thread; each call posts one job there and waits on an answer of its own. Runner
 * is shared by this object and the thread, so a call that times out can drop the object's
 * reference (abandon) while the thread runs on until its job returns. open starts the runner,
 * makes the engine there through the factory, then opens it. After a lost call there is no runner,
 * and calls fail with LinkBroken until open starts a fresh thread and engine.
 */
#include "BoundedEngine.h"

#include "DbError.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

// One engine and the thread it lives on (a connection is used on the thread
// that made it). Shared with that thread, so that an abandoned one ends there.
struct BoundedEngine::Runner {
    std::mutex mutex;
    std::condition_variable wake;
    std::function<void()> job;
    bool stop = false;
    bool ended = false;
    std::condition_variable endedSignal;
    std::unique_ptr<StoreEngine> engine; // touched on the thread only

    // Takes one job at a time and runs it outside the lock so the next call can post. Stop with no
    // job pending destroys the engine on this thread and signals ended.
    static void loop(const std::shared_ptr<Runner> &self)
    {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(self->mutex);
                self->wake.wait(lock, [&] { return self->job || self->stop; });
                // A pending job is still run before stop is honoured; only stop with an empty slot
                // ends the loop.
                if (!self->job)
                    break;
                job = std::exchange(self->job, nullptr);
            }
            job();
        }
        // The engine is destroyed here, on the thread that made it, never by the caller.
        self->engine.reset();
        std::lock_guard lock(self->mutex);
        self->ended = true;
        self->endedSignal.notify_all();
    }
};

namespace {

// What a call answers, kept by the call's thread too: a call given up on may
// still finish later, into this and nowhere else.
template <typename R>
struct Answer {
    std::mutex mutex;
    std::condition_variable signal;
    bool done = false;
    R value{};
    std::exception_ptr error;
};

} // namespace

BoundedEngine::BoundedEngine(Factory factory, std::chrono::milliseconds statementBound,
                             std::chrono::milliseconds openBound)
    : m_factory(std::move(factory)), m_statementBound(statementBound), m_openBound(openBound)
{
}

BoundedEngine::~BoundedEngine()
{
    if (!m_runner)
        return;
    const std::shared_ptr<Runner> runner = m_runner;
    abandon();
    // A thread still held by a silent server is not waited for past the bound.
    std::unique_lock lock(runner->mutex);
    // Waits at most the statement bound for the thread to end; past it the destructor returns and
    // the thread, holding its own Runner reference, finishes alone.
    runner->endedSignal.wait_for(lock, m_statementBound, [&] { return runner->ended; });
}

void BoundedEngine::abandon() const
{
    if (!m_runner)
        return;
    {
        std::lock_guard lock(m_runner->mutex);
        // Setting stop under the lock keeps the loop's wait predicate from missing this wake-up.
        m_runner->stop = true;
    }
    m_runner->wake.notify_all();
    // With the reference dropped, later calls fail with LinkBroken until open makes a new runner.
    m_runner.reset();
}

template <typename R>
R BoundedEngine::run(std::function<R(StoreEngine &)> work, std::chrono::milliseconds bound) const
{
    return call<R>(
        [work = std::move(work)](Runner &runner) -> R {
            if (!runner.engine)
                throw DbError(QStringLiteral("A conexão com o banco não está aberta."), DbError::Kind::LinkBroken);
            return work(*runner.engine);
        },
        bound);
}

template <typename R>
R BoundedEngine::call(std::function<R(Runner &)> work, std::chrono::milliseconds bound) const
{
    if (!m_runner)
        throw DbError(QStringLiteral("A conexão com o banco não está aberta."), DbError::Kind::LinkBroken);
    const std::shared_ptr<Runner> runner = m_runner;
    const auto answer = std::make_shared<Answer<R>>();
    {
        std::lock_guard lock(runner->mutex);
        // The job holds the answer by shared pointer, so after the caller gives up it can still
        // complete into it. The raw Runner pointer stays valid because the loop keeps its own
        // shared reference.
        runner->job = [raw = runner.get(), answer, work = std::move(work)] {
            try {
                answer->value = work(*raw);
            } catch (...) {
                answer->error = std::current_exception();
            }
            std::lock_guard done(answer->mutex);
            answer->done = true;
            answer->signal.notify_all();
        };
    }
    runner->wake.notify_all();
    std::unique_lock lock(answer->mutex);
    // A timeout abandons the whole runner, not just this call. The seconds shown round up: 20000
    // ms shows 20 s and 20001 ms shows 21 s.
    if (!answer->signal.wait_for(lock, bound, [&] { return answer->done; })) {
        lock.unlock();
        abandon();
        throw DbError(QStringLiteral("O servidor da loja não respondeu em %1 s: a conexão foi dada por perdida. "
                                     "Se o comando gravava dados, não se sabe se foram gravados.")
                          .arg((bound.count() + 999) / 1000),
                      DbError::Kind::LinkSilent);
    }
    // An exception raised by the engine on its thread is rethrown here, on the caller's thread.
    if (answer->error)
        std::rethrow_exception(answer->error);
    return std::move(answer->value);
}

void BoundedEngine::open()
{
    if (!m_runner) {
        auto runner = std::make_shared<Runner>();
        std::thread([runner] { Runner::loop(runner); }).detach();
        m_runner = runner;
        // Counts runners started, as reported by enginesMade.
        ++m_made;
        // Made on its own thread, where it is used.
        try {
            // If the factory throws or misses the open bound, the new runner is dropped so that
            // the next open starts over.
            call<bool>(
                [factory = m_factory](Runner &made) {
                    made.engine = factory();
                    return true;
                },
                m_openBound);
        } catch (...) {
            abandon();
            throw;
        }
    }
    // Runs on every open, also with an existing runner, so a reopen reuses the same thread and
    // engine.
    run<bool>(
        [](StoreEngine &e) {
            e.open();
            return true;
        },
        m_openBound);
}

void BoundedEngine::close()
{
    // Without a runner there is nothing to close and no job is posted.
    if (m_runner)
        run<bool>(
            [](StoreEngine &e) {
                e.close();
                return true;
            },
            m_statementBound);
}

bool BoundedEngine::isOpen() const
{
    // Without a runner the answer is false and no job is posted.
    return m_runner && run<bool>([](StoreEngine &e) { return e.isOpen(); }, m_statementBound);
}

SqlResult BoundedEngine::execute(const QString &sql, const QList<SqlParam> &params)
{
    return run<SqlResult>([sql, params](StoreEngine &e) { return e.execute(sql, params); }, m_statementBound);
}

void BoundedEngine::beginBranchTransaction(const QString &branchKey)
{
    run<bool>(
        [branchKey](StoreEngine &e) {
            e.beginBranchTransaction(branchKey);
            return true;
        },
        m_statementBound);
}

void BoundedEngine::commit()
{
    run<bool>(
        [](StoreEngine &e) {
            e.commit();
            return true;
        },
        m_statementBound);
}

void BoundedEngine::rollback()
{
    if (m_runner)
        run<bool>(
            [](StoreEngine &e) {
                e.rollback();
                return true;
            },
            m_statementBound);
}

bool BoundedEngine::inTransaction() const
{
    return m_runner && run<bool>([](StoreEngine &e) { return e.inTransaction(); }, m_statementBound);
}
