#pragma once

#include <QCoroTask>
#include <QObject>

#include <functional>

class AppSettings;
class DM;
class QTimer;
class QWidget;
class Reactions;
struct ClosingPanel;
struct LoginPanel;
struct SessaoTerminal;

// Operator sign-in on the sign-in panel, terminal registration, sign-out and
// closing.
class SignIn : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        QWidget *window = nullptr;
        Reactions *reactions = nullptr;           // where its keys start their reactions
        std::function<void(const QString &)> log; // a line on the "Log" tab
    };

    SignIn(SessaoTerminal &sessao, DM &dm, LoginPanel &login, ClosingPanel &closing, const AppSettings &settings,
           Hooks hooks);

    // The signed-in operator's code: the sign-in field keeps it until sign-out.
    QString operatorCode() const;
    bool signedIn() const { return m_signedIn; }

    QCoro::Task<> EdtCodUsuarioExit();
    QCoro::Task<> ImgConfirmarAcessoClick();
    void Image5Click();
    QCoro::Task<> PnlDeslogarClick();
    void PnlFecharClick();
    void BtnCancelaSaidaClick();
    QCoro::Task<> BtnConfirmaSaidaClick();
    // The session's end or a termination signal: closing without the
    // confirmation, the terminal row removed as closing does.
    QCoro::Task<> closeWithoutAsking();

Q_SIGNALS:
    void signedInNow();                      // the update check is due a second later
    void signedOut();                        // the attendance list is emptied
    void endRequested();                     // the program ends
    void operatorNamed(const QString &name); // code-nickname, once looked up
    void parametrosVisible(bool visible);
    void parametrosWanted();
    void updateCheckDue(); // TimerAbertura's tick

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void readDefaultPrinter();
    QCoro::Task<> deleteTerminalRow();
    void notFound(const QString &message);

    SessaoTerminal &m_sessao;
    DM &m_dm;
    LoginPanel &m_login;
    ClosingPanel &m_closing;
    const AppSettings &m_settings;
    Hooks m_hooks;
    QTimer *m_timerAbertura;
    QTimer *m_timeVerificaConexao;
    // The stored password is scrambled but no usable table is configured.
    bool m_passwordUnreadable = false;
    bool m_signedIn = false;
    bool m_defaultPrinterRead = false;
};
