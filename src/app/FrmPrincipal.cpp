#include "FrmPrincipal.h"

#include "AboutPanel.h"
#include "LogTab.h"
#include "MainTabs.h"
#include "ParametrosTab.h"
#include "ProfileEditor.h"
#include "Startup.h"
#include "TerminalLock.h"
#include "TopBar.h"
#include "consultation/Consultation.h"
#include "consultation/ConsultasTab.h"
#include "grouping/Attendance.h"
#include "grouping/PrincipalTab.h"
#include "maintenance/UpdateReactions.h"
#include "platform/Platform.h"
#include "platform/TerminationWatcher.h"
#include "printing/ReportProducer.h"
#include "session/DM.h"
#include "signin/ClosingPanel.h"
#include "signin/LoginPanel.h"
#include "signin/SignIn.h"
#include "storage/DbError.h"
#include "ui/Fonts.h"
#include "ui/Guard.h"
#include "ui/Messages.h"
#include "ui/Reactions.h"
#include "ui/Widgets.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDateEdit>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSessionManager>
#include <QTabWidget>
#include <QTimer>
#include <QTime>
#include <QUrl>

#include <algorithm>

FrmPrincipal::FrmPrincipal(const AppSettings &settings, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_settings(settings)
{
    setObjectName(QStringLiteral("FrmPrincipal"));
    setWindowTitle(QStringLiteral("Marvendo")); // the operator lookup replaces it
    setFont(Fonts::window());
    resize(654, 535);
    move(0, 165);

    buildPanels();
    m_profileEditor = new ProfileEditor(m_parametros->Panel1);
    m_popupMenu = new QMenu(this);
    m_popupMenu->setObjectName(QStringLiteral("PopupMenu1"));

    m_reactions = new Reactions(this, this);
    m_timerMonitoraComandos = makeTimer("TimerMonitoraComandos", 10000);
    m_activationWatch = new QTimer(this);
    m_activationWatch->setInterval(200);
    connect(m_activationWatch, &QTimer::timeout, this, &FrmPrincipal::retryActivation);

    wire();
    qApp->installEventFilter(this);
    FormCreate();
}

FrmPrincipal::~FrmPrincipal()
{
    qApp->removeEventFilter(this);
    // The controls and the subsystems that filter their events go while the
    // panels that name them still exist: QWidget would delete them after.
    while (!children().isEmpty())
        delete children().first();
}

QTimer *FrmPrincipal::makeTimer(const char *name, int interval)
{
    auto *timer = new QTimer(this);
    timer->setObjectName(QLatin1String(name));
    timer->setInterval(interval);
    return timer;
}

// Creation order is the focus order ("Consultas", made later, comes last;
// Tab moves only among visible controls, so its own order is kept); the
// stacking, bottom to top: minimize, tabs, about, sign-out, close, closing
// confirmation, sign-in panel.
void FrmPrincipal::buildPanels()
{
    m_topBar = std::make_unique<TopBar>(this);
    m_closing = std::make_unique<ClosingPanel>(this);
    m_tabs = std::make_unique<MainTabs>(this);
    m_principal = std::make_unique<PrincipalTab>(m_tabs->TabPrincipal);
    // "Consultas" is built when first wanted (consultation()).
    m_parametros = std::make_unique<ParametrosTab>(m_tabs->TabParametros);
    m_log = std::make_unique<LogTab>(m_tabs->TabSheet1);
    m_about = std::make_unique<AboutPanel>(this, m_settings.makerWebAddress, m_settings.makerPhones);
    m_topBar->PnlMinimizar->lower();
    m_tabs->PageControl1->raise();
    m_about->PnlSobre->raise();
    m_topBar->PnlDeslogar->raise();
    m_topBar->PnlFechar->raise();
    m_closing->PnlConfirmaFechamento->raise();
    m_login = std::make_unique<LoginPanel>(this);
    m_login->PnlLogin->raise();
}

void FrmPrincipal::react(const char *name, std::function<QCoro::Task<>()> reaction)
{
    m_reactions->run(QLatin1String(name), std::move(reaction));
}

void FrmPrincipal::reactPlain(const char *name, std::function<void()> reaction)
{
    m_reactions->runPlain(QLatin1String(name), std::move(reaction));
}

void FrmPrincipal::attach(DM *dm, Form2 *form2)
{
    m_dm = dm;
    m_form2 = form2;
    const auto log = [this](const QString &line) { logError(line); };

    m_signIn = new SignIn(m_sessao, *m_dm, *m_login, *m_closing, m_settings, {this, m_reactions, log});
    connect(m_signIn, &SignIn::endRequested, this, &FrmPrincipal::endProgram);
    connect(m_signIn, &SignIn::operatorNamed, this, [this](const QString &nome) {
        m_about->LblNomeUsuario->setText(nome);
        setWindowTitle(nome);
    });
    connect(m_signIn, &SignIn::parametrosVisible, this,
            [this](bool visible) { m_tabs->setTabVisible(m_tabs->TabParametros, visible); });
    connect(m_signIn, &SignIn::parametrosWanted, this,
            [this] { m_tabs->PageControl1->setCurrentWidget(m_tabs->TabParametros); });
    connect(m_signIn, &SignIn::updateCheckDue, this, &FrmPrincipal::TimerAberturaTimer);

    m_update = new UpdateReactions(m_principal->ProgressBar1, m_form2, *m_reactions, log, m_settings, this);

    m_report = std::make_unique<ReportProducer>(ReportSetup{}, m_settings.makerSupportPhone);
    m_report->setLog(log);
    m_report->setJobWatchMs(m_settings.printJobWatchSeconds * 1000);
    Attendance::Hooks grouping;
    grouping.window = this;
    grouping.reactions = m_reactions;
    grouping.report = m_report.get();
    grouping.log = log;
    grouping.leaveStayOnTop = [this] { leaveStayOnTop(); };
    grouping.restoreWindow = [this] {
        showNormal();
        raise();
        activateWindow();
    };
    grouping.operatorCode = [this] { return m_signIn->operatorCode(); };
    grouping.operatorName = [this] { return m_about->LblNomeUsuario->text(); };
    grouping.signedIn = [this] { return m_signIn->signedIn(); };
    m_attendance = new Attendance(m_sessao, *m_dm, *m_principal, grouping);
    connect(m_signIn, &SignIn::signedOut, m_attendance, &Attendance::signedOut);
    connect(m_principal->PnlAcionamento, &ClickLabel::clicked, this,
            [this] { react("PnlAcionamentoClick", [this] { return m_attendance->panelClicked(true); }); });
    connect(m_principal->PnlAguardando, &ClickLabel::clicked, this,
            [this] { react("PnlAguardandoClick", [this] { return m_attendance->panelClicked(false); }); });
    connect(m_about->BtnZeraSequencias, &QPushButton::clicked, this,
            [this] { react("BtnZeraSequenciasClick", [this] { return m_attendance->BtnZeraSequenciasClick(); }); });

    connect(m_login->EdtCodUsuario, &ExitLineEdit::exited, this, [this] {
        // Hiding the sign-in panel moves the focus too; that is no exit.
        if (m_login->PnlLogin->isVisible())
            react("EdtCodUsuarioExit", [this] { return m_signIn->EdtCodUsuarioExit(); });
    });
    connect(m_login->ImgConfirmarAcesso, &ClickLabel::clicked, this,
            [this] { react("ImgConfirmarAcessoClick", [this] { return m_signIn->ImgConfirmarAcessoClick(); }); });
    connect(m_login->Image5, &ClickLabel::clicked, this,
            [this] { reactPlain("Image5Click", [this] { m_signIn->Image5Click(); }); });
    connect(m_topBar->PnlDeslogar, &ClickLabel::clicked, this,
            [this] { react("PnlDeslogarClick", [this] { return m_signIn->PnlDeslogarClick(); }); });
    connect(m_topBar->PnlFechar, &ClickLabel::clicked, this,
            [this] { reactPlain("PnlFecharClick", [this] { m_signIn->PnlFecharClick(); }); });
    connect(m_closing->BtnCancelaSaida, &QPushButton::clicked, this,
            [this] { reactPlain("BtnCancelaSaidaClick", [this] { m_signIn->BtnCancelaSaidaClick(); }); });
    connect(m_closing->BtnConfirmaSaida, &QPushButton::clicked, this,
            [this] { react("BtnConfirmaSaidaClick", [this] { return m_signIn->BtnConfirmaSaidaClick(); }); });

    m_dm->UniConnection1.setLinkObserver(
        [this](StoreConnection::LinkEvent event, const QString &detail) { showLinkEvent(int(event), detail); });
    connect(m_reactions, &Reactions::busyNoticed, this, &FrmPrincipal::showStoreBusy);
    watchEndRequests();
}

// The store's link on the status bar, so that a reconnection is seen.
void FrmPrincipal::showLinkEvent(int event, const QString &detail)
{
    const QString now = QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
    switch (StoreConnection::LinkEvent(event)) {
    case StoreConnection::LinkEvent::Lost:
        m_principal->StatusBar1->setText(QStringLiteral("Conexão com o banco perdida às ") + now);
        logError(QStringLiteral("de conexão com o banco: ") + detail);
        break;
    case StoreConnection::LinkEvent::ReopenFailed:
        m_principal->StatusBar1->setText(QStringLiteral("Sem conexão com o banco (") + now + QLatin1Char(')'));
        logError(QStringLiteral("ao reconectar ao banco: ") + detail);
        break;
    case StoreConnection::LinkEvent::Reopened:
        m_principal->StatusBar1->setText(QStringLiteral("Reconectado ao banco às ") + now);
        Log::info(QStringLiteral("Reconectado ao banco"));
        break;
    }
}

// A reaction running long enough to be noticed shows the busy picture and
// cursor; the keys and clicks made meanwhile run after it or are dropped.
void FrmPrincipal::showStoreBusy(bool busy)
{
    if (busy)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
    if (m_attendance)
        m_attendance->showBusyOverlay(busy);
}

// The session's end and the system's termination signals close without
// asking: nobody is there to answer the confirmation. They wait for the
// reaction running now, so that it ends whole.
void FrmPrincipal::watchEndRequests()
{
    auto closeNow = [this] {
        if (!m_endRequested)
            react("closeWithoutAsking", [this] { return m_signIn->closeWithoutAsking(); });
    };
    connect(new TerminationWatcher(this), &TerminationWatcher::terminationRequested, this, closeNow);
#ifndef QT_NO_SESSIONMANAGER
    connect(qApp, &QGuiApplication::commitDataRequest, this, [closeNow](QSessionManager &) { closeNow(); });
#endif
}

// Alt+F4 or the taskbar's close: the window system asks, the operator
// confirms as with F4. The program's own end closes at once.
void FrmPrincipal::closeEvent(QCloseEvent *event)
{
    if (m_endRequested) {
        event->accept();
        return;
    }
    event->ignore();
    if (m_signIn)
        reactPlain("PnlFecharClick", [this] { m_signIn->PnlFecharClick(); });
}

DM &FrmPrincipal::dm() const
{
    Q_ASSERT(m_dm);
    return *m_dm;
}

void FrmPrincipal::wire()
{
    // Only what touches no store and waits for nothing runs at once.
    connect(m_topBar->PnlMinimizar, &ClickLabel::clicked, this, [this] { PnlMinimizarClick(); });
    connect(m_principal->BitBtn5, &QPushButton::clicked, this, [this] { BitBtn5Click(); });
    connect(m_about->BitBtn6, &QPushButton::clicked, this, [this] { BitBtn6Click(); });
    connect(m_about->ImgHelpDesk2, &ClickLabel::clicked, this,
            [this] { reactPlain("ImgHelpDesk2Click", [this] { ImgHelpDesk2Click(); }); });
    connect(m_login->Image1, &ClickLabel::clicked, this,
            [this] { reactPlain("ImgHelpDesk2Click", [this] { ImgHelpDesk2Click(); }); });
    connect(m_parametros->SpeedButton3, &QPushButton::clicked, this,
            [this] { reactPlain("SpeedButton3Click", [this] { SpeedButton3Click(); }); });
    connect(m_parametros->SpeedButton4, &QPushButton::clicked, this,
            [this] { reactPlain("SpeedButton4Click", [this] { SpeedButton4Click(); }); });
    if (auto *post = findChild<QPushButton *>(QStringLiteral("DBNavigator1Post")))
        connect(post, &QPushButton::clicked, this,
                [this] { reactPlain("DBNavigator1Post", [this] { m_profileEditor->post(); }); });
}

void FrmPrincipal::FormCreate() { resize(320, height()); }

void FrmPrincipal::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_startupDone)
        return;
    m_startupDone = true;
    react("FormShow", [this] { return FormShow(); });
}

QCoro::Task<> FrmPrincipal::FormShow()
{
    StartupView view;
    view.window = this;
    view.login = m_login.get();
    view.about = m_about.get();
    view.principal = m_principal.get();
    view.tabs = m_tabs.get();
    view.profileEditor = m_profileEditor;
    view.popupMenu = m_popupMenu;
    view.failureReason = m_parametros->LblMotivoFalha;
    if (!m_terminalLock)
        m_terminalLock = std::make_unique<TerminalLock>();
    view.terminalLock = m_terminalLock.get();
    view.timerMonitoraComandos = m_timerMonitoraComandos;
    view.log = [this](const QString &line) { logError(line); };
    view.requestEnd = [this] { requestEnd(); };
    Startup startup(m_sessao, dm(), m_settings, view);
    co_await startup.FormShow();
    m_startupFinished = true;
    Q_EMIT startupFinished();
    if (m_endRequested)
        QTimer::singleShot(0, this, &FrmPrincipal::endProgram);
}

void FrmPrincipal::requestEnd() { m_endRequested = true; }

void FrmPrincipal::endProgram()
{
    m_endRequested = true;
    m_reactions->close();
    m_timerMonitoraComandos->stop();
    if (m_attendance)
        m_attendance->stop();
    if (m_update)
        m_update->EvAppUpdate1.Abort();
    hide();
    Q_EMIT programEnded();
    if (m_quitOnEnd)
        QCoreApplication::quit();
}

void FrmPrincipal::logError(const QString &message) { m_log->logError(message); }

// A key the focused control leaves unhandled travels up through every
// parent, and this filter sees it at each level: it acts at the first only.
// Whatever Qt delivers to this window counts, active or not: after a print
// or a preview the window system may not have given the activation back.
// Consultation and reprint: the "Consultas" tab, its side windows, F12.
// Built when the tab is first shown or F12 first pressed, not at start: most
// of a day's starts never open it.
Consultation &FrmPrincipal::consultation()
{
    if (m_consultation)
        return *m_consultation;
    QWidget *page = m_tabs->TabAtendimentos;
    m_consultas = std::make_unique<ConsultasTab>(page);
    m_consultas->Dt1->setDate(QDate::currentDate());
    m_consultas->Dt2->setDate(QDate::currentDate());
    m_consultation = new Consultation(m_sessao, *m_dm, *m_consultas, m_settings,
                                      {this, m_reactions, m_report.get(), [this] { leaveStayOnTop(); }});
    // Controls made on a page already on screen show as the page's others would have.
    if (page->isVisible()) {
        for (QWidget *control : page->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (!control->testAttribute(Qt::WA_WState_ExplicitShowHide))
                control->show();
        }
    }
    return *m_consultation;
}

bool FrmPrincipal::eventFilter(QObject *watched, QEvent *event)
{
    // Before the page's own filters: the consultation's, installed as it is
    // built, takes this same showing (the focus goes to the first date).
    if (event->type() == QEvent::Show && !m_consultation && m_dm && watched == m_tabs->TabAtendimentos)
        consultation();
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() == this && watched == keyReceiver()) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (confirmationKeys(key))
            return true;
        FormKeyDown(key);
    }
    return QWidget::eventFilter(watched, event);
}

// Where Qt delivers a key first: the focused control, or the window itself.
QWidget *FrmPrincipal::keyReceiver()
{
    QWidget *focus = QApplication::focusWidget();
    return focus && focus->window() == this ? focus : this;
}

// While the closing confirmation is up, Enter and Esc belong to its buttons.
bool FrmPrincipal::confirmationKeys(QKeyEvent *event)
{
    if (!m_closing->PnlConfirmaFechamento->isVisible())
        return false;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (auto *button = qobject_cast<QPushButton *>(QApplication::focusWidget()))
            button->click();
        else
            m_closing->BtnConfirmaSaida->click();
        return true;
    case Qt::Key_Escape:
        m_closing->BtnCancelaSaida->click();
        return true;
    default:
        return false;
    }
}

void FrmPrincipal::FormKeyDown(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_F11:
        PnlMinimizarClick();
        break;
    case Qt::Key_F3:
        // Only the "Principal" tab holds the field; elsewhere F3 does nothing.
        if (m_tabs->PageControl1->currentWidget() == m_tabs->TabPrincipal)
            m_principal->EdtObs->setFocus(Qt::OtherFocusReason);
        break;
    case Qt::Key_F4:
        if (m_signIn)
            reactPlain("PnlFecharClick", [this] { m_signIn->PnlFecharClick(); });
        break;
    case Qt::Key_F5:
        if (m_attendance)
            react("PnlAcionamentoClick", [this] { return m_attendance->PnlAcionamentoClick(); });
        break;
    case Qt::Key_F6:
        if (m_signIn)
            react("PnlDeslogarClick", [this] { return m_signIn->PnlDeslogarClick(); });
        break;
    case Qt::Key_F12:
        if (m_dm)
            reactPlain("ImgBuscaSeqClick", [this] { consultation().ImgBuscaSeqClick(); });
        break;
    default:
        break;
    }
}

void FrmPrincipal::PnlMinimizarClick() { showMinimized(); }

void FrmPrincipal::BitBtn5Click() { m_about->show(); }

void FrmPrincipal::BitBtn6Click() { m_about->PnlSobre->hide(); }

void FrmPrincipal::ImgHelpDesk2Click() { QDesktopServices::openUrl(QUrl(m_settings.supportPortalUrl)); }

void FrmPrincipal::SpeedButton3Click()
{
    Platform::registerAutostart(QApplication::applicationFilePath());
    Messages::info(this, QStringLiteral("Colocado na Inicialização via Registro!"));
}

void FrmPrincipal::SpeedButton4Click()
{
    Platform::unregisterAutostart();
    Messages::info(this, QStringLiteral("Excluido da inicialização!"));
}

void FrmPrincipal::TimerAberturaTimer()
{
    if (m_update && !m_endRequested)
        m_update->start();
}

void FrmPrincipal::leaveStayOnTop()
{
    if (!(windowFlags() & Qt::WindowStaysOnTopHint))
        return;
    const bool wasVisible = isVisible();
    const bool wasMinimized = isMinimized();
    const QPoint place = pos();
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    // Changing the flags of a shown window hides it and makes it anew, and a
    // window manager may place the new one elsewhere: it stays in its corner.
    if (wasVisible)
        wasMinimized ? showMinimized() : show();
    move(place);
    if (wasVisible && !wasMinimized)
        takeActivation();
}

// The window system may turn the request down or lose it: the window made
// anew by the flag change may not be mapped yet, or a click that came after
// (the second of a double click) gives the focus to the desktop. So it is
// asked again for a few seconds, for as long as no window of ours has it.
void FrmPrincipal::takeActivation()
{
    if (!isVisible() || isMinimized())
        return;
    raise();
    activateWindow();
    m_activationTries = kActivationTries;
    m_activationWatch->start();
}

// A window of ours shown over this one since (the print preview, a message)
// is the one the keys go to: asking for them again would take them from it,
// and an Esc meant for the preview would minimize the terminal.
static bool anotherWindowShown(const QWidget *self)
{
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [self](const QWidget *w) {
        return w != self && w->isVisible() && !w->isMinimized() && w->windowType() != Qt::Popup
               && w->windowType() != Qt::ToolTip;
    });
}

void FrmPrincipal::retryActivation()
{
    if (--m_activationTries <= 0 || isActiveWindow() || m_endRequested || anotherWindowShown(this))
        m_activationWatch->stop();
    if (m_activationTries <= 0 || !isVisible() || isMinimized() || QApplication::activeWindow() || m_endRequested
        || anotherWindowShown(this))
        return;
    raise();
    activateWindow();
}
