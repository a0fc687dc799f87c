#pragma once

// What the network module and the program agree on: the module's file
// name, the version of its functions and the answers of marvendo_net_error.
#include <QtGlobal>

namespace MarvendoNet {
// Raised whenever a function's meaning changes: an updated program never
// calls an older module's functions as if they were its own.
constexpr int kVersion = 1;
constexpr int kNoError = 0;
constexpr int kTimedOut = 1; // cancelled or no data within the transfer time-out
constexpr int kOtherError = 2;
constexpr const char *kFileName = "marvendo-net";
} // namespace MarvendoNet
