#pragma once

#include "AttendanceRecorder.h"
#include "storage/DbQuery.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>

#include <exception>
#include <functional>

class DM;
class QTimer;
class QWidget;
class Reactions;
class ReportProducer;
class SequenceListModel;
struct PrincipalTab;
struct SessaoTerminal;

// The attendance loop: polling of the operator's open sequences with running
// totals, opening, cancelling and finalizing an attendance, and "Zerar".
class Attendance : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        QWidget *window = nullptr;
        Reactions *reactions = nullptr; // where the poll's ticks start
        ReportProducer *report = nullptr;
        std::function<void(const QString &)> log; // a line on the "Log" tab
        std::function<void()> leaveStayOnTop;
        std::function<void()> restoreWindow;   // out of the minimized state
        std::function<QString()> operatorCode; // the signed-in operator
        std::function<QString()> operatorName; // code-nickname, as looked up
        std::function<bool()> signedIn;        // an operator is signed in
    };

    Attendance(SessaoTerminal &sessao, DM &dm, PrincipalTab &tab, Hooks hooks);

    QCoro::Task<> TimerBuscaSeqTimer();
    void Atualiza_Totais();
    QCoro::Task<> PnlAcionamentoClick();
    QCoro::Task<> PnlAguardandoClick();
    QCoro::Task<> BtnZeraSequenciasClick();
    // A mouse click on the attendance panels: one made while a finalization
    // ran was aimed at its panel, not at what stands there after it.
    QCoro::Task<> panelClicked(bool acionamento);

    // Sign-out: the polling stops, the list never passes to the next
    // operator, and the panels, totals and change are back to a free terminal.
    void signedOut();
    // The program's end: no more ticks.
    void stop();
    // A reaction long enough to be noticed shows the busy lamp over the
    // poll's own (which stays busy after a failed poll).
    void showBusyOverlay(bool busy);

    bool finalizing() const { return m_finalizing; }
    // A tick waits for the store's answer.
    bool polling() const { return m_pollRunning; }
    const DbQuery &UniQryBuscaSeq() const { return m_list; }
    QTimer *TimerBuscaSeq() const { return m_timer; }

private:
    // What a finalization works on, taken when it starts.
    struct Snapshot {
        QStringList sequences; // newest first
        QString operador;
        QString operadorNome;
        QString obs;
    };

    QCoro::Task<> setTerminalStatus(int status);
    void buildList();
    void pollFailed();
    void showPoll(bool refreshing);
    void clearList();
    void showLamp();
    void showTotals(double valor, double qtde, double peso);
    void showChange(double valor);
    void showWaitingPanel(bool modoFinalizar);
    void enterFinalizationMode();
    void showFreeTerminal();
    void resetTotalsDisplay();
    QCoro::Task<> finalize();
    QCoro::Task<AttendanceRecorder::Outcome> recordAttendance(Snapshot snapshot);
    static QString takenNotice(const AttendanceRecorder::Outcome &outcome);
    void leaveFinalizationMode();
    QCoro::Task<> printReport(int numero, Snapshot snapshot);

    SessaoTerminal &m_sessao;
    DM &m_dm;
    PrincipalTab &m_tab;
    Hooks m_hooks;
    DbQuery m_list;       // UniQryBuscaSeq
    QString m_listFilial; // what the list's statement was built with
    QString m_listOperador;
    SequenceListModel *m_model = nullptr;
    QTimer *m_timer = nullptr; // TimerBuscaSeq
    bool m_pollRunning = false;
    bool m_finalizing = false;
    bool m_lampBusy = false; // the poll's own lamp: busy during a tick and after a failed one
    bool m_overlay = false;
    bool m_staleClicks = false; // until the events queued during a finalization are through
};
