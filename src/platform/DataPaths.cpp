#include "DataPaths.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace DataPaths {

static QString &chosenRoot()
{
    static QString folder;
    return folder;
}

void setRoot(const QString &folder)
{
    chosenRoot() = folder.isEmpty() ? QString() : QDir::cleanPath(QDir(folder).absolutePath()) + QLatin1Char('/');
}

QString root()
{
    if (!chosenRoot().isEmpty())
        return chosenRoot();
#ifdef Q_OS_WIN
    // The demo and the tests set XDG_DATA_HOME to a folder of their own on
    // Windows too: they never touch a terminal's real C:\Quintrel\.
    const QString own = qEnvironmentVariable("XDG_DATA_HOME");
    if (!own.isEmpty())
        return QDir::fromNativeSeparators(own) + QStringLiteral("/Quintrel/");
    return QStringLiteral("C:/Quintrel/");
#else
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Quintrel/");
#endif
}

QString parametersFolder() { return root() + QStringLiteral("Banco/"); }
QString parametersFile() { return parametersFolder() + QStringLiteral("Parametros.db"); }
QString trayIconFile() { return root() + QStringLiteral("Livre.ico"); }
QString settingsFile() { return root() + QStringLiteral("Marvendo.ini"); }
QString printerJournalFile() { return root() + QStringLiteral("ImpressoraPadrao.pendente"); }
QString pendingReportFile() { return root() + QStringLiteral("RelatorioPendente.pendente"); }
QString terminalLockFile() { return root() + QStringLiteral("Terminal.lock"); }
QString reportTempFolder() { return root() + QStringLiteral("Temp/"); }

static void makePrivateTempFolder()
{
    const QString dir = reportTempFolder();
    QDir().mkpath(dir);
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void usePrivateTempFolder()
{
    makePrivateTempFolder();
    const QByteArray folder = QFile::encodeName(QDir::toNativeSeparators(reportTempFolder()));
#ifdef Q_OS_WIN
    qputenv("TMP", folder);
    qputenv("TEMP", folder);
#else
    qputenv("TMPDIR", folder);
#endif
}

void resetPrivateTempFolder()
{
    QDir(reportTempFolder()).removeRecursively();
    makePrivateTempFolder();
}

} // namespace DataPaths
