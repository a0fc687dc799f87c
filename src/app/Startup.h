#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>

class AppSettings;
class DM;
class ProfileEditor;
class QLabel;
class TerminalLock;
class QMenu;
class QTimer;
class QWidget;
struct AboutPanel;
struct LoginPanel;
struct MainTabs;
struct PrincipalTab;
struct SessaoTerminal;

// What the start-up shows its outcome on.
struct StartupView {
    QWidget *window = nullptr;
    LoginPanel *login = nullptr;
    AboutPanel *about = nullptr;
    PrincipalTab *principal = nullptr;
    MainTabs *tabs = nullptr;
    ProfileEditor *profileEditor = nullptr;
    QMenu *popupMenu = nullptr;
    QLabel *failureReason = nullptr; // the start-up's failure and its reason, on "Configurações"
    TerminalLock *terminalLock = nullptr;
    QTimer *timerMonitoraComandos = nullptr;
    std::function<void(const QString &)> log; // a line on the "Log" tab
    std::function<void()> requestEnd;         // end once the start-up returns
};

// The start-up sequence run on the main window's first showing: local
// parameters, store connection, module tables, branch and printer parameters.
class Startup {
public:
    Startup(SessaoTerminal &sessao, DM &dm, const AppSettings &settings, StartupView view);
    QCoro::Task<> FormShow();

private:
    QCoro::Task<> windowShown();
    void prepare();
    void showTrayIcon();
    QCoro::Task<> localParametersBlock();
    void readLocalParameters();
    QCoro::Task<> storeBlock();
    QCoro::Task<> loadBranch();
    QCoro::Task<> loadPrinters();
    QCoro::Task<> tellUnprinted();
    QString serverText() const;
    void showFailure(const QString &status, const QString &reason);
    void failureScreen(const QString &status, const QString &reason);
    bool takeTerminal();
    QCoro::Task<> removeStaleTerminalRow();

    SessaoTerminal &m_sessao;
    DM &m_dm;
    const AppSettings &m_settings;
    StartupView m_view;
    bool m_localFailed = false;
    QString m_localReason;
    QString m_journalledDefault; // the default a crashed run had switched away from
};
