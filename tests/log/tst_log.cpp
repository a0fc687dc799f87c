// The log file: a day at the counter leaves its lines and no password; the
// file rotates at its cap keeping the newest lines; any thread may write.
#include "support/AppFixture.h"
#include "support/ObservedEngine.h"

#include "app/Application.h"
#include "platform/Platform.h"
#include "ui/Log.h"
#include "ui/Widgets.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

// An empty string when the file cannot be opened, so a missing log fails the contains checks that
// follow.
QString readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Serves one unsigned information file for every request: the module must
// refuse it.
class UnsignedUpdateServer : public QTcpServer {
public:
    UnsignedUpdateServer()
    {
        // Listens on the loopback address at a port the system picks; folder() reads it back.
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    // Answers only once a read contains the blank line that ends the request
                    // headers.
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    // An information file with fields but no signature, sent with a Content-Length
                    // taken from its size, after which the server closes the connection.
                    const QByteArray body = "FileName=marvendo\nVersion=V. 9.9.9.9\nSize=1000\nPkgSize=500\n"
                                            "Datetime=1234\nInformations:\nNova versao\n";
                    socket->write("HTTP/1.0 200 OK\r\nContent-Length: " + QByteArray::number(body.size())
                                  + "\r\nConnection: close\r\n\r\n" + body);
                    socket->disconnectFromHost();
                });
        });
    }
    QString folder() const { return QStringLiteral("http://127.0.0.1:%1/atualizacoes/").arg(serverPort()); }
};

// Each scenario is one row of counterEvent_leavesItsLine and picks its branch of the switch.
enum Scenario { FailedSignIn, SignInAndOut, Finalization, PrintFailure, LinkLostAndBack, UpdateRefused };

// Every password typed or stored in these tests; the log file must contain none of them.
const QString operatorPassword = QStringLiteral("Abc12");
const QString wrongPassword = QStringLiteral("Errada99");
const QString profilePassword = QStringLiteral("PerfilSecreto7");

// JOAO (code 12) on terminal 7 of branch 1, the file log in its data folder.
struct Terminal : AppFixture {
    // A null printer is bound as an empty text because a null QString would bind as SQL NULL; the
    // profile password is stored so that it too can be checked absent from the log.
    explicit Terminal(const QString &printer, bool preview, const QString &updateServer)
    {
        sql(QStringLiteral("INSERT INTO QN_Parametros_Impressoras (Ordem_Filial, Computador, Impressora_Agrupamento, "
                           "Exibe_Preview) VALUES (11, :pc, :printer, :preview)"),
            {{QStringLiteral(":pc"), Platform::computerName()},
             {QStringLiteral(":printer"), printer.isNull() ? QStringLiteral("") : printer}, // a null text is NULL
             {QStringLiteral(":preview"), preview ? 1 : 0}});
        setSetting(QStringLiteral("Update/Server"), updateServer);
        setProfile(QStringLiteral("Senha"), profilePassword);
        Log::openFile(logFile());
    }
    // Previews are closed before the log, so any line they write still reaches the file.
    ~Terminal()
    {
        for (auto *w : QApplication::topLevelWidgets())
            if (qobject_cast<QPrintPreviewDialog *>(w))
                w->close();
        Log::closeFile();
    }
    QString logFile() const { return dataRoot() + QStringLiteral("marvendo.log"); }
    // Goes through the operator's path: the sale, F5, a tick to list it, then the click on the
    // panel.
    void finalize(int sequencia)
    {
        Sale s;
        s.sequencia = sequencia;
        addSale(s);
        activate();
        QTest::keyClick(form().windowHandle(), Qt::Key_F5);
        tick();
        Q_EMIT control<ClickLabel>(form(), "PnlAguardando")->clicked();
    }
};

} // namespace

class LogTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Application::setUp(); }
    // Closes the log after every test, even one that failed early, so the next test opens its own
    // file.
    void cleanup() { Log::closeFile(); }

    void counterEvent_leavesItsLine_data()
    {
        QTest::addColumn<int>("scenario");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("failed sign-in") << int(FailedSignIn)
                                        << QStringList{QStringLiteral(" - Mensagem: Senha incorreta!")};
        QTest::newRow("sign-in and sign-out")
            << int(SignInAndOut)
            << QStringList{QStringLiteral(" - Entrada do operador 12-JOAO"), QStringLiteral(" - Saída do operador 12")};
        QTest::newRow("finalization") << int(Finalization)
                                      << QStringList{QStringLiteral(" - Agrupamento 1 gravado: sequências 100"),
                                                     QStringLiteral(
                                                         " - Agrupamento 1: relatório mostrado na pré-visualização")};
        QTest::newRow("print failure")
            << int(PrintFailure)
            << QStringList{
                   QStringLiteral(" - Agrupamento 1 gravado: sequências 100"),
                   QStringLiteral(" - Erro Agrupamento 1: a impressão falhou: A impressora de agrupamento "
                                  "\"Marvendo-Ausente\""),
                   QStringLiteral(" - Erro O agrupamento 1 foi gravado, mas a impressão falhou: / A impressora")};
        QTest::newRow("lost link and its return") << int(LinkLostAndBack)
                                                  << QStringList{QStringLiteral(" - Erro de conexão com o banco: "),
                                                                 QStringLiteral(" - Reconectado ao banco")};
        QTest::newRow("update refused")
            << int(UpdateRefused)
            << QStringList{QStringLiteral(" - Erro Atualização: arquivo de controle recusado: "),
                           QStringLiteral(" - Atualização: O arquivo de controle da atualização não é válido.")};
    }
    void counterEvent_leavesItsLine()
    {
        QFETCH(int, scenario);
        QFETCH(QStringList, lines);
        // The print-failure row names a printer that does not exist and turns the preview off, so
        // the report goes to that printer and fails; the other rows use the preview.
        const bool failingPrinter = scenario == PrintFailure;
        UnsignedUpdateServer updates;
        Terminal t(failingPrinter ? QStringLiteral("Marvendo-Ausente") : QString(), !failingPrinter, updates.folder());
        FrmPrincipal &form = t.start();
        switch (Scenario(scenario)) {
        case FailedSignIn:
            t.signIn(QStringLiteral("12"), wrongPassword);
            QCOMPARE(t.messages().texts(), QStringList{QStringLiteral("Senha incorreta!")});
            break;
        case SignInAndOut:
            t.signIn(QStringLiteral("12"), operatorPassword);
            t.activate();
            QTest::keyClick(form.windowHandle(), Qt::Key_F6);
            QVERIFY(control<QWidget>(form, "PnlLogin")->isVisible());
            break;
        case Finalization:
        case PrintFailure:
            t.signIn(QStringLiteral("12"), operatorPassword);
            t.finalize(100);
            QCOMPARE(t.scalar(QStringLiteral("SELECT COUNT(*) FROM QN_Agrupamento_Sequencias")).toInt(), 1);
            QCOMPARE(t.messages().texts().size(), failingPrinter ? 1 : 0);
            break;
        case LinkLostAndBack: {
            t.signIn(QStringLiteral("12"), operatorPassword);
            ObservedEngine &store = t.observeStore();
            t.activate();
            QTest::keyClick(form.windowHandle(), Qt::Key_F5);
            store.dropLinkNow();
            t.tick();
            QCOMPARE(store.opens(), 2);
            break;
        }
        case UpdateRefused:
            t.signIn(QStringLiteral("12"), operatorPassword);
            // The update check runs after sign-in over the network; the progress bar's tooltip
            // gets text once the refusal is reported, waited for up to 10 seconds.
            QTRY_VERIFY_WITH_TIMEOUT(!control<QProgressBar>(form, "ProgressBar1")->toolTip().isEmpty(), 10000);
            break;
        }
        // Read before stop(), while the form still exists.
        const QStringList memo = control<QPlainTextEdit>(form, "MmLog")->toPlainText().split(QLatin1Char('\n'));
        t.stop();
        // The log is closed before reading, so every line is in the file.
        Log::closeFile();

        const QString file = readText(t.logFile());
        for (const QString &expected : lines)
            QVERIFY2(file.contains(expected), qPrintable(expected + QStringLiteral("\n---\n") + file));
        for (const QString &secret : {operatorPassword, wrongPassword, profilePassword})
            QVERIFY2(!file.contains(secret), qPrintable(secret));
        // The "Log" tab shows the very lines the file got.
        for (const QString &line : memo)
            QVERIFY2(file.contains(line), qPrintable(line));
        // Every line starts with a day/month/year date, a time, " - " and a non-space character.
        static const QRegularExpression shape(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d - \\S"));
        for (const QString &line : file.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            QVERIFY2(shape.match(line).hasMatch(), qPrintable(line));
    }

    void connectionPassword_isMasked_data()
    {
        QTest::addColumn<QString>("text");
        // Each text must lose its password to "=***": a plain key, a braced value holding a
        // semicolon that must not cut the mask short, a lower-case key at the end with no
        // semicolon, and the Password keyword with spaces around "=".
        QTest::newRow("plain") << "[FreeTDS] DRIVER={FreeTDS};SERVER=loja,1433;UID=sa;PWD=Segredo1;DATABASE=Loja;";
        QTest::newRow("braced with a semicolon") << "UID=sa;PWD={Seg;redo1};DATABASE=Loja";
        QTest::newRow("lower case, last") << "uid=sa;pwd=Segredo1";
        QTest::newRow("Password keyword") << "Server=x;Password = Segredo1;";
    }
    void connectionPassword_isMasked()
    {
        QFETCH(QString, text);
        QTemporaryDir dir;
        Log::openFile(dir.filePath(QStringLiteral("marvendo.log")));
        Log::error(text);
        Log::closeFile();
        const QString file = readText(dir.filePath(QStringLiteral("marvendo.log")));
        QVERIFY2(file.contains(QStringLiteral("=***")), qPrintable(file));
        QVERIFY2(!file.contains(QStringLiteral("Segredo1")) && !file.contains(QStringLiteral("redo1")),
                 qPrintable(file));
    }

    void rotation_keepsTheNewestLines()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("marvendo.log"));
        const qint64 cap = 2000;
        // A 2000-byte cap with three rotated files; 500 lines of "linha NNNN" overflow all four
        // files, so the oldest lines are dropped.
        Log::openFile(path, cap, 3);
        for (int i = 1; i <= 500; ++i)
            Log::info(QStringLiteral("linha %1").arg(i, 4, 10, QLatin1Char('0')));
        Log::closeFile();

        // Only three rotated files are kept; no fourth one appears.
        QVERIFY(!QFile::exists(path + QStringLiteral(".4")));
        QString kept;
        // Read from the oldest rotated file to the current one, so the numbers should rise by one
        // throughout.
        for (const QString &file :
             {path + QStringLiteral(".3"), path + QStringLiteral(".2"), path + QStringLiteral(".1"), path}) {
            QVERIFY2(QFile::exists(file), qPrintable(file));
            QVERIFY(QFileInfo(file).size() <= cap);
            kept += readText(file);
        }
        // Oldest first, no gap, ending with the last line; the oldest gone.
        static const QRegularExpression number(QStringLiteral("linha (\\d{4})$"), QRegularExpression::MultilineOption);
        QList<int> numbers;
        for (auto it = number.globalMatch(kept); it.hasNext();)
            numbers << it.next().captured(1).toInt();
        QVERIFY(numbers.size() > 150);
        QCOMPARE(numbers.last(), 500);
        QVERIFY(numbers.first() > 1);
        // Consecutive numbers show that no line is lost at a rotation.
        for (int i = 1; i < numbers.size(); ++i)
            QCOMPARE(numbers.at(i), numbers.at(i - 1) + 1);
    }

    void threads_writeWholeLines()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("marvendo.log"));
        Log::openFile(path, 1024 * 1024, 3);
        QList<QThread *> threads;
        for (int t = 0; t < 4; ++t)
            threads << QThread::create([t] {
                for (int n = 0; n < 250; ++n)
                    Log::warning(QStringLiteral("fio %1 linha %2").arg(t).arg(n));
            });
        for (QThread *thread : threads)
            thread->start();
        for (QThread *thread : threads) {
            QVERIFY(thread->wait(30000));
            delete thread;
        }
        // Routes Qt's own messages into the log, which adds the 1001st line.
        Log::installMessageHandler();
        qWarning("aviso do Qt");
        Log::closeFile();

        const QStringList lines = readText(path).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 1001);
        // A whole line has the date, the time, " - Aviso" and one thread's text, with nothing from
        // another line mixed in.
        static const QRegularExpression whole(QStringLiteral("^\\S+ \\S+ - Aviso fio \\d linha \\d+$"));
        for (int i = 0; i < 1000; ++i)
            QVERIFY2(whole.match(lines.at(i)).hasMatch(), qPrintable(lines.at(i)));
        QVERIFY2(lines.last().endsWith(QStringLiteral(" - Aviso Qt: aviso do Qt")), qPrintable(lines.last()));
    }
};

QTEST_MAIN(LogTest)
#include "tst_log.moc"
