#include "PrintJobWatch.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>

#include <memory>

namespace {
constexpr int kLookEveryMs = 200;
}

JobStatus followPrintJob(const QString &printer, int jobId, int timeoutMs)
{
    JobStatus last;
    std::unique_ptr<QThread> watcher(QThread::create([&last, printer, jobId, timeoutMs] {
        const QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            last = jobStatus(printer, jobId);
            const bool settled = last.state == JobStatus::State::Done || last.state == JobStatus::State::Failed;
            if (settled || deadline.hasExpired())
                return;
            QThread::msleep(kLookEveryMs);
        }
    }));
    QEventLoop loop;
    QObject::connect(watcher.get(), &QThread::finished, &loop, &QEventLoop::quit);
    watcher->start();
    loop.exec();
    watcher->wait();
    return last;
}
