#include "DataPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
    const QFileDevice::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    const QFileDevice::Permissions others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    // Written only when they differ: every write to the folder's entry is a
    // journal commit at every start.
    const QFileDevice::Permissions now = QFileInfo(dir).permissions();
    if ((now & others) || (now & ownerOnly) != ownerOnly)
        QFile::setPermissions(dir, ownerOnly);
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
    // Emptied, the folder itself kept: removing and making it again cost
    // more than listing the usual empty folder.
    const QFileInfo folder(reportTempFolder());
    if (folder.isDir() && !folder.isSymLink()) {
        const QDir dir(folder.absoluteFilePath());
        for (const QFileInfo &entry :
             dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
            if (entry.isDir() && !entry.isSymLink())
                QDir(entry.absoluteFilePath()).removeRecursively();
            else
                QFile::remove(entry.absoluteFilePath());
        }
    } else {
        QDir(reportTempFolder()).removeRecursively();
    }
    makePrivateTempFolder();
}

} // namespace DataPaths
