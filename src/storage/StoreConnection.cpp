#include "StoreConnection.h"

#include "StoreWorker.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QThread>
#include <QTimer>

#include <future>
#include <optional>
#include <type_traits>

namespace {

// A wait shorter than this passes unnoticed; a longer one is shown.
constexpr int kNoticeableWaitMs = 250;

} // namespace

struct StoreConnection::Held {
    QPointer<QObject> context;
    Answer answer;
    SqlResult result;
    std::exception_ptr error;
};

StoreConnection::StoreConnection(Threading threading) : m_link(std::make_unique<StoreLink>()), m_home(new QObject)
{
    if (threading == Threading::Worker)
        m_worker = std::make_unique<StoreWorker>();
    m_link->setLinkObserver([this](LinkEvent event, const QString &detail) {
        if (!m_worker) {
            if (m_observer)
                m_observer(event, detail);
            return;
        }
        // Posted before the answer of the statement that saw it.
        QMetaObject::invokeMethod(
            m_home,
            [this, event, detail] {
                if (m_observer)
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
    if (m_worker) {
        // The engine ends on the thread that used it (a driver's connection
        // belongs to its thread); a plain wait: the program is closing.
        std::promise<void> ended;
        m_worker->post([this, &ended] {
            m_link.reset();
            ended.set_value();
        });
        ended.get_future().wait();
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

template <typename F>
auto StoreConnection::call(F &&work) -> decltype(work(std::declval<StoreLink &>()))
{
    using R = decltype(work(std::declval<StoreLink &>()));
    struct Outcome {
        std::conditional_t<std::is_void_v<R>, bool, std::optional<R>> value{};
        std::exception_ptr error;
        std::atomic<bool> done{false};
    };
    Outcome outcome;
    auto run = [&] {
        try {
            if constexpr (std::is_void_v<R>)
                work(*m_link);
            else
                outcome.value = work(*m_link);
        } catch (...) {
            outcome.error = std::current_exception();
        }
        snapshot();
    };
    if (!m_worker || m_worker->runsHere()) {
        run();
    } else {
        // The caller waits below until done, so its frame outlives the work.
        m_worker->post([&, run] {
            run();
            outcome.done.store(true, std::memory_order_release);
            // Wakes the waiting thread; m_home outlives every wait.
            QMetaObject::invokeMethod(m_home, [] {}, Qt::QueuedConnection);
        });
        waitFor(outcome.done);
    }
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    if constexpr (!std::is_void_v<R>)
        return std::move(*outcome.value);
}

void StoreConnection::waitFor(const std::atomic<bool> &done)
{
    ++m_waiting;
    std::optional<QTimer> notice;
    bool noticed = false;
    if (m_waiting == 1 && m_busyObserver) {
        notice.emplace();
        notice->setSingleShot(true);
        QObject::connect(&*notice, &QTimer::timeout, m_home, [this, &noticed] {
            noticed = true;
            m_busyObserver(true);
        });
        notice->start(kNoticeableWaitMs);
    }
    // Painting, timers and the window system go on; clicks and keys stay
    // queued for after the answer.
    auto *dispatcher = QThread::currentThread()->eventDispatcher();
    while (!done.load(std::memory_order_acquire)) {
        if (dispatcher)
            dispatcher->processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
        else
            QThread::msleep(1);
    }
    // What the work told on its way (a lost link) is told before its answer.
    QCoreApplication::sendPostedEvents(m_home);
    --m_waiting;
    if (noticed)
        m_busyObserver(false);
    if (m_waiting == 0 && !m_held.isEmpty())
        QMetaObject::invokeMethod(m_home, [this] { deliverHeld(); }, Qt::QueuedConnection);
}

void StoreConnection::deliver(std::shared_ptr<Held> held)
{
    // An answer never lands in the middle of a reaction waiting on the store.
    if (m_waiting > 0) {
        m_held << held;
        return;
    }
    if (held->context)
        held->answer(std::move(held->result), held->error);
}

void StoreConnection::deliverHeld()
{
    const auto held = std::exchange(m_held, {});
    for (const auto &h : held)
        deliver(h);
}

void StoreConnection::setEngine(std::unique_ptr<StoreEngine> engine)
{
    call([&](StoreLink &link) { link.setEngine(std::move(engine)); });
}

void StoreConnection::open()
{
    call([](StoreLink &link) { link.open(); });
}

bool StoreConnection::isConnected() const
{
    // A question for the engine, queued behind what it is doing.
    return const_cast<StoreConnection *>(this)->call([](StoreLink &link) { return link.isConnected(); });
}

void StoreConnection::close()
{
    call([](StoreLink &link) { link.close(); });
}

SqlResult StoreConnection::execute(const QString &sql, const QList<SqlParam> &params, Rerun rerun)
{
    return call([&](StoreLink &link) { return link.execute(sql, params, rerun); });
}

void StoreConnection::executeAsync(const QString &sql, const QList<SqlParam> &params, Rerun rerun, QObject *context,
                                   Answer answer)
{
    auto held = std::make_shared<Held>();
    held->context = context;
    held->answer = std::move(answer);
    auto work = [this, held, sql, params, rerun] {
        try {
            held->result = m_link->execute(sql, params, rerun);
        } catch (...) {
            held->error = std::current_exception();
        }
        snapshot();
        QMetaObject::invokeMethod(m_home, [this, held] { deliver(held); }, Qt::QueuedConnection);
    };
    if (m_worker)
        m_worker->post(std::move(work));
    else
        work(); // answered from the event loop all the same
}

void StoreConnection::beginBranchTransaction(const QString &branchKey)
{
    call([&](StoreLink &link) { link.beginBranchTransaction(branchKey); });
}

void StoreConnection::commit()
{
    call([](StoreLink &link) { link.commit(); });
}

void StoreConnection::rollback()
{
    call([](StoreLink &link) { link.rollback(); });
}

void StoreConnection::runTogether(const std::function<void()> &work)
{
    call([&](StoreLink &) { work(); });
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
