#pragma once

// Entry point of the module: creates the main window, the data module and
// the update dialog in that order, then runs the message loop.
class AppSettings;

#include "platform/Platform.h"

namespace Application {
// What the process does before its application object exists: the
// environment is written while no other thread runs, then the font
// configuration is read on a thread of its own while the application object
// is made. ready() before the window is built: it waits for the fonts and
// makes the windows' face the application's.
class ProcessStart {
public:
    ProcessStart();
    void ready();

private:
    static bool prepareEnvironment();
    // Declared first: the environment is written before the thread starts.
    bool m_prepared = prepareEnvironment();
    Platform::FontConfigurationReadAhead m_fonts;
};

void setUp(); // Brazilian formats, fonts: shared with the tests
// The window's life on an existing application object: made, shown, the
// message loop run until the program ends, then taken down window first,
// store last. Returns the loop's exit status.
int exec(const AppSettings &settings);
int run(int argc, char *argv[]);
} // namespace Application
