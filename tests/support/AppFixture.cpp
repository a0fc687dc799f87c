/*
 * Builds a self-contained terminal for UI tests. The constructor creates an embedded store file in
 * the parameters folder, fills it from the ERP schema and then the window fixture script, points
 * the INI settings at that file, and sets branch and terminal in the parameters file. start() then
 * builds the real main window with its DM and Form2, waits out its start-up and gives it the
 * activation. Tests drive it through signIn(), tick() and settle(), each of which spins the event
 * loop in 10 ms slices until the window's reactions are idle or 30 s pass. m_store is a connection
 * of the fixture's own, distinct from the window's.
 */
#include "AppFixture.h"

#include "ObservedEngine.h"
#include "salewriter/SaleWriter.h"

#include "platform/DataPaths.h"
#include "storage/AppSettings.h"
#include "storage/DbError.h"
#include "storage/EmbeddedEngine.h"
#include "storage/LocalParametersTemplate.h"
#include "storage/StoreScript.h"
#include "grouping/Attendance.h"
#include "ui/Guard.h"
#include "ui/Reactions.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLineEdit>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

// The same value is written to SignIn/PasswordTable by the constructor, so tests can read the
// table the window will use.
QString AppFixture::passwordTable() { return QStringLiteral("Z0ABCDEFGH"); }

AppFixture::AppFixture()
{
    QDir().mkpath(DataPaths::parametersFolder());
    m_storePath = DataPaths::parametersFolder() + QStringLiteral("Loja.db");
    // The connection is opened before either script runs, and the schema runs before the fixture
    // script, whose rows go into the schema's tables.
    m_store = std::make_unique<StoreConnection>(std::make_unique<EmbeddedEngine>(m_storePath));
    m_store->open();
    StoreScript::run(*m_store, StoreScript::erpSchema());
    StoreScript::runFile(*m_store, QStringLiteral(MARVENDO_SOURCE_DIR "/tests/fixtures/window_store.sql"));

    // Written before any start(), so the window built there finds its store on the file this
    // constructor has just filled.
    setSetting(QStringLiteral("Store/Engine"), QStringLiteral("embedded"));
    setSetting(QStringLiteral("Store/EmbeddedFile"), m_storePath);
    setSetting(QStringLiteral("SignIn/PasswordTable"), passwordTable());
    // Each sign-in starts an update check: a closed local port, never the maker's server.
    setSetting(QStringLiteral("Update/Server"), QStringLiteral("http://127.0.0.1:1/atualizacoes/"));

    // The template has to exist before setProfile(), whose UPDATE on Rede fails fatally otherwise.
    LocalParametersTemplate::writeIfMissing(DataPaths::parametersFile());
    setProfile(QStringLiteral("Cod_Filial"), QStringLiteral("1"));
    setProfile(QStringLiteral("Cod_Terminal"), 7);
    m_messages = std::make_unique<ModalAnswerer>();
}

// Tears the window down before the members go, through the same order that stop() uses.
AppFixture::~AppFixture() { stop(); }

void AppFixture::setSetting(const QString &key, const QVariant &value)
{
    // A fresh QSettings per call writes the value out when it is destroyed on return, so the file
    // is current after each call.
    QSettings ini(DataPaths::settingsFile(), QSettings::IniFormat);
    ini.setValue(key, value);
}

void AppFixture::setProfile(const QString &column, const QVariant &value)
{
    // The inner block destroys db and q before removeDatabase(), which Qt expects once no query or
    // handle on the connection is alive.
    const QString name = QStringLiteral("fixture-parameters");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(DataPaths::parametersFile());
        if (!db.open())
            qFatal("parameters file: %s", qPrintable(db.lastError().text()));
        QSqlQuery q(db);
        // The column name is joined into the text and only the value is bound. For example,
        // setProfile("Cod_Terminal", 7) runs "UPDATE Rede SET Cod_Terminal = ? WHERE ID = (SELECT
        // ID_Rede_Padrao FROM Geral LIMIT 1)" with 7 bound. If no row matches, the statement still
        // succeeds and changes nothing.
        q.prepare(QStringLiteral("UPDATE Rede SET ") + column
                  + QStringLiteral(" = ? WHERE ID = (SELECT ID_Rede_Padrao FROM Geral LIMIT 1)"));
        q.addBindValue(value);
        if (!q.exec())
            qFatal("parameters file: %s", qPrintable(q.lastError().text()));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

StoreConnection &AppFixture::store() { return *m_store; }

SqlResult AppFixture::sql(const QString &statement, const QList<SqlParam> &params)
{
    return m_store->execute(statement, params);
}

QVariant AppFixture::scalar(const QString &statement)
{
    const SqlResult r = sql(statement);
    // With no rows, this returns an invalid QVariant; otherwise it returns the first column of the
    // first row.
    return r.rows.isEmpty() ? QVariant() : r.rows.first().value(0);
}

void AppFixture::addSale(const Sale &s)
{
    ::Sale sale;
    sale.ordemFilial = s.ordemFilial;
    sale.sequencia = s.sequencia;
    sale.tipoOperacao = s.tipo;
    sale.ordemCliFor = s.ordemCliente;
    sale.ordemVendedor = s.ordemVendedor;
    sale.efetivadoEm = s.efetivado;
    sale.precoFinalSomado = s.valor;
    sale.qtdeTotalProd = s.qtde;
    // An invalid peso becomes an empty optional, which the header says is stored as NULL.
    sale.pesoFinal = s.peso.isValid() ? std::optional<double>(s.peso.toDouble()) : std::nullopt;
    SaleWriter writer(store());
    const int ordem = writer.write(sale);
    // The single line is product 1 with unit price valor/qtde, so valor 10 with qtde 2 gives 5. A
    // qtde of 0 or less uses valor itself, which avoids a division by zero.
    writer.writeLine(ordem, {1, s.qtde, s.qtde > 0 ? s.valor / s.qtde : s.valor});
}

FrmPrincipal &AppFixture::start()
{
    // Any earlier window is torn down first, so calling start() again gives a fresh window.
    stop();
    const AppSettings settings = AppSettings::loadDefault();
    m_form = std::make_unique<FrmPrincipal>(settings);
    // DM takes m_threading here, so useStoreThread() only has an effect if it is called before
    // start().
    m_dm = std::make_unique<DM>(m_threading);
    m_form2 = std::make_unique<Form2>();
    m_form->attach(m_dm.get(), m_form2.get());
    m_form->show();
    // The start-up is the window's first reaction.
    QDeadlineTimer deadline(30000);
    // The wait ends when start-up finishes, when start-up asks to end the program, or after 30 s.
    // settle() then lets any reaction queued behind it finish.
    while (!m_form->startupFinishedNow() && !m_form->endRequested() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    settle();
    // A window that is ending is not activated.
    if (!m_form->endRequested())
        activate();
    return *m_form;
}

ObservedEngine &AppFixture::observeStore()
{
    // This needs start(), since it uses m_form. The returned reference points into the engine the
    // window's connection now owns, and stays usable while that connection keeps it.
    auto engine = std::make_unique<ObservedEngine>(std::make_unique<EmbeddedEngine>(m_storePath));
    ObservedEngine &observed = *engine;
    StoreConnection &connection = m_form->dm().UniConnection1;
    // The engine is swapped and then the connection is reopened, so later statements open the file
    // through the observed engine.
    connection.setEngine(std::move(engine));
    connection.open();
    return observed;
}

void AppFixture::activate()
{
    // Nothing is done when the window already has the activation.
    if (QApplication::activeWindow() == m_form.get())
        return;
    m_form->activateWindow();
    // Best effort: keys reach the window's filter whether or not the
    // platform reports it active.
    [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(m_form.get(), 2000);
}

void AppFixture::stop()
{
    m_form2.reset();
    m_form.reset();
    m_dm.reset();
}

void AppFixture::signIn(const QString &code, const QString &password)
{
    // A message box may have taken the activation: focus moves only happen
    // in the active window.
    activate();
    auto *codeEdit = find<QLineEdit>(QStringLiteral("EdtCodUsuario"));
    auto *passwordEdit = find<QLineEdit>(QStringLiteral("EdtSenha"));
    codeEdit->setFocus();
    codeEdit->clear();
    // The Tab key moves focus to the password field the way a person would. Return then submits,
    // and settle() waits for the sign-in reaction.
    QTest::keyClicks(codeEdit, code);
    QTest::keyClick(codeEdit, Qt::Key_Tab);
    passwordEdit->clear();
    QTest::keyClicks(passwordEdit, password);
    QTest::keyClick(passwordEdit, Qt::Key_Return);
    settle();
}

bool AppFixture::settle()
{
    QDeadlineTimer deadline(30000);
    // Without a window there is nothing to wait for, and the function reports true.
    while (m_form && m_form->reactions().busy() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return !m_form || !m_form->reactions().busy();
}

void AppFixture::tick()
{
    // The pointer is captured by value, so the queued reaction calls the attendance object that
    // exists now.
    Attendance *attendance = m_form->attendance();
    // Queued, not dropped, behind whatever runs: the test asked for this tick.
    m_form->reactions().run(QStringLiteral("TimerBuscaSeqTimer"),
                            [attendance] { return attendance->TimerBuscaSeqTimer(); });
    waitForPoll();
}

bool AppFixture::waitForPoll()
{
    QDeadlineTimer deadline(30000);
    // The wait first covers the poll itself, then any reaction it queued. The result is true only
    // if both are done within their 30 s limits.
    while (m_form->attendance()->polling() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return settle() && !m_form->attendance()->polling();
}
