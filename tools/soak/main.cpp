// marvendo-soak <rounds>: run by scripts/counter-soak.sh on a demo store.
#include "CounterSoak.h"

#include "app/Application.h"
#include "storage/AppSettings.h"

#include <QApplication>
#include <QTextStream>

// Runs the soak on the embedded store named by the default settings; a missing, non-numeric or
// non-positive round count means 12. Exit code 2 when the settings name another engine, 1 when
// problems were found, and 0 otherwise.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Application::setUp();
    const int rounds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 12;
    const AppSettings settings = AppSettings::loadDefault();
    QTextStream out(stdout);
    if (settings.engine != AppSettings::Engine::Embedded) {
        out << "marvendo-soak: Marvendo.ini does not name the embedded demo store\n";
        return 2;
    }
    const QStringList problems = CounterSoak(settings.embeddedFile, rounds > 0 ? rounds : 12).run();
    for (const QString &p : problems)
        out << "PROBLEM: " << p << '\n';
    out << (problems.isEmpty() ? "soak: no problem found\n" : "soak: problems found\n");
    return problems.isEmpty() ? 0 : 1;
}
