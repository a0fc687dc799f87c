#include "EvAppUpdate.h"

#include "updater/DosStamp.h"
#include "updater/SignedInfo.h"
#include "updater/Staging.h"
#include "updater/UpdatePackage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QTimer>
#include <QUrl>

namespace {

constexpr qint64 maxInfoBytes = 1024 * 1024;

QString defaultUpdater()
{
#ifdef Q_OS_WIN
    return QCoreApplication::applicationDirPath() + QStringLiteral("/marvendo-updater.exe");
#else
    return QCoreApplication::applicationDirPath() + QStringLiteral("/marvendo-updater");
#endif
}

int httpStatus(QNetworkReply *reply) { return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); }

// The staging and the updater's swap write beside the executable.
bool installFolderWritable(const QString &executable)
{
    QFile probe(QFileInfo(executable).absolutePath() + QStringLiteral("/.marvendo-gravavel"));
    const bool writable = probe.open(QIODevice::WriteOnly);
    probe.remove();
    return writable;
}

} // namespace

EvAppUpdate::EvAppUpdate(QObject *parent) : QObject(parent) { UpdaterProgram = defaultUpdater(); }

EvAppUpdate::~EvAppUpdate()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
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
    if (m_busy) {
        if (OnLog)
            OnLog(QStringLiteral("Verificação de atualização já em andamento; esta foi ignorada."));
        return;
    }
    m_busy = true;
    QTimer::singleShot(0, this, &EvAppUpdate::start);
}

void EvAppUpdate::Abort()
{
    if (!m_reply) {
        // An offer waiting for its answer: the check ends here.
        if (m_busy) {
            ++m_offers;
            finish();
        }
        return;
    }
    m_aborted = true;
    m_reply->abort();
}

void EvAppUpdate::start()
{
    if (!executable().isEmpty() && Staging::exists(executable())) {
        resumeStaged();
        return;
    }
    const QUrl url(infoUrl(), QUrl::StrictMode);
    if (Params.size() < 4 || !url.isValid() || url.host().isEmpty()
        || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        fail(ueInvalidURL, QStringLiteral("endereço do servidor de atualização inválido: \"%1\"").arg(Params.value(2)));
        return;
    }
    fetchInfo();
}

// A new executable waiting from an earlier check goes to the updater at
// once, once what waits has been checked again.
void EvAppUpdate::resumeStaged()
{
    const QString folder = Staging::folder(executable());
    QString why;
    if (!Staging::verify(folder, executable(), PublicKey, &why)) {
        Staging::discard(folder);
        fail(ueUpdateError, QStringLiteral("a atualização preparada foi descartada: ") + why);
        return;
    }
    if (!startUpdater(&why)) {
        fail(ueUpdateError, why);
        return;
    }
    finish();
    if (OnRequestLogout)
        OnRequestLogout();
}

QNetworkReply *EvAppUpdate::get(const QString &url)
{
    QNetworkRequest request{QUrl(url)};
    request.setTransferTimeout(TransferTimeoutMs);
    m_aborted = false;
    // Made at the first transfer: the window shows before any check.
    if (!m_net)
        m_net = new QNetworkAccessManager(this);
    m_reply = m_net->get(request);
    return m_reply;
}

QString EvAppUpdate::transferError(QNetworkReply *reply) const
{
    if (reply->error() == QNetworkReply::OperationCanceledError)
        return QStringLiteral("tempo esgotado: %1 s sem resposta de %2")
            .arg(TransferTimeoutMs / 1000.0)
            .arg(reply->url().toString());
    const int status = httpStatus(reply);
    if (status != 0)
        return QStringLiteral("HTTP %1 em %2").arg(status).arg(reply->url().toString());
    return QStringLiteral("%1 (%2)").arg(reply->errorString(), reply->url().toString());
}

void EvAppUpdate::fetchInfo()
{
    m_infoRaw.clear();
    QNetworkReply *reply = get(infoUrl());
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        m_infoRaw += reply->readAll();
        if (m_infoRaw.size() > maxInfoBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, &EvAppUpdate::infoFinished);
}

void EvAppUpdate::infoFinished()
{
    QNetworkReply *reply = m_reply;
    reply->deleteLater();
    m_reply = nullptr;
    if (reply->isOpen())
        m_infoRaw += reply->readAll();
    if (m_aborted) {
        fail(ueAborted, QStringLiteral("transferência do arquivo de controle abortada"));
        return;
    }
    if (m_infoRaw.size() > maxInfoBytes) {
        fail(ueControlFile, QStringLiteral("o arquivo de controle passa de %1 bytes").arg(maxInfoBytes));
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        fail(ueControlFile, QStringLiteral("arquivo de controle não baixado: ") + transferError(reply));
        return;
    }
    const InfoParse parsed = SignedInfo::parse(m_infoRaw, PublicKey);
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
    m_info = info;
    const QFileInfo running(executable());
    const qint64 runningSize = running.exists() ? running.size() : -1;
    const quint32 runningStamp = running.exists() ? DosStamp::fromDateTime(running.lastModified()) : 0;

    EvUpdateFlags flags;
    if (GetCurrentVersion().compare(info.version, Qt::CaseSensitive) < 0)
        flags |= ufVersion;
    if (runningSize != info.size)
        flags |= ufSize;
    if (runningStamp < info.datetime)
        flags |= ufDatetime;

    if (!flags) {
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
    if (!OnNewVersion) {
        fetchPackage();
        return;
    }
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
    QDir(work).removeRecursively();
    if (!QDir().mkpath(work) || !installFolderWritable(executable())) {
        fail(ueUpdateError, QStringLiteral("a pasta de instalação %1 não permite gravação; "
                                           "atualize o programa pelo instalador do sistema")
                                .arg(QFileInfo(executable()).absolutePath()));
        return;
    }
    m_package.setFileName(work + m_info.fileName);
    if (!m_package.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        fail(ueApplicationFile,
             QStringLiteral("não foi possível gravar %1: %2").arg(m_package.fileName(), m_package.errorString()));
        return;
    }
    m_hash.reset();
    m_received = 0;
    QNetworkReply *reply = get(packageUrl());
    connect(reply, &QNetworkReply::readyRead, this, &EvAppUpdate::packageData);
    connect(reply, &QNetworkReply::finished, this, &EvAppUpdate::packageFinished);
}

void EvAppUpdate::packageData()
{
    QNetworkReply *reply = m_reply;
    if (!reply->isOpen())
        return; // aborted or timed out: nothing more to read
    const int status = httpStatus(reply);
    if (status < 200 || status > 299) {
        reply->readAll(); // an error page is no package
        return;
    }
    const QByteArray block = reply->readAll();
    if (m_info.pkgSize > 0 && m_received + block.size() > m_info.pkgSize) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
        m_reply = nullptr;
        fail(ueApplicationFile, QStringLiteral("o servidor enviou mais bytes que PkgSize (%1)").arg(m_info.pkgSize));
        return;
    }
    if (m_package.write(block) != block.size()) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
        m_reply = nullptr;
        fail(ueApplicationFile,
             QStringLiteral("não foi possível gravar %1: %2").arg(m_package.fileName(), m_package.errorString()));
        return;
    }
    m_received += block.size();
    if (OnDownloadProgress)
        OnDownloadProgress(double(m_info.pkgSize), double(m_received));
}

void EvAppUpdate::packageFinished()
{
    QNetworkReply *reply = m_reply;
    packageData();
    if (!m_reply)
        return; // refused while reading the last block
    reply->deleteLater();
    m_reply = nullptr;
    if (m_aborted) {
        fail(ueAborted, QStringLiteral("transferência do pacote abortada"));
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        fail(ueApplicationFile, QStringLiteral("pacote não baixado: ") + transferError(reply));
        return;
    }
    // Without a declared size the position can only jump to the end.
    if (m_info.pkgSize == 0 && OnDownloadProgress)
        OnDownloadProgress(double(m_received), double(m_received));
    stageAndHandOver();
}

void EvAppUpdate::stageAndHandOver()
{
    const QString work = Staging::workFolder(executable());
    m_package.close();
    QString why;
    if (!Staging::packageMatches(m_package.fileName(), m_info, &why)) {
        fail(ueApplicationFile, QStringLiteral("pacote recusado: ") + why);
        return;
    }
    const QString unpacked = Staging::executable(work, executable());
    if (!UpdatePackage::unpack(m_package.fileName(), unpacked, m_info.size, &why)) {
        fail(ueApplicationFile, QStringLiteral("pacote recusado: ") + why);
        return;
    }
    QFile info(Staging::infoFile(work));
    if (!info.open(QIODevice::WriteOnly) || info.write(m_infoRaw) != m_infoRaw.size() || !info.flush()) {
        fail(ueApplicationFile, QStringLiteral("não foi possível gravar %1").arg(info.fileName()));
        return;
    }
    info.close();
    const QString folder = Staging::folder(executable());
    Staging::discard(folder);
    if (!QDir().rename(work, folder)) {
        fail(ueApplicationFile, QStringLiteral("não foi possível renomear %1 para %2").arg(work, folder));
        return;
    }
    if (!startUpdater(&why)) {
        fail(ueApplicationFile, why);
        return;
    }
    finish();
    if (OnRequestLogout)
        OnRequestLogout();
}

bool EvAppUpdate::startUpdater(QString *why)
{
    if (!QFileInfo(UpdaterProgram).isExecutable()) {
        *why = QStringLiteral("o atualizador %1 não foi encontrado").arg(UpdaterProgram);
        return false;
    }
    const QStringList args = {QStringLiteral("--pid"),   QString::number(QCoreApplication::applicationPid()),
                              QStringLiteral("--exe"),   executable(),
                              QStringLiteral("--stage"), Staging::folder(executable()),
                              QStringLiteral("--key"),   QString::fromLatin1(PublicKey),
                              QStringLiteral("--log"),   UpdaterLogFile};
    if (!QProcess::startDetached(UpdaterProgram, args)) {
        *why = QStringLiteral("o atualizador %1 não pôde ser iniciado").arg(UpdaterProgram);
        return false;
    }
    return true;
}

void EvAppUpdate::fail(EvUpdateError error, const QString &why)
{
    if (m_package.isOpen())
        m_package.close();
    if (!executable().isEmpty())
        QDir(Staging::workFolder(executable())).removeRecursively();
    finish();
    if (OnLog)
        OnLog(QStringLiteral("Atualização: ") + why);
    if (OnError)
        OnError(error);
}

void EvAppUpdate::finish()
{
    m_busy = false;
    m_aborted = false;
}
