/*
 * Serialises reactions. run either starts one at once through drive or puts it in a deque by name.
 * finished runs when drive's coroutine ends: it starts the next waiting reaction, or, when none is
 * left, stops the notice timer and emits idle. The single-shot timer is started by the first
 * reaction of a busy stretch and marks the stretch noticed after 250 ms.
 */
#include "Reactions.h"

#include "Guard.h"

#include <QTimer>

namespace {
constexpr int kNoticeableMs = 250;
}

Reactions::Reactions(QWidget *window, QObject *parent) : QObject(parent), m_window(window), m_notice(new QTimer(this))
{
    m_notice->setSingleShot(true);
    m_notice->setInterval(kNoticeableMs);
    connect(m_notice, &QTimer::timeout, this, [this] {
        m_noticed = true;
        Q_EMIT busyNoticed(true);
    });
}

bool Reactions::run(const QString &name, Reaction reaction, WhenBusy whenBusy)
{
    if (m_closed)
        return false;
    if (busy()) {
        // A repeated name is dropped even with Queue, whether that name is running or waiting, so
        // a name stands in the queue at most once.
        if (whenBusy == WhenBusy::Drop || name == m_running)
            return false;
        for (const Queued &q : m_queue)
            if (q.name == name)
                return false;
        m_queue.push_back({name, std::move(reaction)});
        return true;
    }
    m_running = name;
    m_notice->start();
    // The task runs on its own; drive() never throws.
    drive(name, std::move(reaction));
    return true;
}

bool Reactions::runPlain(const QString &name, std::function<void()> reaction, WhenBusy whenBusy)
{
    return run(
        name,
        [reaction = std::move(reaction)]() -> QCoro::Task<> {
            reaction();
            co_return;
        },
        whenBusy);
}

QCoro::Task<> Reactions::drive(QString name, Reaction reaction)
{
    Q_UNUSED(name)
    try {
        co_await reaction();
    } catch (...) {
        reportError(m_window, std::current_exception());
    }
    // Reached whether the reaction returned or threw, so the line moves on either way.
    finished();
}

void Reactions::finished()
{
    m_running.clear();
    if (!m_queue.empty() && !m_closed) {
        // The next one starts at once: nothing else can come in between.
        Queued next = std::move(m_queue.front());
        m_queue.pop_front();
        m_running = next.name;
        drive(next.name, std::move(next.reaction));
        return;
    }
    m_queue.clear();
    m_notice->stop();
    if (std::exchange(m_noticed, false))
        Q_EMIT busyNoticed(false);
    Q_EMIT idle();
}

void Reactions::close()
{
    m_closed = true;
    m_queue.clear();
}
