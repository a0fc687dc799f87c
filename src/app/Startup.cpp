#include "Startup.h"

#include "DM.h"
#include "FrmPrincipal.h"
#include "ProfileEditor.h"
#include "StartupSql.h"
#include "maintenance/Version.h"
#include "platform/DataPaths.h"
#include "platform/Platform.h"
#include "printing/DefaultPrinter.h"
#include "storage/ConnectionProfile.h"
#include "storage/DbError.h"
#include "storage/LocalParameters.h"
#include "storage/LocalParametersTemplate.h"
#include "storage/ModuleTables.h"
#include "ui/Guard.h"
#include "ui/Messages.h"
#include "ui/Widgets.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>

#include <exception>

namespace {

// The profile's server text is address + "\" + instance or port.
ConnectionProfile profileFrom(const SessaoTerminal &s)
{
    ConnectionProfile p;
    const int slash = s.Servidor.indexOf(QLatin1Char('\\'));
    p.endereco = slash < 0 ? s.Servidor : s.Servidor.left(slash);
    p.instanciaPorta = slash < 0 ? QString() : s.Servidor.mid(slash + 1);
    p.usuario = s.Usuario;
    p.senha = s.Senha;
    p.nomeBanco = s.Nome_Banco;
    return p;
}

const QString kLocalFailure = QStringLiteral("Erro ao conectar aos parametros local!");
const QString kStoreFailure = QStringLiteral("Erro ao conectar ao sql server!");

QString errorText(const std::exception &e)
{
    if (const auto *db = dynamic_cast<const DbError *>(&e))
        return db->message();
    return QString::fromLocal8Bit(e.what());
}

} // namespace

Startup::Startup(FrmPrincipal &form) : m_form(form) {}

void Startup::FormShow()
{
    MainWidgets &w = m_form.w;
    SessaoTerminal &s = m_form.Sessao;

    // Steps before the two blocks have no handling of their own: a failure
    // is reported and the rest of the sequence does not run.
    const bool prepared = guarded(&m_form, [&] {
        s.Nome_Computador = Platform::computerName();
        QDir().mkpath(DataPaths::parametersFolder());
        LocalParametersTemplate::writeIfMissing(DataPaths::parametersFile());

        if (QFileInfo::exists(DataPaths::trayIconFile())) {
            const QIcon icon(DataPaths::trayIconFile());
            if (icon.pixmap(QSize(16, 16)).isNull())
                throw std::runtime_error(QStringLiteral("Não foi possível ler o ícone %1.")
                                             .arg(DataPaths::trayIconFile()).toStdString());
            auto *tray = new QSystemTrayIcon(icon, &m_form);
            tray->setObjectName(QStringLiteral("TrayIcon"));
            tray->setContextMenu(m_form.popupMenu());
            tray->show();
        }

        s.Versao_Modulo = currentVersionText();
        w.LblVersaoLogim->setText(s.Versao_Modulo);
        w.LblVersaoLogim->adjustSize();
        w.LblVersao->setText(s.Versao_Modulo);
        w.LblVersao->adjustSize();

        w.Dt1->setDate(QDate::currentDate());
        w.Dt2->setDate(QDate::currentDate());

        if (QScreen *screen = m_form.screen() ? m_form.screen() : QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            if (area.isValid())
                m_form.move(area.right() + 1 - m_form.width(), area.bottom() + 1 - m_form.height());
        }
    });
    if (!prepared)
        return;

    localParametersBlock();
    storeBlock();

    w.PnlLogin->setGeometry(m_form.rect());
    w.ImgLogin->setGeometry(w.PnlLogin->rect());
}

void Startup::localParametersBlock()
{
    MainWidgets &w = m_form.w;
    try {
        LocalParameters local(m_form.dm().UniSQLite());
        const auto outcome = local.CarregaParametrosLocais(m_form.Sessao, m_form.settings(),
                                                           [&](const QString &text) { Messages::info(&m_form, text); });
        if (outcome.createdRede)
            m_form.requestEnd();
        if (outcome.profileFound)
            w.PnlTerminal->setText(QStringLiteral("TERMINAL : ") + m_form.Sessao.Cod_Terminal);
        m_form.profileEditor()->load(DM::localConnectionName(), m_form.Sessao.ID_Rede_Padrao);
    } catch (const std::exception &e) {
        m_localFailed = true;
        w.LblStatus->setText(kLocalFailure);
        w.LblStatus->adjustSize();
        // The status text has no room for the reason; the log keeps it.
        m_form.logError(kLocalFailure + QLatin1Char(' ') + errorText(e));
    }
}

void Startup::storeBlock()
{
    MainWidgets &w = m_form.w;
    SessaoTerminal &s = m_form.Sessao;
    DM &dm = m_form.dm();
    try {
        dm.UniConnection1.setEngine(StoreConnection::makeEngine(m_form.settings(), profileFrom(s)));
        dm.UniConnection1.open();
        if (!dm.UniConnection1.isConnected())
            return;
        m_form.TimerMonitoraComandos.start();
        w.StatusBar1->setText(QStringLiteral("Conectado em ") + m_form.serverText());
        w.LblStatus->setText(QStringLiteral("Conectado"));
        w.LblStatus->adjustSize();
        ModuleTables(dm.UniConnection1, dm.UniQuery1).CriaTabelasModulo();
        loadBranch();
        loadPrinters();
        // No default printer is no failure: there is then nothing to restore.
        s.Impressora_Padrao = currentDefaultPrinterName();
        w.EdtCodUsuario->setFocus();
        s.Ping_OK = true;
    } catch (const std::exception &e) {
        s.Ping_OK = false;
        m_form.logError(kStoreFailure + QLatin1Char(' ') + errorText(e));
        // Without its profile the store cannot be reached either: the local
        // parameters stay named as the cause.
        w.LblStatus->setText(m_localFailed ? kLocalFailure : kStoreFailure);
        w.LblStatus->adjustSize();
        w.PnlLogin->hide();
        w.PageControl1->setTabVisible(w.PageControl1->indexOf(w.TabPrincipal), false);
        w.PageControl1->setTabVisible(w.PageControl1->indexOf(w.TabAtendimentos), false);
    }
}

void Startup::loadBranch()
{
    MainWidgets &w = m_form.w;
    SessaoTerminal &s = m_form.Sessao;
    DbQuery &q = m_form.dm().UniQuery1;
    q.close();
    q.clearSql();
    q.addSql(StartupSql::filial(s.Cod_Filial));
    q.open();
    if (!q.isEmpty()) {
        FilialInfo &f = s.Filial;
        f.Ordem = q.text(QStringLiteral("Ordem"));
        f.Nome = q.text(QStringLiteral("Nome"));
        w.LblNomeFilial->setText(s.Cod_Filial + QStringLiteral("-") + f.Nome);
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
        Messages::info(&m_form, QStringLiteral("Filial não informada nos parametros!"));
        w.PageControl1->setCurrentWidget(w.TabParametros);
    }
}

void Startup::loadPrinters()
{
    SessaoTerminal &s = m_form.Sessao;
    DbQuery &q = m_form.dm().UniQuery1;
    q.close();
    q.clearSql();
    q.addSql(StartupSql::impressoras(s.Filial.Ordem));
    q.bind(QStringLiteral(":computador"), s.Nome_Computador);
    q.open();
    if (!q.isEmpty()) {
        s.Impressora_Agrupamento = q.text(QStringLiteral("Impressora_Agrupamento"));
        s.Exibe_Preview = q.text(QStringLiteral("Exibe_Preview"));
    }
}
