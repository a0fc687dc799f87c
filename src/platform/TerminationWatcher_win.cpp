#include "TerminationWatcher.h"

#include <QMetaObject>
#include <QPointer>

#include <windows.h>

namespace {

QPointer<TerminationWatcher> current;

// Runs on a thread of the system's own. The process ends as soon as this
// returns, so it waits until the window's thread has closed.
BOOL WINAPI onConsoleEvent(DWORD type)
{
    switch (type) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        break;
    default:
        return FALSE;
    }
    TerminationWatcher *watcher = current.data();
    if (!watcher)
        return FALSE;
    QMetaObject::invokeMethod(watcher, &TerminationWatcher::terminationRequested, Qt::BlockingQueuedConnection);
    return TRUE;
}

} // namespace

struct TerminationWatcher::Impl {};

TerminationWatcher::TerminationWatcher(QObject *parent) : QObject(parent), d(std::make_unique<Impl>())
{
    current = this;
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

TerminationWatcher::~TerminationWatcher()
{
    SetConsoleCtrlHandler(onConsoleEvent, FALSE);
    current = nullptr;
}
