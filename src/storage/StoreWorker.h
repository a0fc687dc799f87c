#pragma once

#include <QThread>

#include <functional>

// One thread that runs the store's work in the order it is handed over.
class StoreWorker {
public:
    StoreWorker();
    ~StoreWorker(); // waits for the work running now; drops what waits
    StoreWorker(const StoreWorker &) = delete;
    StoreWorker &operator=(const StoreWorker &) = delete;

    void post(std::function<void()> work);
    bool runsHere() const { return QThread::currentThread() == &m_thread; }

private:
    QThread m_thread;
    QObject *m_context = nullptr; // lives on m_thread
};
