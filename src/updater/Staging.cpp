/*
 * Names the update's files beside the installed executable and checks a staged update before it is
 * used. verify reads the staged information file and has SignedInfo check its signatures. It then
 * refuses package names that clash with the update's own files, and compares each package's size
 * and SHA-256 and the staged executable's size with the signed values. Work folders carry the
 * process id, so removeStaleWorkFolders can delete those whose process has ended.
 */
#include "Staging.h"

#include "FileSwap.h"
#include "SignedInfo.h"
#include "UpdatePackage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>

namespace Staging {

QString folder(const QString &installedExe)
{
    // Both folder names end in a slash, since infoFile, executable and verify append file names
    // straight to them.
    return QFileInfo(installedExe).absolutePath() + QStringLiteral("/Atualizacao/");
}

QString workFolder(const QString &installedExe)
{
    return QFileInfo(installedExe).absolutePath()
           + QStringLiteral("/Atualizacao.tmp-%1/").arg(QCoreApplication::applicationPid());
}

void removeStaleWorkFolders(const QString &installedExe)
{
    const QDir install(QFileInfo(installedExe).absolutePath());
    for (const QString &name : install.entryList({QStringLiteral("Atualizacao.tmp*")}, QDir::Dirs | QDir::Hidden)) {
        bool ok = false;
        // section takes everything after the first dash, so "Atualizacao.tmp-4242" gives 4242. A
        // name without a number, such as a bare "Atualizacao.tmp", fails to parse and is removed
        // as well.
        const qint64 pid = name.section(QLatin1Char('-'), 1).toLongLong(&ok);
        if (!ok || !FileSwap::isRunning(pid))
            QDir(install.filePath(name)).removeRecursively();
    }
}

QString resultFile(const QString &installedExe)
{
    return QFileInfo(installedExe).absolutePath() + QStringLiteral("/Atualizacao.resultado");
}

QString refusedFile(const QString &installedExe)
{
    return QFileInfo(installedExe).absolutePath() + QStringLiteral("/Atualizacao.recusada");
}

QString firstStartFile(const QString &installedExe)
{
    return QFileInfo(installedExe).absolutePath() + QStringLiteral("/Atualizacao.primeiro-inicio");
}

QString startAttemptsFile(const QString &installedExe)
{
    return QFileInfo(installedExe).absolutePath() + QStringLiteral("/Atualizacao.inicios");
}

QString updaterLockFile(const QString &installedExe)
{
    return QFileInfo(installedExe).absolutePath() + QStringLiteral("/Atualizacao.lock");
}

QString updaterFileName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("marvendo-updater.exe");
#else
    return QStringLiteral("marvendo-updater");
#endif
}

QString nameProblem(const UpdateInfo &info, const QString &installedExe)
{
    // The names no package may take: the information file's (infoFile of an empty folder gives the
    // bare name), the installed executable's and the updater's, all compared without case.
    const QStringList taken = {QFileInfo(infoFile(QString())).fileName(), QFileInfo(installedExe).fileName(),
                               updaterFileName()};
    for (const QString &name : {info.fileName, info.updaterFileName}) {
        for (const QString &t : taken)
            if (name.compare(t, Qt::CaseInsensitive) == 0)
                return QStringLiteral("o nome de pacote \"%1\" é o de um arquivo da atualização").arg(name);
    }
    // The two package names must differ only when an updater package is named.
    if (info.hasUpdater() && info.fileName.compare(info.updaterFileName, Qt::CaseInsensitive) == 0)
        return QStringLiteral("os dois pacotes têm o mesmo nome \"%1\"").arg(info.fileName);
    return {};
}

QString infoFile(const QString &stageFolder) { return stageFolder + QStringLiteral("Marvendo.inf"); }

QString executable(const QString &stageFolder, const QString &installedExe)
{
    return stageFolder + QFileInfo(installedExe).fileName();
}

bool exists(const QString &installedExe) { return QFileInfo(folder(installedExe)).isDir(); }

bool packageMatches(const QString &package, const UpdateInfo &info, QString *why)
{
    const qint64 size = QFileInfo(package).size();
    // A PkgSize of 0 or less skips the size check, but the hash is still compared.
    if (info.pkgSize > 0 && size != info.pkgSize) {
        *why = QStringLiteral("o pacote tem %1 bytes; PkgSize diz %2").arg(size).arg(info.pkgSize);
        return false;
    }
    const QByteArray hash = UpdatePackage::sha256(package);
    // An empty hash fails even against an empty Sha256, so an empty Sha256 never passes.
    if (hash.isEmpty() || hash != info.sha256) {
        *why = QStringLiteral("o SHA-256 do pacote (%1) difere de Sha256 (%2)")
                   .arg(QString::fromLatin1(hash), QString::fromLatin1(info.sha256));
        return false;
    }
    return true;
}

std::optional<UpdateInfo> verify(const QString &stageFolder, const QString &installedExe, const QByteArray &publicKey,
                                 QString *why)
{
    QFile file(infoFile(stageFolder));
    if (!file.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("falta o arquivo de controle em %1").arg(stageFolder);
        return std::nullopt;
    }
    const InfoParse parsed = SignedInfo::parse(file.readAll(), publicKey);
    if (!parsed.info) {
        *why = parsed.reason;
        return std::nullopt;
    }
    // Names are checked before any package is read, so a clashing name is refused without hashing.
    if (const QString problem = nameProblem(*parsed.info, installedExe); !problem.isEmpty()) {
        *why = problem;
        return std::nullopt;
    }
    if (!packageMatches(stageFolder + parsed.info->fileName, *parsed.info, why))
        return std::nullopt;
    if (parsed.info->hasUpdater()) {
        const QString package = stageFolder + parsed.info->updaterFileName;
        const qint64 size = QFileInfo(package).size();
        // Unlike the main package, the updater package's size is compared even when the signed
        // size is zero.
        if (size != parsed.info->updaterPkgSize || UpdatePackage::sha256(package) != parsed.info->updaterSha256) {
            *why = QStringLiteral("o pacote do atualizador %1 não é o assinado").arg(parsed.info->updaterFileName);
            return std::nullopt;
        }
    }
    const qint64 exeSize = QFileInfo(executable(stageFolder, installedExe)).size();
    // The staged executable is checked by size alone, against Size.
    if (exeSize != parsed.info->size) {
        *why = QStringLiteral("o executável preparado tem %1 bytes; Size diz %2").arg(exeSize).arg(parsed.info->size);
        return std::nullopt;
    }
    return parsed.info;
}

void discard(const QString &stageFolder) { QDir(stageFolder).removeRecursively(); }

} // namespace Staging
