/*
 * Turns SIGTERM, SIGHUP and SIGINT into terminationRequested by a self-pipe: the handler writes
 * one byte into a socket pair, and a QSocketNotifier on the other end wakes the creating thread's
 * event loop, which drains the bytes and emits. The previous handlers are kept and put back by the
 * destructor.
 */
#include "TerminationWatcher.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <iterator>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

// The write end of the self-pipe: the only thing the handler touches.
volatile sig_atomic_t writeEnd = -1;

void onSignal(int)
{
    // errno is put back: the interrupted code may be about to read it after a failed call of its
    // own.
    const int saved = errno;
    const char byte = 1;
    if (writeEnd >= 0) [[maybe_unused]]
        const ssize_t written = ::write(writeEnd, &byte, 1);
    errno = saved;
}

} // namespace

struct TerminationWatcher::Impl {
    int fds[2] = {-1, -1};
    struct sigaction previous[std::size(kSignals)] = {};
    QSocketNotifier *notifier = nullptr;
};

TerminationWatcher::TerminationWatcher(QObject *parent) : QObject(parent), d(std::make_unique<Impl>())
{
    // On failure no handler is installed and fds[0] stays -1, so the destructor does nothing.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, d->fds) != 0)
        return;
    writeEnd = d->fds[0];
    d->notifier = new QSocketNotifier(d->fds[1], QSocketNotifier::Read, this);
    connect(d->notifier, &QSocketNotifier::activated, this, [this] {
        char buffer[16];
        // The socket is non-blocking, so the loop ends once it is empty; several signals close
        // together give one emission.
        while (::read(d->fds[1], buffer, sizeof buffer) > 0) {
        }
        Q_EMIT terminationRequested();
    });

    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &action, &d->previous[i]);
}

TerminationWatcher::~TerminationWatcher()
{
    if (d->fds[0] < 0)
        return;
    // Without a watcher the signals end the process again.
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &d->previous[i], nullptr);
    writeEnd = -1;
    delete d->notifier;
    ::close(d->fds[0]);
    ::close(d->fds[1]);
}
