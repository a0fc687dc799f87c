#include "UpdateReactions.h"

#include "Form2.h"
#include "Version.h"
#include "platform/DataPaths.h"
#include "storage/AppSettings.h"
#include "ui/Reactions.h"
#include "ui/Log.h"
#include "updater/DosStamp.h"
#include "updater/UpdateSignature.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTimer>

#include <cmath>

namespace {

// "#,##0" of a size in KB: FormatFloat rounds halves away from zero.
QString kiloBytes(qint64 bytes)
{
    return QLocale().toString(qint64(std::llround(double(bytes) / 1024.0))) + QStringLiteral(" KB");
}

// Halves go to the even neighbour.
qint64 nearestEven(double value) { return qint64(std::nearbyint(value)); }

// The group's style sheet sets the fields' weight, so the mark must be a
// style sheet of the field itself.
void setBold(QLineEdit *edit, bool bold)
{
    edit->setStyleSheet(bold ? QStringLiteral("font-weight: bold;") : QString());
    edit->ensurePolished();
}

} // namespace

UpdateReactions::UpdateReactions(QProgressBar *progressBar, Form2 *form2, Reactions &reactions, Log log,
                                 const AppSettings &settings, QObject *parent)
    : QObject(parent), m_progressBar(progressBar), m_form2(form2), m_reactions(reactions), m_log(std::move(log))
{
    EvAppUpdate1.setObjectName(QStringLiteral("EvAppUpdate1"));
    EvAppUpdate1.Params = {QCoreApplication::applicationFilePath(), currentVersionText(), settings.updateServer,
                           QStringLiteral("Marvendo.inf")};
    EvAppUpdate1.PublicKey = UpdateSignature::effectiveKey(settings.updatePublicKey);
    EvAppUpdate1.TransferTimeoutMs = settings.updateTimeoutSeconds * 1000;
    EvAppUpdate1.MinimumRateBytesPerSecond = settings.updateMinimumRate;
    EvAppUpdate1.SlowGraceMs = settings.updateSlowGraceSeconds * 1000;
    EvAppUpdate1.InfoDeadlineMs = settings.updateInfoDeadlineSeconds * 1000;
    EvAppUpdate1.UpdaterLogFile = DataPaths::root() + QStringLiteral("marvendo-updater.log");

    EvAppUpdate1.OnAppIsUpdated = [this] { EvAppUpdate1AppIsUpdated(); };
    EvAppUpdate1.OnNewVersion = [this](EvUpdateFlags flags, const QString &info, const QString &version, qint64 size,
                                       qint64 datetime, EvAppUpdate::Answer answer) {
        EvAppUpdate1NewVersion(flags, info, version, size, datetime, std::move(answer));
    };
    EvAppUpdate1.OnDownloadProgress = [this](double total, double received) {
        EvAppUpdate1DownloadProgress(total, received);
    };
    EvAppUpdate1.OnError = [this](EvUpdateError error) { EvAppUpdate1Error(error); };
    EvAppUpdate1.OnRequestLogout = [this] { EvAppUpdate1RequestLogout(); };
    EvAppUpdate1.OnLog = [this](const QString &line) { m_log(line); };
    // Once the window runs: what the updater did while the module was closed.
    QTimer::singleShot(0, this, [this] { EvAppUpdate1.ReadUpdaterResult(); });
}

QString UpdateReactions::errorHint(EvUpdateError error)
{
    switch (error) {
    case ueInvalidURL:
        return QStringLiteral("O endereço no Servidor de atualização não é válido.");
    case ueControlFile:
        return QStringLiteral("Não foi possível baixar o arquivo de controle da atualização.");
    case ueApplicationFile:
        return QStringLiteral("Não foi possível baixar o arquivo da atualização.");
    case ueInvalidControlFile:
        return QStringLiteral("O arquivo de controle da atualização não é válido.");
    case ueUpdateError:
        return QStringLiteral("Um erro impediu a conclusão do processo de atualização.");
    case ueAborted:
        return QStringLiteral("O processo de atualização foi abortado pelo usuário.");
    }
    return {};
}

void UpdateReactions::EvAppUpdate1AppIsUpdated()
{
    m_progressBar->setToolTip(QStringLiteral("Nenhuma atualização para o momento."));
}

void UpdateReactions::EvAppUpdate1NewVersion(EvUpdateFlags flags, const QString &info, const QString &version,
                                             qint64 size, qint64 datetime, EvAppUpdate::Answer answer)
{
    // Waits for the reaction running now; an offer that can no longer be
    // shown (the program ending) is declined.
    const bool queued = m_reactions.runPlain(
        QStringLiteral("EvAppUpdate1NewVersion"),
        [this, flags, info, version, size, datetime, answer] { offer(flags, info, version, size, datetime, answer); });
    if (!queued)
        answer(false);
}

// The dialog is modal to the window but waits in no loop of its own: the
// polling goes on under it, and its answer comes when it is closed.
void UpdateReactions::offer(EvUpdateFlags flags, const QString &info, const QString &version, qint64 size,
                            qint64 datetime, const EvAppUpdate::Answer &answer)
{
    const QLocale locale;
    const QFileInfo running(EvAppUpdate1.Params.value(0));
    const Form2::Fields &form = m_form2->fields();
    form.EdtArquivo->setText(running.absoluteFilePath());
    form.EdtVersaoAtual->setText(EvAppUpdate1.GetCurrentVersion());
    form.EdtDataAtual->setText(locale.toString(running.lastModified().date(), QLocale::ShortFormat));
    form.EdtTamanhoAtual->setText(kiloBytes(running.size()));

    m_progressBar->setToolTip(QStringLiteral("Nova Versão :") + version);

    form.EdtNovaVersao->setText(version);
    form.EdtNovaData->setText(locale.toString(DosStamp::date(quint32(datetime)), QLocale::ShortFormat));
    form.EdtNovoTamanho->setText(kiloBytes(size));
    form.MemInfo->setPlainText(info);

    // Exactly this check's flags: a mark left from an earlier check would
    // call an unchanged field new.
    setBold(form.EdtNovaVersao, flags.testFlag(ufVersion));
    setBold(form.EdtNovoTamanho, flags.testFlag(ufSize));
    setBold(form.EdtNovaData, flags.testFlag(ufDatetime));

    auto *const once = new QObject(this);
    connect(m_form2, &QDialog::finished, once, [this, once, answer, version](int result) {
        delete once;
        const bool Continue = result == QDialog::Accepted;
        ::Log::info(
            QStringLiteral("Atualização para %1 %2 pelo operador").arg(version, Continue ? "aceita" : "recusada"));
        if (Continue)
            m_progressBar->setToolTip(QStringLiteral("Aguarde enquanto a atualização é concluída."));
        answer(Continue);
    });
    m_form2->open();
}

void UpdateReactions::EvAppUpdate1DownloadProgress(double bytesTotal, double bytesReceived)
{
    m_progressBar->setToolTip(
        QStringLiteral("%1KB de %2KB").arg(nearestEven(bytesReceived / 1024.0)).arg(nearestEven(bytesTotal / 1024.0)));
    // An unknown total ("PkgSize" 0) leaves the position at the start.
    m_progressBar->setValue(bytesTotal > 0 ? int(nearestEven(bytesReceived / bytesTotal * 100.0)) : 0);
}

void UpdateReactions::EvAppUpdate1Error(EvUpdateError error) { m_progressBar->setToolTip(errorHint(error)); }

void UpdateReactions::EvAppUpdate1RequestLogout()
{
    m_progressBar->setToolTip(QStringLiteral("Finalize o módulo e execute-o novamente."));
}
