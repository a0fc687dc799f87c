/*
 * Installs a staged, signed update of an executable, or puts the previous version back after a
 * failed first start. run takes the folder's lock, clears what a killed run left, waits for the
 * module's process to end, then parses and checks the signed information file before calling
 * install. install unpacks the package beside the executable, refuses downgrades and copies whose
 * --version does not match, swaps the copy in while keeping the old one under previousOf, runs the
 * checks again, and restores the old one if they fail. Every outcome reaches the log and the
 * result file through tell. refuse records the refused information hash and discards the stage
 * folder.
 */
#include "Updater.h"

#include "FileSwap.h"
#include "SignedInfo.h"
#include "Staging.h"
#include "UpdatePackage.h"
#include "UpdaterLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdlib>

namespace {

// Timeouts in milliseconds: for a program to start, to answer --version, and to finish its
// self-check.
constexpr int startTimeoutMs = 10000;
constexpr int versionTimeoutMs = 30000;
constexpr int selfCheckTimeoutMs = 60000;

// Fault injection for the tests of an interrupted swap: the run ends here as
// if killed (no clean-up, no destructors).
void reached(const char *step)
{
    // Exits only when the variable equals this step's name exactly; _Exit skips destructors, so
    // the lock and any half-done files stay as a kill would leave them.
    if (qgetenv("MARVENDO_UPDATER_KILL_AT") == step)
        std::_Exit(137);
}

// A failure to open the file is ignored; the line is then only in the log.
void appendLine(const QString &file, const QString &line)
{
    QFile f(file);
    if (f.open(QIODevice::Append))
        f.write(line.toUtf8() + '\n');
}

// For "/opt/app/prog" this gives ".prog.novo-"; install appends its own pid, and removeLeftovers
// matches the prefix followed by anything.
QString freshPrefix(const QString &executable)
{
    return QStringLiteral(".") + QFileInfo(executable).fileName() + QStringLiteral(".novo-");
}

} // namespace

Updater::Answer Updater::version(const QString &program)
{
    Answer answer;
    QProcess process;
    // Only --version is passed, so the program is never started as a normal run.
    process.start(program, {QStringLiteral("--version")});
    if (!process.waitForStarted(startTimeoutMs)) {
        answer.why = QStringLiteral("não iniciou (%1)").arg(process.errorString());
        return answer;
    }
    if (!process.waitForFinished(versionTimeoutMs)) {
        process.kill();
        // After kill, the wait lets the process be reaped before the QProcess goes away.
        process.waitForFinished();
        answer.why = QStringLiteral("não terminou --version");
        return answer;
    }
    const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'));
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        answer.why = QStringLiteral("--version terminou com o código %1").arg(process.exitCode());
        return answer;
    }
    answer.ok = true;
    // QStringList::value gives an empty string for a missing line, so empty output yields an empty
    // version rather than a failure.
    answer.version = lines.value(0).trimmed();
    // Older versions print one line; a second line offers the self-check.
    answer.selfCheck = lines.value(1).trimmed() == QLatin1String("--self-check");
    return answer;
}

QString Updater::selfCheck(const QString &program)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the self-check run with no display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start(program, {QStringLiteral("--self-check")});
    if (!process.waitForStarted(startTimeoutMs))
        return QStringLiteral("o autoteste não iniciou (%1)").arg(process.errorString());
    if (!process.waitForFinished(selfCheckTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return QStringLiteral("o autoteste não terminou em %1 s").arg(selfCheckTimeoutMs / 1000);
    }
    if (process.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("o autoteste caiu (%1)").arg(process.errorString());
    if (process.exitCode() != 0) {
        // Only the last line of standard error is reported; an error output of "a\nb" adds ": b".
        const QString said = QString::fromUtf8(process.readAllStandardError()).trimmed().section(QLatin1Char('\n'), -1);
        return QStringLiteral("o autoteste terminou com o código %1%2")
            .arg(process.exitCode())
            .arg(said.isEmpty() ? QString() : QStringLiteral(": ") + said);
    }
    return {};
}

int Updater::run()
{
    const Args &a = m_args;
    m_log.line(QStringLiteral("Atualizador iniciado para %1 (módulo pid %2).").arg(a.executable).arg(a.pid));
    // One updater per install folder, for its whole run; the lock of one
    // that was killed is stale (its process is gone) and is taken over.
    QLockFile lock(Staging::updaterLockFile(a.executable));
    // tryLock(0) does not wait, so a second updater for the same folder ends at once.
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0)) {
        m_log.line(QStringLiteral("Outro atualizador já está em execução para %1; este terminou sem alterar nada.")
                       .arg(QFileInfo(a.executable).absolutePath()));
        return AnotherUpdater;
    }
    // Done only once the lock is held, so the leftovers it removes cannot belong to a running
    // updater.
    removeLeftovers();
    // The module must be gone before its files are read or replaced.
    FileSwap::waitForEnd(a.pid);
    m_log.line(QStringLiteral("O módulo terminou."));

    QFile infoFile(Staging::infoFile(a.stageFolder));
    if (!infoFile.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("falta o arquivo de controle em %1").arg(a.stageFolder), QString(), {});
    // At most 1 MiB is read; anything beyond it is never seen by the parser.
    const InfoParse parsed = SignedInfo::parse(infoFile.read(1024 * 1024), a.publicKey);
    infoFile.close();
    if (!parsed.info)
        return refuse(QStringLiteral("atualização preparada recusada: ") + parsed.reason, QString(), {});
    if (const QString problem = Staging::nameProblem(*parsed.info, a.executable); !problem.isEmpty())
        return refuse(QStringLiteral("atualização preparada recusada: ") + problem, QString(), parsed.info->fileHash);
    return install(*parsed.info);
}

int Updater::rollBack()
{
    const Args &a = m_args;
    m_log.line(QStringLiteral("Atualizador iniciado para devolver a versão anterior de %1 (módulo pid %2).")
                   .arg(a.executable)
                   .arg(a.pid));
    // The same lock as run, so a rollback and an install never touch the folder at once.
    QLockFile lock(Staging::updaterLockFile(a.executable));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0)) {
        m_log.line(QStringLiteral("Outro atualizador já está em execução para %1; este terminou sem alterar nada.")
                       .arg(QFileInfo(a.executable).absolutePath()));
        return AnotherUpdater;
    }
    FileSwap::waitForEnd(a.pid);
    QFile markFile(Staging::firstStartFile(a.executable));
    // The mark that install writes: the installed version on its first line and the information
    // hash on its second; a missing file gives an empty list.
    const QList<QByteArray> mark =
        markFile.open(QIODevice::ReadOnly) ? markFile.read(4096).split('\n') : QList<QByteArray>();
    markFile.close();
    const QString failed = QString::fromUtf8(mark.value(0).trimmed());
    const QString previous = previousOf(a.executable);
    const Answer installed = version(a.executable);
    QString why;
    // Acts only when the installed --version still equals the version marked as failing and a
    // previous copy exists; a mark of "2.0" with an installed "1.9" changes nothing.
    if (failed.isEmpty() || !installed.ok || installed.version != failed || !QFileInfo::exists(previous)) {
        m_log.line(QStringLiteral("Nada a devolver: a versão instalada não é a que falhou ao iniciar."));
        return Refused;
    }
    if (!FileSwap::restore(previous, a.executable, &why)) {
        tell(QStringLiteral("A versão %1 não abriu a janela e a versão anterior não pôde ser restaurada: %2")
                 .arg(failed, why));
        return Refused;
    }
    // The start marks go first, so the restored version is not taken for the failing one at its
    // next start.
    QFile::remove(Staging::firstStartFile(a.executable));
    QFile::remove(Staging::startAttemptsFile(a.executable));
    // Recording the failed update's hash keeps the same information from being installed again.
    const QByteArray infoHash = mark.value(1).trimmed();
    if (!infoHash.isEmpty()) {
        QFile refused(Staging::refusedFile(a.executable));
        if (refused.open(QIODevice::WriteOnly | QIODevice::Truncate))
            refused.write(infoHash + '\n');
    }
    tell(QStringLiteral("A versão %1 não abriu a janela depois de instalada; a versão anterior foi restaurada.")
             .arg(failed));
    // Installed is the success code here: the previous version is in place again.
    return Installed;
}

int Updater::install(const UpdateInfo &info)
{
    const Args &a = m_args;
    const QFileInfo installed(a.executable);
    QString why;

    // Unpacked from the package as hashed, under a name no other run uses.
    const QString fresh = installed.absolutePath() + QLatin1Char('/') + freshPrefix(a.executable)
                          + QString::number(QCoreApplication::applicationPid());
    QByteArray freshHash;
    // stageFolder always ends in '/', so the package path is the folder followed by the file name.
    if (!UpdatePackage::unpack(a.stageFolder + info.fileName, {info.pkgSize, info.sha256, info.size}, fresh, &why,
                               &freshHash))
        return refuse(why, fresh, info.fileHash);
    // The copy keeps the installed file's permissions, plus owner read and execute so it can be
    // run.
    QFile::setPermissions(fresh, QFile::permissions(a.executable) | QFile::ExeOwner | QFile::ReadOwner);
    reached("unpacked");

    const QString previous = previousOf(a.executable);
    // When the installed file already hashes to the unpacked entry, the swap is skipped, so
    // previous is never overwritten with the new version itself.
    if (UpdatePackage::sha256(a.executable) == freshHash) {
        // An earlier run was stopped after the swap: previous already holds
        // the version that ran before, and must stay so.
        QFile::remove(fresh);
        m_log.line(QStringLiteral("%1 já estava instalada (troca interrompida); a versão anterior em %2 foi mantida.")
                       .arg(info.version, previous));
    } else {
        const Answer running = version(a.executable);
        // The order is optional: versions that cannot be compared, or a running version that did
        // not answer, do not block the install.
        const auto order = UpdateInfoFile::compareVersions(info.version, running.version);
        // For example 1.3 against a running 1.4 compares below zero and is refused unless the
        // information marks it as a rollback.
        if (running.ok && order && *order < 0 && !info.rollback)
            return refuse(QStringLiteral("%1 é mais antiga que a instalada (%2) e não está assinada como retorno "
                                         "(Rollback=1)")
                              .arg(info.version, running.version),
                          fresh, info.fileHash);
        // The unpacked copy is run before the swap, so a copy that does not answer never replaces
        // the installed one.
        const Answer answer = version(fresh);
        if (!answer.ok)
            return refuse(QStringLiteral("o novo executável não funciona: ") + answer.why, fresh, info.fileHash);
        if (answer.version != info.version)
            return refuse(QStringLiteral("o novo executável não funciona: --version respondeu \"%1\"; o arquivo "
                                         "de controle diz \"%2\"")
                              .arg(answer.version, info.version),
                          fresh, info.fileHash);
        // reached is passed on, so the tests can stop the run between the swap's own steps.
        if (!FileSwap::install(fresh, a.executable, previous, &why, reached))
            return refuse(why, fresh, info.fileHash);
    }

    if (!checkInstalled(info, &why)) {
        QString restoreWhy;
        // The copy has already been moved into place, so there is no copy left to remove.
        if (QFileInfo::exists(previous) && FileSwap::restore(previous, a.executable, &restoreWhy))
            return refuse(QStringLiteral("a versão %1 não funcionou depois da troca (%2); a versão anterior foi "
                                         "restaurada")
                              .arg(info.version, why),
                          QString(), info.fileHash);
        return refuse(QStringLiteral("a versão %1 não funcionou depois da troca (%2) e a restauração falhou: %3")
                          .arg(info.version, why, restoreWhy),
                      QString(), info.fileHash);
    }
    reached("checked");

    // A successful install drops any earlier refusal.
    QFile::remove(Staging::refusedFile(a.executable));
    // Until the module's first start of it: the version and its release.
    QFile::remove(Staging::startAttemptsFile(a.executable));
    QFile mark(Staging::firstStartFile(a.executable));
    // Read back by rollBack to decide whether the failed start belongs to this version.
    if (mark.open(QIODevice::WriteOnly | QIODevice::Truncate))
        mark.write(info.version.toUtf8() + '\n' + info.fileHash + '\n');
    mark.close();
    tell(QStringLiteral("Atualizado para %1; a versão anterior ficou em %2.").arg(info.version, previous));
    reached("told");
    // The stage is discarded only after the result has been told.
    Staging::discard(a.stageFolder);
    return Installed;
}

bool Updater::checkInstalled(const UpdateInfo &info, QString *why) const
{
    // Checks the installed file, which now holds the new version.
    const Answer answer = version(m_args.executable);
    if (!answer.ok) {
        *why = answer.why;
        return false;
    }
    if (answer.version != info.version) {
        *why = QStringLiteral("--version respondeu \"%1\"; o arquivo de controle diz \"%2\"")
                   .arg(answer.version, info.version);
        return false;
    }
    // A version without the self-check (an intended rollback to an older
    // one) is kept on its --version alone: started otherwise it would be a
    // real start.
    if (!answer.selfCheck) {
        m_log.line(QStringLiteral("%1 não oferece o autoteste; verificada só pela versão.").arg(info.version));
        return true;
    }
    *why = selfCheck(m_args.executable);
    // selfCheck returns empty on a pass, so an empty why means success.
    return why->isEmpty();
}

int Updater::refuse(const QString &why, const QString &fresh, const QByteArray &infoHash) const
{
    if (!fresh.isEmpty())
        QFile::remove(fresh);
    // Not offered again until the information file changes.
    if (!infoHash.isEmpty()) {
        QFile refused(Staging::refusedFile(m_args.executable));
        if (refused.open(QIODevice::WriteOnly | QIODevice::Truncate))
            refused.write(infoHash + '\n');
    }
    tell(QStringLiteral("Atualização não instalada: ") + why);
    // Discarded on every refusal, so a new update has to be staged before another run.
    Staging::discard(m_args.stageFolder);
    return Refused;
}

// The log file, and the result file that the module shows at its next start.
void Updater::tell(const QString &line) const
{
    m_log.line(line);
    // The result file is appended, so lines from several runs build up until the module deals with
    // them.
    appendLine(Staging::resultFile(m_args.executable), line);
}

// What a killed run left: its unpacked copy and its second name of the
// previous version. Only under the lock: no other run is using them.
void Updater::removeLeftovers() const
{
    const QFileInfo installed(m_args.executable);
    QDir folder(installed.absolutePath());
    // QDir::Hidden is needed because the unpacked copies start with a dot; the second pattern
    // matches temporary names built from the previous version's name.
    const QStringList names =
        folder.entryList({freshPrefix(m_args.executable) + QLatin1Char('*'),
                          QFileInfo(previousOf(m_args.executable)).fileName() + QStringLiteral(".tmp-*")},
                         QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names)
        folder.remove(name);
}
