#include "Staging.h"

#include "SignedInfo.h"
#include "UpdatePackage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Staging {

QString folder(const QString &installedExe)
{
    return QFileInfo(installedExe).absolutePath() + QStringLiteral("/Atualizacao/");
}

QString workFolder(const QString &installedExe)
{
    return QFileInfo(installedExe).absolutePath() + QStringLiteral("/Atualizacao.tmp/");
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
    if (info.pkgSize > 0 && size != info.pkgSize) {
        *why = QStringLiteral("o pacote tem %1 bytes; PkgSize diz %2").arg(size).arg(info.pkgSize);
        return false;
    }
    const QByteArray hash = UpdatePackage::sha256(package);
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
    if (!packageMatches(stageFolder + parsed.info->fileName, *parsed.info, why))
        return std::nullopt;
    const qint64 exeSize = QFileInfo(executable(stageFolder, installedExe)).size();
    if (exeSize != parsed.info->size) {
        *why = QStringLiteral("o executável preparado tem %1 bytes; Size diz %2").arg(exeSize).arg(parsed.info->size);
        return std::nullopt;
    }
    return parsed.info;
}

void discard(const QString &stageFolder) { QDir(stageFolder).removeRecursively(); }

} // namespace Staging
