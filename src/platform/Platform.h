#pragma once

#include <QString>

// The few calls that differ between Windows and Linux.
namespace Platform {
QString computerName(); // empty when it cannot be read

// Linux: with TZ unset, glibc checks /etc/localtime again at every local-time
// conversion (a file-system call per date read from the store). Naming the
// file once lets it keep the zone; a zone change then needs a restart.
void keepLocalTimeZone();

// Start with the system: Windows writes the value "Marvendo" under the
// user's HKCU\...\Run; Linux writes a per-user XDG autostart entry.
// Throws std::runtime_error when the registration cannot be written.
void registerAutostart(const QString &executablePath);
// Removes it; silent when there is nothing to remove.
void unregisterAutostart();
QString autostartLocation(); // where the registration lives (for tests)
} // namespace Platform
