/*
 * Tests the ODBC layer end to end. The connection string is built from a profile and a driver
 * name, and the best installed driver is chosen. open() must fail fast on a refused port and
 * within the login time-out on a server that accepts but never replies. Statements run through the
 * SQLite ODBC driver to check value types, NULLs, server error text, password masking and rollback
 * of a failed branch lock. The last test disconnects the ODBC handle under Qt and checks
 * StoreConnection's reopen events, and that a failed write is never sent again. Every profile
 * carries the same password so each error text can be searched for it, and TDSVER is cleared first
 * so FreeTDS rows get the engine's default version.
 */
#include "storage/DbError.h"
#include "storage/OdbcEngine.h"
#include "storage/StoreConnection.h"

#include <QDir>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <sql.h>
#include <sqlext.h>

namespace {

// The password used in every profile. It contains ';' and '}', which a connection string must
// brace, and the tests search error texts for a piece of it.
const QString secret = QStringLiteral("S3gr3do;Marvendo}");

// Accepts TCP connections and never answers: a server that hangs a login.
// It runs its own event loop because open() blocks the test's thread.
class SilentServer : public QThread {
public:
    // quit() ends the exec() loop in run(), and wait() joins the thread, so the server and its
    // held sockets are destroyed on their own thread before this object goes away.
    ~SilentServer() override
    {
        quit();
        wait();
    }
    // Returns only after run() has bound the port. The port is 0 if listening failed, since
    // QTcpServer reports 0 when it is not listening.
    quint16 start()
    {
        QThread::start();
        // Blocks until run() releases, which happens after m_port is written, so the read below
        // sees the bound port.
        m_ready.acquire();
        return m_port;
    }

protected:
    void run() override
    {
        // The server and its sockets are created inside run(), so their events are handled by
        // exec() on this thread. The sockets are kept open and never read or written, so a login
        // handshake never gets a reply.
        QTcpServer server;
        QList<QTcpSocket *> held; // owned by the server
        QObject::connect(&server, &QTcpServer::newConnection, [&] {
            while (QTcpSocket *socket = server.nextPendingConnection())
                held.append(socket);
        });
        // Port 0 lets the system pick a free port on the loopback address.
        server.listen(QHostAddress::LocalHost, 0);
        m_port = server.serverPort();
        m_ready.release();
        exec();
    }

private:
    QSemaphore m_ready;
    quint16 m_port = 0;
};

// Binds a free loopback port and closes it at once, so nothing in this process listens there and a
// connection to it is refused instead of left waiting.
quint16 closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

// Field order as the connectionString rows use it: address, port or instance, user, password,
// database. A numeric second field is taken as a port.
ConnectionProfile localProfile(quint16 port)
{
    return {QStringLiteral("127.0.0.1"), QString::number(port), QStringLiteral("marvendo"), secret,
            QStringLiteral("Loja")};
}

OdbcEngine::Options freeTdsOptions(int loginTimeout)
{
    OdbcEngine::Options options;
    options.driver = QStringLiteral("FreeTDS");
    options.loginTimeoutSeconds = loginTimeout;
    return options;
}

// Runs open() expecting a failure; returns the error text.
QString failedOpenText(OdbcEngine &engine)
{
    try {
        engine.open();
    } catch (const DbError &error) {
        return error.message();
    }
    return QString();
}

} // namespace

class TstOdbc : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Without TDSVER in the environment, FreeTDS strings carry the engine's own TDS_Version, as
    // the connectionString rows expect.
    void initTestCase() { qunsetenv("TDSVER"); }

    void connectionString_data();
    void connectionString();
    void connectionString_trustIsTheSitesChoice();
    void connectionString_siteTdsVersionIsKept();
    void bestDriver_prefersSqlServerDrivers();
    void open_closedPort_failsAtOnce();
    void open_silentServer_failsWithinLoginTimeout();
    void execute_withoutConnection_raises();
    void execute_realOdbcDriver_normalizesValues();
    void execute_rejectedStatement_raisesServerText();
    void execute_driverTextWithPassword_isMasked();
    void branchTransaction_lockFailure_rollsBack();
    void droppedLink_reopenedOnce_writesNeverRepeated_data();
    void droppedLink_reopenedOnce_writesNeverRepeated();
};

// Rules these rows pin down. A numeric second field becomes ",port" after SERVER for Microsoft
// drivers and a separate Port= key for FreeTDS. Any other non-empty value becomes
// "SERVER=host\instance", and an empty one leaves the host alone. Only FreeTDS rows append
// TDS_Version=7.4.
void TstOdbc::connectionString_data()
{
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("endereco");
    QTest::addColumn<QString>("instancia");
    QTest::addColumn<QString>("senha");
    QTest::addColumn<QString>("expected");

    const QString ms18 = QStringLiteral("ODBC Driver 18 for SQL Server");
    const QString ms17 = QStringLiteral("ODBC Driver 17 for SQL Server");
    const QString tds = QStringLiteral("FreeTDS");

    QTest::newRow("driver 18, port")
        << ms18 << "srv01"
        << "1433"
        << "pw"
        << "DRIVER={ODBC Driver 18 for SQL Server};SERVER=srv01,1433;DATABASE=Loja;UID=sa;PWD=pw;";
    QTest::newRow("driver 17, instance")
        << ms17 << "srv01"
        << "SQLEXPRESS"
        << "pw"
        << "DRIVER={ODBC Driver 17 for SQL Server};SERVER=srv01\\SQLEXPRESS;DATABASE=Loja;UID=sa;PWD=pw;";
    QTest::newRow("driver 17, no instance")
        << ms17 << "10.0.0.5"
        << ""
        << "pw"
        << "DRIVER={ODBC Driver 17 for SQL Server};SERVER=10.0.0.5;DATABASE=Loja;UID=sa;PWD=pw;";
    QTest::newRow("FreeTDS, port")
        << tds << "srv01"
        << "1433"
        << "pw"
        << "DRIVER={FreeTDS};SERVER=srv01;Port=1433;DATABASE=Loja;UID=sa;PWD=pw;TDS_Version=7.4;";
    QTest::newRow("FreeTDS, instance")
        << tds << "srv01"
        << "LOJA2"
        << "pw"
        << "DRIVER={FreeTDS};SERVER=srv01\\LOJA2;DATABASE=Loja;UID=sa;PWD=pw;TDS_Version=7.4;";
    QTest::newRow("FreeTDS, no instance")
        << tds << "localhost"
        << ""
        << "pw"
        << "DRIVER={FreeTDS};SERVER=localhost;DATABASE=Loja;UID=sa;PWD=pw;TDS_Version=7.4;";
    // Digits mixed with letters are not a port, so "SQL2019" is joined with a backslash as an
    // instance.
    QTest::newRow("instance with digits and letters is a name")
        << ms17 << "srv01"
        << "SQL2019"
        << "pw"
        << "DRIVER={ODBC Driver 17 for SQL Server};SERVER=srv01\\SQL2019;DATABASE=Loja;UID=sa;PWD=pw;";
    // A password with ';' or '}' is wrapped in braces and each '}' is doubled: a;b}c becomes
    // {a;b}}c}.
    QTest::newRow("password with ; and }")
        << ms17 << "srv01"
        << "1433"
        << "a;b}c"
        << "DRIVER={ODBC Driver 17 for SQL Server};SERVER=srv01,1433;DATABASE=Loja;UID=sa;PWD={a;b}}c};";
    // A leading blank or a '{' also forces braces. The inner '{' is not doubled, and the blank is
    // kept inside.
    QTest::newRow("password with { and outer blank")
        << tds << "srv01"
        << ""
        << " {x"
        << "DRIVER={FreeTDS};SERVER=srv01;DATABASE=Loja;UID=sa;PWD={ {x};TDS_Version=7.4;";
    // '=' alone needs no quoting, so the value stays bare.
    QTest::newRow("password with = stays bare")
        << ms17 << "srv01"
        << ""
        << "a=b"
        << "DRIVER={ODBC Driver 17 for SQL Server};SERVER=srv01;DATABASE=Loja;UID=sa;PWD=a=b;";
}

void TstOdbc::connectionString()
{
    QFETCH(QString, driver);
    QFETCH(QString, endereco);
    QFETCH(QString, instancia);
    QFETCH(QString, senha);
    QFETCH(QString, expected);
    const ConnectionProfile profile{endereco, instancia, QStringLiteral("sa"), senha, QStringLiteral("Loja")};
    QCOMPARE(OdbcEngine::connectionString(profile, driver), expected);
}

// With trust requested, driver 18 gets TrustServerCertificate=yes as the last key.
void TstOdbc::connectionString_trustIsTheSitesChoice()
{
    const ConnectionProfile profile{QStringLiteral("srv01"), QString(), QStringLiteral("sa"), QStringLiteral("pw"),
                                    QStringLiteral("Loja")};
    QVERIFY(OdbcEngine::connectionString(profile, QStringLiteral("ODBC Driver 18 for SQL Server"), true)
                .endsWith(QStringLiteral("PWD=pw;TrustServerCertificate=yes;")));
    // Older drivers do not check certificates unless asked to encrypt.
    QVERIFY(!OdbcEngine::connectionString(profile, QStringLiteral("ODBC Driver 17 for SQL Server"), true)
                 .contains(QStringLiteral("TrustServerCertificate")));
}

// With TDSVER set, the FreeTDS string leaves TDS_Version out. The variable is unset before the
// check because a failing QVERIFY2 returns at once and would otherwise leave it set for later
// tests.
void TstOdbc::connectionString_siteTdsVersionIsKept()
{
    qputenv("TDSVER", "7.3");
    const ConnectionProfile profile{QStringLiteral("srv01"), QString(), QStringLiteral("sa"), QStringLiteral("pw"),
                                    QStringLiteral("Loja")};
    const QString text = OdbcEngine::connectionString(profile, QStringLiteral("FreeTDS"));
    qunsetenv("TDSVER");
    QVERIFY2(!text.contains(QLatin1String("TDS_Version")), qPrintable(text));
}

void TstOdbc::bestDriver_prefersSqlServerDrivers()
{
    // This machine has FreeTDS and SQLite's ODBC drivers, no Microsoft one.
    QCOMPARE(OdbcEngine::bestDriver(), QStringLiteral("FreeTDS"));
}

// The login time-out is 10 s, but a refused port must fail in under 8 s. It must also leave the
// engine closed and keep the password out of the error text.
void TstOdbc::open_closedPort_failsAtOnce()
{
    OdbcEngine engine(localProfile(closedPort()), freeTdsOptions(10));
    QElapsedTimer clock;
    clock.start();
    const QString text = failedOpenText(engine);
    QVERIFY2(!text.isEmpty(), "open() on a closed port must raise a DbError with a text");
    QVERIFY2(clock.elapsed() < 8000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!engine.isOpen());
    QVERIFY2(!text.contains(QLatin1String("S3gr3do")), qPrintable(text));
}

void TstOdbc::open_silentServer_failsWithinLoginTimeout()
{
    SilentServer server;
    // The server is declared before the engine, so it outlives the engine and keeps accepting
    // until the test ends.
    const quint16 port = server.start();
    OdbcEngine engine(localProfile(port), freeTdsOptions(2));
    QElapsedTimer clock;
    clock.start();
    const QString text = failedOpenText(engine);
    const qint64 elapsed = clock.elapsed();
    QVERIFY2(!text.isEmpty(), "open() on a silent server must raise a DbError with a text");
    // A bound proving that the login time-out applies, not a speed target.
    QVERIFY2(elapsed < 15000, qPrintable(QString::number(elapsed)));
    QVERIFY(!engine.isOpen());
    QVERIFY2(!text.contains(QLatin1String("S3gr3do")), qPrintable(text));
}

// An engine that was never opened raises DbError from execute() and from beginBranchTransaction().
void TstOdbc::execute_withoutConnection_raises()
{
    OdbcEngine engine(localProfile(closedPort()), freeTdsOptions(2));
    QVERIFY_THROWS_EXCEPTION(DbError, engine.execute(QStringLiteral("Select 1"), {}));
    QVERIFY_THROWS_EXCEPTION(DbError, engine.beginBranchTransaction(QStringLiteral("1")));
}

// SQLite's ODBC driver is a real ODBC driver on this machine: it carries the
// engine's statement path (prepare, time-out attribute, binding, result sets,
// value types) through QODBC and unixODBC without a SQL Server.
namespace {

// The database field carries the SQLite file path inside the temporary folder. dir is declared
// before engine, so the engine is destroyed first and the folder is removed only after the
// connection closes. A failing open() throws out of the constructor and ends the test.
struct SqliteOdbcStore {
    QTemporaryDir dir;
    std::unique_ptr<OdbcEngine> engine;

    SqliteOdbcStore()
    {
        OdbcEngine::Options options;
        options.driver = QStringLiteral("SQLite3");
        options.loginTimeoutSeconds = 2;
        options.queryTimeoutSeconds = 3;
        const ConnectionProfile profile{QStringLiteral("localhost"), QString(), QStringLiteral("marvendo"), secret,
                                        dir.filePath(QStringLiteral("loja.db"))};
        engine = std::make_unique<OdbcEngine>(profile, options);
        engine->open();
    }
};

} // namespace

void TstOdbc::execute_realOdbcDriver_normalizesValues()
{
    SqliteOdbcStore store;
    OdbcEngine &engine = *store.engine;
    QVERIFY(engine.isOpen());

    // Column types chosen to check the value mapping: integer, varchar, bit, numeric, smallint and
    // datetime.
    engine.execute(QStringLiteral("Create Table Movimento (Ordem integer primary key, Nome varchar(40), "
                                  "Agrupado bit, Valor numeric(10,2), Qtde smallint, Data datetime)"),
                   {});
    // One name is bound to two placeholders. The value's ';' and quote would break a spliced
    // statement, so this checks real binding. Both rows count in rowsAffected.
    const SqlResult inserted =
        engine.execute(QStringLiteral("Insert Into Movimento (Nome, Agrupado, Valor, Qtde, Data) Values "
                                      "(:nome, 1, 1234.5, 3, '2024-03-05 14:30:00'), (:nome, 0, NULL, NULL, NULL)"),
                       {{QStringLiteral("nome"), QStringLiteral("João; O'Brien")}});
    QCOMPARE(inserted.rowsAffected, 2);

    const SqlResult rows = engine.execute(
        QStringLiteral(
            "Select Ordem, Nome, Agrupado, Valor, Qtde, Data From Movimento Where Nome = :nome Order By Ordem"),
        {{QStringLiteral(":nome"), QStringLiteral("João; O'Brien")}});
    QCOMPARE(rows.columns, QStringList({"Ordem", "Nome", "Agrupado", "Valor", "Qtde", "Data"}));
    QCOMPARE(rows.rows.size(), 2);
    const QVariantList &first = rows.rows.at(0);
    // Integer and smallint columns read as LongLong, bit as Bool, numeric as Double, and datetime
    // as QDateTime.
    QCOMPARE(first.at(0).metaType().id(), QMetaType::LongLong);
    QCOMPARE(first.at(0).toLongLong(), 1);
    QCOMPARE(first.at(1).toString(), QStringLiteral("João; O'Brien"));
    QCOMPARE(first.at(2).metaType().id(), QMetaType::Bool);
    QCOMPARE(first.at(2).toBool(), true);
    QCOMPARE(first.at(3).metaType().id(), QMetaType::Double);
    QCOMPARE(first.at(3).toDouble(), 1234.5);
    QCOMPARE(first.at(4).metaType().id(), QMetaType::LongLong);
    QCOMPARE(first.at(4).toLongLong(), 3);
    QCOMPARE(first.at(5).metaType().id(), QMetaType::QDateTime);
    QCOMPARE(first.at(5).toDateTime(), QDateTime(QDate(2024, 3, 5), QTime(14, 30)));
    const QVariantList &second = rows.rows.at(1);
    // Compared with QVariant(false), so the value must be a bool, not merely zero.
    QCOMPARE(second.at(2), QVariant(false));
    QVERIFY2(!second.at(3).isValid(), "NULL must read as an invalid QVariant");
    QVERIFY(!second.at(4).isValid());
    QVERIFY(!second.at(5).isValid());

    const SqlResult updated =
        engine.execute(QStringLiteral("Update Movimento Set Agrupado = 1 Where Agrupado = 0"), {});
    // Only the second row had Agrupado = 0, so one row is affected.
    QCOMPARE(updated.rowsAffected, 1);
}

void TstOdbc::execute_rejectedStatement_raisesServerText()
{
    SqliteOdbcStore store;
    try {
        store.engine->execute(QStringLiteral("Select * From Tabela_Inexistente"), {});
        QFAIL("a rejected statement must raise");
    } catch (const DbError &error) {
        QVERIFY2(error.message().contains(QLatin1String("Tabela_Inexistente")), qPrintable(error.message()));
    }
    // The connection stays usable after a failed statement.
    QCOMPARE(store.engine->execute(QStringLiteral("Select 7 As N"), {}).rows.value(0).value(0).toLongLong(), 7);
}

void TstOdbc::execute_driverTextWithPassword_isMasked()
{
    // The driver repeats the missing table's name, here the password itself.
    SqliteOdbcStore store;
    try {
        // The password is used as a quoted table name, so the driver's error echoes it, and the
        // engine must replace it with "***".
        store.engine->execute(QStringLiteral("Select * From \"%1\"").arg(secret), {});
        QFAIL("a rejected statement must raise");
    } catch (const DbError &error) {
        QVERIFY2(!error.message().contains(QLatin1String("S3gr3do")), qPrintable(error.message()));
        QVERIFY2(error.message().contains(QLatin1String("***")), qPrintable(error.message()));
    }
}

void TstOdbc::branchTransaction_lockFailure_rollsBack()
{
    // SQLite has no sp_getapplock: the lock statement fails, and the
    // transaction must not be left open behind the error.
    SqliteOdbcStore store;
    OdbcEngine &engine = *store.engine;
    engine.execute(QStringLiteral("Create Table T (N integer)"), {});
    // "1" is the branch argument. The lock statement fails, and the engine must raise and report
    // no open transaction.
    QVERIFY_THROWS_EXCEPTION(DbError, engine.beginBranchTransaction(QStringLiteral("1")));
    QVERIFY(!engine.inTransaction());
    // The connection still takes statements afterwards, and the count reads the single row just
    // inserted.
    engine.execute(QStringLiteral("Insert Into T (N) Values (1)"), {});
    QCOMPARE(engine.execute(QStringLiteral("Select Count(*) From T"), {}).rows.value(0).value(0).toLongLong(), 1);
}

namespace {

// Disconnects the engine's ODBC connection under Qt, as a driver does when
// the server stops answering: QODBC still holds it as open.
void dropOdbcLink()
{
    // Only connections named with the engine's prefix are touched. database(name, false) fetches
    // without opening. The driver's handle QVariant holds the connection handle, which
    // SQLDisconnect closes while QODBC still treats it as open.
    for (const QString &name : QSqlDatabase::connectionNames()) {
        if (!name.startsWith(QLatin1String("marvendo-odbc-")))
            continue;
        const QVariant handle = QSqlDatabase::database(name, false).driver()->handle();
        SQLDisconnect(*static_cast<const SQLHANDLE *>(handle.constData()));
    }
}

} // namespace

void TstOdbc::droppedLink_reopenedOnce_writesNeverRepeated_data()
{
    // Each row runs the same sequence with the engine driven from the calling thread or from
    // StoreConnection's worker thread.
    QTest::addColumn<StoreConnection::Threading>("threading");
    QTest::newRow("on the calling thread") << StoreConnection::Threading::Caller;
    // As the program runs it: the driver's connection lives on the store's thread.
    QTest::newRow("on the store's thread") << StoreConnection::Threading::Worker;
}

void TstOdbc::droppedLink_reopenedOnce_writesNeverRepeated()
{
    QFETCH(StoreConnection::Threading, threading);
    QTemporaryDir dir;
    // The database sits in its own subfolder, so renaming the folder later makes the file
    // unreachable. SQLite cannot create a new file where the folder is missing.
    const QString folder = dir.filePath(QStringLiteral("loja"));
    QVERIFY(QDir().mkpath(folder));
    OdbcEngine::Options options;
    options.driver = QStringLiteral("SQLite3");
    options.loginTimeoutSeconds = 2;
    const ConnectionProfile profile{QStringLiteral("localhost"), QString(), QStringLiteral("marvendo"), secret,
                                    folder + QStringLiteral("/loja.db")};
    StoreConnection connection(threading);
    // setEngine takes the engine by unique_ptr, so the connection owns it from here.
    connection.setEngine(std::make_unique<OdbcEngine>(profile, options));
    // The driver's connection is dropped on the thread that owns it.
    const auto dropOdbcLink = [&] { connection.runTogether(::dropOdbcLink); };
    QList<StoreConnection::LinkEvent> events;
    // Records every link event in order; the message text is ignored.
    connection.setLinkObserver([&](StoreConnection::LinkEvent e, const QString &) { events << e; });
    connection.open();
    connection.execute(QStringLiteral("Create Table T (N integer)"));
    // Reads may be rerun once after a reopen. A missing row reads as 0.
    const auto rows = [&] {
        return connection.execute(QStringLiteral("Select Count(*) From T"), {}, StoreConnection::Rerun::OnceAfterReopen)
            .rows.value(0)
            .value(0)
            .toInt();
    };
    using E = StoreConnection::LinkEvent;

    // A read on the dropped link: detected, reopened once, run again.
    dropOdbcLink();
    QCOMPARE(rows(), 0);
    // The read detects the loss, reopens once and runs again, returning the empty table's count of
    // 0.
    QCOMPARE(events, (QList<E>{E::Lost, E::Reopened}));

    // A write on the dropped link fails and is not sent again.
    events.clear();
    dropOdbcLink();
    // A plain execute gives no rerun: the insert raises after Lost with no reopen, and the link
    // stays marked broken.
    QVERIFY_THROWS_EXCEPTION(DbError, connection.execute(QStringLiteral("Insert Into T (N) Values (1)")));
    QCOMPARE(events, QList<E>{E::Lost});
    QVERIFY(connection.linkBroken());
    // The next statement reopens first and then reads 0, so the failed insert did not land.
    QCOMPARE(rows(), 0); // reopened before this statement
    QCOMPARE(events, (QList<E>{E::Lost, E::Reopened}));

    // The store out of reach: one reopen per statement, each failure shown.
    events.clear();
    dropOdbcLink();
    // With the folder renamed, every reopen fails.
    QVERIFY(QDir(folder).rename(folder, folder + QStringLiteral(".away")));
    QVERIFY_THROWS_EXCEPTION(DbError, rows());
    // The read reopens once, fails and raises.
    QCOMPARE(events, (QList<E>{E::Lost, E::ReopenFailed}));
    QVERIFY_THROWS_EXCEPTION(DbError, connection.execute(QStringLiteral("Insert Into T (N) Values (2)")));
    // The write gets its own single reopen attempt, also failed.
    QCOMPARE(events, (QList<E>{E::Lost, E::ReopenFailed, E::ReopenFailed}));
    QVERIFY(QDir(folder).rename(folder + QStringLiteral(".away"), folder));
    connection.execute(QStringLiteral("Insert Into T (N) Values (3)"));
    // With the folder back, the next write reopens and runs.
    QCOMPARE(events.last(), E::Reopened);
    // Only 3 is stored. Values 1 and 2 were never written, neither by their own failed calls nor
    // by any later replay.
    QCOMPARE(connection.execute(QStringLiteral("Select N From T")).rows, (QList<QVariantList>{{3}}));
}

QTEST_GUILESS_MAIN(TstOdbc)
#include "tst_odbc.moc"
