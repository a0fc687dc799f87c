// Bad parameters files: the start-up shows why on the screen it leaves the
// operator on, leaves a file with content for a person to inspect, repairs
// a file that holds nothing, and lets the profile be put right from
// "Configurações" whenever the file can hold a profile row.
#include "support/AppFixture.h"

#include "app/Application.h"
#include "platform/DataPaths.h"
#include "storage/LocalParametersTemplate.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>

namespace {

// The status text expected when the local parameters file cannot be used. The reason label must
// begin with it.
const QString kLocalFailure = QStringLiteral("Erro ao conectar aos parametros local!");

// Reads the whole parameters file; an empty array comes back if it cannot be opened.
QByteArray fileBytes()
{
    QFile f(DataPaths::parametersFile());
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void writeBytes(const QByteArray &bytes)
{
    QFile f(DataPaths::parametersFile());
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Opens the parameters file directly with QSQLITE under its own connection name. The inner block
// destroys db and q before removeDatabase, which needs no live handle to that connection. Each
// statement's SQL error is shown if it fails.
void runOnParameters(const QStringList &statements)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("hand"));
        db.setDatabaseName(DataPaths::parametersFile());
        QVERIFY(db.open());
        QSqlQuery q(db);
        for (const QString &s : statements)
            QVERIFY2(q.exec(s), qPrintable(s + QStringLiteral(": ") + q.lastError().text()));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("hand"));
}

// Spoils the fixture's good file the way the row names.
void spoil(const QString &how)
{
    // Names with no match leave the file untouched.
    if (how == QLatin1String("empty")) {
        writeBytes({});
    } else if (how == QLatin1String("truncated")) {
        // Keeps only the first 5000 bytes, which the expected reason says SQLite reads as
        // malformed.
        writeBytes(fileBytes().left(5000));
    } else if (how == QLatin1String("random")) {
        QByteArray noise(16384, '\0');
        // A fixed seed writes the same 16 KiB on every run.
        QRandomGenerator rng(11);
        for (char &c : noise)
            c = char(rng.bounded(256));
        writeBytes(noise);
    } else if (how == QLatin1String("no Geral")) {
        runOnParameters({QStringLiteral("DROP TABLE Geral")});
    } else if (how == QLatin1String("Geral without its column")) {
        // Geral is rebuilt without ID_Rede_Padrao but still holds one row.
        runOnParameters({QStringLiteral("DROP TABLE Geral"),
                         QStringLiteral("CREATE TABLE Geral (ID INTEGER PRIMARY KEY AUTOINCREMENT, Servidor BOOLEAN)"),
                         QStringLiteral("INSERT INTO Geral (Servidor) VALUES (0)")});
    } else if (how == QLatin1String("NULL row")) {
        runOnParameters({QStringLiteral("UPDATE Geral SET ID_Rede_Padrao = NULL")});
    }
}

} // namespace

class ParametersFaultsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Application set-up runs once for the whole test case, before any fixture is built.
    void initTestCase() { Application::setUp(); }

    // The rows split into two groups. In the truncated and random files SQLite itself rejects the
    // file, and no "Editar" is offered. Schema or row faults are shown but stay editable. The
    // empty file is repaired instead.
    void badFile_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("reason"); // on the screen; empty: repaired
        QTest::addColumn<bool>("editable");  // "Editar" offered
        QTest::newRow("0 bytes") << QStringLiteral("empty") << QString() << true;
        QTest::newRow("truncated") << QStringLiteral("truncated") << QStringLiteral("malformed") << false;
        QTest::newRow("random bytes") << QStringLiteral("random") << QStringLiteral("file is not a database") << false;
        QTest::newRow("no Geral table") << QStringLiteral("no Geral") << QStringLiteral("no such table: Geral") << true;
        QTest::newRow("Geral without ID_Rede_Padrao")
            << QStringLiteral("Geral without its column") << QStringLiteral("no such column: ID_Rede_Padrao") << true;
        QTest::newRow("NULL row") << QStringLiteral("NULL row") << QStringLiteral("Perfil de rede inválido") << true;
    }

    void badFile()
    {
        QFETCH(QString, how);
        QFETCH(QString, reason);
        QFETCH(bool, editable);
        AppFixture app;
        spoil(how);
        // Taken after spoiling, so the end of the test can prove start-up left a file with content
        // byte for byte as it found it.
        const QByteArray before = fileBytes();

        FrmPrincipal &form = app.start();
        auto *status = control<QLabel>(form, "LblStatus");
        auto *shown = control<QLabel>(form, "LblMotivoFalha");
        QCOMPARE(control<QPushButton>(form, "DBNavigator1Edit")->isEnabled(), editable);
        // Repaired case: no failure status, and after stopping, the file equals the template's
        // bytes.
        if (reason.isEmpty()) {
            QVERIFY(status->text() != kLocalFailure);
            app.stop();
            QCOMPARE(fileBytes(), LocalParametersTemplate::bytes());
            return;
        }
        QCOMPARE(status->text(), kLocalFailure);
        // Left on "Configurações", where the reason is.
        QCOMPARE(control<QTabWidget>(form, "PageControl1")->currentWidget()->objectName(),
                 QStringLiteral("TabParametros"));
        QVERIFY(shown->isVisible());
        QVERIFY2(shown->text().startsWith(kLocalFailure), qPrintable(shown->text()));
        QVERIFY2(shown->text().contains(reason), qPrintable(shown->text()));
        // The label's right edge must stay below 320 pixels, with word wrap on, so a long SQLite
        // message breaks into lines within that width.
        QVERIFY(shown->geometry().right() < 320 && shown->wordWrap());
        app.stop();
        QCOMPARE(fileBytes(), before);
    }

    void profileFixedFromConfiguracoes_isUsedAtTheNextStart_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("no Geral table") << QStringLiteral("no Geral");
        QTest::newRow("Geral without ID_Rede_Padrao") << QStringLiteral("Geral without its column");
        QTest::newRow("NULL row") << QStringLiteral("NULL row");
    }

    void profileFixedFromConfiguracoes_isUsedAtTheNextStart()
    {
        QFETCH(QString, how);
        AppFixture app;
        spoil(how);
        FrmPrincipal &form = app.start();
        QCOMPARE(control<QLabel>(form, "LblStatus")->text(), kLocalFailure);
        // The file's only profile row is the one offered.
        QCOMPARE(control<QLineEdit>(form, "DBEdit6")->text(), QStringLiteral("7"));
        control<QPushButton>(form, "DBNavigator1Edit")->click();
        control<QLineEdit>(form, "DBEdit6")->setText(QStringLiteral("8"));
        control<QPushButton>(form, "DBNavigator1Post")->click();
        // Posting the edit must raise no message for the operator.
        QVERIFY(app.messages().texts().isEmpty());

        // The same fixture starts again on the file the edit just wrote, and the fixed terminal
        // code "8" is used to connect.
        FrmPrincipal &again = app.start();
        QCOMPARE(control<QLabel>(again, "LblStatus")->text(), QStringLiteral("Conectado"));
        QCOMPARE(again.session().Cod_Terminal, QStringLiteral("8"));
        QVERIFY(!control<QLabel>(again, "LblMotivoFalha")->isVisible());
    }
};

QTEST_MAIN(ParametersFaultsTest)
#include "tst_parameters_faults.moc"
