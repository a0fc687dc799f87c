#pragma once

// Entry point of the module: creates the main window, the data module and
// the update dialog in that order, then runs the message loop.
class AppSettings;

namespace Application {
void setUp(); // Brazilian formats, fonts: shared with the tests
// The window's life on an existing application object: made, shown, the
// message loop run until the program ends, then taken down window first,
// store last. Returns the loop's exit status.
int exec(const AppSettings &settings);
int run(int argc, char *argv[]);
} // namespace Application
