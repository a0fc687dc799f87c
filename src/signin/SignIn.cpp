/*
 * Drives the sign-in panel: the operator is looked up from the code field, the password is checked
 * on confirm, and a granted sign-in hides the panel, registers the terminal row stamped with this
 * run's instance and starts the timers. Operator data is shared through SessaoTerminal, so
 * EdtCodUsuarioExit must run before ImgConfirmarAcessoClick. Signing out or closing removes the
 * row when Ping_OK is set and a terminal code exists. All statements run on DM's shared queries
 * and are awaited as coroutines.
 */
#include "SignIn.h"

#include "ClosingPanel.h"
#include "LoginPanel.h"
#include "SignInRules.h"
#include "SignInSql.h"
#include "TerminalRegister.h"
#include "printing/DefaultPrinter.h"
#include "session/DM.h"
#include "session/SessaoTerminal.h"
#include "storage/AppSettings.h"
#include "storage/DbError.h"
#include "ui/Messages.h"
#include "ui/Reactions.h"
#include "ui/Widgets.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

// Parented to the sign-in panel, so it is deleted with it; both timers are its children.
SignIn::SignIn(SessaoTerminal &sessao, DM &dm, LoginPanel &login, ClosingPanel &closing, const AppSettings &settings,
               Hooks hooks)
    : QObject(login.PnlLogin), m_sessao(sessao), m_dm(dm), m_login(login), m_closing(closing), m_settings(settings),
      m_hooks(std::move(hooks)), m_timerAbertura(new QTimer(this)), m_timeVerificaConexao(new QTimer(this))
{
    m_timerAbertura->setObjectName(QStringLiteral("TimerAbertura"));
    // The opening timer acts once: its handler stops it, so updateCheckDue fires one second after
    // each granted sign-in.
    m_timerAbertura->setInterval(1000);
    m_timeVerificaConexao->setObjectName(QStringLiteral("TimeVerificaConexao"));
    m_timeVerificaConexao->setInterval(4000);
    connect(m_timerAbertura, &QTimer::timeout, this, [this] {
        m_timerAbertura->stop();
        Q_EMIT updateCheckDue();
    });
    // Only digits reach the code field, typed or pasted.
    digitsOnly(m_login.EdtCodUsuario);
    m_login.EdtCodUsuario->installEventFilter(this);
    m_login.EdtSenha->installEventFilter(this);
}

bool SignIn::eventFilter(QObject *watched, QEvent *event)
{
    // Only Enter or Return is taken; other keys and events pass to the base filter and reach the
    // field.
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (!enter)
        return QObject::eventFilter(watched, event);
    // Enter in an empty field falls through to the base filter, so nothing moves.
    if (watched == m_login.EdtCodUsuario && !m_login.EdtCodUsuario->text().isEmpty()) {
        m_login.EdtSenha->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (watched == m_login.EdtSenha && !m_login.EdtSenha->text().isEmpty()) {
        // Starts the same reaction as clicking the confirm picture, under its name, and consumes
        // the key.
        m_hooks.reactions->run(QStringLiteral("ImgConfirmarAcessoClick"), [this] { return ImgConfirmarAcessoClick(); });
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void SignIn::notFound(const QString &message)
{
    // Ordem -1 marks no valid operator; ImgConfirmarAcessoClick returns at once while it holds.
    m_sessao.Operador.Ordem = QStringLiteral("-1");
    m_login.LblNomeLogin->setText(message);
}

QString SignIn::operatorCode() const { return m_login.EdtCodUsuario->text(); }

QCoro::Task<> SignIn::EdtCodUsuarioExit()
{
    const QString codigo = operatorCode();
    if (codigo.isEmpty()) {
        notFound(QStringLiteral("Usuario não encontrado!"));
        co_return;
    }
    // Closed and cleared first: UniQuery1 is shared with the terminal register steps and other
    // users of DM.
    DbQuery &q = m_dm.UniQuery1;
    q.close();
    q.clearSql();
    q.addSql(SignInSql::operatorQuery(codigo));
    co_await q.openTask();
    OperadorInfo &op = m_sessao.Operador;
    // Set before the emptiness check, so an unknown code also clears the previous operator's
    // administrator flag.
    op.Administrador = q.isEmpty() ? false : q.boolean(QStringLiteral("Administrador"));
    if (q.isEmpty()) {
        notFound(SignInRules::lookupRefusal(false, false, false));
        co_return;
    }

    DbQuery &branch = m_dm.UniQuery2;
    branch.close();
    branch.clearSql();
    branch.addSql(SignInSql::branchQuery());
    // Bound rather than written in, since those columns hold text.
    branch.bind(QStringLiteral(":filial"), m_sessao.Cod_Filial);
    branch.bind(QStringLiteral(":usuario"), codigo);
    co_await branch.openTask();
    // An administrator passes even with no permitted-branch row.
    const QString refusal = SignInRules::lookupRefusal(true, !branch.isEmpty(), op.Administrador);
    if (!refusal.isEmpty()) {
        notFound(refusal);
        co_return;
    }

    // Reached only when both lookups pass; Ordem stops being -1 here, which lets the confirm go
    // on.
    op.Ordem = q.text(QStringLiteral("Ordem"));
    m_login.LblNomeLogin->setText(q.text(QStringLiteral("Apelido")));
    // A scrambled password with no valid table leaves Senha empty and sets m_passwordUnreadable,
    // so the confirm refuses instead of comparing.
    const auto stored = SignInRules::readStoredPassword(q.text(QStringLiteral("Senha")), m_settings.passwordTable,
                                                        m_settings.passwordTableValid());
    op.Senha = stored.plain;
    m_passwordUnreadable = stored.unreadable;
    op.Abrir_Modulo_Agrupamento_Seq = q.boolean(QStringLiteral("Abrir_Modulo_Agrupamento_Seq"));
    op.Reemprime_Agrupamento_Seq = q.boolean(QStringLiteral("Reemprime_Agrupamento_Seq"));
    op.Visualiza_Param_Agrupamento_Seq = q.boolean(QStringLiteral("Visualiza_Param_Agrupamento_Seq"));

    // Code and nickname joined by a dash, e.g. code 12 and nickname ANA give "12-ANA".
    Q_EMIT operatorNamed(codigo + QStringLiteral("-") + m_login.LblNomeLogin->text());
}

QCoro::Task<> SignIn::ImgConfirmarAcessoClick()
{
    OperadorInfo &op = m_sessao.Operador;
    // Signed in already: a second Enter or click does nothing.
    if (op.Ordem == QLatin1String("-1") || m_signedIn)
        co_return;
    // Checked in order: unreadable password, wrong password, module release; only Granted reaches
    // the code below.
    switch (SignInRules::checkAccess(op, m_login.EdtSenha->text(), m_passwordUnreadable)) {
    case SignInRules::Access::PasswordUnreadable:
        m_login.EdtSenha->clear();
        if (m_hooks.log)
            m_hooks.log(QStringLiteral("Senha cifrada sem tabela de decifragem válida "
                                       "(SignIn/PasswordTable em Marvendo.ini: dez caracteres distintos)."));
        Messages::error(m_hooks.window, QStringLiteral("Não foi possível conferir a senha deste usuário: a tabela de "
                                                       "senhas não está configurada neste terminal. Consulte o "
                                                       "administrador do sistema."));
        co_return;
    case SignInRules::Access::WrongPassword:
        m_login.EdtSenha->clear();
        Messages::info(m_hooks.window, QStringLiteral("Senha incorreta!"));
        m_login.EdtSenha->setFocus();
        co_return;
    case SignInRules::Access::ModuleNotReleased:
        Messages::info(m_hooks.window, QStringLiteral("Módulo não liberado, consulte o administrador do sistema!"));
        co_return;
    case SignInRules::Access::Granted:
        break;
    }
    readDefaultPrinter();
    m_login.PnlLogin->hide();
    // Set before any await, so a second Enter while the register statements run stops at the
    // guard.
    m_signedIn = true;
    op.Codigo = operatorCode();
    Log::info(QStringLiteral("Entrada do operador %1-%2").arg(op.Codigo, m_login.LblNomeLogin->text()));
    // With no terminal code the operator stays signed in, but no row is registered and the timers
    // stay off; the parameters are asked for instead.
    if (m_sessao.Cod_Terminal.isEmpty()) {
        Messages::info(m_hooks.window, QStringLiteral("Informe o código do terminal!"));
        Q_EMIT parametrosWanted();
        co_return;
    }
    m_timerAbertura->start();
    Q_EMIT signedInNow();

    DbQuery &q = m_dm.UniQuery1;
    q.close();
    q.clearSql();
    q.addSql(SignInSql::terminalLookup(m_sessao.Cod_Terminal));
    q.bind(QStringLiteral(":instancia"), m_sessao.Instancia_Terminal);
    // Matches this run's instance stamp, so another run's row with the same terminal number does
    // not count as this run's.
    co_await q.openTask();
    if (q.isEmpty()) {
        q.close();
        q.clearSql();
        q.addSql(SignInSql::terminalInsert(m_sessao.Cod_Terminal, op.Codigo, m_sessao.Cod_Filial));
        q.bind(QStringLiteral(":versao"), m_sessao.Versao_Modulo);
        // The computer name is cut to 60 characters to fit the column.
        q.bind(QStringLiteral(":computador"), TerminalRegister::computerColumn(m_sessao.Nome_Computador));
        q.bind(QStringLiteral(":instancia"), m_sessao.Instancia_Terminal);
        co_await q.executeTask();
    }
    Q_EMIT parametrosVisible(SignInRules::seesParametros(op));
    m_timeVerificaConexao->start();
}

// The default printer each print puts back, read once, at the first sign-in:
// loading the print system (libcups) with the window would slow its showing.
// A default the start-up took from the printer journal stays.
void SignIn::readDefaultPrinter()
{
    if (m_defaultPrinterRead)
        return;
    // Set before reading, so an empty result is not read again at a later sign-in.
    m_defaultPrinterRead = true;
    if (m_sessao.Impressora_Padrao.isEmpty())
        m_sessao.Impressora_Padrao = currentDefaultPrinterName();
}

void SignIn::Image5Click() { Q_EMIT endRequested(); }

QCoro::Task<> SignIn::deleteTerminalRow()
{
    StoreConnection &connection = m_dm.UniConnection1;
    // Reopens the store connection if it has dropped, so the delete can still run.
    if (!co_await connection.isConnectedTask())
        co_await connection.openTask();
    DbQuery &q = m_dm.UniQuery1;
    q.close();
    q.clearSql();
    q.addSql(SignInSql::terminalDelete(m_sessao.Cod_Filial, m_sessao.Cod_Terminal));
    q.bind(QStringLiteral(":instancia"), m_sessao.Instancia_Terminal);
    co_await q.executeTask();
}

QCoro::Task<> SignIn::PnlDeslogarClick()
{
    // Without a terminal code there is no row to remove: skip as closing does.
    if (m_sessao.Ping_OK && !m_sessao.Cod_Terminal.isEmpty())
        co_await deleteTerminalRow();
    // Cleared so the confirm is accepted again once the panel returns.
    m_signedIn = false;
    Log::info(QStringLiteral("Saída do operador %1").arg(operatorCode()));
    m_timerAbertura->stop();
    m_timeVerificaConexao->stop();
    m_login.PnlLogin->show();
    Q_EMIT signedOut();
    // The fields go back to the constructor's state: empty code, prompt text, empty password,
    // focus on the code.
    m_login.EdtCodUsuario->clear();
    m_login.LblNomeLogin->setText(QStringLiteral("<- Digite o usuário"));
    m_login.EdtSenha->clear();
    m_login.EdtCodUsuario->setFocus();
}

void SignIn::PnlFecharClick()
{
    m_closing.PnlConfirmaFechamento->show();
    // Shown and placed at the window's top-left over the top bar, with focus on confirm.
    m_closing.PnlConfirmaFechamento->move(0, 0);
    m_closing.BtnConfirmaSaida->setFocus();
}

void SignIn::BtnCancelaSaidaClick() { m_closing.PnlConfirmaFechamento->hide(); }

QCoro::Task<> SignIn::BtnConfirmaSaidaClick()
{
    // A failing delete leaves the coroutine here before endRequested, unlike closeWithoutAsking.
    if (m_sessao.Ping_OK && !m_sessao.Cod_Terminal.isEmpty())
        co_await deleteTerminalRow();
    Q_EMIT endRequested();
}

QCoro::Task<> SignIn::closeWithoutAsking()
{
    // Nobody is there to answer: a failing delete is logged and the
    // program ends all the same.
    try {
        if (m_sessao.Ping_OK && !m_sessao.Cod_Terminal.isEmpty())
            co_await deleteTerminalRow();
    } catch (const DbError &e) {
        if (m_hooks.log)
            m_hooks.log(e.message());
    }
    Q_EMIT endRequested();
}
