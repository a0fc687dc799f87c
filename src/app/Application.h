#pragma once

// Entry point of the module: creates the main window, the data module and
// the update dialog in that order, then runs the message loop.
namespace Application {
void setUp(); // Brazilian formats, fonts: shared with the tests
int run(int argc, char *argv[]);
} // namespace Application
