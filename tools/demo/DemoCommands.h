#pragma once

#include <QString>

// The two commands of marvendo-demo. Both expect XDG_DATA_HOME to point at
// the demo's own folder already, so that DataPaths lands inside it.
namespace DemoCommands {
// Rebuilds the demo store from scratch and writes settings and parameters.
int init();
// Effectivates a new sale of the demo operator every few seconds; count 0 runs
// until the process is ended.
int simulate(int everySeconds, int count);
} // namespace DemoCommands
