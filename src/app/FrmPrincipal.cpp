#include "FrmPrincipal.h"

#include "DM.h"
#include "MainLayout.h"
#include "ProfileEditor.h"
#include "Startup.h"
#include "platform/Platform.h"
#include "signin/SignIn.h"
#include "grouping/Attendance.h"
#include "maintenance/UpdateReactions.h"
#include "printing/ReportProducer.h"
#include "storage/DbError.h"
#include "ui/Guard.h"
#include "ui/Messages.h"
#include "ui/Widgets.h"

#include <QApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QUrl>

FrmPrincipal::FrmPrincipal(const AppSettings &settings, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_settings(settings)
{
    setObjectName(QStringLiteral("FrmPrincipal"));
    setWindowTitle(QStringLiteral("Marvendo")); // the operator lookup replaces it
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(11);
    setFont(f);
    resize(654, 535);
    move(0, 165);

    buildMainLayout(this, w);
    m_profileEditor = new ProfileEditor(w.Panel1);
    m_popupMenu = new QMenu(this);
    m_popupMenu->setObjectName(QStringLiteral("PopupMenu1"));

    if (auto *web = findChild<QLabel *>(QStringLiteral("Label19"))) {
        web->setText(m_settings.makerWebAddress);
        web->adjustSize();
    }
    if (auto *phones = findChild<QLabel *>(QStringLiteral("Label20"))) {
        phones->setText(m_settings.makerPhones);
        phones->adjustSize();
    }

    TimerBuscaSeq.setObjectName(QStringLiteral("TimerBuscaSeq"));
    TimerBuscaSeq.setInterval(3000);
    TimerAbertura.setObjectName(QStringLiteral("TimerAbertura"));
    TimerAbertura.setInterval(1000);
    TimerMonitoraComandos.setObjectName(QStringLiteral("TimerMonitoraComandos"));
    TimerMonitoraComandos.setInterval(10000);
    TimeVerificaConexao.setObjectName(QStringLiteral("TimeVerificaConexao"));
    TimeVerificaConexao.setInterval(4000);

    wire();
    qApp->installEventFilter(this);
    FormCreate();
}

FrmPrincipal::~FrmPrincipal() { qApp->removeEventFilter(this); }

void FrmPrincipal::attach(DM *dm, Form2 *form2)
{
    m_dm = dm;
    m_form2 = form2;

    SignIn::Hooks hooks;
    hooks.window = this;
    hooks.timerAbertura = &TimerAbertura;
    hooks.timeVerificaConexao = &TimeVerificaConexao;
    hooks.timerBuscaSeq = &TimerBuscaSeq;
    hooks.log = [this](const QString &line) { logError(line); };
    hooks.endProgram = [this] { endProgram(); };
    hooks.signedOut = [this] { m_attendance->clearList(); };
    m_signIn = new SignIn(Sessao, *m_dm, w, m_settings, hooks);

    m_update = new UpdateReactions(w.ProgressBar1, m_form2, [this](const QString &line) { logError(line); },
                                   m_settings, this);

    m_report = std::make_unique<ReportProducer>(Sessao, m_settings.makerSupportPhone);
    Attendance::Hooks grouping;
    grouping.window = this;
    grouping.timerBuscaSeq = &TimerBuscaSeq;
    grouping.report = m_report.get();
    grouping.log = [this](const QString &line) { logError(line); };
    grouping.leaveStayOnTop = [this] { leaveStayOnTop(); };
    grouping.restoreWindow = [this] {
        showNormal();
        raise();
        activateWindow();
    };
    m_attendance = new Attendance(Sessao, *m_dm, w, grouping);
    auto attend = [this](auto reaction) {
        return [this, reaction] { guarded(this, [&] { (m_attendance->*reaction)(); }); };
    };
    connect(&TimerBuscaSeq, &QTimer::timeout, this, attend(&Attendance::TimerBuscaSeqTimer));
    connect(w.PnlAcionamento, &ClickLabel::clicked, this, attend(&Attendance::PnlAcionamentoClick));
    connect(w.PnlAguardando, &ClickLabel::clicked, this, attend(&Attendance::PnlAguardandoClick));
    connect(w.BtnZeraSequencias, &QPushButton::clicked, this, attend(&Attendance::BtnZeraSequenciasClick));

    auto route = [this](auto reaction) { return [this, reaction] { guarded(this, [&] { (m_signIn->*reaction)(); }); }; };
    connect(w.EdtCodUsuario, &ExitLineEdit::exited, this, [this] {
        // Hiding the sign-in panel moves the focus too; that is no exit.
        if (w.PnlLogin->isVisible())
            guarded(this, [this] { m_signIn->EdtCodUsuarioExit(); });
    });
    connect(w.ImgConfirmarAcesso, &ClickLabel::clicked, this, route(&SignIn::ImgConfirmarAcessoClick));
    connect(w.Image5, &ClickLabel::clicked, this, route(&SignIn::Image5Click));
    connect(w.PnlDeslogar, &ClickLabel::clicked, this, route(&SignIn::PnlDeslogarClick));
    connect(w.PnlFechar, &ClickLabel::clicked, this, route(&SignIn::PnlFecharClick));
    connect(w.BtnCancelaSaida, &QPushButton::clicked, this, route(&SignIn::BtnCancelaSaidaClick));
    connect(w.BtnConfirmaSaida, &QPushButton::clicked, this, route(&SignIn::BtnConfirmaSaidaClick));
}

DM &FrmPrincipal::dm() const
{
    Q_ASSERT(m_dm);
    return *m_dm;
}

void FrmPrincipal::wire()
{
    connect(w.PnlMinimizar, &ClickLabel::clicked, this, [this] { guarded(this, [this] { PnlMinimizarClick(); }); });
    connect(w.BitBtn5, &QPushButton::clicked, this, [this] { guarded(this, [this] { BitBtn5Click(); }); });
    connect(w.BitBtn6, &QPushButton::clicked, this, [this] { guarded(this, [this] { BitBtn6Click(); }); });
    connect(w.ImgHelpDesk2, &ClickLabel::clicked, this, [this] { guarded(this, [this] { ImgHelpDesk2Click(); }); });
    connect(w.Image1, &ClickLabel::clicked, this, [this] { guarded(this, [this] { ImgHelpDesk2Click(); }); });
    connect(w.SpeedButton3, &QPushButton::clicked, this, [this] { guarded(this, [this] { SpeedButton3Click(); }); });
    connect(w.SpeedButton4, &QPushButton::clicked, this, [this] { guarded(this, [this] { SpeedButton4Click(); }); });
    connect(&TimerAbertura, &QTimer::timeout, this, [this] { guarded(this, [this] { TimerAberturaTimer(); }); });
    if (auto *post = findChild<QPushButton *>(QStringLiteral("DBNavigator1Post")))
        connect(post, &QPushButton::clicked, this, [this] { guarded(this, [this] { m_profileEditor->post(); }); });
}

void FrmPrincipal::FormCreate() { resize(320, height()); }

void FrmPrincipal::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_startupDone)
        return;
    m_startupDone = true;
    FormShow();
    Q_EMIT startupFinished();
}

void FrmPrincipal::FormShow()
{
    Startup(*this).FormShow();
    if (m_endRequested)
        QTimer::singleShot(0, this, &FrmPrincipal::endProgram);
}

void FrmPrincipal::requestEnd() { m_endRequested = true; }

void FrmPrincipal::endProgram()
{
    m_endRequested = true;
    TimerBuscaSeq.stop();
    hide();
    Q_EMIT programEnded();
    if (m_quitOnEnd)
        QCoreApplication::quit();
}

QString FrmPrincipal::serverText() const
{
    // The embedded store does not use the profile's server: name its file.
    if (m_settings.engine == AppSettings::Engine::Embedded)
        return QFileInfo(m_settings.embeddedFile).fileName() + QStringLiteral(" (banco embutido)");
    return Sessao.Servidor;
}

void FrmPrincipal::logError(const QString &message)
{
    const QLocale locale;
    const QDateTime now = QDateTime::currentDateTime();
    w.MmLog->appendPlainText(locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ')
                             + locale.toString(now.time(), QLocale::LongFormat) + QStringLiteral(" - Erro ") + message);
}

bool FrmPrincipal::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && isActiveWindow() && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() == this) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (confirmationKeys(key))
            return true;
        FormKeyDown(key);
    }
    return QWidget::eventFilter(watched, event);
}

// While the closing confirmation is up, Enter and Esc belong to its buttons.
bool FrmPrincipal::confirmationKeys(QKeyEvent *event)
{
    if (!w.PnlConfirmaFechamento->isVisible())
        return false;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (auto *button = qobject_cast<QPushButton *>(QApplication::focusWidget()))
            button->click();
        else
            w.BtnConfirmaSaida->click();
        return true;
    case Qt::Key_Escape:
        w.BtnCancelaSaida->click();
        return true;
    default:
        return false;
    }
}

void FrmPrincipal::FormKeyDown(QKeyEvent *event)
{
    guarded(this, [&] {
        switch (event->key()) {
        case Qt::Key_Escape:
        case Qt::Key_F11:
            PnlMinimizarClick();
            break;
        case Qt::Key_F3:
            // Only the "Principal" tab holds the field; elsewhere F3 does nothing.
            if (w.PageControl1->currentWidget() == w.TabPrincipal)
                w.EdtObs->setFocus(Qt::OtherFocusReason);
            break;
        case Qt::Key_F4:
            if (m_signIn)
                m_signIn->PnlFecharClick();
            break;
        case Qt::Key_F5:
            if (m_attendance)
                m_attendance->PnlAcionamentoClick();
            break;
        case Qt::Key_F6:
            if (m_signIn)
                m_signIn->PnlDeslogarClick();
            break;
        default:
            break;
        }
    });
}

void FrmPrincipal::PnlMinimizarClick() { showMinimized(); }

void FrmPrincipal::BitBtn5Click()
{
    w.PnlSobre->show();
    w.PnlSobre->move(17, w.PnlSobre->y());
}

void FrmPrincipal::BitBtn6Click() { w.PnlSobre->hide(); }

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
    TimerAbertura.stop();
    if (m_update)
        m_update->start();
}

void FrmPrincipal::leaveStayOnTop()
{
    if (!(windowFlags() & Qt::WindowStaysOnTopHint))
        return;
    const bool wasVisible = isVisible();
    const bool wasMinimized = isMinimized();
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    // Changing the flags of a shown window hides it.
    if (wasVisible)
        wasMinimized ? showMinimized() : show();
}
