#pragma once

#include "PrintSystem.h"

// Follows a submitted job off the window's thread until it has printed or
// failed, or until timeoutMs have passed (then it is still waiting). The
// window keeps handling its events meanwhile.
JobStatus followPrintJob(const QString &printer, int jobId, int timeoutMs);
