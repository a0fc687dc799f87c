#include "app/Application.h"
#include "maintenance/Version.h"

#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    // The updater asks a new executable for its version before swapping it
    // in: answer without a window, a display or the store.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::puts(currentVersionText().toUtf8().constData());
        return 0;
    }
    return Application::run(argc, argv);
}
