// The out-of-line part of QCoro's timer awaiter, declared by Debian's
// qcorotimer.h: awaiting a QTimer resumes the coroutine at its next timeout.
#include "qcorotimer.h"

namespace QCoro::detail {

QCoroTimer::WaitForTimeoutOperation::WaitForTimeoutOperation(QTimer *timer) : mTimer(timer) {}

QCoroTimer::WaitForTimeoutOperation::WaitForTimeoutOperation(QTimer &timer) : mTimer(&timer) {}

// A missing or stopped timer would never resume the coroutine.
bool QCoroTimer::WaitForTimeoutOperation::await_ready() const noexcept { return !mTimer || !mTimer->isActive(); }

void QCoroTimer::WaitForTimeoutOperation::await_suspend(std::coroutine_handle<> awaitingCoroutine)
{
    if (!mTimer || !mTimer->isActive()) {
        awaitingCoroutine.resume();
        return;
    }
    // The timer is the context: a timer destroyed first takes the connection with it.
    mConn = QObject::connect(mTimer, &QTimer::timeout, mTimer, [this, awaitingCoroutine]() {
        QObject::disconnect(mConn);
        awaitingCoroutine.resume();
    });
}

void QCoroTimer::WaitForTimeoutOperation::await_resume() const {}

QCoroTimer::QCoroTimer(QTimer *timer) : mTimer(timer) {}

Task<void> QCoroTimer::waitForTimeout() const { co_await WaitForTimeoutOperation(mTimer.data()); }

} // namespace QCoro::detail
