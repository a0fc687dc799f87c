// marvendo-demo: a store of its own for trying the module out.
//   marvendo-demo init <dataHome> [--sqlserver]
//   marvendo-demo simulate <dataHome> [--sqlserver] [--every seconds] [--count n]
// --sqlserver seeds the SQL Server test database that the profile of
// <dataHome>/Quintrel/Banco/Parametros.db names, with the ODBC keys of
// <dataHome>/Quintrel/Marvendo.ini.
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
    QTextStream(stderr) << "uso: marvendo-demo init <pasta> [--sqlserver]\n"
                           "     marvendo-demo simulate <pasta> [--sqlserver] [--every segundos] [--count n]\n"
                           "--sqlserver: o banco de teste do perfil de <pasta>/Quintrel/Banco/Parametros.db\n";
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

    DemoTarget target;
    target.sqlServer = args.contains(QStringLiteral("--sqlserver"));
    try {
        if (args.at(1) == QLatin1String("init") && args.size() == 3 + int(target.sqlServer))
            return DemoCommands::init(target);
        if (args.at(1) == QLatin1String("simulate")) {
            int every = 8, count = 0;
            if (!readCount(args, QStringLiteral("--every"), 1, every)
                || !readCount(args, QStringLiteral("--count"), 1, count))
                return usage();
            return DemoCommands::simulate(target, every, count);
        }
        return usage();
    } catch (const DbError &e) {
        QTextStream(stderr) << "marvendo-demo: " << e.message() << '\n';
    } catch (const std::exception &e) {
        QTextStream(stderr) << "marvendo-demo: " << QString::fromLocal8Bit(e.what()) << '\n';
    }
    return 1;
}
