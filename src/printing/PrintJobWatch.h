#pragma once

#include "PrintSystem.h"

#include <QCoroTask>

// Follows a submitted job until it has printed or failed, or until
// timeoutMs have passed (then it is still waiting). Each look at the print
// system runs off the window's thread; the reaction awaiting the watch
// resumes from the event loop.
QCoro::Task<JobStatus> followPrintJob(QString printer, int jobId, int timeoutMs);
