#include "Startup.h"

#include "AboutPanel.h"
#include "ExposeWatch.h"
#include "MainTabs.h"
#include "ProfileEditor.h"
#include "StartupSql.h"
#include "TerminalLock.h"
#include "grouping/PrincipalTab.h"
#include "session/DM.h"
#include "session/SessaoTerminal.h"
#include "signin/LoginPanel.h"
#include "storage/AppSettings.h"
#include "maintenance/Version.h"
#include "platform/DataPaths.h"
#include "platform/Platform.h"
#include "grouping/PendingReport.h"
#include "printing/PrinterJournal.h"
#include "storage/ConnectionProfile.h"
#include "storage/DbError.h"
#include "storage/LocalParameters.h"
#include "storage/LocalParametersTemplate.h"
#include "storage/ModuleTables.h"
#include "ui/Guard.h"
#include "ui/Log.h"
#include "ui/Messages.h"
#include "ui/Widgets.h"

#include <QApplication>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QDateEdit>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>
#include <QWindow>

#include <chrono>
#include <exception>

namespace {

ConnectionProfile profileFrom(const SessaoTerminal &s)
{
    return ConnectionProfile::fromServer(s.Servidor, s.Usuario, s.Senha, s.Nome_Banco);
}

const QString kConnecting = QStringLiteral("Conectando…");
const QString kLocalFailure = QStringLiteral("Erro ao conectar aos parametros local!");
const QString kStoreFailure = QStringLiteral("Erro ao conectar ao sql server!");


} // namespace

Startup::Startup(SessaoTerminal &sessao, DM &dm, const AppSettings &settings, StartupView view)
    : m_sessao(sessao), m_dm(dm), m_settings(settings), m_view(std::move(view))
{
}

QString Startup::serverText() const
{
    // The embedded store does not use the profile's server: name its file.
    if (m_settings.engine == AppSettings::Engine::Embedded)
        return QFileInfo(m_settings.embeddedFile).fileName() + QStringLiteral(" (banco embutido)");
    return m_sessao.Servidor;
}

// Only the program that holds the terminal clears what an earlier run of
// it left behind: report files on their way to the printer and (below) the
// default printer it had switched away from.
bool Startup::takeTerminal()
{
    if (m_view.terminalLock && !m_view.terminalLock->take()) {
        Messages::error(m_view.window, QStringLiteral("Este terminal já está aberto neste computador. "
                                                      "Use o programa que já está aberto."));
        m_view.requestEnd();
        return false;
    }
    DataPaths::resetPrivateTempFolder();
    return true;
}

QCoro::Task<> Startup::FormShow()
{
    LoginPanel &login = *m_view.login;
    // Never the design's "CONECTADO" before the store answered; and what is
    // typed meanwhile would reach a sign-in that may never be offered.
    login.showStatus(kConnecting);
    login.Panel2->setEnabled(false);
    if (!takeTerminal())
        co_return;

    prepare();
    co_await windowShown();
    m_sessao.Nome_Computador = Platform::computerName();
    showTrayIcon();

    // A run that died with the grouping printer as the default left the
    // printer to put back: it comes back before the default is read.
    m_journalledDefault = PrinterJournal::recover();

    co_await localParametersBlock();
    co_await storeBlock();
    co_await tellUnprinted();

    login.Panel2->setEnabled(true);
    login.PnlLogin->setGeometry(m_view.window->rect());
    login.ImgLogin->setGeometry(login.PnlLogin->rect());
}

// What only the window shows, placed before it is first drawn.
void Startup::prepare()
{
    SessaoTerminal &s = m_sessao;
    QWidget *const window = m_view.window;
    s.Versao_Modulo = currentVersionText();
    m_view.login->LblVersaoLogim->setText(s.Versao_Modulo);
    m_view.login->LblVersaoLogim->adjustSize();
    m_view.about->LblVersao->setText(s.Versao_Modulo);
    m_view.about->LblVersao->adjustSize();

    if (QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        if (area.isValid())
            window->move(area.right() + 1 - window->width(), area.bottom() + 1 - window->height());
    }
}

// The picture is optional: one that cannot be read is logged, and the
// terminal goes on without its tray icon.
void Startup::showTrayIcon()
{
    const QString path = DataPaths::trayIconFile();
    if (!QFileInfo::exists(path))
        return;
    const QIcon icon(path);
    if (icon.pixmap(QSize(16, 16)).isNull()) {
        m_view.log(QStringLiteral("Não foi possível ler o ícone %1.").arg(path));
        return;
    }
    auto *tray = new QSystemTrayIcon(icon, m_view.window);
    tray->setObjectName(QStringLiteral("TrayIcon"));
    tray->setContextMenu(m_view.popupMenu);
    tray->show();
}

// Mapped and drawn, not only asked to show, before any file or the store is
// opened: the first expose or paint ends the wait, told once that event is
// over so that nothing of the start-up runs inside it. Bounded: a window the system
// never exposes (another desktop) does not hold the start-up back.
QCoro::Task<> Startup::windowShown()
{
    QWidget *const window = m_view.window;
    const QWindow *handle = window->windowHandle();
    if (handle && handle->isExposed())
        co_return;
    ExposeWatch watch(window);
    const std::chrono::milliseconds limit(2000);
    co_await qCoro(&watch, &ExposeWatch::exposed, limit);
}

// Another program holding the parameters file (an editor, a copy, a
// backup) usually lets go within seconds: tried again for a bounded time,
// the window going on meanwhile. Every other failure is final at once.
QCoro::Task<> Startup::localParametersBlock()
{
    LoginPanel &login = *m_view.login;
    const QDeadlineTimer deadline(std::chrono::seconds(m_settings.parametersLockWaitSeconds));
    const std::chrono::milliseconds pause(400);
    const QString file = QFileInfo(DataPaths::parametersFile()).fileName();
    QString reason;
    for (;;) {
        bool locked = false;
        try {
            readLocalParameters();
            login.showNotice(QString());
            co_return;
        } catch (const LocalFileLocked &e) {
            locked = true;
            reason = QStringLiteral("O arquivo de parâmetros %1 está em uso por outro programa, que não o liberou "
                                    "em %2 segundos (%3). Feche esse programa e abra o Marvendo de novo.")
                         .arg(DataPaths::parametersFile(), QString::number(m_settings.parametersLockWaitSeconds),
                              e.message());
        } catch (const std::exception &e) {
            reason = errorText(e);
        }
        if (!locked || deadline.hasExpired())
            break;
        login.showNotice(file + QStringLiteral(" está em uso por outro programa. Aguardando que ele o libere…"));
        co_await QCoro::sleepFor(pause);
    }
    login.showNotice(QString());
    m_localFailed = true;
    m_localReason = reason;
    login.showStatus(kLocalFailure);
    m_view.log(kLocalFailure + QLatin1Char(' ') + m_localReason);
    // Whatever row the file can hold stays editable, so that the profile can
    // be put right from "Configurações".
    m_view.profileEditor->load(DM::localConnectionName(), m_sessao.ID_Rede_Padrao);
}

// The parameters folder and file, then the profile. Throws on any failure.
void Startup::readLocalParameters()
{
    LoginPanel &login = *m_view.login;
    SessaoTerminal &s = m_sessao;
    QDir().mkpath(DataPaths::parametersFolder());
    LocalParametersTemplate::writeIfMissingOrEmpty(DataPaths::parametersFile());

    LocalParameters local(m_dm.UniSQLite());
    const auto outcome =
        local.CarregaParametrosLocais(m_settings, [&](const QString &text) { Messages::info(m_view.window, text); });
    const LocalProfile &p = outcome.profile;
    s.ID_Rede_Padrao = p.ID_Rede_Padrao;
    if (p.found) {
        s.Servidor = p.Servidor;
        s.Usuario = p.Usuario;
        s.Senha = p.Senha;
        s.Nome_Banco = p.Nome_Banco;
        s.Cod_Filial = p.Cod_Filial;
        s.Cod_Terminal = p.Cod_Terminal;
    }
    if (outcome.createdRede)
        m_view.requestEnd();
    if (p.found)
        login.PnlTerminal->setText(QStringLiteral("TERMINAL : ") + s.Cod_Terminal);
    m_view.profileEditor->load(DM::localConnectionName(), s.ID_Rede_Padrao);
}

// An earlier run ended between the commit of an attendance and the print
// of its list: named when the store holds it, dropped when the commit never
// happened. Without the store the note waits for a start that reaches it.
QCoro::Task<> Startup::tellUnprinted()
{
    const PendingReport::Note note = PendingReport::read();
    if (note.atendimento == 0 || !m_sessao.Ping_OK)
        co_return;
    bool recorded = true;
    try {
        recorded = co_await PendingReport::recorded(m_dm.UniConnection1, note);
    } catch (const std::exception &e) {
        m_view.log(QStringLiteral("Não foi possível conferir o agrupamento %1 pendente de impressão: %2")
                       .arg(note.atendimento)
                       .arg(errorText(e)));
        co_return;
    }
    PendingReport::clear();
    if (!recorded)
        co_return;
    const QString notice = PendingReport::notice(note.atendimento);
    m_view.log(notice);
    Messages::info(m_view.window, notice);
}

QCoro::Task<> Startup::storeBlock()
{
    LoginPanel &login = *m_view.login;
    SessaoTerminal &s = m_sessao;
    DM &dm = m_dm;
    try {
        StoreConnection &connection = dm.UniConnection1;
        // Arguments are named first: GCC 12 mishandles temporaries in an awaited call.
        std::unique_ptr<StoreEngine> engine = StoreConnection::makeEngine(m_settings, profileFrom(s));
        co_await connection.setEngineTask(std::move(engine));
        co_await connection.openTask();
        // A store that opened and says it is not connected cannot serve a
        // sign-in either.
        if (!co_await connection.isConnectedTask())
            throw DbError(QStringLiteral("O banco de dados não confirmou a conexão."));
        m_view.timerMonitoraComandos->start();
        m_view.principal->StatusBar1->setText(QStringLiteral("Conectado em ") + serverText());
        login.showStatus(QStringLiteral("Conectado"));
        // The upkeep of the module's tables runs whole on the store's thread.
        const std::function<void()> upkeep = [&connection] {
            DbQuery q(connection);
            ModuleTables(connection, q).CriaTabelasModulo();
        };
        co_await connection.runTogetherTask(upkeep);
        co_await loadBranch();
        co_await loadPrinters();
        co_await removeStaleTerminalRow();
        // A journalled default the print system could not take back yet
        // stays the one to restore. Otherwise the sign-in reads the default
        // (SignIn::readDefaultPrinter): the print system is not loaded to
        // show the window.
        s.Impressora_Padrao = m_journalledDefault;
        Log::info(QStringLiteral("Conectado ao banco em %1").arg(serverText()));
        login.Panel2->setEnabled(true);
        login.EdtCodUsuario->setFocus();
        s.Ping_OK = true;
    } catch (const std::exception &e) {
        s.Ping_OK = false;
        m_view.log(kStoreFailure + QLatin1Char(' ') + errorText(e));
        // Without its profile the store cannot be reached either: the local
        // parameters stay named as the cause.
        if (m_localFailed)
            failureScreen(kLocalFailure, m_localReason);
        else
            failureScreen(kStoreFailure, errorText(e));
    }
}

// Only "Configurações" and "Log" are left, with the reason on the first.
void Startup::failureScreen(const QString &status, const QString &reason)
{
    MainTabs &tabs = *m_view.tabs;
    m_view.login->showStatus(status);
    m_view.login->PnlLogin->hide();
    tabs.setTabVisible(tabs.TabPrincipal, false);
    tabs.setTabVisible(tabs.TabAtendimentos, false);
    tabs.PageControl1->setCurrentWidget(tabs.TabParametros);
    showFailure(status, reason);
}

// The status text alone does not say what to fix: the reason goes on the
// screen the operator is left on.
void Startup::showFailure(const QString &status, const QString &reason)
{
    if (!m_view.failureReason)
        return;
    m_view.failureReason->setText(status + QLatin1Char('\n') + reason);
    m_view.failureReason->setToolTip(reason);
    m_view.failureReason->show();
}

// Rows an earlier run of this terminal left go; other programs' rows stay.
QCoro::Task<> Startup::removeStaleTerminalRow()
{
    if (m_view.terminalLock)
        co_await m_view.terminalLock->settleRegister(m_dm.UniQuery1, m_sessao, m_view.window, m_view.log);
}

QCoro::Task<> Startup::loadBranch()
{
    SessaoTerminal &s = m_sessao;
    DbQuery &q = m_dm.UniQuery1;
    q.close();
    q.clearSql();
    q.addSql(StartupSql::filial(s.Cod_Filial));
    co_await q.openTask();
    if (!q.isEmpty()) {
        FilialInfo &f = s.Filial;
        f.Ordem = q.text(QStringLiteral("Ordem"));
        f.Nome = q.text(QStringLiteral("Nome"));
        m_view.about->LblNomeFilial->setText(s.Cod_Filial + QStringLiteral("-") + f.Nome);
        f.Razao_Social = q.text(QStringLiteral("Razao_Social"));
        f.Endereco = q.text(QStringLiteral("Endereco"));
        f.Numero = q.text(QStringLiteral("Numero"));
        f.Bairro = q.text(QStringLiteral("Bairro"));
        f.Fone = q.text(QStringLiteral("Fone"));
        f.Fax = q.text(QStringLiteral("Fax"));
        f.Cidade = q.text(QStringLiteral("Cidade"));
        f.UF = q.text(QStringLiteral("UF"));
        f.CEP = q.text(QStringLiteral("CEP"));
        f.CNPJ = q.text(QStringLiteral("CNPJ"));
        f.Inscricao_Estadual = q.text(QStringLiteral("Inscricao_Estadual"));
        f.Inscricao_Municipal = q.text(QStringLiteral("Inscricao_Municipal"));
    } else {
        s.Filial.Ordem = QStringLiteral("-1");
        Messages::info(m_view.window, QStringLiteral("Filial não informada nos parametros!"));
        m_view.tabs->PageControl1->setCurrentWidget(m_view.tabs->TabParametros);
    }
}

QCoro::Task<> Startup::loadPrinters()
{
    SessaoTerminal &s = m_sessao;
    DbQuery &q = m_dm.UniQuery1;
    q.close();
    q.clearSql();
    q.addSql(StartupSql::impressoras(s.Filial.Ordem));
    q.bind(QStringLiteral(":computador"), s.Nome_Computador);
    co_await q.openTask();
    if (!q.isEmpty()) {
        s.Impressora_Agrupamento = q.text(QStringLiteral("Impressora_Agrupamento"));
        s.Exibe_Preview = q.text(QStringLiteral("Exibe_Preview"));
    }
}
