#include "PrintJobWatch.h"

#include <QCoroTimer>
#include <QDeadlineTimer>

#include <chrono>
#include <future>

namespace {

constexpr int kLookEveryMs = 200;
constexpr int kAnswerLookMs = 10;

// One question to the print system on a thread of its own: a scheduler that
// answers slowly never holds the window.
QCoro::Task<JobStatus> askOffThread(QString printer, int jobId)
{
    auto answer = std::async(std::launch::async, [printer, jobId] { return jobStatus(printer, jobId); });
    while (answer.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        co_await QCoro::sleepFor(std::chrono::milliseconds(kAnswerLookMs));
    co_return answer.get();
}

} // namespace

QCoro::Task<JobStatus> followPrintJob(QString printer, int jobId, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        const JobStatus last = co_await askOffThread(printer, jobId);
        const bool settled = last.state == JobStatus::State::Done || last.state == JobStatus::State::Failed;
        if (settled || deadline.hasExpired())
            co_return last;
        co_await QCoro::sleepFor(std::chrono::milliseconds(kLookEveryMs));
    }
}
