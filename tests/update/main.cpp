#include "tst_update.h"

#include "app/Application.h"

#include <QApplication>
#include <QTest>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    int failures = 0;
    auto run = [&](QObject &&test) { failures += QTest::qExec(&test, argc, argv); };
    run(UpdateCheckTest());
#ifndef Q_OS_WIN
    // Its installed versions and module are shell scripts; on Windows the
    // swap itself is checked by the windows_platform test.
    run(UpdaterTest());
#endif
    return failures;
}
