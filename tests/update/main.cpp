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
    run(UpdaterTest());
    return failures;
}
