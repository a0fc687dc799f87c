/*
 * Checks a server for a signed release of the running module and hands it to a separate updater
 * program. Execute queues start, which either resumes a release already staged or downloads the
 * information file; infoFinished parses it with PublicKey, compare decides whether there is
 * anything to install and asks OnNewVersion, then fetchPackage and, when the release carries one,
 * fetchUpdaterPackage stream packages into the work folder, and stageAndHandOver verifies them,
 * renames the work folder into the stage and starts the updater detached. Only one transfer runs
 * at a time: m_reply, m_received, m_cap, m_samples and m_endedBy belong to it. A check ends in
 * fail or finish, which clear m_busy.
 */
#include "EvAppUpdate.h"

#include "NetTransfer.h"

#include "updater/DosStamp.h"
#include "updater/SignedInfo.h"
#include "updater/Staging.h"
#include "updater/UpdatePackage.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTimer>
#include <QUrl>

namespace {

// The information file is refused once it passes 1 MiB; readBlock ends the transfer at that point.
constexpr qint64 maxInfoBytes = 1024 * 1024;
// Qt Network's own buffer stays small: the body is read as it arrives.
constexpr qint64 readBufferBytes = 256 * 1024;

QString defaultUpdater()
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + Staging::updaterFileName();
}

// The staging and the updater's swap write beside the executable.
bool installFolderWritable(const QString &executable)
{
    // Opening a scratch file for writing is the test; the file is removed again at once.
    QFile probe(QFileInfo(executable).absolutePath() + QStringLiteral("/.marvendo-gravavel"));
    const bool writable = probe.open(QIODevice::WriteOnly);
    probe.remove();
    return writable;
}

bool followedRedirect(int status)
{
    // These statuses are let through by the status check in get; any other status outside 200 to
    // 299 ends the transfer.
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

QByteArray readSmall(const QString &file)
{
    QFile f(file);
    // Reads at most 64 KiB; a missing or unreadable file gives an empty array.
    return f.open(QIODevice::ReadOnly) ? f.read(64 * 1024) : QByteArray();
}

} // namespace

// The updater is looked for beside the running executable unless UpdaterProgram is set later.
EvAppUpdate::EvAppUpdate(QObject *parent) : QObject(parent) { UpdaterProgram = defaultUpdater(); }

EvAppUpdate::~EvAppUpdate()
{
    if (m_reply) {
        // Disconnecting first keeps the abort's finished signal from reaching this object while it
        // is being destroyed.
        m_reply->disconnect(this);
        m_reply->abort();
    }
    if (m_package.isOpen())
        m_package.close();
    // A check still running leaves a half-filled work folder, which is removed here.
    if (m_busy && !executable().isEmpty())
        QDir(Staging::workFolder(executable())).removeRecursively();
}

QString EvAppUpdate::GetCurrentVersion() const { return Params.value(1); }

QString EvAppUpdate::infoUrl() const
{
    QString base = Params.value(2);
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return (base + Params.value(3)).toLower();
}

QString EvAppUpdate::packageUrl() const
{
    QString base = Params.value(2);
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return (base + QFileInfo(executable()).completeBaseName() + QStringLiteral(".pkg")).toLower();
}

void EvAppUpdate::Execute()
{
    // A second call while a check runs is only logged.
    if (m_busy) {
        if (OnLog)
            OnLog(QStringLiteral("Verificação de atualização já em andamento; esta foi ignorada."));
        return;
    }
    m_busy = true;
    // start runs from the event loop, so Execute returns before any callback is called.
    QTimer::singleShot(0, this, &EvAppUpdate::start);
}

void EvAppUpdate::Abort()
{
    // With no transfer running, the check is either idle or waiting for the operator's answer to
    // an offer.
    if (!m_reply) {
        // An offer waiting for its answer: the check ends here.
        if (m_busy) {
            // Raising the offer count makes the pending OnNewVersion answer stale, so a late
            // answer does nothing.
            ++m_offers;
            finish();
        }
        return;
    }
    // The transfer's finished handler sees m_aborted and reports ueAborted rather than a download
    // error.
    m_aborted = true;
    m_reply->abort();
}

void EvAppUpdate::ReadUpdaterResult()
{
    if (executable().isEmpty())
        return;
    const QString result = Staging::resultFile(executable());
    const QByteArray text = readSmall(result);
    QFile::remove(result);
    // Each non-empty line the updater left is logged, and the result file is deleted so it is
    // logged once.
    for (const QByteArray &line : text.split('\n'))
        if (!line.trimmed().isEmpty() && OnLog)
            OnLog(QStringLiteral("Atualizador: ") + QString::fromUtf8(line.trimmed()));

    const QString firstStart = Staging::firstStartFile(executable());
    const QList<QByteArray> installed = readSmall(firstStart).split('\n');
    // split on an empty array still yields one empty element, so first() always exists; when the
    // noted version is not the running one, this is not the first start after an update, and the
    // files stay.
    if (QString::fromUtf8(installed.first().trimmed()) != GetCurrentVersion())
        return;
    // The first start of the installed version is confirmed by removing the first-start and
    // start-attempt files, then logged with a timestamp.
    QFile::remove(firstStart);
    QFile::remove(Staging::startAttemptsFile(executable()));
    const QString line = QStringLiteral("Primeiro início da versão %1 depois da atualização.").arg(GetCurrentVersion());
    if (!UpdaterLogFile.isEmpty()) {
        QFile log(UpdaterLogFile);
        if (log.open(QIODevice::Append))
            log.write((QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))
                       + QStringLiteral(" - ") + line)
                          .toUtf8()
                      + '\n');
    }
    if (OnLog)
        OnLog(QStringLiteral("Atualização: ") + line);
}

void EvAppUpdate::start()
{
    if (!executable().isEmpty()) {
        // Old work folders are cleared first; a complete stage found here is handed to the updater
        // without asking the server again.
        Staging::removeStaleWorkFolders(executable());
        if (Staging::exists(executable())) {
            resumeStaged();
            return;
        }
    }
    // Each Params value is read with value(), so a short Params gives empty strings here and is
    // refused by the size check just below.
    const QUrl url(infoUrl(), QUrl::StrictMode);
    // Params needs at least four entries: the version at 1, the server base at 2 and the
    // information file name at 3; the URL must be strictly valid, with a host and an http or https
    // scheme.
    if (Params.size() < 4 || !url.isValid() || url.host().isEmpty()
        || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        fail(ueInvalidURL, QStringLiteral("endereço do servidor de atualização inválido: \"%1\"").arg(Params.value(2)));
        return;
    }
    fetchInfo();
}

// A new executable waiting from an earlier check goes to the updater at
// once, once what waits has been checked again; never to a second updater.
void EvAppUpdate::resumeStaged()
{
    const QString folder = Staging::folder(executable());
    // m_handedOver is set when this object started an updater, and updaterWaiting when another
    // process holds the updater's lock; either way only a logout is requested.
    if (m_handedOver || updaterWaiting()) {
        if (OnLog)
            OnLog(QStringLiteral("Atualização: o atualizador já aguarda o fim do módulo; nenhum outro foi iniciado."));
        finish();
        if (OnRequestLogout)
            OnRequestLogout();
        return;
    }
    QString why;
    // The stage is checked again before use; a stage that no longer verifies is discarded and
    // reported with the reason.
    const std::optional<UpdateInfo> staged = Staging::verify(folder, executable(), PublicKey, &why);
    if (!staged) {
        Staging::discard(folder);
        fail(ueUpdateError, QStringLiteral("a atualização preparada foi descartada: ") + why);
        return;
    }
    installNewUpdater(folder, *staged);
    if (!startUpdater(&why)) {
        fail(ueUpdateError, why);
        return;
    }
    finish();
    if (OnRequestLogout)
        OnRequestLogout();
}

NetTransfer *EvAppUpdate::get(const QString &url, qint64 cap, int deadlineMs, QString *why)
{
    // Zero would mean no time-out at all.
    const int transferTimeoutMs = TransferTimeoutMs > 0 ? TransferTimeoutMs : 30000;
    // Resets the state of the previous transfer; m_received is reset by the callers before they
    // call get.
    m_aborted = false;
    m_endedBy.clear();
    m_cap = cap;
    m_deadlineMs = deadlineMs;
    m_samples.clear();
    m_clock.start();
    // The watch timer is created on the first transfer and reused after that.
    if (!m_watch) {
        m_watch = new QTimer(this);
        m_watch->setInterval(1000);
        connect(m_watch, &QTimer::timeout, this, &EvAppUpdate::watchTransfer);
    }
    m_reply = NetTransfer::get(this, QUrl(url), transferTimeoutMs, readBufferBytes, why);
    if (!m_reply)
        return nullptr;
    // An answer that is not a success is not read at all.
    connect(m_reply, &NetTransfer::metaDataChanged, this, [this, reply = m_reply.data()] {
        const int status = reply->httpStatus();
        if (status != 0 && (status < 200 || status > 299) && !followedRedirect(status))
            endTransfer(
                QStringLiteral("o servidor respondeu HTTP %1 em %2; a transferência foi encerrada sem ler a resposta")
                    .arg(status)
                    .arg(reply->url().toString()));
    });
    m_watch->start();
    return m_reply;
}

// Once a second: the information file's deadline, and the minimum rate
// over the last grace period (a server dripping a byte now and then stays
// under the time-out between bytes).
void EvAppUpdate::watchTransfer()
{
    if (!m_reply) {
        m_watch->stop();
        return;
    }
    // m_clock was started in get, so now counts milliseconds since this transfer began.
    const qint64 now = m_clock.elapsed();
    // Only the information file has a deadline; packages pass 0.
    if (m_deadlineMs > 0 && now > m_deadlineMs) {
        endTransfer(QStringLiteral("prazo de %1 s esgotado para %2 (%3 bytes recebidos)")
                        .arg(m_deadlineMs / 1000.0)
                        .arg(m_reply->url().toString())
                        .arg(m_received));
        return;
    }
    // Each tick stores the time and the bytes received so far.
    m_samples.append({now, m_received});
    // The rate check is off when either setting is zero or less, and during the first grace
    // period.
    if (MinimumRateBytesPerSecond <= 0 || SlowGraceMs <= 0 || now < SlowGraceMs)
        return;
    // Keeps as first sample the newest one at or before now minus the grace period; for example,
    // with a 10 s grace at 15 s and ticks each second, the sample taken at 5 s is kept.
    while (m_samples.size() > 1 && m_samples.at(1).first <= now - SlowGraceMs)
        m_samples.removeFirst();
    const auto [since, bytes] = m_samples.first();
    const double seconds = (now - since) / 1000.0;
    // With a 10 s grace and a minimum of 1000 bytes/s, 20000 bytes at 5 s and 26000 at 15 s make
    // 6000 bytes in 10 s, under the 10000 needed, so the transfer ends.
    if (now - since >= SlowGraceMs && m_received - bytes < MinimumRateBytesPerSecond * seconds)
        endTransfer(QStringLiteral("transferência lenta demais: %1 bytes em %2 s de %3 (mínimo %4 bytes/s)")
                        .arg(m_received - bytes)
                        .arg(seconds, 0, 'f', 0)
                        .arg(m_reply->url().toString())
                        .arg(MinimumRateBytesPerSecond));
}

void EvAppUpdate::endTransfer(const QString &why)
{
    // Only the first reason is kept; later calls are ignored, and a set reason also stops
    // readBlock.
    if (!m_reply || !m_endedBy.isEmpty())
        return;
    m_endedBy = why;
    // Queued: aborting inside the reply's own signal reports its error twice.
    QMetaObject::invokeMethod(m_reply.data(), &NetTransfer::abort, Qt::QueuedConnection);
}

// The next block of the running transfer, refused past the cap.
bool EvAppUpdate::readBlock(QByteArray *block)
{
    NetTransfer *reply = m_reply;
    if (!reply || !reply->isOpen() || !m_endedBy.isEmpty())
        return false;
    *block = reply->read(m_cap - m_received + 1);
    // readBlock does not add to m_received; each caller adds the block after using it.
    if (m_received + block->size() > m_cap) {
        endTransfer(QStringLiteral("o servidor enviou mais de %1 bytes em %2").arg(m_cap).arg(reply->url().toString()));
        return false;
    }
    return true;
}

// Builds the failure text in order of precedence: the reason set by endTransfer, the time-out
// between data, a connection lost after a success status, another HTTP status, then the network
// error text.
QString EvAppUpdate::transferError(NetTransfer *reply) const
{
    if (!m_endedBy.isEmpty())
        return m_endedBy;
    const QString url = reply->url().toString();
    if (reply->error() == NetTransfer::Error::TimedOut)
        return QStringLiteral("tempo esgotado: %1 s sem dados de %2 (%3 bytes recebidos)")
            .arg(TransferTimeoutMs / 1000.0)
            .arg(url)
            .arg(m_received);
    const int status = reply->httpStatus();
    // A success status with an error means the connection dropped partway through the body.
    if (status >= 200 && status <= 299)
        return QStringLiteral("a conexão com %1 foi encerrada no meio da transferência (%2 bytes recebidos; %3)")
            .arg(url)
            .arg(m_received)
            .arg(reply->errorString());
    if (status != 0)
        return QStringLiteral("HTTP %1 em %2").arg(status).arg(url);
    return QStringLiteral("%1 (%2)").arg(reply->errorString(), url);
}

void EvAppUpdate::fetchInfo()
{
    m_infoRaw.clear();
    m_received = 0;
    QString why;
    NetTransfer *reply = get(infoUrl(), maxInfoBytes, InfoDeadlineMs, &why);
    if (!reply) {
        fail(ueControlFile, QStringLiteral("arquivo de controle não baixado: ") + why);
        return;
    }
    // Blocks are appended as they arrive, and m_received grows with them for the cap and the rate
    // watch.
    connect(reply, &NetTransfer::readyRead, this, [this] {
        QByteArray block;
        if (readBlock(&block)) {
            m_infoRaw += block;
            m_received += block.size();
        }
    });
    connect(reply, &NetTransfer::finished, this, &EvAppUpdate::infoFinished);
}

void EvAppUpdate::infoFinished()
{
    NetTransfer *reply = m_reply;
    QByteArray last;
    // Reads the data still buffered when finished is emitted before the reply is torn down.
    if (readBlock(&last)) {
        m_infoRaw += last;
        m_received += last.size();
    }
    m_watch->stop();
    // deleteLater defers deletion to the event loop, so the reply's error and url are still read
    // below.
    reply->deleteLater();
    m_reply = nullptr;
    // An operator abort is reported as such even though the reply also ends in an error.
    if (m_aborted) {
        fail(ueAborted, QStringLiteral("transferência do arquivo de controle abortada"));
        return;
    }
    if (!m_endedBy.isEmpty() || reply->error() != NetTransfer::Error::None) {
        fail(ueControlFile, QStringLiteral("arquivo de controle não baixado: ") + transferError(reply));
        return;
    }
    const InfoParse parsed = SignedInfo::parse(m_infoRaw, PublicKey);
    // Unreadable numbers count as a control file that was not obtained; too few lines or an
    // invalid signature count as an invalid control file.
    switch (parsed.problem) {
    case InfoProblem::None:
        compare(*parsed.info);
        return;
    case InfoProblem::UnreadableNumbers:
        fail(ueControlFile, QStringLiteral("arquivo de controle recusado: ") + parsed.reason);
        return;
    case InfoProblem::TooFewLines:
    case InfoProblem::Invalid:
        fail(ueInvalidControlFile, QStringLiteral("arquivo de controle recusado: ") + parsed.reason);
        return;
    }
}

void EvAppUpdate::compare(const UpdateInfo &info)
{
    // The information is kept for the package steps that follow.
    m_info = info;
    if (const QString problem = Staging::nameProblem(info, executable()); !problem.isEmpty()) {
        fail(ueInvalidControlFile, QStringLiteral("arquivo de controle recusado: ") + problem);
        return;
    }
    // A replayed older release is no update: only a signed rollback may
    // take a terminal back.
    const auto order = UpdateInfoFile::compareVersions(info.version, GetCurrentVersion());
    // Versions that cannot be compared give no order and are not treated as older.
    const bool older = order && *order < 0;
    if (older && !info.rollback) {
        fail(ueInvalidControlFile,
             QStringLiteral("arquivo de controle recusado: a versão %1 é mais antiga que a atual (%2) e não está "
                            "assinada como retorno (Rollback=1)")
                 .arg(info.version, GetCurrentVersion()));
        return;
    }

    const QFileInfo running(executable());
    // A missing executable counts size -1 and stamp 0, so its size differs from any declared size
    // and its stamp is older than any later one.
    const qint64 runningSize = running.exists() ? running.size() : -1;
    const quint32 runningStamp = running.exists() ? DosStamp::fromDateTime(running.lastModified()) : 0;

    EvUpdateFlags flags;
    // Each difference sets its own flag: a newer version text, a different size in either
    // direction, or an older file stamp.
    if (GetCurrentVersion().compare(info.version, Qt::CaseSensitive) < 0)
        flags |= ufVersion;
    if (runningSize != info.size)
        flags |= ufSize;
    if (runningStamp < info.datetime)
        flags |= ufDatetime;

    // Nothing differs and no rollback is signed, so the module is reported as up to date.
    if (!flags && !(older && info.rollback)) {
        finish();
        if (OnAppIsUpdated)
            OnAppIsUpdated();
        return;
    }
    // A program the package manager installed is updated by it: no offer
    // that could only fail once the operator has accepted it.
    if (!installFolderWritable(executable())) {
        fail(ueUpdateError, QStringLiteral("há a versão %1, mas a pasta de instalação %2 não permite gravação: "
                                           "atualize o programa pelo gerenciador de pacotes ou pelo instalador")
                                .arg(info.version, QFileInfo(executable()).absolutePath()));
        return;
    }
    // A release recorded as refused by refuseRelease is not offered again while the information
    // file's hash stays the same.
    if (readSmall(Staging::refusedFile(executable())).trimmed() == info.fileHash) {
        fail(ueUpdateError, QStringLiteral("a versão %1 foi recusada antes (veja o registro acima) e não é oferecida "
                                           "de novo até que o arquivo de controle mude")
                                .arg(info.version));
        return;
    }
    // Without an OnNewVersion callback the package is downloaded without asking.
    if (!OnNewVersion) {
        fetchPackage();
        return;
    }
    // Each offer gets a number; its answer acts only if the object still exists, no later offer or
    // abort raised the count, and the check is still running.
    const quint64 check = ++m_offers;
    OnNewVersion(flags, info.informations, info.version, info.size, qint64(info.datetime),
                 [this, self = QPointer<EvAppUpdate>(this), check](bool Continue) {
                     if (!self || check != m_offers || !m_busy)
                         return;
                     if (Continue)
                         fetchPackage();
                     else
                         finish();
                 });
}

void EvAppUpdate::fetchPackage()
{
    // Nothing is downloaded where it could not be installed.
    const QString work = Staging::workFolder(executable());
    // The work folder is emptied first, so nothing from an earlier attempt mixes with this
    // download.
    QDir(work).removeRecursively();
    QFile probe(work + QStringLiteral(".gravavel"));
    const bool writable = QDir().mkpath(work) && probe.open(QIODevice::WriteOnly);
    probe.remove();
    if (!writable) {
        QDir(work).removeRecursively();
        fail(ueUpdateError, QStringLiteral("a pasta de instalação %1 não permite gravação; "
                                           "atualize o programa pelo instalador do sistema")
                                .arg(QFileInfo(executable()).absolutePath()));
        return;
    }
    // The cap is the declared package size, or MaxPackageBytes when the information declares none.
    downloadPackage(work + m_info.fileName, packageUrl(), m_info.pkgSize > 0 ? m_info.pkgSize : MaxPackageBytes, true,
                    QStringLiteral("pacote não baixado: "), &EvAppUpdate::packageFinished);
}

// A package into its file in the work folder, block by block as it arrives.
void EvAppUpdate::downloadPackage(const QString &file, const QString &url, qint64 cap, bool reportProgress,
                                  const QString &failure, void (EvAppUpdate::*finished)())
{
    m_package.setFileName(file);
    // Truncate drops whatever a previous attempt wrote to this file.
    if (!m_package.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        fail(ueApplicationFile,
             QStringLiteral("não foi possível gravar %1: %2").arg(m_package.fileName(), m_package.errorString()));
        return;
    }
    m_received = 0;
    m_reportProgress = reportProgress;
    QString why;
    // Packages get no overall deadline; only the rate watch and the timeout between data can end
    // them.
    NetTransfer *reply = get(url, cap, 0, &why);
    if (!reply) {
        m_package.close();
        fail(ueApplicationFile, failure + why);
        return;
    }
    connect(reply, &NetTransfer::readyRead, this, &EvAppUpdate::packageData);
    // The caller picks the completion handler, so the module's package and the updater's package
    // share this download code.
    connect(reply, &NetTransfer::finished, this, finished);
}

void EvAppUpdate::packageData()
{
    QByteArray block;
    // Nothing is written when the transfer was ended, when the cap was passed or when no data is
    // waiting.
    if (!readBlock(&block) || block.isEmpty())
        return;
    // A short write ends the transfer with the file's error as the reason.
    if (m_package.write(block) != block.size()) {
        endTransfer(
            QStringLiteral("não foi possível gravar %1: %2").arg(m_package.fileName(), m_package.errorString()));
        return;
    }
    m_received += block.size();
    if (m_reportProgress && OnDownloadProgress)
        OnDownloadProgress(double(m_info.pkgSize), double(m_received));
}

void EvAppUpdate::packageFinished()
{
    NetTransfer *reply = m_reply;
    // Writes the last buffered block before the reply is released and the file is closed.
    packageData();
    m_watch->stop();
    reply->deleteLater();
    m_reply = nullptr;
    m_package.close();
    if (m_aborted) {
        fail(ueAborted, QStringLiteral("transferência do pacote abortada"));
        return;
    }
    if (!m_endedBy.isEmpty() || reply->error() != NetTransfer::Error::None) {
        fail(ueApplicationFile, QStringLiteral("pacote não baixado: ") + transferError(reply));
        return;
    }
    // Without a declared size the position can only jump to the end.
    if (m_info.pkgSize == 0 && OnDownloadProgress)
        OnDownloadProgress(double(m_received), double(m_received));
    // A release carrying its own updater downloads the updater's package before staging.
    if (m_info.hasUpdater()) {
        fetchUpdaterPackage();
        return;
    }
    stageAndHandOver();
}

// The updater's own package, beside the module's on the server.
void EvAppUpdate::fetchUpdaterPackage()
{
    QString base = Params.value(2);
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    // The cap is the updater package's declared size, and no progress is reported for it.
    downloadPackage(Staging::workFolder(executable()) + m_info.updaterFileName,
                    (base + m_info.updaterFileName).toLower(), m_info.updaterPkgSize, false,
                    QStringLiteral("pacote do atualizador não baixado: "), &EvAppUpdate::updaterPackageFinished);
}

void EvAppUpdate::updaterPackageFinished()
{
    NetTransfer *reply = m_reply;
    packageData();
    m_watch->stop();
    reply->deleteLater();
    m_reply = nullptr;
    m_package.close();
    if (m_aborted) {
        fail(ueAborted, QStringLiteral("transferência do pacote do atualizador abortada"));
        return;
    }
    if (!m_endedBy.isEmpty() || reply->error() != NetTransfer::Error::None) {
        fail(ueApplicationFile, QStringLiteral("pacote do atualizador não baixado: ") + transferError(reply));
        return;
    }
    stageAndHandOver();
}

void EvAppUpdate::stageAndHandOver()
{
    const QString work = Staging::workFolder(executable());
    QString why;
    const QString unpacked = Staging::executable(work, executable());
    // The package is unpacked into the work folder and checked against the signed package size,
    // SHA-256 and unpacked size; a mismatch records the release as refused.
    if (!UpdatePackage::unpack(work + m_info.fileName, {m_info.pkgSize, m_info.sha256, m_info.size}, unpacked, &why)) {
        refuseRelease(ueApplicationFile, QStringLiteral("pacote recusado: ") + why);
        return;
    }
    if (m_info.hasUpdater()) {
        const QString package = work + m_info.updaterFileName;
        // The updater's package is only checked here, by size and SHA-256; installNewUpdater
        // unpacks it later.
        if (QFileInfo(package).size() != m_info.updaterPkgSize
            || UpdatePackage::sha256(package) != m_info.updaterSha256) {
            refuseRelease(
                ueApplicationFile,
                QStringLiteral("pacote do atualizador recusado: %1 não é o assinado").arg(m_info.updaterFileName));
            return;
        }
    }
    // The raw signed information goes into the work folder, so Staging::verify can check the stage
    // again on a later start.
    QFile info(Staging::infoFile(work));
    if (!info.open(QIODevice::WriteOnly) || info.write(m_infoRaw) != m_infoRaw.size() || !info.flush()) {
        fail(ueApplicationFile, QStringLiteral("não foi possível gravar %1").arg(info.fileName()));
        return;
    }
    info.close();
    const QString folder = Staging::folder(executable());
    // The old stage is discarded and the work folder renamed onto it, so the stage name appears
    // only once the stage is complete.
    Staging::discard(folder);
    if (!QDir().rename(work, folder)) {
        fail(ueApplicationFile, QStringLiteral("não foi possível renomear %1 para %2").arg(work, folder));
        return;
    }
    // Cleared so that m_handedOver reflects only the updater started for this stage.
    m_handedOver = false;
    installNewUpdater(folder, m_info);
    if (!startUpdater(&why)) {
        fail(ueApplicationFile, why);
        return;
    }
    finish();
    if (OnRequestLogout)
        OnRequestLogout();
}

bool EvAppUpdate::updaterWaiting() const
{
    QLockFile lock(Staging::updaterLockFile(executable()));
    // A stale lock time of 0 means the lock file's age alone never frees it; tryLock(0) returns at
    // once.
    lock.setStaleLockTime(0);
    // Another process holds the lock, so an updater is taken to be waiting.
    if (!lock.tryLock(0))
        return true;
    lock.unlock();
    return false;
}

// A release that carries the updater puts it in place before it runs: no
// updater is running then (its file is free, even on Windows), and the fix
// it brings already does this release's swap. When it cannot be put in
// place, the installed updater does the swap (the module's package is the
// one it knows).
void EvAppUpdate::installNewUpdater(const QString &stage, const UpdateInfo &info)
{
    if (!info.hasUpdater())
        return;
    const QFileInfo target(UpdaterProgram);
    // The new updater is unpacked beside the installed one under a hidden name that carries this
    // process id.
    const QString fresh =
        target.absolutePath()
        + QStringLiteral("/.%1.novo-%2").arg(target.fileName()).arg(QCoreApplication::applicationPid());
    QString why;
    QByteArray hash;
    auto log = [this](const QString &line) {
        if (OnLog)
            OnLog(QStringLiteral("Atualização: ") + line);
    };
    if (!UpdatePackage::unpack(stage + info.updaterFileName,
                               {info.updaterPkgSize, info.updaterSha256, info.updaterSize}, fresh, &why, &hash)) {
        QFile::remove(fresh);
        log(QStringLiteral("o novo atualizador não foi instalado (%1); o atual fará a troca").arg(why));
        return;
    }
    // The same updater is already installed, so the unpacked copy is removed and nothing changes.
    if (hash == UpdatePackage::sha256(UpdaterProgram)) {
        QFile::remove(fresh);
        return;
    }
    // Sets read and execute rights for all, plus write for the owner, so the unpacked file can
    // run.
    QFile::setPermissions(fresh, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                     | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    QProcess probe;
    probe.start(fresh, {QStringLiteral("--version")});
    // The new updater is accepted only if "--version" ends normally within 10 seconds, with exit
    // code 0 and the expected prefix on its output.
    const bool runs = probe.waitForFinished(10000) && probe.exitStatus() == QProcess::NormalExit
                      && probe.exitCode() == 0 && probe.readAllStandardOutput().startsWith("marvendo-updater");
    if (!runs) {
        probe.kill();
        probe.waitForFinished();
        QFile::remove(fresh);
        log(QStringLiteral("o novo atualizador não respondeu --version; o atual fará a troca"));
        return;
    }
    // The installed updater is kept under ".anterior" and put back if the new one cannot take its
    // name.
    QFile::remove(UpdaterProgram + QStringLiteral(".anterior"));
    QFile::rename(UpdaterProgram, UpdaterProgram + QStringLiteral(".anterior"));
    if (!QFile::rename(fresh, UpdaterProgram)) {
        QFile::rename(UpdaterProgram + QStringLiteral(".anterior"), UpdaterProgram);
        QFile::remove(fresh);
        log(QStringLiteral("o novo atualizador não pôde substituir %1; o atual fará a troca").arg(UpdaterProgram));
        return;
    }
    log(QStringLiteral("novo atualizador instalado em %1").arg(UpdaterProgram));
}

bool EvAppUpdate::startUpdater(QString *why)
{
    // Fails with a reason when UpdaterProgram is missing or not executable.
    if (!QFileInfo(UpdaterProgram).isExecutable()) {
        *why = QStringLiteral("o atualizador %1 não foi encontrado").arg(UpdaterProgram);
        return false;
    }
    // The updater gets this process's id, the executable, the stage folder, the public key and the
    // log file on its command line.
    const QStringList args = {QStringLiteral("--pid"),   QString::number(QCoreApplication::applicationPid()),
                              QStringLiteral("--exe"),   executable(),
                              QStringLiteral("--stage"), Staging::folder(executable()),
                              QStringLiteral("--key"),   QString::fromLatin1(PublicKey),
                              QStringLiteral("--log"),   UpdaterLogFile};
    // Started detached, so the updater keeps running after this process ends.
    if (!QProcess::startDetached(UpdaterProgram, args)) {
        *why = QStringLiteral("o atualizador %1 não pôde ser iniciado").arg(UpdaterProgram);
        return false;
    }
    // Set so that a later resumeStaged does not start a second updater.
    m_handedOver = true;
    return true;
}

// A signed release whose package is not what it signed: not offered again
// until the information file changes.
void EvAppUpdate::refuseRelease(EvUpdateError error, const QString &why)
{
    QFile refused(Staging::refusedFile(executable()));
    // The hash goes to the refused file when it can be opened; the check fails either way.
    if (refused.open(QIODevice::WriteOnly | QIODevice::Truncate))
        refused.write(m_info.fileHash + '\n');
    fail(error, why);
}

void EvAppUpdate::fail(EvUpdateError error, const QString &why)
{
    // Closes the package file and removes the work folder, so a failed download leaves nothing
    // half-written behind.
    if (m_package.isOpen())
        m_package.close();
    if (!executable().isEmpty())
        QDir(Staging::workFolder(executable())).removeRecursively();
    // State is cleared before OnLog and OnError run, so a callback that calls Execute again starts
    // a new check.
    finish();
    if (OnLog)
        OnLog(QStringLiteral("Atualização: ") + why);
    if (OnError)
        OnError(error);
}

void EvAppUpdate::finish()
{
    // Leaves m_handedOver and m_offers as they are, so a started updater and a stale offer stay
    // known.
    m_busy = false;
    m_aborted = false;
}
