#pragma once

#include <QString>

#include <thread>

// The few calls that differ between Windows and Linux.
namespace Platform {
QString computerName(); // empty when it cannot be read

// Linux: with TZ unset, glibc checks /etc/localtime again at every local-time
// conversion (a file-system call per date read from the store). Naming the
// file once lets it keep the zone; a zone change then needs a restart.
void keepLocalTimeZone();

// Start with the system: Windows writes the value "Marvendo" under the
// user's own HKCU\...\Run; Linux writes a per-user XDG autostart entry.
// Throws std::runtime_error when the registration cannot be written.
void registerAutostart(const QString &executablePath);
// Removes it; silent when there is nothing to remove.
void unregisterAutostart();
QString autostartLocation(); // where the registration lives (for tests)

// Linux: Qt reads the system's font configuration the first time a text is
// measured, a fifth of the start-up's work. Begun here on a thread of its own
// before the application object is made, it is read meanwhile; wait() before
// the window is built. Start it after the environment is written (the reading
// looks at it). Windows: nothing to read ahead.
class FontConfigurationReadAhead {
public:
    FontConfigurationReadAhead();
    ~FontConfigurationReadAhead() { wait(); }
    FontConfigurationReadAhead(const FontConfigurationReadAhead &) = delete;
    FontConfigurationReadAhead &operator=(const FontConfigurationReadAhead &) = delete;
    void wait()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::thread m_thread;
};
} // namespace Platform
