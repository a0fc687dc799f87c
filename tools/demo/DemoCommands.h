#pragma once

#include "DemoTarget.h"

// The two commands of marvendo-demo. Both expect XDG_DATA_HOME to point at
// the demo's own folder already, so that DataPaths lands inside it.
namespace DemoCommands {
// Builds and seeds the demo store (the embedded one from scratch; on SQL
// Server, in an empty test database) and writes settings and parameters.
int init(const DemoTarget &target);
// Effectivates a new sale of the demo operator every few seconds; count 0 runs
// until the process is ended.
int simulate(const DemoTarget &target, int everySeconds, int count);
} // namespace DemoCommands
