#pragma once

#include <QObject>

#include <memory>

// Requests from the system to end the program now, without anyone to ask:
// SIGTERM, SIGHUP and SIGINT on Linux; the console's close, log-off and
// shut-down events on Windows. The signal arrives on the thread that created
// the watcher, through its event loop. One watcher at a time.
class TerminationWatcher : public QObject {
    Q_OBJECT
public:
    explicit TerminationWatcher(QObject *parent = nullptr);
    ~TerminationWatcher() override;

Q_SIGNALS:
    void terminationRequested();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
