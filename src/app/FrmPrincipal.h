#pragma once

#include "session/SessaoTerminal.h"
#include "storage/AppSettings.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <memory>

class Attendance;
class Consultation;
class DM;
class Form2;
class ProfileEditor;
class QMenu;
class QTimer;
class Reactions;
class ReportProducer;
class SignIn;
class TerminalLock;
struct AboutPanel;
struct ClosingPanel;
struct ConsultasTab;
struct LogTab;
struct LoginPanel;
struct MainTabs;
struct ParametrosTab;
struct PrincipalTab;
struct TopBar;
class UpdateReactions;

// The main window: assembles the panels, routes keys and events to the
// subsystems. It holds no SQL.
class FrmPrincipal : public QWidget {
    Q_OBJECT
public:
    explicit FrmPrincipal(const AppSettings &settings, QWidget *parent = nullptr);
    ~FrmPrincipal() override;

    // The entry point creates the data module and the update dialog after
    // the window, then hands them over before the first showing.
    void attach(DM *dm, Form2 *form2);

    const SessaoTerminal &session() const { return m_sessao; }
    DM &dm() const;
    Form2 *form2() const { return m_form2; }
    const AppSettings &settings() const { return m_settings; }

    bool startupDone() const { return m_startupDone; }
    // The start-up sequence has run to its end.
    bool startupFinishedNow() const { return m_startupFinished; }
    // One reaction at a time: every key, click, tick and reply starts here.
    Reactions &reactions() const { return *m_reactions; }
    bool endRequested() const { return m_endRequested; }
    // Asks for the end of the program once the current reaction returns.
    void requestEnd();
    // Ends the program: the timers stop, the update check is aborted, no
    // reaction starts any more, and the message loop stops when the entry
    // point runs it.
    void endProgram();
    void setQuitOnEnd(bool quit) { m_quitOnEnd = quit; }
    SignIn *signIn() const { return m_signIn; }
    Attendance *attendance() const { return m_attendance; }
    ReportProducer *report() const { return m_report.get(); }

    // A line of the "Log" tab: date and time, " - Erro ", the message.
    void logError(const QString &message);

    void FormCreate();
    QCoro::Task<> FormShow();
    void FormKeyDown(QKeyEvent *event);
    void PnlMinimizarClick();
    void BitBtn5Click();
    void BitBtn6Click();
    void ImgHelpDesk2Click();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void TimerAberturaTimer();
    // Starts a reaction through the gate.
    void react(const char *name, std::function<QCoro::Task<>()> reaction);
    void reactPlain(const char *name, std::function<void()> reaction);

    // Leaves the always-on-top mode for good (before a report), and takes
    // the activation back so that its keys keep working.
    void leaveStayOnTop();
    // Back in front with the keyboard's focus (after a print or a preview).
    void takeActivation();

Q_SIGNALS:
    void startupFinished();
    void programEnded();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildPanels();
    void wire();
    void watchEndRequests();
    void showLinkEvent(int event, const QString &detail);
    void showStoreBusy(bool busy);
    bool confirmationKeys(QKeyEvent *event);
    QWidget *keyReceiver();
    QTimer *makeTimer(const char *name, int interval);
    Consultation &consultation();
    void retryActivation();

    AppSettings m_settings;
    SessaoTerminal m_sessao;

    Reactions *m_reactions = nullptr;
    QTimer *m_timerMonitoraComandos = nullptr;
    QTimer *m_activationWatch = nullptr; // asks for the activation again after a print
    int m_activationTries = 0;
    static constexpr int kActivationTries = 15;

    std::unique_ptr<TopBar> m_topBar;
    std::unique_ptr<ClosingPanel> m_closing;
    std::unique_ptr<MainTabs> m_tabs;
    std::unique_ptr<PrincipalTab> m_principal;
    std::unique_ptr<ConsultasTab> m_consultas; // made when first wanted (consultation())
    std::unique_ptr<ParametrosTab> m_parametros;
    std::unique_ptr<LogTab> m_log;
    std::unique_ptr<AboutPanel> m_about;
    std::unique_ptr<LoginPanel> m_login;

    DM *m_dm = nullptr;
    Form2 *m_form2 = nullptr;
    ProfileEditor *m_profileEditor = nullptr;
    QMenu *m_popupMenu = nullptr;
    bool m_startupDone = false;
    bool m_startupFinished = false;
    bool m_endRequested = false;
    bool m_quitOnEnd = false;
    SignIn *m_signIn = nullptr;
    Attendance *m_attendance = nullptr;
    Consultation *m_consultation = nullptr; // likewise
    std::unique_ptr<ReportProducer> m_report; // QRepProdutos
    std::unique_ptr<TerminalLock> m_terminalLock;
    UpdateReactions *m_update = nullptr; // EvAppUpdate1 and its reactions
};
