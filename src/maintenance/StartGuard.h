#pragma once

// What runs before the module's real start, with nothing of Qt set up yet:
// --self-check, and the guard of a newly installed version. The updater
// leaves a mark when it installs a version; each start of that version
// counts itself until its window runs (EvAppUpdate::ReadUpdaterResult).
// A version that dies before its window twice is handed back: the third
// start starts the updater to put the previous version back, and ends.
namespace StartGuard {
// An exit code when the process should end now; -1 to start for real.
int beforeStart(int argc, char *argv[]);
} // namespace StartGuard
