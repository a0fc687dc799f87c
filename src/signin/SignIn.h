#pragma once

#include <QObject>

#include <functional>

class AppSettings;
class DM;
class QTimer;
class QWidget;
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
        QTimer *timerAbertura = nullptr;
        QTimer *timeVerificaConexao = nullptr;
        QTimer *timerBuscaSeq = nullptr;
        std::function<void(const QString &)> log; // a line on the "Log" tab
        std::function<void()> signedOut;          // the attendance list is emptied
        std::function<void()> endProgram;
        std::function<void(const QString &)> operatorNamed; // code-nickname, once looked up
        std::function<void(bool)> setParametrosVisible;
        std::function<void()> showParametros;
    };

    SignIn(SessaoTerminal &sessao, DM &dm, LoginPanel &login, ClosingPanel &closing, const AppSettings &settings,
           Hooks hooks);

    // The signed-in operator's code: the sign-in field keeps it until sign-out.
    QString operatorCode() const;
    bool signedIn() const { return m_signedIn; }

    void EdtCodUsuarioExit();
    void ImgConfirmarAcessoClick();
    void Image5Click();
    void PnlDeslogarClick();
    void PnlFecharClick();
    void BtnCancelaSaidaClick();
    void BtnConfirmaSaidaClick();
    // The session's end or a termination signal: closing without the
    // confirmation, the terminal row removed as closing does.
    void closeWithoutAsking();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void readDefaultPrinter();
    void deleteTerminalRow();
    void notFound(const QString &message);

    SessaoTerminal &m_sessao;
    DM &m_dm;
    LoginPanel &m_login;
    ClosingPanel &m_closing;
    const AppSettings &m_settings;
    Hooks m_hooks;
    // The stored password is scrambled but no usable table is configured.
    bool m_passwordUnreadable = false;
    bool m_signedIn = false;
    bool m_defaultPrinterRead = false;
};
