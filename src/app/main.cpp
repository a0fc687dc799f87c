#include "app/Application.h"
#include "maintenance/SelfCheck.h"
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
    if (argc == 2 && std::strcmp(argv[1], "--self-check") == 0)
        return SelfCheck::run(argc, argv);
    return Application::run(argc, argv);
}
