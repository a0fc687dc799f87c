/*
 * Runs the updater program, the module and the publishing tool as real processes on a scratch
 * install folder. stage performs a real accepted check so the stage folder holds what the module
 * leaves; the updater then gets the module's arguments and a process id to wait for, 0 in most
 * tests. Tests inspect the installed executable, the .anterior copy kept beside it, the stage
 * folder and the updater's log. runUpdater can name a step at which the updater is killed, so a
 * second run can show it resumes from there.
 */
#include "tst_update.h"

#include "UpdateScene.h"

#include "app/Application.h"
#include "maintenance/Version.h"
#include "updater/FileSwap.h"
#include "updater/Staging.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QDir>
#include <QLockFile>
#include <QTest>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <csignal>
#endif

namespace {

// The version staged releases announce; a swap is confirmed when the installed executable answers
// --version with it.
const QString newVersion = QStringLiteral("V. 1.4.1.2");

// Stages exe the way the module does: a real check, accepted.
void stage(UpdateScene &scene, const ScriptExe &exe)
{
    scene.publish(exe);
    scene.check(true);
    // Marks the calling test failed if nothing was staged, since every later step expects an
    // executable in the stage folder.
    QVERIFY(QFileInfo::exists(Staging::executable(scene.stageFolder(), scene.installedExe())));
}

// The ten arguments the module passes the updater, in the same order as in
// accept_downloadsStagesAndStartsTheUpdater, but with the log in data/updater.log so these tests
// read a log of their own. Tests with no module to wait for pass pid 0.
QStringList updaterArgs(UpdateScene &scene, qint64 pid)
{
    return {QStringLiteral("--pid"),   QString::number(pid),
            QStringLiteral("--exe"),   scene.installedExe(),
            QStringLiteral("--stage"), scene.stageFolder(),
            QStringLiteral("--key"),   QString::fromLatin1(scene.publicKey()),
            QStringLiteral("--log"),   scene.path(QStringLiteral("data/updater.log"))};
}

// Ends the process by id: TerminateProcess with code 1 on Windows, SIGTERM elsewhere; if the
// process is already gone nothing is reported.
void endProcess(qint64 pid)
{
#ifdef Q_OS_WIN
    if (HANDLE h = OpenProcess(PROCESS_TERMINATE, FALSE, DWORD(pid))) {
        TerminateProcess(h, 1);
        CloseHandle(h);
    }
#else
    ::kill(pid_t(pid), SIGTERM);
#endif
}

// Where the executable that ran before a swap is kept.
QString previous(UpdateScene &scene) { return scene.installedExe() + QStringLiteral(".anterior"); }

// Only the first line of the --version output, trimmed, since the module prints more lines after
// it.
QByteArray versionOf(const QString &program)
{
    return runProgram(program, {QStringLiteral("--version")}).split('\n').value(0).trimmed();
}

// Every entry, hidden ones included, sorted by name, so killedAtEachStep can compare the folder
// with a fixed list.
QStringList installFolder(UpdateScene &scene)
{
    return QDir(QFileInfo(scene.installedExe()).absolutePath())
        .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden, QDir::Name);
}

// Runs the real updater and waits for it; a non-empty killAt goes into MARVENDO_UPDATER_KILL_AT. A
// run longer than 90 s ends the whole test program through qFatal instead of returning a code.
int runUpdater(UpdateScene &scene, qint64 pid, const QByteArray &killAt = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!killAt.isEmpty())
        env.insert(QStringLiteral("MARVENDO_UPDATER_KILL_AT"), QString::fromLatin1(killAt));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(UPDATER_PROGRAM), updaterArgs(scene, pid));
    if (!p.waitForFinished(90000))
        qFatal("the updater did not finish");
    return p.exitCode();
}

QString updaterLog(UpdateScene &scene)
{
    return QString::fromUtf8(readAll(scene.path(QStringLiteral("data/updater.log"))));
}

} // namespace

void UpdaterTest::initTestCase() { Application::setUp(); }

void UpdaterTest::waitsForTheModule_swaps_keepsThePrevious()
{
    UpdateScene scene;
    const QByteArray before = readAll(scene.installedExe());
    stage(scene, {newVersion, 64 * 1024, {}, {}});

    // A module that runs until its input is closed.
    QProcess module;
    // cat runs until its input is closed, so the test decides exactly when the pid the updater
    // waits for ends.
    module.start(QStringLiteral("cat"), {});
    QVERIFY(module.waitForStarted());
    QProcess updater;
    updater.start(QStringLiteral(UPDATER_PROGRAM), updaterArgs(scene, module.processId()));
    QVERIFY(updater.waitForStarted());
    // It holds the folder's lock and waits: nothing swapped while the module runs.
    QTRY_VERIFY(QFileInfo::exists(Staging::updaterLockFile(scene.installedExe())));
    QCOMPARE(updater.state(), QProcess::Running);
    QCOMPARE(readAll(scene.installedExe()), before);
    QVERIFY(!readAll(scene.path(QStringLiteral("data/updater.log"))).contains("O módulo terminou"));

    // Ending cat releases the updater, which then swaps and keeps the old executable as .anterior.
    module.closeWriteChannel();
    QVERIFY(module.waitForFinished(10000));
    QVERIFY(updater.waitForFinished(30000));
    QCOMPARE(updater.exitCode(), 0);
    QCOMPARE(readAll(scene.installedExe()), readAll(scene.path(QStringLiteral("new/marvendo"))));
    QCOMPARE(readAll(previous(scene)), before);
    QVERIFY(!QFileInfo::exists(scene.stageFolder()));
    QCOMPARE(runProgram(scene.installedExe(), {QStringLiteral("--version")}).trimmed(), newVersion.toUtf8());
    QVERIFY(readAll(scene.path(QStringLiteral("data/updater.log"))).contains("Atualizado para V. 1.4.1.2"));
}

// Four ways a staged executable can fail after passing the module's check; each must end with the
// previous one back in place and the reason in the log. The last row answers correctly only while
// its own path matches "*.novo-*", and exits 4 once under the installed name.
void UpdaterTest::newExecutableThatDoesNotRun_isRolledBack_data()
{
    QTest::addColumn<ScriptExe>("exe");
    QTest::addColumn<QString>("why");
    QTest::newRow("exits with an error") << ScriptExe{newVersion, 8192, {}, "exit 3\n"} << QStringLiteral("código 3");
    QTest::newRow("answers another version")
        << ScriptExe{newVersion, 8192, {}, "echo 'V. 9.9'\n"} << QStringLiteral("respondeu \"V. 9.9\"");
    QTest::newRow("not a program") << ScriptExe{newVersion, 8192, {}, "\x01\x02garbage", false}
                                   << QStringLiteral("não iniciou");
    // Runs under its temporary name, fails once in place: the previous one goes back.
    QTest::newRow("fails once installed")
        << ScriptExe{newVersion, 8192, {}, "case \"$0\" in *.novo-*) echo 'V. 1.4.1.2' ;; *) exit 4 ;; esac\n"}
        << QStringLiteral("anterior foi restaurada");
}

// With pid 0 the updater proceeds at once; it must exit 1, leave the old executable answering the
// old version, and remove the stage.
void UpdaterTest::newExecutableThatDoesNotRun_isRolledBack()
{
    QFETCH(ScriptExe, exe);
    QFETCH(QString, why);
    UpdateScene scene;
    const QByteArray before = readAll(scene.installedExe());
    stage(scene, exe);
    int code = -1;
    runProgram(QStringLiteral(UPDATER_PROGRAM), updaterArgs(scene, 0), &code);
    QCOMPARE(code, 1);
    QCOMPARE(readAll(scene.installedExe()), before);
    QCOMPARE(runProgram(scene.installedExe(), {QStringLiteral("--version")}).trimmed(),
             UpdateScene::currentVersion.toUtf8());
    QVERIFY(!QFileInfo::exists(scene.stageFolder()));
    const QString log = QString::fromUtf8(readAll(scene.path(QStringLiteral("data/updater.log"))));
    QVERIFY2(log.contains(why), qPrintable(log));
}

void UpdaterTest::tamperedStage_isRefused()
{
    UpdateScene scene;
    const QByteArray before = readAll(scene.installedExe());
    stage(scene, {newVersion, 8192, {}, {}});
    // Relabelled after the module's check: the updater checks again.
    const QString info = Staging::infoFile(scene.stageFolder());
    QByteArray text = readAll(info);
    // Only the Version line changes, and the staged file is rewritten without re-signing.
    text.replace("Version=V. 1.4.1.2", "Version=V. 1.4.1.3");
    QFile f(info);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
    f.close();

    int code = -1;
    runProgram(QStringLiteral(UPDATER_PROGRAM), updaterArgs(scene, 0), &code);
    QCOMPARE(code, 1);
    QCOMPARE(readAll(scene.installedExe()), before);
    // No .anterior copy exists, so the refusal comes before the swap begins.
    QVERIFY(!QFileInfo::exists(previous(scene)));
    QVERIFY(readAll(scene.path(QStringLiteral("data/updater.log"))).contains("não confere"));
}

void UpdaterTest::module_answersVersion()
{
    int code = -1;
    // The real module must exit 0 and print exactly its version line followed by "--self-check".
    const QByteArray out = runProgram(QStringLiteral(MARVENDO_PROGRAM), {QStringLiteral("--version")}, &code);
    QCOMPARE(code, 0);
    // Today's updaters compare the first line alone.
    QCOMPARE(QString::fromUtf8(out), currentVersionText() + QStringLiteral("\n--self-check\n"));
    QVERIFY(out.startsWith("V. "));
}

// HOME and the XDG folders point into an empty temporary folder and the display variables are
// removed, so the self-check must run without a display and anything it created would appear
// there. Its standard error must name each part it checked and say it finished.
void UpdaterTest::module_selfCheck_passesAndWritesNothing()
{
    QTemporaryDir home;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        env.insert(QString::fromLatin1(name), home.filePath(QString::fromLatin1(name)));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("DISPLAY"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(MARVENDO_PROGRAM), {QStringLiteral("--self-check")});
    QVERIFY(p.waitForFinished(60000));
    const QByteArray said = p.readAllStandardError();
    QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, said.constData());
    for (const char *part : {"QSQLITE", "impressão", "TLS", "libcrypto", "libarchive", "autoteste concluído"})
        QVERIFY2(said.contains(part), part);
    // No parameters file, no settings, no store: the folders were never made.
    const QStringList left = QDir(home.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden);
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char(' '))));
}

// The private key file must be readable by its owner and neither readable nor writable by group or
// others. The public key decodes from Base64 to 32 bytes, and the printed text carries the
// [Update] PublicKey lines holding it. A second keygen in the same folder exits 1 and leaves the
// private key byte for byte.
void UpdaterTest::keygen_privateKeyForItsOwnerOnly()
{
    QTemporaryDir dir;
    int code = -1;
    const QByteArray out = runProgram(QStringLiteral(PUBLISH_PROGRAM), {QStringLiteral("keygen"), dir.path()}, &code);
    QCOMPARE(code, 0);
    const QFileDevice::Permissions p = QFile::permissions(dir.filePath(QStringLiteral("update-private.pem")));
    QVERIFY(p & QFileDevice::ReadOwner);
    QVERIFY(
        !(p & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther)));
    const QByteArray publicKey = readAll(dir.filePath(QStringLiteral("update-public.txt"))).trimmed();
    QCOMPARE(QByteArray::fromBase64(publicKey).size(), 32);
    QVERIFY(out.contains("[Update]\nPublicKey=" + publicKey + '\n'));
    // A second pair never replaces the first private key.
    const QByteArray privateKey = readAll(dir.filePath(QStringLiteral("update-private.pem")));
    runProgram(QStringLiteral(PUBLISH_PROGRAM), {QStringLiteral("keygen"), dir.path()}, &code);
    QCOMPARE(code, 1);
    QCOMPARE(readAll(dir.filePath(QStringLiteral("update-private.pem"))), privateKey);
}

// Steps at which the updater is killed, in the order it reaches them; swapped tells whether the
// new executable is already installed at that step.
void UpdaterTest::killedAtEachStep_resumes_data()
{
    QTest::addColumn<QByteArray>("step");
    QTest::addColumn<bool>("swapped"); // the new version is in place when killed
    QTest::newRow("unpacked") << QByteArray("unpacked") << false;
    QTest::newRow("previous linked") << QByteArray("previous-linked") << false;
    QTest::newRow("previous kept") << QByteArray("previous-kept") << false;
    QTest::newRow("swapped") << QByteArray("swapped") << true;
    QTest::newRow("checked") << QByteArray("checked") << true;
    QTest::newRow("told") << QByteArray("told") << true;
}

void UpdaterTest::killedAtEachStep_resumes()
{
    QFETCH(QByteArray, step);
    QFETCH(bool, swapped);
    UpdateScene scene;
    // An older previous from an earlier update: it must give way to the
    // version that ran before this one, never to the new one.
    UpdateScene::writeExe(previous(scene), {QStringLiteral("V. 1.4.0.9"), 4096, {}, {}});
    const QByteArray before = readAll(scene.installedExe());
    stage(scene, {newVersion, 64 * 1024, {}, {}});
    const QByteArray fresh = readAll(scene.path(QStringLiteral("new/marvendo")));

    // The killed run must not finish normally, and whichever step it stopped at, a working
    // executable of one of the two versions is installed.
    QCOMPARE(runUpdater(scene, 0, step), 137);
    // Killed: a working program of one of the two versions.
    QCOMPARE(versionOf(scene.installedExe()), swapped ? newVersion.toUtf8() : UpdateScene::currentVersion.toUtf8());
    // The .anterior copy never holds the new executable, at any step.
    QVERIFY(readAll(previous(scene)) != fresh);

    // The next start of the module hands what is staged to a new updater.
    QCOMPARE(runUpdater(scene, 0), 0);
    QCOMPARE(readAll(scene.installedExe()), fresh);
    QCOMPARE(readAll(previous(scene)), before);
    QVERIFY(!QFileInfo::exists(scene.stageFolder()));
    // After resuming, only the executable, its .anterior copy and the two Atualizacao files
    // remain; anything left by the killed run would lengthen this list.
    QCOMPARE(installFolder(scene).join(QLatin1Char(' ')),
             (QStringList{QStringLiteral("Atualizacao.primeiro-inicio"), QStringLiteral("Atualizacao.resultado"),
                          QStringLiteral("marvendo"), QStringLiteral("marvendo.anterior")})
                 .join(QLatin1Char(' ')));
    // Killed after the swap but before "told", the resumed run must report an interrupted swap.
    if (swapped && step != "told")
        QVERIFY(updaterLog(scene).contains(QStringLiteral("troca interrompida")));
}

// sleep 2 plays the module. The first updater takes the folder's lock and waits for it; the
// second, started once the lock exists, must exit 3 without touching anything, and the first swaps
// once the module has ended.
void UpdaterTest::twoUpdaters_oneInstalls()
{
    UpdateScene scene;
    const QByteArray before = readAll(scene.installedExe());
    stage(scene, {newVersion, 64 * 1024, {}, {}});
    QProcess module;
    module.start(QStringLiteral("sleep"), {QStringLiteral("2")});
    QVERIFY(module.waitForStarted());
    QProcess first, second;
    first.start(QStringLiteral(UPDATER_PROGRAM), updaterArgs(scene, module.processId()));
    QVERIFY(first.waitForStarted());
    // The second updater starts only after the lock file exists, so it surely meets the first
    // one's lock.
    QTRY_VERIFY(QFileInfo::exists(Staging::updaterLockFile(scene.installedExe())));
    second.start(QStringLiteral(UPDATER_PROGRAM), updaterArgs(scene, module.processId()));
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitCode(), 3);
    QVERIFY(first.waitForFinished(30000));
    QCOMPARE(first.exitCode(), 0);
    // It waited for the module: that one has ended by now.
    QVERIFY(module.waitForFinished(1000));
    QCOMPARE(readAll(scene.installedExe()), readAll(scene.path(QStringLiteral("new/marvendo"))));
    QCOMPARE(readAll(previous(scene)), before);
    QVERIFY(updaterLog(scene).contains(QStringLiteral("Outro atualizador já está em execução")));
}

void UpdaterTest::secondSignIn_afterAccepting_oneUpdater()
{
    UpdateScene scene;
    // The real updater is started here, and it waits on this test process, keeping its lock until
    // endProcess ends it.
    scene.component().UpdaterProgram = QStringLiteral(UPDATER_PROGRAM);
    scene.publish({newVersion, 8192, {}, {}});
    scene.check(true);
    const QString lockFile = Staging::updaterLockFile(scene.installedExe());
    // The updater waits for this process to end, holding the folder's lock.
    QTRY_VERIFY(QFileInfo::exists(lockFile));
    scene.check(true);     // a second sign-in of the same run
    scene.restartModule(); // and a module started again while it waits
    scene.check(true);
    QCOMPARE(scene.progressBar.toolTip(), QStringLiteral("Finalize o módulo e execute-o novamente."));
    QVERIFY(!scene.component().UpdaterStarted()); // the restarted module left it to the waiting one
    const QString log = QString::fromUtf8(readAll(scene.path(QStringLiteral("data/marvendo-updater.log"))));
    QCOMPARE(log.count(QStringLiteral("Atualizador iniciado")), 1);
    // Ends the updater this test started (its process id is in its lock).
    const qint64 pid = readAll(lockFile).split('\n').value(0).toLongLong();
    QVERIFY(pid > 0);
    endProcess(pid);
    // Done once the lock is released, removed, or held by a process that is no longer running.
    QTRY_VERIFY(!QLockFile(lockFile).isLocked() || !QFileInfo::exists(lockFile) || !FileSwap::isRunning(pid));
}

void UpdaterTest::olderThanInstalled_isRefused_signedRollbackInstalled()
{
    UpdateScene scene;
    stage(scene, {newVersion, 8192, {}, {}});
    // Meanwhile a newer version got installed: the staged one is a downgrade.
    UpdateScene::writeExe(scene.installedExe(), {QStringLiteral("V. 1.4.1.5"), 4096, {}, {}});
    const QByteArray newerInstalled = readAll(scene.installedExe());
    // The staged version is older than the one now installed, so the updater exits 1 and leaves
    // the installed executable as it is.
    QCOMPARE(runUpdater(scene, 0), 1);
    QCOMPARE(readAll(scene.installedExe()), newerInstalled);
    QVERIFY(updaterLog(scene).contains(QStringLiteral("mais antiga que a instalada")));

    UpdateScene rollback;
    const QByteArray before = readAll(rollback.installedExe());
    // Published with --rollback: installed even though its version is lower than the current one,
    // with the previous executable kept as .anterior.
    rollback.publish({QStringLiteral("V. 1.4.1.0"), 8192, {}, {}}, {QStringLiteral("--rollback")});
    rollback.check(true);
    QCOMPARE(runUpdater(rollback, 0), 0);
    QCOMPARE(versionOf(rollback.installedExe()), QByteArray("V. 1.4.1.0"));
    QCOMPARE(readAll(previous(rollback)), before);
}

// Self-check commands for the staged script: one prints a failure on standard error and exits 1,
// the other kills its own shell with SIGSEGV.
void UpdaterTest::selfCheckFails_rolledBack_moduleTold_data()
{
    QTest::addColumn<QByteArray>("selfCheck");
    QTest::addColumn<QString>("why");
    QTest::newRow("a plug-in missing") << QByteArray("echo 'FALHA driver ODBC do Qt (QODBC)' >&2; exit 1")
                                       << QStringLiteral("código 1: FALHA driver ODBC");
    QTest::newRow("a crash at start") << QByteArray("kill -SEGV $$") << QStringLiteral("autoteste caiu");
}

void UpdaterTest::selfCheckFails_rolledBack_moduleTold()
{
    QFETCH(QByteArray, selfCheck);
    QFETCH(QString, why);
    UpdateScene scene;
    const QByteArray before = readAll(scene.installedExe());
    // Answers --version as a new version does, fails its self-check.
    stage(scene, {newVersion,
                  8192,
                  {},
                  "case \"$1\" in --version) printf 'V. 1.4.1.2\\n--self-check\\n' ;; *) " + selfCheck + " ;; esac\n"});
    // The script answers --version as a good release would, so the failure shows only at the
    // self-check, after the swap, and the previous executable must come back.
    QCOMPARE(runUpdater(scene, 0), 1);
    QCOMPARE(readAll(scene.installedExe()), before);
    QVERIFY(!QFileInfo::exists(scene.stageFolder()));
    QVERIFY2(updaterLog(scene).contains(why), qPrintable(updaterLog(scene)));
    QVERIFY(updaterLog(scene).contains(QStringLiteral("a versão anterior foi restaurada")));

    // The module's next start says so in its log, once.
    scene.log.clear();
    scene.restartModule();
    // The log line arrives after restartModule returns, hence the wait.
    QTRY_VERIFY(!scene.log.isEmpty());
    QVERIFY2(scene.log.first().startsWith(QStringLiteral("Atualizador: Atualização não instalada: a versão V. 1.4.1.2 "
                                                         "não funcionou depois da troca")),
             qPrintable(scene.log.first()));
    // The result file is removed once read, which keeps the message to one report.
    QVERIFY(!QFileInfo::exists(Staging::resultFile(scene.installedExe())));
    // And the same release is not offered again.
    scene.check(true);
    QVERIFY(!scene.dialogShown());
    QVERIFY(scene.log.last().contains(QStringLiteral("recusada antes")));
}

// After a successful run the restarted module, told through Params[1] that it is newVersion, must
// log the updater's result and then its first start, remove the first-start mark and add the first
// start to the updater's log.
void UpdaterTest::installed_firstStartRecorded()
{
    UpdateScene scene;
    stage(scene, {newVersion, 8192, {}, {}});
    QCOMPARE(runUpdater(scene, 0), 0);
    // The new version starts: it reads the updater's word and records its first start.
    scene.log.clear();
    scene.restartModule();
    scene.component().Params[1] = newVersion;
    QTRY_COMPARE(scene.log.size(), 2);
    QVERIFY(scene.log.at(0).startsWith(QStringLiteral("Atualizador: Atualizado para V. 1.4.1.2")));
    QCOMPARE(scene.log.at(1),
             QStringLiteral("Atualização: Primeiro início da versão V. 1.4.1.2 depois da atualização."));
    QVERIFY(!QFileInfo::exists(Staging::firstStartFile(scene.installedExe())));
    QVERIFY(readAll(scene.component().UpdaterLogFile).contains("Primeiro início da versão V. 1.4.1.2"));
}

void UpdaterTest::releaseCarriesTheUpdater_installedBeforeItRuns()
{
    UpdateScene scene;
    // The new updater records that it was the one started.
    const QString newUpdater = scene.path(QStringLiteral("release/marvendo-updater"));
    QDir().mkpath(scene.path(QStringLiteral("release")));
    // The release's updater answers --version with its name and otherwise only writes the
    // new-updater-ran marker, so it shows which updater was started.
    UpdateScene::writeExe(newUpdater, {{},
                                       2048,
                                       {},
                                       "case \"$1\" in --version) echo marvendo-updater ;; *) echo novo > '"
                                           + scene.path(QStringLiteral("new-updater-ran")).toUtf8() + "' ;; esac\n"});
    scene.publish({newVersion, 8192, {}, {}}, {QStringLiteral("--updater"), newUpdater});
    // publish with --updater adds an UpdaterSha256 line to the signed file.
    QVERIFY(scene.infoLine("UpdaterSha256").size() > 20);
    const QByteArray oldUpdater = readAll(scene.component().UpdaterProgram);
    scene.check(true);
    QCOMPARE(scene.progressBar.toolTip(), QStringLiteral("Finalize o módulo e execute-o novamente."));
    // The release's updater replaces the installed one before being started, the old one kept as
    // .anterior; the marker appears and the arguments file does not.
    QCOMPARE(readAll(scene.component().UpdaterProgram), readAll(newUpdater));
    QCOMPARE(readAll(scene.component().UpdaterProgram + QStringLiteral(".anterior")), oldUpdater);
    QTRY_VERIFY(QFileInfo::exists(scene.path(QStringLiteral("new-updater-ran"))));
    QVERIFY(!QFileInfo::exists(scene.updaterArgsFile()));

    // The real updater installs such a release: the module's package is as before.
    int code = -1;
    // The real updater still installs such a release, since the module's package is unchanged.
    runProgram(QStringLiteral(UPDATER_PROGRAM), updaterArgs(scene, 0), &code);
    QCOMPARE(code, 0);
    QCOMPARE(versionOf(scene.installedExe()), newVersion.toUtf8());
}

void UpdaterTest::releaseCarriesABrokenUpdater_theInstalledOneSwaps()
{
    UpdateScene scene;
    const QString newUpdater = scene.path(QStringLiteral("release/marvendo-updater"));
    QDir().mkpath(scene.path(QStringLiteral("release")));
    // Exits 5 for every call, --version included, so it is not installed and the installed updater
    // is started instead.
    UpdateScene::writeExe(newUpdater, {{}, 2048, {}, "exit 5\n"});
    scene.publish({newVersion, 8192, {}, {}}, {QStringLiteral("--updater"), newUpdater});
    const QByteArray oldUpdater = readAll(scene.component().UpdaterProgram);
    scene.check(true);
    QCOMPARE(readAll(scene.component().UpdaterProgram), oldUpdater);
    QTRY_VERIFY(QFileInfo::exists(scene.updaterArgsFile()));
    QVERIFY(scene.log.join('\n').contains(QStringLiteral("o atual fará a troca")));
}

void UpdaterTest::newVersionNeverReachingItsWindow_isHandedBack()
{
    // The real module and updater in a scratch install folder, the mark of
    // the version just installed, and a display it cannot open: every
    // start dies before its window.
    QTemporaryDir dir;
    const QString install = dir.filePath(QStringLiteral("install"));
    QDir().mkpath(install);
    const QString exe = install + QStringLiteral("/marvendo");
    QVERIFY(QFile::copy(QStringLiteral(MARVENDO_PROGRAM), exe));
    QVERIFY(QFile::copy(QStringLiteral(UPDATER_PROGRAM), install + QStringLiteral("/marvendo-updater")));
    // An older executable as .anterior, so handing the version back has somewhere to go.
    UpdateScene::writeExe(exe + QStringLiteral(".anterior"), {QStringLiteral("V. 1.4.1.0"), 4096, {}, {}});
    auto write = [](const QString &file, const QByteArray &text) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    // The first-start mark holds the current version text and a second line; that second line is
    // what must end up in the refused file.
    write(Staging::firstStartFile(exe), currentVersionText().toUtf8() + "\nfeedbeef\n");

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("home")));
    // A platform plugin name that does not exist, so every start of the module dies before its
    // window.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform"));
    QProcess module;
    module.setProcessEnvironment(env);
    // The first two failed starts only count attempts; the installed version stays the current
    // one.
    for (int start = 1; start <= 2; ++start) {
        module.start(exe, QStringList());
        QVERIFY(module.waitForFinished(30000));
        QVERIFY(module.exitStatus() == QProcess::CrashExit || module.exitCode() != 0);
        QCOMPARE(readAll(Staging::startAttemptsFile(exe)).trimmed().toInt(), start);
        QCOMPARE(versionOf(exe), currentVersionText().toUtf8());
    }
    // The third start hands the version back instead of dying again.
    module.start(exe, QStringList());
    QVERIFY(module.waitForFinished(30000));
    QCOMPARE(module.exitStatus(), QProcess::NormalExit);
    // Exit code 3 marks the start that hands the version back; the updater then restores the
    // .anterior executable in the background, hence the waits on the result file and the lock.
    QCOMPARE(module.exitCode(), 3);
    QTRY_VERIFY_WITH_TIMEOUT(readAll(Staging::resultFile(exe)).contains("não abriu a janela depois de instalada"),
                             20000);
    QTRY_VERIFY(!QFileInfo::exists(Staging::updaterLockFile(exe)));
    QCOMPARE(versionOf(exe), QByteArray("V. 1.4.1.0"));
    QCOMPARE(readAll(Staging::refusedFile(exe)), QByteArray("feedbeef\n"));
    QVERIFY(!QFileInfo::exists(Staging::firstStartFile(exe)));
    QVERIFY(!QFileInfo::exists(Staging::startAttemptsFile(exe)));
}
