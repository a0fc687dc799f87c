#pragma once

#include <QString>

// The few file and process calls of the updater that differ between
// Windows and Linux.
namespace FileSwap {

// Returns once the process has ended (at once when it is not running).
void waitForEnd(qint64 pid);

// Keeps current as previous, then moves fresh onto current, both within the
// install folder. When it fails, current is what it was before.
bool install(const QString &fresh, const QString &current, const QString &previous, QString *why);

// Puts previous back as current.
bool restore(const QString &previous, const QString &current, QString *why);

} // namespace FileSwap
