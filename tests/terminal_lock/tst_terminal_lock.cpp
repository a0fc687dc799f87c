// One program per terminal: while the module runs on a terminal's data
// folder, a second start says so and ends without touching anything; once
// the first one is gone (killed), the next start takes the terminal over and
// clears what the dead run left: its register row and its report files.
#include "support/AppFixture.h"

#include "app/Application.h"
#include "ui/Widgets.h"
#include "platform/DataPaths.h"
#include "platform/Platform.h"
#include "platform/ProcessLock.h"
#include "signin/TerminalRegister.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

class TerminalLockTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Application::setUp(); }

    // What a crash or a power cut leaves (an empty file, a file naming a
    // process) never holds the terminal without the lock itself; and the lock
    // and QLockFile, which an earlier version took, each see the other held.
    void lockFile_onlyTheLockHolds_andEarlierVersionsSeeIt()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Terminal.lock"));
        const QByteArray naming = QByteArray::number(QCoreApplication::applicationPid()) + "\nmarvendo\n"
                                  + QSysInfo::machineHostName().toUtf8() + "\n";
        for (const QByteArray &left : {QByteArray(), naming}) {
            {
                QFile f(path);
                QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                f.write(left);
            }
            ProcessLock lock(path);
            QVERIFY(lock.tryLock());
            ProcessLock second(path);
            QVERIFY(!second.tryLock());
            QLockFile older(path);
            older.setStaleLockTime(0);
            QVERIFY(!older.tryLock(0));
            qint64 pid = 0;
            QVERIFY(older.getLockInfo(&pid, nullptr, nullptr));
            QCOMPARE(pid, QCoreApplication::applicationPid());
        }
        QVERIFY(QFile::remove(path));
        QLockFile older(path);
        older.setStaleLockTime(0);
        QVERIFY(older.tryLock(0));
        ProcessLock lock(path);
        QVERIFY(!lock.tryLock());
        older.unlock();
        QVERIFY(lock.tryLock());
    }

    void secondProgram_endsWhileTheFirstRuns_thenTakesOverAfterItsDeath()
    {
        AppFixture app;
        app.start(); // provisions the module's tables
        app.stop();
        // What a run that died signed in leaves behind: its row carries the
        // stamp its start-up kept in the data folder.
        const auto stampOnFile = [] {
            QFile f(DataPaths::root() + QStringLiteral("Terminal.stamp"));
            return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll().trimmed()) : QString();
        };
        const auto leftover = [&app, &stampOnFile] {
            const QString stamp = stampOnFile();
            app.sql(QStringLiteral("INSERT INTO QN_Terminais (Cod_Terminal, Status_Terminal, Cod_Usuario, Cod_Filial, "
                                   "Computador, Instancia) VALUES (7, 1, 12, 1, :c, :i)"),
                    {{QStringLiteral(":c"), Platform::computerName().left(60)}, {QStringLiteral(":i"), stamp}});
            return !stamp.isEmpty();
        };
        // The first program removes it once its start-up, and so its
        // clean-up, is over.
        QVERIFY(leftover());
        const QString inProcessStamp = stampOnFile();
        QProcess first;
        first.setProcessChannelMode(QProcess::ForwardedChannels);
        first.start(QStringLiteral(MARVENDO_PROGRAM), {});
        QVERIFY(first.waitForStarted());
        // The first program holds the lock once its window has started (read,
        // never taken here: a probe holding it would turn the first away).
        QTRY_VERIFY_WITH_TIMEOUT(
            [&first] {
                QLockFile lock(DataPaths::terminalLockFile());
                qint64 pid = 0;
                return lock.getLockInfo(&pid, nullptr, nullptr) && pid == first.processId();
            }(),
            30000);
        QTRY_COMPARE_WITH_TIMEOUT(app.scalar(QStringLiteral("SELECT COUNT(*) FROM QN_Terminais")).toInt(), 0, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(stampOnFile() != inProcessStamp, 30000);

        // And what the first program leaves when it dies signed in.
        QVERIFY(leftover());
        QDir().mkpath(DataPaths::reportTempFolder());
        const QString spool = DataPaths::reportTempFolder() + QStringLiteral("cups-spool-of-a-crash");
        {
            QFile f(spool);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("MARIA DA SILVA, CPF 123");
        }
        const QString spoolFolder = DataPaths::reportTempFolder() + QStringLiteral("job-7/");
        QVERIFY(QDir().mkpath(spoolFolder));
        QVERIFY(QFile(spoolFolder + QStringLiteral("page-1")).open(QIODevice::WriteOnly));
        QFile::setPermissions(DataPaths::reportTempFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                                 | QFile::ReadGroup | QFile::ExeGroup);

        FrmPrincipal &second = app.start();
        QVERIFY(second.endRequested());
        QVERIFY2(app.messages().texts().join(QString()).contains(QStringLiteral("Este terminal já está aberto")),
                 qPrintable(app.messages().texts().join(QLatin1Char('|'))));
        QVERIFY(!second.session().Ping_OK); // it did not connect
        QVERIFY(QFile::exists(spool));      // only the holder clears
        QCOMPARE(app.scalar(QStringLiteral("SELECT COUNT(*) FROM QN_Terminais")).toInt(), 1);
        app.stop();

        first.kill();
        QVERIFY(first.waitForFinished(10000));
        app.messages().clear();
        FrmPrincipal &taken = app.start();
        QVERIFY(!taken.endRequested());
        QVERIFY(taken.session().Ping_OK);
        QVERIFY(app.messages().texts().isEmpty());
        QVERIFY(!QFile::exists(spool));
        QVERIFY(!QFile::exists(spoolFolder));
        // The folder stays, for the owner alone.
        QCOMPARE(QFileInfo(DataPaths::reportTempFolder()).permissions()
                     & (QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther),
                 QFileDevice::Permissions());
        QCOMPARE(app.scalar(QStringLiteral("SELECT COUNT(*) FROM QN_Terminais WHERE Cod_Terminal = 7")).toInt(), 0);
    }

    // Two data folders set to terminal 7 on one store, as two computers
    // would be: neither start nor sign-out takes the other's row, and the
    // person is told that the number is used twice.
    void twoDataFolders_sameTerminalNumber_keepEachOthersRow()
    {
        AppFixture first;
        const auto rows = [&first] {
            return first.scalar(QStringLiteral("SELECT COUNT(*) FROM QN_Terminais WHERE Cod_Terminal = 7")).toInt();
        };
        first.start();
        first.signIn(QStringLiteral("12"), QStringLiteral("Abc12"));
        QCOMPARE(rows(), 1);
        const QString firstStamp = first.form().session().Instancia_Terminal;
        QVERIFY(!firstStamp.isEmpty());
        first.stop(); // gone from this process; its row stands for a program still running
        {
            AppFixture second;
            second.setSetting(QStringLiteral("Store/EmbeddedFile"), first.storePath());
            FrmPrincipal &form = second.start();
            QVERIFY(form.session().Ping_OK);
            // Either fixture's answerer may have taken the box.
            const QString said = (first.messages().texts() + second.messages().texts()).join(QLatin1Char('|'));
            QVERIFY2(said.contains(QStringLiteral("O terminal 7 já está registrado no computador "))
                         && said.contains(QStringLiteral("Dois computadores usam o mesmo número de terminal")),
                     qPrintable(said));
            QCOMPARE(rows(), 1);

            second.signIn(QStringLiteral("12"), QStringLiteral("Abc12"));
            QCOMPARE(rows(), 2);
            Q_EMIT control<ClickLabel>(form, "PnlDeslogar")->clicked();
            QCOMPARE(rows(), 1);
            QCOMPARE(first.scalar(QStringLiteral("SELECT Instancia FROM QN_Terminais")).toString(), firstStamp);
        }
        // The first folder's next run knows the row as its own, left behind.
        first.messages().clear();
        first.start();
        QCOMPARE(first.messages().texts(), QStringList());
        QCOMPARE(rows(), 0);
    }

    // Which rows of the terminal number a start takes for its own data
    // folder's, left by a run that ended without closing.
    void register_tellsLeftRowsFromOthers_data()
    {
        QTest::addColumn<QString>("instancia");
        QTest::addColumn<QString>("computador");
        QTest::addColumn<QString>("filial");
        QTest::addColumn<QString>("previous"); // the data folder's last stamp
        QTest::addColumn<bool>("stale");
        const struct {
            const char *name, *instancia, *computador, *filial, *previous;
            bool stale;
        } rows[] = {
            {"this folder's last run", "s1", "CAIXA-01", "1", "s1", true},
            {"another folder or computer", "s2", "CAIXA-01", "1", "s1", false},
            {"a copied folder on another computer", "s1", "CAIXA-02", "1", "s1", false},
            {"unstamped, first stamped start", "", "", "1", "", true},
            {"unstamped, another branch", "", "", "2", "", false},
            {"unstamped, folder already stamped", "", "", "1", "s1", false},
        };
        for (const auto &r : rows)
            QTest::newRow(r.name) << QString::fromLatin1(r.instancia) << QString::fromLatin1(r.computador)
                                  << QString::fromLatin1(r.filial) << QString::fromLatin1(r.previous) << r.stale;
    }
    void register_tellsLeftRowsFromOthers()
    {
        QFETCH(QString, instancia);
        QFETCH(QString, computador);
        QFETCH(QString, filial);
        QFETCH(QString, previous);
        QFETCH(bool, stale);
        const TerminalRegister::Row row{QStringLiteral("5"), filial, QStringLiteral("12"), computador, instancia};
        const TerminalRegister::Row mine{QStringLiteral("6"), QStringLiteral("1"), QStringLiteral("12"),
                                         QStringLiteral("CAIXA-01"), QStringLiteral("now")};
        const auto settled = TerminalRegister::settle(
            {row, mine}, {QStringLiteral("now"), previous, QStringLiteral("CAIXA-01"), QStringLiteral("1")});
        QCOMPARE(settled.staleOrdens, stale ? QStringList{QStringLiteral("5")} : QStringList{});
        QCOMPARE(settled.others.size(), stale ? 0 : 1);
    }
};

QTEST_MAIN(TerminalLockTest)
#include "tst_terminal_lock.moc"
