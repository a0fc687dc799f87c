#include "app/Application.h"
#include "maintenance/StartGuard.h"
#include "maintenance/Version.h"

#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    // The updater asks a new executable for its version before swapping it
    // in: answer without a window, a display or the store.
    // The second line tells the updater that this version has --self-check.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::puts(currentVersionText().toUtf8().constData());
        std::puts("--self-check");
        return 0;
    }
    // --self-check, and a new version that never reached its window.
    if (const int code = StartGuard::beforeStart(argc, argv); code >= 0)
        return code;
    return Application::run(argc, argv);
}
