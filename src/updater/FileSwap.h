#pragma once

#include <QString>

#include <functional>

// The few file and process calls of the updater that differ between
// Windows and Linux.
namespace FileSwap {

// Returns once the process has ended (at once when it is not running).
void waitForEnd(qint64 pid);
bool isRunning(qint64 pid);

// Keeps current as previous, then moves fresh onto current, both within the
// install folder. Each step is one rename, so that a kill at any point
// leaves a working current and previous either the older previous or the
// current. When it fails, current is what it was before. step is told the
// name of each step done.
bool install(const QString &fresh, const QString &current, const QString &previous, QString *why,
             const std::function<void(const char *)> &step = {});

// Puts previous back as current.
bool restore(const QString &previous, const QString &current, QString *why);

} // namespace FileSwap
