#include "SignIn.h"

#include "Decifra_Senha.h"
#include "SignInSql.h"
#include "app/DM.h"
#include "app/MainWidgets.h"
#include "app/SessaoTerminal.h"
#include "storage/AppSettings.h"
#include "ui/Messages.h"
#include "ui/Widgets.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTimer>

SignIn::SignIn(SessaoTerminal &sessao, DM &dm, MainWidgets &w, const AppSettings &settings, Hooks hooks)
    : QObject(w.PnlLogin), m_sessao(sessao), m_dm(dm), m_w(w), m_settings(settings), m_hooks(std::move(hooks))
{
    // Only digits reach the code field, typed or pasted.
    m_w.EdtCodUsuario->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), m_w.EdtCodUsuario));
    m_w.EdtCodUsuario->installEventFilter(this);
    m_w.EdtSenha->installEventFilter(this);
}

bool SignIn::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (!enter)
        return QObject::eventFilter(watched, event);
    if (watched == m_w.EdtCodUsuario && !m_w.EdtCodUsuario->text().isEmpty()) {
        m_w.EdtSenha->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (watched == m_w.EdtSenha && !m_w.EdtSenha->text().isEmpty()) {
        ImgConfirmarAcessoClick();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void SignIn::notFound(const QString &message)
{
    m_sessao.Operador.Ordem = QStringLiteral("-1");
    m_w.LblNomeLogin->setText(message);
}

void SignIn::EdtCodUsuarioExit()
{
    const QString codigo = m_w.EdtCodUsuario->text();
    if (codigo.isEmpty()) {
        notFound(QStringLiteral("Usuario não encontrado!"));
        return;
    }
    DbQuery &q = m_dm.UniQuery1;
    q.close();
    q.clearSql();
    q.addSql(SignInSql::operatorQuery(codigo));
    q.open();
    OperadorInfo &op = m_sessao.Operador;
    op.Administrador = q.isEmpty() ? false : q.boolean(QStringLiteral("Administrador"));
    if (q.isEmpty()) {
        notFound(QStringLiteral("Usuario não encontrado!"));
        return;
    }

    DbQuery &branch = m_dm.UniQuery2;
    branch.close();
    branch.clearSql();
    branch.addSql(SignInSql::branchQuery());
    branch.bind(QStringLiteral(":filial"), m_sessao.Cod_Filial);
    branch.bind(QStringLiteral(":usuario"), codigo);
    branch.open();
    if (branch.isEmpty() && !op.Administrador) {
        notFound(QStringLiteral("Filial não autorizada!"));
        return;
    }

    op.Ordem = q.text(QStringLiteral("Ordem"));
    m_w.LblNomeLogin->setText(q.text(QStringLiteral("Apelido")));
    const QString stored = q.text(QStringLiteral("Senha"));
    m_passwordUnreadable = false;
    if (isScrambledPassword(stored)) {
        m_passwordUnreadable = !m_settings.passwordTableValid();
        op.Senha = m_passwordUnreadable ? QString() : Decifra_Senha(stored, m_settings.passwordTable);
    } else {
        op.Senha = stored;
    }
    op.Abrir_Modulo_Agrupamento_Seq = q.boolean(QStringLiteral("Abrir_Modulo_Agrupamento_Seq"));
    op.Reemprime_Agrupamento_Seq = q.boolean(QStringLiteral("Reemprime_Agrupamento_Seq"));
    op.Visualiza_Param_Agrupamento_Seq = q.boolean(QStringLiteral("Visualiza_Param_Agrupamento_Seq"));

    const QString nome = codigo + QStringLiteral("-") + m_w.LblNomeLogin->text();
    m_w.LblNomeUsuario->setText(nome);
    if (m_hooks.window)
        m_hooks.window->setWindowTitle(nome);
}

void SignIn::ImgConfirmarAcessoClick()
{
    OperadorInfo &op = m_sessao.Operador;
    if (op.Ordem == QLatin1String("-1"))
        return;
    if (m_passwordUnreadable) {
        // Without the ERP's table a scrambled password cannot be compared:
        // refuse clearly rather than let any typed text fail as "wrong".
        m_w.EdtSenha->clear();
        if (m_hooks.log)
            m_hooks.log(QStringLiteral("Senha cifrada sem tabela de decifragem válida "
                                       "(SignIn/PasswordTable em Marvendo.ini: dez caracteres distintos)."));
        Messages::error(m_hooks.window, QStringLiteral("Não foi possível conferir a senha deste usuário: a tabela de "
                                                       "senhas não está configurada neste terminal. Consulte o "
                                                       "administrador do sistema."));
        return;
    }
    if (m_w.EdtSenha->text() != op.Senha) {
        m_w.EdtSenha->clear();
        Messages::info(m_hooks.window, QStringLiteral("Senha incorreta!"));
        m_w.EdtSenha->setFocus();
        return;
    }
    if (!op.Abrir_Modulo_Agrupamento_Seq && !op.Administrador) {
        Messages::info(m_hooks.window, QStringLiteral("Módulo não liberado, consulte o administrador do sistema!"));
        return;
    }
    m_w.PnlLogin->hide();
    op.Codigo = m_w.EdtCodUsuario->text();
    if (m_sessao.Cod_Terminal.isEmpty()) {
        Messages::info(m_hooks.window, QStringLiteral("Informe o código do terminal!"));
        m_w.PageControl1->setCurrentWidget(m_w.TabParametros);
        return;
    }
    m_hooks.timerAbertura->start();

    DbQuery &q = m_dm.UniQuery1;
    q.close();
    q.clearSql();
    q.addSql(SignInSql::terminalLookup(m_sessao.Cod_Terminal));
    q.open();
    if (q.isEmpty()) {
        q.close();
        q.clearSql();
        q.addSql(SignInSql::terminalInsert(m_sessao.Cod_Terminal, op.Codigo, m_sessao.Cod_Filial));
        q.bind(QStringLiteral(":versao"), m_sessao.Versao_Modulo);
        q.execute();
    }
    m_w.PageControl1->setTabVisible(m_w.PageControl1->indexOf(m_w.TabParametros),
                                    op.Visualiza_Param_Agrupamento_Seq || op.Administrador);
    m_hooks.timeVerificaConexao->start();
}

void SignIn::Image5Click()
{
    if (m_hooks.endProgram)
        m_hooks.endProgram();
}

void SignIn::deleteTerminalRow()
{
    if (!m_dm.UniConnection1.isConnected())
        m_dm.UniConnection1.open();
    DbQuery &q = m_dm.UniQuery1;
    q.close();
    q.clearSql();
    q.addSql(SignInSql::terminalDelete(m_sessao.Cod_Filial, m_sessao.Cod_Terminal));
    q.execute();
}

void SignIn::PnlDeslogarClick()
{
    // Without a terminal code there is no row to remove: skip as closing does.
    if (m_sessao.Ping_OK && !m_sessao.Cod_Terminal.isEmpty())
        deleteTerminalRow();
    m_w.PnlAcionamento->setText(QStringLiteral("NOVO ATENDIMENTO ( F5 )"));
    m_w.LblAvisoPnlAcionamento->setText(QStringLiteral("TERMINAL LIVRE !"));
    m_w.PnlAcionamento->setDesignColour(0x008000); // clGreen
    m_w.PnlLogin->show();
    m_hooks.timerBuscaSeq->stop();
    if (m_hooks.signedOut)
        m_hooks.signedOut();
    m_w.EdtCodUsuario->clear();
    m_w.LblNomeLogin->setText(QStringLiteral("<- Digite o usuário"));
    m_w.EdtSenha->clear();
    m_w.EdtCodUsuario->setFocus();
}

void SignIn::PnlFecharClick()
{
    m_w.PnlConfirmaFechamento->show();
    m_w.PnlConfirmaFechamento->move(0, 0);
    m_w.BtnConfirmaSaida->setFocus();
}

void SignIn::BtnCancelaSaidaClick() { m_w.PnlConfirmaFechamento->hide(); }

void SignIn::BtnConfirmaSaidaClick()
{
    if (m_sessao.Ping_OK && !m_sessao.Cod_Terminal.isEmpty())
        deleteTerminalRow();
    if (m_hooks.endProgram)
        m_hooks.endProgram();
}
