#include "Updater.h"

#include "FileSwap.h"
#include "Staging.h"
#include "UpdatePackage.h"
#include "UpdaterLog.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

constexpr int startTimeoutMs = 10000;
constexpr int runTimeoutMs = 30000;

} // namespace

int Updater::run()
{
    const Args &a = m_args;
    m_log.line(QStringLiteral("Atualizador iniciado para %1 (módulo pid %2).").arg(a.executable).arg(a.pid));
    FileSwap::waitForEnd(a.pid);
    m_log.line(QStringLiteral("O módulo terminou."));

    QString why;
    const std::optional<UpdateInfo> info = Staging::verify(a.stageFolder, a.executable, a.publicKey, &why);
    if (!info)
        return refuse(QStringLiteral("atualização preparada recusada: ") + why, QString());

    // Unpacked again from the package just verified: nothing else is trusted.
    const QFileInfo installed(a.executable);
    const QString fresh =
        installed.absolutePath() + QStringLiteral("/.") + installed.fileName() + QStringLiteral(".novo");
    if (!UpdatePackage::unpack(a.stageFolder + info->fileName, fresh, info->size, &why))
        return refuse(why, fresh);
    QFile::setPermissions(fresh, QFile::permissions(a.executable) | QFile::ExeOwner | QFile::ReadOwner);
    if (!runsAs(fresh, info->version, &why))
        return refuse(QStringLiteral("o novo executável não funciona: ") + why, fresh);

    const QString previous = previousOf(a.executable);
    if (!FileSwap::install(fresh, a.executable, previous, &why))
        return refuse(why, fresh);
    if (!runsAs(a.executable, info->version, &why)) {
        QString restoreWhy;
        if (FileSwap::restore(previous, a.executable, &restoreWhy))
            return refuse(
                QStringLiteral("o executável instalado não funciona (%1); a versão anterior foi restaurada").arg(why),
                QString());
        return refuse(
            QStringLiteral("o executável instalado não funciona (%1) e a restauração falhou: %2").arg(why, restoreWhy),
            QString());
    }
    Staging::discard(a.stageFolder);
    m_log.line(QStringLiteral("Atualizado para %1; a versão anterior ficou em %2.").arg(info->version, previous));
    return 0;
}

int Updater::refuse(const QString &why, const QString &fresh) const
{
    if (!fresh.isEmpty())
        QFile::remove(fresh);
    // A refused update is not offered again at every start: the next check fetches it anew.
    Staging::discard(m_args.stageFolder);
    m_log.line(QStringLiteral("Atualização não instalada: ") + why);
    return 1;
}

bool Updater::runsAs(const QString &program, const QString &version, QString *why) const
{
    QProcess process;
    process.start(program, {QStringLiteral("--version")});
    if (!process.waitForStarted(startTimeoutMs)) {
        *why = QStringLiteral("não iniciou (%1)").arg(process.errorString());
        return false;
    }
    if (!process.waitForFinished(runTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        *why = QStringLiteral("não terminou --version");
        return false;
    }
    const QString answer =
        QString::fromUtf8(process.readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0).trimmed();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *why = QStringLiteral("--version terminou com o código %1").arg(process.exitCode());
        return false;
    }
    if (answer != version) {
        *why = QStringLiteral("--version respondeu \"%1\"; o arquivo de controle diz \"%2\"").arg(answer, version);
        return false;
    }
    return true;
}
