// The window is on the screen before the start-up opens anything, saying
// what it waits for, and every early failure of the local files lands on
// the failure screen ("Configurações" with the reason), never on a sign-in
// panel that says it is connected.
#include "support/AppFixture.h"

#include "app/Application.h"
#include "platform/DataPaths.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>

namespace {

const QString kLocalFailure = QStringLiteral("Erro ao conectar aos parametros local!");
const QString kWaitingForLock =
    QStringLiteral("Parametros.db está em uso por outro programa. Aguardando que ele o libere…");

QStringList visibleTabs(FrmPrincipal &form)
{
    auto *tabs = control<QTabWidget>(form, "PageControl1");
    QStringList names;
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->isTabVisible(i))
            names << tabs->tabText(i);
    }
    return names;
}

// The window that AppFixture::start() is starting, while it starts.
FrmPrincipal *startingWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *form = qobject_cast<FrmPrincipal *>(w))
            return form;
    }
    return nullptr;
}

// Looks at the starting window every few milliseconds, from the event loop
// the start-up must leave running, until `seen` says it has what it wants.
class Watch {
public:
    explicit Watch(std::function<bool(FrmPrincipal &)> seen)
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this, seen] {
            FrmPrincipal *form = startingWindow();
            if (form && !form->startupFinishedNow() && seen(*form))
                m_timer.stop();
        });
        m_timer.start();
    }
    bool done() const { return !m_timer.isActive(); }

private:
    QTimer m_timer;
};

bool exposed(FrmPrincipal &form) { return form.isVisible() && form.windowHandle() && form.windowHandle()->isExposed(); }

bool exposedWithStatus(FrmPrincipal &form, const QString &status)
{
    return exposed(form) && control<QLabel>(form, "LblStatus")->text() == status;
}

// The wait on the file is told on the sign-in panel, the status still
// saying that the start-up connects; nothing can be typed for a sign-in
// that may never be offered.
bool exposedWaitingForLock(FrmPrincipal &form)
{
    auto *notice = control<QLabel>(form, "LblAviso");
    return exposedWithStatus(form, QStringLiteral("Conectando…")) && notice->isVisible()
           && notice->text() == kWaitingForLock && !control<QLineEdit>(form, "EdtCodUsuario")->isEnabled();
}

// Another holder of the parameters file: an exclusive transaction on its
// own connection, which SQLite treats as another program's.
class ParametersLock {
public:
    ParametersLock()
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name());
        db.setDatabaseName(DataPaths::parametersFile());
        if (!db.open())
            qFatal("lock: %s", qPrintable(db.lastError().text()));
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("BEGIN EXCLUSIVE")))
            qFatal("lock: %s", qPrintable(q.lastError().text()));
    }
    ~ParametersLock()
    {
        release();
        QSqlDatabase::removeDatabase(name());
    }
    void release()
    {
        QSqlDatabase db = QSqlDatabase::database(name(), false);
        if (!db.isOpen())
            return;
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        db.close();
    }

private:
    static QString name() { return QStringLiteral("other-program"); }
};

void verifyFailureScreen(FrmPrincipal &form, const QStringList &reasonParts)
{
    QCOMPARE(control<QLabel>(form, "LblStatus")->text(), kLocalFailure);
    QVERIFY(!form.session().Ping_OK);
    QVERIFY(!control<QWidget>(form, "PnlLogin")->isVisible());
    QCOMPARE(visibleTabs(form), (QStringList{"Configurações", "Log"}));
    QCOMPARE(control<QTabWidget>(form, "PageControl1")->currentWidget()->objectName(), QStringLiteral("TabParametros"));
    auto *reason = control<QLabel>(form, "LblMotivoFalha");
    QVERIFY(reason->isVisible());
    QVERIFY2(reason->text().startsWith(kLocalFailure), qPrintable(reason->text()));
    for (const QString &part : reasonParts)
        QVERIFY2(reason->text().contains(part), qPrintable(reason->text()));
}

} // namespace

class StartupWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Application::setUp(); }

    void danglingLink_reachesTheFailureScreen_data()
    {
        QTest::addColumn<bool>("wholeFolder"); // the link is the parameters folder, not the file
        QTest::newRow("Parametros.db") << false;
        QTest::newRow("the Banco folder") << true;
    }

    void danglingLink_reachesTheFailureScreen()
    {
        QFETCH(bool, wholeFolder);
        AppFixture app;
        QTemporaryDir elsewhere;
        const QString gone = elsewhere.path() + QStringLiteral("/desmontado/Parametros.db");
        QString link = DataPaths::parametersFile();
        QVERIFY(QFile::remove(link));
        if (wholeFolder) {
            // The store file lives in Banco too: the fixture's store moves out.
            app.setSetting(QStringLiteral("Store/EmbeddedFile"), elsewhere.path() + QStringLiteral("/Loja.db"));
            QVERIFY(QFile::rename(app.storePath(), elsewhere.path() + QStringLiteral("/Loja.db")));
            link = QDir::cleanPath(DataPaths::parametersFolder());
            QVERIFY(QDir(link).removeRecursively());
        }
        QVERIFY(QFile::link(wholeFolder ? QFileInfo(gone).path() : gone, link));

        FrmPrincipal &form = app.start();
        verifyFailureScreen(form, {QStringLiteral("Parametros.db")});
        if (QTest::currentTestFailed())
            return;
        QVERIFY(app.messages().texts().isEmpty());
        // Nothing was made where the link points.
        QVERIFY(QFileInfo(link).isSymLink());
        QVERIFY(!QFileInfo::exists(QFileInfo(gone).path()));
    }

    void lockedParameters_saysSo_andGoesOnOnceReleased()
    {
        AppFixture app;
        ParametersLock lock;
        bool windowFirst = false;
        Watch watch([&](FrmPrincipal &form) {
            if (!exposedWaitingForLock(form))
                return false;
            windowFirst = true;
            lock.release();
            return true;
        });

        FrmPrincipal &form = app.start();
        QVERIFY(watch.done());
        QVERIFY(windowFirst);
        QCOMPARE(control<QLabel>(form, "LblStatus")->text(), QStringLiteral("Conectado"));
        QVERIFY(form.session().Ping_OK);
        QCOMPARE(form.session().Cod_Terminal, QStringLiteral("7"));
        QVERIFY(control<QWidget>(form, "PnlLogin")->isVisible());
        QVERIFY(!control<QLabel>(form, "LblMotivoFalha")->isVisible());
        QVERIFY(!control<QLabel>(form, "LblAviso")->isVisible());
        app.signIn(QStringLiteral("12"), QStringLiteral("Abc12"));
        QVERIFY2(app.messages().texts().isEmpty(), qPrintable(app.messages().texts().join(QLatin1Char('|'))));
        QVERIFY(!control<QWidget>(form, "PnlLogin")->isVisible());
    }

    void lockedParameters_neverReleased_reachesTheFailureScreen()
    {
        AppFixture app;
        app.setSetting(QStringLiteral("Parameters/LockWaitSeconds"), 2);
        ParametersLock lock;
        bool waited = false;
        Watch watch([&](FrmPrincipal &form) { return waited = exposedWaitingForLock(form); });

        FrmPrincipal &form = app.start();
        QVERIFY(waited);
        verifyFailureScreen(form, {DataPaths::parametersFile(), QStringLiteral("em uso por outro programa"),
                                   QStringLiteral("2 segundos")});
        if (QTest::currentTestFailed())
            return;
        QVERIFY(app.messages().texts().isEmpty());
    }

    // An optional picture never keeps the terminal from its sign-in.
    void unreadableTrayIcon_isLogged_andTheStartGoesOn()
    {
        AppFixture app;
        QFile icon(DataPaths::trayIconFile());
        QVERIFY(icon.open(QIODevice::WriteOnly));
        icon.write("not a picture");
        icon.close();
        FrmPrincipal &form = app.start();
        QVERIFY(form.session().Ping_OK);
        QCOMPARE(control<QLabel>(form, "LblStatus")->text(), QStringLiteral("Conectado"));
        QVERIFY(!form.findChild<QSystemTrayIcon *>());
        const QString log = control<QPlainTextEdit>(form, "MmLog")->toPlainText();
        QVERIFY2(log.contains(QStringLiteral("Não foi possível ler o ícone ") + DataPaths::trayIconFile()),
                 qPrintable(log));
    }

    // The store's login waits on a server that never answers: the window is
    // already there and says so.
    void silentServer_windowShowsConectandoWhileTheLoginWaits()
    {
        AppFixture app;
        app.useStoreThread(); // as the program runs it
        QTcpServer silent;    // takes the connection, never answers
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        app.setSetting(QStringLiteral("Store/Engine"), QStringLiteral("sqlserver"));
        app.setSetting(QStringLiteral("Store/LoginTimeout"), 2);
        app.setProfile(QStringLiteral("Endereco"), QStringLiteral("127.0.0.1"));
        app.setProfile(QStringLiteral("Instancia_Porta"), QString::number(silent.serverPort()));
        bool connecting = false;
        Watch watch([&](FrmPrincipal &form) {
            return connecting =
                       exposedWithStatus(form, QStringLiteral("Conectando…")) && silent.hasPendingConnections();
        });

        FrmPrincipal &form = app.start();
        QVERIFY(connecting);
        QCOMPARE(control<QLabel>(form, "LblStatus")->text(), QStringLiteral("Erro ao conectar ao sql server!"));
        QVERIFY(!control<QWidget>(form, "PnlLogin")->isVisible());
    }
};

QTEST_MAIN(StartupWindowTest)
#include "tst_startup_window.moc"
