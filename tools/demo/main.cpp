// marvendo-demo: a store of its own for trying the module out.
//   marvendo-demo init <dataHome>
//   marvendo-demo simulate <dataHome> [--every seconds] [--count n]
// <dataHome> stands in for XDG_DATA_HOME: everything goes to <dataHome>/Quintrel/,
// never to the user's real data folder.

#include "DemoCommands.h"

#include "storage/DbError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <exception>

namespace {

int usage()
{
    QTextStream(stderr) << "uso: marvendo-demo init <pasta>\n"
                           "     marvendo-demo simulate <pasta> [--every segundos] [--count n]\n";
    return 2;
}

bool readCount(const QStringList &args, const QString &option, int minimum, int &value)
{
    const int at = args.indexOf(option);
    if (at < 0)
        return true;
    bool ok = false;
    value = args.value(at + 1).toInt(&ok);
    return ok && value >= minimum;
}

} // namespace

int main(int argc, char **argv)
{
    // Set before anything asks QStandardPaths where the data folder is.
    if (argc >= 3) {
        const QString home = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
        QDir().mkpath(home);
        qputenv("XDG_DATA_HOME", QFile::encodeName(home));
    }
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return usage();

    try {
        if (args.at(1) == QLatin1String("init") && args.size() == 3)
            return DemoCommands::init();
        if (args.at(1) == QLatin1String("simulate")) {
            int every = 8, count = 0;
            if (!readCount(args, QStringLiteral("--every"), 1, every)
                || !readCount(args, QStringLiteral("--count"), 1, count))
                return usage();
            return DemoCommands::simulate(every, count);
        }
        return usage();
    } catch (const DbError &e) {
        QTextStream(stderr) << "marvendo-demo: " << e.message() << '\n';
    } catch (const std::exception &e) {
        QTextStream(stderr) << "marvendo-demo: " << QString::fromLocal8Bit(e.what()) << '\n';
    }
    return 1;
}
