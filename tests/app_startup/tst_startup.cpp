/*
 * Starts the application through AppFixture and checks what a start leaves: session fields,
 * labels, visible tabs, window placement, store tables and columns, and how the local SQLite
 * parameters file is created, extended or left alone. Other cases cover an unreachable store,
 * notices about unprinted attendances from an earlier run, the profile editor, panels and keys,
 * the tray icon and the autostart entry. The helpers open their own named SQLite connections and
 * remove them afterwards. Two cases run only on Linux, where /proc/self/maps shows which libraries
 * are loaded.
 */
#include "support/AppFixture.h"

#include "app/Application.h"
#include "grouping/PendingReport.h"
#include "platform/DataPaths.h"
#include "platform/Platform.h"
#include "storage/LocalParametersTemplate.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QMenu>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QScreen>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTcpServer>
#include <QTest>

namespace {

// Raw SHA-256 of the whole file; equal hashes before and after a start show its bytes were not
// changed.
QByteArray fileHash(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Tab texts in tab order, leaving out hidden tabs.
QStringList visibleTabs(AppFixture &app)
{
    auto *tabs = app.find<QTabWidget>(QStringLiteral("PageControl1"));
    QStringList names;
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->isTabVisible(i))
            names << tabs->tabText(i);
    }
    return names;
}

// Assumes the label exists; find's result is used without a check.
QString labelText(AppFixture &app, const char *name) { return app.find<QLabel>(QLatin1String(name))->text(); }

bool cupsLoaded()
{
    // Looks for the libcups shared object among the process's mapped files.
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/libcups.so");
}

// Runs statements on a parameters file made by hand.
void writeParameters(const QStringList &statements)
{
    // Removed first, so the file holds only what the statements create.
    QFile::remove(DataPaths::parametersFile());
    {
        // A connection name of its own keeps it apart from the application's connections; the
        // inner block ends every QSqlDatabase handle before removeDatabase is called.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("hand"));
        db.setDatabaseName(DataPaths::parametersFile());
        // A failed QVERIFY here returns only from this helper; the calling test goes on.
        QVERIFY(db.open());
        QSqlQuery q(db);
        for (const QString &s : statements)
            QVERIFY2(q.exec(s), qPrintable(s));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("hand"));
}

QStringList localColumns(const QString &table)
{
    QStringList names;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("probe"));
        db.setDatabaseName(DataPaths::parametersFile());
        db.open();
        // The record gives column names in table order, which the tests compare exactly.
        const QSqlRecord r = db.record(table);
        for (int i = 0; i < r.count(); ++i)
            names << r.fieldName(i);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("probe"));
    return names;
}

QStringList storeColumns(AppFixture &app, const QString &table)
{
    QStringList names;
    // The table name is put straight into the catalog query, and rows come back in the order the
    // store returns them.
    const SqlResult r = app.sql(QStringLiteral("select co.name from syscolumns co inner join sysobjects tb on "
                                               "(tb.id = co.id) where tb.name = '%1'")
                                    .arg(table));
    for (const auto &row : r.rows)
        names << row.value(0).toString();
    return names;
}

int closedPort()
{
    QTcpServer server;
    // Port 0 asks for a free port; once it is closed nothing listens there, so a connection to it
    // fails.
    server.listen(QHostAddress::LocalHost, 0);
    const int port = server.serverPort();
    server.close();
    return port;
}

} // namespace

class StartupTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before the first test.
    void initTestCase() { Application::setUp(); }

    void readyState_showsSignInAndProvisionsTables()
    {
        AppFixture app;
        const QString computer = Platform::computerName();
        // A printer row for this computer under branch 11, which the session's grouping printer
        // and preview fields are read from.
        app.sql(
            QStringLiteral("INSERT INTO QN_Parametros_Impressoras (Ordem_Filial, Computador, Impressora_Agrupamento, "
                           "Exibe_Preview) VALUES (11, :pc, 'MarvendoA', 1)"),
            {{QStringLiteral(":pc"), computer}});
        FrmPrincipal &form = app.start();

        QVERIFY(form.session().Ping_OK);
        QCOMPARE(labelText(app, "LblStatus"), QStringLiteral("Conectado"));
        QCOMPARE(labelText(app, "PnlTerminal"), QStringLiteral("TERMINAL : 7"));
        QCOMPARE(labelText(app, "LblVersaoLogim"), QStringLiteral("V. 1.4.1.1"));
        QCOMPARE(labelText(app, "LblNomeFilial"), QStringLiteral("1-CENTRO"));
        QCOMPARE(labelText(app, "StatusBar1"), QStringLiteral("Conectado em Loja.db (banco embutido)"));
        QCOMPARE(form.session().Filial.Ordem, QStringLiteral("11"));
        QCOMPARE(form.session().Filial.Razao_Social, QStringLiteral("Casa Aurora Materiais Ltda"));
        QCOMPARE(form.session().Impressora_Agrupamento, QStringLiteral("MarvendoA"));
        // The stored 1 comes back in the session as the text "True".
        QCOMPARE(form.session().Exibe_Preview, QStringLiteral("True"));
        QVERIFY(control<QTimer>(form, "TimerMonitoraComandos")->isActive());

        QVERIFY(app.find<QWidget>(QStringLiteral("PnlLogin"))->isVisible());
        // The sign-in panel covers the whole form.
        QCOMPARE(app.find<QWidget>(QStringLiteral("PnlLogin"))->geometry(), form.rect());
        QCOMPARE(QApplication::focusWidget(), app.find<QWidget>(QStringLiteral("EdtCodUsuario")));
        QCOMPARE(visibleTabs(app), (QStringList{"Principal", "Consultas", "Configurações", "Log"}));
        QCOMPARE(app.find<QTabWidget>(QStringLiteral("PageControl1"))->currentWidget()->objectName(),
                 QStringLiteral("TabPrincipal"));

        QCOMPARE(form.size(), QSize(320, 535));
        QVERIFY(form.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(form.windowFlags() & Qt::WindowStaysOnTopHint);
        const QRect area = form.screen()->availableGeometry();
        // The window sits in the bottom-right corner of its screen's available area.
        QCOMPARE(form.frameGeometry().bottomRight(), area.bottomRight());

        // Each module table must exist with exactly these columns in this order after one start.
        QCOMPARE(storeColumns(app, QStringLiteral("QN_Atendimento_Agrupado")),
                 (QStringList{"Ordem", "Atendimento", "Cod_Filial", "Operador", "Obs"}));
        QCOMPARE(storeColumns(app, QStringLiteral("QN_Agrupamento_Sequencias")),
                 (QStringList{"Ordem", "Ordem_Atendimento", "Sequencia", "Data_Hora", "Cod_Filial"}));
        QCOMPARE(storeColumns(app, QStringLiteral("QN_Terminais")),
                 (QStringList{"Ordem", "Cod_Terminal", "Status_Terminal", "Cod_Usuario", "Cod_Filial", "Versao_Modulo",
                              "Retorno", "Computador", "Instancia"}));
        QCOMPARE(storeColumns(app, QStringLiteral("QN_Executar_Comandos")),
                 (QStringList{"Ordem", "Cod_Filial", "Cod_Terminal", "Atualizar_Modulo_Marvendo",
                              "Atualizar_Modulo_Fenwix", "Reiniciar_PC", "Desligar_PC", "Fechar_Orvaline9"}));
        QVERIFY(app.messages().texts().isEmpty());
        // Without the icon file no tray icon is made, so nothing is shown through one.
        QVERIFY(!form.findChild<QSystemTrayIcon *>()); // no Livre.ico: no icon, no message
    }

#ifdef Q_OS_LINUX
    // The print system (libcups, with TLS and Kerberos) is loaded by the
    // sign-in, which reads the default printer, not by the window.
    // The sign-in background is unpacked from its bare pixels: the drawn
    // gradient's ends and the white name, at the panel's size.
    void signInPicture_isTheDrawnBackground()
    {
        AppFixture app;
        app.start();
        const auto *picture = app.find<QLabel>(QStringLiteral("ImgLogin"));
        QVERIFY(picture);
        const QImage image = picture->pixmap().toImage();
        // The picture matches the sign-in panel's 320 by 535 size, and each pixel checked must
        // match exactly.
        QCOMPARE(image.size(), QSize(320, 535));
        QCOMPARE(QColor(image.pixel(0, 0)), QColor(0, 0, 83));
        QCOMPARE(QColor(image.pixel(0, 534)), QColor(20, 40, 120));
        QCOMPARE(QColor(image.pixel(100, 178)), QColor(Qt::white));
        QCOMPARE(QColor(image.pixel(110, 178)), QColor(7, 13, 95));
        // A small one keeps its transparency: a clear corner, the drawn green.
        const auto *confirm = app.find<QLabel>(QStringLiteral("ImgConfirmarAcesso"));
        QVERIFY(confirm);
        const QImage tick = confirm->pixmap().toImage();
        QCOMPARE(tick.size(), QSize(58, 28));
        // Alpha 0 at the corner shows the transparency survived.
        QCOMPARE(qAlpha(tick.pixel(0, 0)), 0);
        QCOMPARE(QColor(tick.pixel(5, 14)), QColor(0, 140, 60));
    }

    void printSystem_loadsAtTheSignInNotAtTheStart()
    {
        AppFixture app;
        FrmPrincipal &form = app.start();
        QVERIFY(form.session().Ping_OK);
        // Checked both before and after the sign-in, so the load is tied to the sign-in itself.
        QVERIFY(!cupsLoaded());
        app.signIn(QStringLiteral("12"), QStringLiteral("Abc12"));
        QVERIFY(cupsLoaded());
    }
#endif

    void trayIcon_fromThePictureFile()
    {
        AppFixture app;
        QPixmap picture(32, 32);
        picture.fill(Qt::darkGreen);
        // The icon file written before the start is what gives the tray its icon.
        QVERIFY(picture.save(DataPaths::trayIconFile(), "ICO"));
        FrmPrincipal &form = app.start();
        auto *tray = form.findChild<QSystemTrayIcon *>();
        QVERIFY(tray);
        QVERIFY(!tray->icon().isNull());
        QCOMPARE(tray->contextMenu()->objectName(), QStringLiteral("PopupMenu1"));
        QVERIFY(form.session().Ping_OK);
    }

    void secondStart_changesNoSchema()
    {
        AppFixture app;
        app.start();
        app.stop();
        // Every Create Table or Alter Table moves the schema version.
        const QVariant version = app.scalar(QStringLiteral("PRAGMA schema_version"));
        app.start();
        app.stop();
        QCOMPARE(app.scalar(QStringLiteral("PRAGMA schema_version")), version);
    }

    void missingColumns_areAddedInOrder()
    {
        AppFixture app;
        // A table made by hand with one expected column and one extra: the start keeps both where
        // they are and appends only the missing columns, in their defined order.
        app.sql(QStringLiteral("Create Table QN_Terminais( Ordem int identity(1,1) PRIMARY KEY not null )"));
        app.sql(QStringLiteral("Alter Table QN_Terminais add Cod_Usuario Integer"));
        app.sql(QStringLiteral("Alter Table QN_Terminais add Extra Varchar(5)"));
        app.start();
        QCOMPARE(storeColumns(app, QStringLiteral("QN_Terminais")),
                 (QStringList{"Ordem", "Cod_Usuario", "Extra", "Cod_Terminal", "Status_Terminal", "Cod_Filial",
                              "Versao_Modulo", "Retorno", "Computador", "Instancia"}));
    }

    void branchMissing_showsMessageAndConfiguration()
    {
        AppFixture app;
        // A branch code with no matching branch gives the message, an Ordem of "-1" and the
        // configuration tab, while the store stays connected.
        app.setProfile(QStringLiteral("Cod_Filial"), QStringLiteral("5"));
        FrmPrincipal &form = app.start();
        QCOMPARE(app.messages().texts(), QStringList{QStringLiteral("Filial não informada nos parametros!")});
        QCOMPARE(form.session().Filial.Ordem, QStringLiteral("-1"));
        QVERIFY(form.session().Ping_OK);
        QCOMPARE(labelText(app, "LblStatus"), QStringLiteral("Conectado"));
        QCOMPARE(app.find<QTabWidget>(QStringLiteral("PageControl1"))->currentWidget()->objectName(),
                 QStringLiteral("TabParametros"));
        QVERIFY(app.find<QWidget>(QStringLiteral("PnlLogin"))->isVisible());
    }

    // The note is written just before the commit: the next start asks the
    // store whether the commit happened before it tells anyone.
    void unprintedAttendance_ofAnEarlierRun_isToldOnce_data()
    {
        // The inserted row has sequence 3636, so a note naming 3636 finds its commit and is told;
        // 3637 finds no row and stays silent.
        QTest::addColumn<QString>("noteSequence");
        QTest::addColumn<bool>("told");
        QTest::newRow("recorded, never printed") << "3636" << true;
        QTest::newRow("killed before the commit") << "3637" << false;
    }
    void unprintedAttendance_ofAnEarlierRun_isToldOnce()
    {
        QFETCH(QString, noteSequence);
        QFETCH(bool, told);
        AppFixture app;
        app.start(); // makes the module's tables
        app.stop();
        app.messages().clear();
        app.sql(QStringLiteral("INSERT INTO QN_Agrupamento_Sequencias (Ordem_Atendimento, Sequencia, Data_Hora, "
                               "Cod_Filial) VALUES (58, 3636, GetDate(), 1)"));
        // write returns an empty string when the note was written.
        QVERIFY(PendingReport::write({58, QStringLiteral("1"), noteSequence}).isEmpty());
        FrmPrincipal &form = app.start();
        const QString notice = QStringLiteral("O agrupamento 58 foi gravado, mas o programa foi encerrado antes de "
                                              "imprimir a sua lista. Reimprima-o na aba Consultas.");
        QCOMPARE(app.messages().texts(), told ? QStringList{notice} : QStringList{});
        QCOMPARE(control<QPlainTextEdit>(form, "MmLog")->toPlainText().contains(notice), told);
        // The note file is gone either way, and the next start repeats nothing.
        QVERIFY(!QFileInfo::exists(DataPaths::pendingReportFile()));
        app.stop();
        app.messages().clear();
        app.start();
        QVERIFY(app.messages().texts().isEmpty());
    }

    void storeUnreachable_leavesOnlyConfigurationAndLog()
    {
        AppFixture app;
        // The server engine pointed at a closed local port with a login timeout of 3, so the start
        // fails and leaves only configuration and log.
        app.setSetting(QStringLiteral("Store/Engine"), QStringLiteral("sqlserver"));
        app.setSetting(QStringLiteral("Store/LoginTimeout"), 3);
        app.setProfile(QStringLiteral("Endereco"), QStringLiteral("127.0.0.1"));
        app.setProfile(QStringLiteral("Instancia_Porta"), QString::number(closedPort()));
        FrmPrincipal &form = app.start();
        QVERIFY(!form.session().Ping_OK);
        QCOMPARE(labelText(app, "LblStatus"), QStringLiteral("Erro ao conectar ao sql server!"));
        QVERIFY(!app.find<QWidget>(QStringLiteral("PnlLogin"))->isVisible());
        QCOMPARE(visibleTabs(app), (QStringList{"Configurações", "Log"}));
        QVERIFY(app.messages().texts().isEmpty());
    }

    void firstStart_writesTemplate_andNeverReplacesAFile()
    {
        AppFixture app;
        // With no file, the start writes the template's exact bytes.
        QFile::remove(DataPaths::parametersFile());
        app.start();
        app.stop();
        QFile written(DataPaths::parametersFile());
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), LocalParametersTemplate::bytes());
        written.close();

        // A file that is not a parameters database is reported, never replaced.
        QFile::remove(DataPaths::parametersFile());
        QFile junk(DataPaths::parametersFile());
        QVERIFY(junk.open(QIODevice::WriteOnly));
        // 200 copies of a text line: a file that is not a database.
        junk.write(QByteArray("not a database, but somebody's file\n").repeated(200));
        junk.close();
        const QByteArray before = fileHash(DataPaths::parametersFile());
        app.start();
        QCOMPARE(labelText(app, "LblStatus"), QStringLiteral("Erro ao conectar aos parametros local!"));
        QVERIFY(app.form().isVisible());
        app.stop();
        // The same hash after the start shows the file was reported and never rewritten.
        QCOMPARE(fileHash(DataPaths::parametersFile()), before);
    }

    void localParameters_failures_data()
    {
        QTest::addColumn<QStringList>("statements");
        // Both rows lack a usable Geral row: one has no Geral table, the other an empty one.
        QTest::newRow("no Geral table") << QStringList{
            "CREATE TABLE Rede (ID INTEGER PRIMARY KEY AUTOINCREMENT, Endereco VARCHAR(30))"};
        QTest::newRow("Geral without a row")
            << QStringList{"CREATE TABLE Rede (ID INTEGER PRIMARY KEY AUTOINCREMENT, Endereco VARCHAR(30))",
                           "CREATE TABLE Geral (ID INTEGER PRIMARY KEY AUTOINCREMENT, ID_Rede_Padrao Integer)"};
    }

    void localParameters_failures()
    {
        QFETCH(QStringList, statements);
        AppFixture app;
        writeParameters(statements);
        app.start();
        // Without a profile the store block fails too: the status keeps the
        // cause, the log has both failures with their reasons.
        const QString log = app.find<QPlainTextEdit>(QStringLiteral("MmLog"))->toPlainText();
        QVERIFY2(log.contains(QStringLiteral(" - Erro ao conectar aos parametros local!")), qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral(" - Erro ao conectar ao sql server!")), qPrintable(log));
        // Both failures are logged once each, and no message gets "Erro" twice.
        QVERIFY2(!log.contains(QStringLiteral("Erro Erro")), qPrintable(log));
        QCOMPARE(labelText(app, "LblStatus"), QStringLiteral("Erro ao conectar aos parametros local!"));
        // The long status keeps the design's right edge, inside the window.
        const QRect status = app.find<QLabel>(QStringLiteral("LblStatus"))->geometry();
        // The long status text must stay inside the form's width.
        QVERIFY2(status.left() >= 0 && status.right() < app.form().width(),
                 qPrintable(QStringLiteral("%1..%2").arg(status.left()).arg(status.right())));
        QVERIFY(!app.form().session().Ping_OK);
        QVERIFY(!app.find<QWidget>(QStringLiteral("PnlLogin"))->isVisible());
        // Without a usable profile the branch and terminal stay empty.
        QCOMPARE(app.form().session().Cod_Filial, QString());
        QCOMPARE(labelText(app, "PnlTerminal"), QString());
        QVERIFY(app.form().isVisible());
    }

    void redeLackingColumns_getsExactlyTheMissingOnes()
    {
        AppFixture app;
        // A Rede table lacking columns: its two columns stay in place and the start adds only the
        // missing ones after them.
        writeParameters(
            {"CREATE TABLE Rede (ID INTEGER PRIMARY KEY AUTOINCREMENT, Endereco VARCHAR(30), Usuario VARCHAR(10))",
             "CREATE TABLE Geral (ID INTEGER PRIMARY KEY AUTOINCREMENT, ID_Rede_Padrao Integer)",
             "INSERT INTO Geral (ID_Rede_Padrao) VALUES (4)",
             "INSERT INTO Rede (ID, Endereco, Usuario) VALUES (4, 'servidor', 'sa')"});
        app.start();
        QCOMPARE(localColumns(QStringLiteral("Rede")),
                 (QStringList{"ID", "Endereco", "Usuario", "Instancia_Porta", "Senha", "Nome_Banco", "Cod_Filial",
                              "Cod_Terminal"}));
        // With only Endereco set, the server name is Endereco followed by a backslash and nothing
        // after it.
        QCOMPARE(app.form().session().Servidor, QStringLiteral("servidor\\"));
        // An empty terminal code still gets its prefix.
        QCOMPARE(labelText(app, "PnlTerminal"), QStringLiteral("TERMINAL : "));
    }

    void redeMissing_isCreatedAndTheProgramEnds()
    {
        AppFixture app;
        // Geral without a Rede table: the start creates Rede, says so and asks the program to end.
        writeParameters({"CREATE TABLE Geral (ID INTEGER PRIMARY KEY AUTOINCREMENT, ID_Rede_Padrao Integer)",
                         "INSERT INTO Geral (ID_Rede_Padrao) VALUES (1)"});
        FrmPrincipal &form = app.start();
        QCOMPARE(app.messages().texts().value(0), QStringLiteral("Tabela Rede Criada com Sucesso!"));
        QVERIFY(form.endRequested());
        QCOMPARE(localColumns(QStringLiteral("Rede")),
                 (QStringList{"ID", "Endereco", "Instancia_Porta", "Usuario", "Senha", "Nome_Banco", "Cod_Filial",
                              "Cod_Terminal"}));
        // The default profile row went into the columns that mean its values;
        // its password comes from the settings.
        QCOMPARE(form.session().Servidor, QStringLiteral("localhost\\XmxjavgzBmyhoik1"));
        QCOMPARE(form.session().Usuario, QStringLiteral("sa"));
        QCOMPARE(form.session().Senha, QStringLiteral("Pruvo947"));
        QCOMPARE(form.session().Cod_Filial, QStringLiteral("1"));
        // QTRY_VERIFY polls until the form has hidden itself.
        QTRY_VERIFY(!form.isVisible());

        // The next start finds the table and says nothing.
        app.messages().clear();
        app.start();
        // The message comes only on the start that creates the table.
        QVERIFY(!app.messages().texts().contains(QStringLiteral("Tabela Rede Criada com Sucesso!")));
        QVERIFY(!app.form().endRequested());
    }

    void readOnlyParameters_areUsedAsTheyAre()
    {
        AppFixture app;
        app.start();
        app.stop();
        // Read-only for everyone: the start must use the file without writing to it, which the
        // hash comparison proves.
        QFile::setPermissions(DataPaths::parametersFile(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        const QByteArray before = fileHash(DataPaths::parametersFile());
        FrmPrincipal &form = app.start();
        QCOMPARE(labelText(app, "LblStatus"), QStringLiteral("Conectado"));
        QCOMPARE(form.session().Cod_Terminal, QStringLiteral("7"));
        app.stop();
        QCOMPARE(fileHash(DataPaths::parametersFile()), before);
    }

    void profileEditor_postsToTheFileForTheNextStart()
    {
        AppFixture app;
        FrmPrincipal &form = app.start();
        auto *terminal = app.find<QLineEdit>(QStringLiteral("DBEdit6"));
        auto *filial1 = app.find<QLineEdit>(QStringLiteral("DBEdit7"));
        auto *filial2 = app.find<QLineEdit>(QStringLiteral("DBEdit8"));
        auto *senha = app.find<QLineEdit>(QStringLiteral("DBEdit5"));
        QCOMPARE(terminal->text(), QStringLiteral("7"));
        QCOMPARE(senha->echoMode(), QLineEdit::Password);
        // Edit makes the fields writable; setting DBEdit8 also shows in DBEdit7, as the comparison
        // below checks.
        app.find<QPushButton>(QStringLiteral("DBNavigator1Edit"))->click();
        terminal->setText(QStringLiteral("9"));
        filial2->setText(QStringLiteral("2"));
        QCOMPARE(filial1->text(), QStringLiteral("2"));
        app.find<QPushButton>(QStringLiteral("DBNavigator1Post"))->click();
        // The running session keeps what it read at start.
        QCOMPARE(form.session().Cod_Terminal, QStringLiteral("7"));
        app.start();
        // A new start reads the posted values from the file.
        QCOMPARE(app.form().session().Cod_Terminal, QStringLiteral("9"));
        QCOMPARE(app.form().session().Cod_Filial, QStringLiteral("2"));

        // Cancel leaves the file as it was.
        app.find<QPushButton>(QStringLiteral("DBNavigator1Edit"))->click();
        app.find<QLineEdit>(QStringLiteral("DBEdit6"))->setText(QStringLiteral("3"));
        // Cancel brings the field back to the posted value, and the file keeps it.
        app.find<QPushButton>(QStringLiteral("DBNavigator1Cancel"))->click();
        QCOMPARE(app.find<QLineEdit>(QStringLiteral("DBEdit6"))->text(), QStringLiteral("9"));
        app.start();
        QCOMPARE(app.form().session().Cod_Terminal, QStringLiteral("9"));
    }

    void keysAndPanels()
    {
        AppFixture app;
        FrmPrincipal &form = app.start();
        auto *about = app.find<QWidget>(QStringLiteral("PnlSobre"));
        app.find<QPushButton>(QStringLiteral("BitBtn5"))->click();
        // Two clicks still leave the panel shown and only one panel exists, so a second click
        // neither hides it nor adds another.
        app.find<QPushButton>(QStringLiteral("BitBtn5"))->click();
        QVERIFY(about->isVisible());
        QCOMPARE(about->pos(), QPoint(17, 219));
        QCOMPARE(form.findChildren<QWidget *>(QStringLiteral("PnlSobre")).size(), 1);
        app.find<QPushButton>(QStringLiteral("BitBtn6"))->click();
        QVERIFY(!about->isVisible());

        // F3 from the code field moves to the observation: the lookup runs.
        auto *code = app.find<QLineEdit>(QStringLiteral("EdtCodUsuario"));
        // An unknown code followed by F3 moves focus to the observation field and shows the
        // not-found text.
        QTest::keyClicks(code, QStringLiteral("99"));
        QTest::keyClick(code, Qt::Key_F3);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("EdtObs"));
        QCOMPARE(labelText(app, "LblNomeLogin"), QStringLiteral("Usuario não encontrado!"));

        // Escape minimizes the form; after it is restored and active again, F11 does the same.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(form.isMinimized());
        form.showNormal();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F11);
        QTRY_VERIFY(form.isMinimized());
    }

    void startWithTheSystem()
    {
        AppFixture app;
        app.start();
        app.find<QPushButton>(QStringLiteral("SpeedButton3"))->click();
        // Two clicks still leave one Exec= line in the entry, and the entry names this test's
        // executable.
        app.find<QPushButton>(QStringLiteral("SpeedButton3"))->click();
        QFile entry(Platform::autostartLocation());
        QVERIFY(entry.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(entry.readAll());
        entry.close();
        QCOMPARE(text.count(QStringLiteral("Exec=")), 1);
        QVERIFY(text.contains(QApplication::applicationFilePath()));
        app.find<QPushButton>(QStringLiteral("SpeedButton4"))->click();
        QVERIFY(!QFile::exists(Platform::autostartLocation()));
        // Removing an entry that is already gone still gives the message; every click, of either
        // button, adds one message, so there are four.
        app.find<QPushButton>(QStringLiteral("SpeedButton4"))->click();
        QCOMPARE(app.messages().texts(),
                 (QStringList{"Colocado na Inicialização via Registro!", "Colocado na Inicialização via Registro!",
                              "Excluido da inicialização!", "Excluido da inicialização!"}));
    }
};

// QTEST_MAIN supplies main for the test object; the included moc file holds its meta-object code.
QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
