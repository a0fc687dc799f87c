#include "tst_update.h"

#include "UpdateScene.h"

#include "app/Application.h"
#include "maintenance/Version.h"
#include "updater/Staging.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

namespace {

const QString newVersion = QStringLiteral("V. 1.4.1.2");

// Stages exe the way the module does: a real check, accepted.
void stage(UpdateScene &scene, const ScriptExe &exe)
{
    scene.publish(exe);
    scene.check(true);
    QVERIFY(QFileInfo::exists(Staging::executable(scene.stageFolder(), scene.installedExe())));
}

QStringList updaterArgs(UpdateScene &scene, qint64 pid)
{
    return {QStringLiteral("--pid"),   QString::number(pid),
            QStringLiteral("--exe"),   scene.installedExe(),
            QStringLiteral("--stage"), scene.stageFolder(),
            QStringLiteral("--key"),   QString::fromLatin1(scene.publicKey()),
            QStringLiteral("--log"),   scene.path(QStringLiteral("data/updater.log"))};
}

QString previous(UpdateScene &scene) { return scene.installedExe() + QStringLiteral(".anterior"); }

} // namespace

void UpdaterTest::initTestCase() { Application::setUp(); }

void UpdaterTest::waitsForTheModule_swaps_keepsThePrevious()
{
    UpdateScene scene;
    const QByteArray before = readAll(scene.installedExe());
    stage(scene, {newVersion, 64 * 1024, {}, {}});

    QProcess module;
    module.start(QStringLiteral("sleep"), {QStringLiteral("3")});
    QVERIFY(module.waitForStarted());
    QProcess updater;
    updater.start(QStringLiteral(UPDATER_PROGRAM), updaterArgs(scene, module.processId()));
    QVERIFY(updater.waitForStarted());
    QTest::qWait(1000);
    QCOMPARE(updater.state(), QProcess::Running);
    QCOMPARE(readAll(scene.installedExe()), before);

    QVERIFY(module.waitForFinished(10000));
    QVERIFY(updater.waitForFinished(30000));
    QCOMPARE(updater.exitCode(), 0);
    QCOMPARE(readAll(scene.installedExe()), readAll(scene.path(QStringLiteral("new/marvendo"))));
    QCOMPARE(readAll(previous(scene)), before);
    QVERIFY(!QFileInfo::exists(scene.stageFolder()));
    QCOMPARE(runProgram(scene.installedExe(), {QStringLiteral("--version")}).trimmed(), newVersion.toUtf8());
    QVERIFY(readAll(scene.path(QStringLiteral("data/updater.log"))).contains("Atualizado para V. 1.4.1.2"));
}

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
        << ScriptExe{newVersion, 8192, {}, "case \"$0\" in *.novo) echo 'V. 1.4.1.2' ;; *) exit 4 ;; esac\n"}
        << QStringLiteral("anterior foi restaurada");
}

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
    text.replace("Version=V. 1.4.1.2", "Version=V. 1.4.1.3");
    QFile f(info);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
    f.close();

    int code = -1;
    runProgram(QStringLiteral(UPDATER_PROGRAM), updaterArgs(scene, 0), &code);
    QCOMPARE(code, 1);
    QCOMPARE(readAll(scene.installedExe()), before);
    QVERIFY(!QFileInfo::exists(previous(scene)));
    QVERIFY(readAll(scene.path(QStringLiteral("data/updater.log"))).contains("não confere"));
}

void UpdaterTest::module_answersVersion()
{
    int code = -1;
    const QByteArray out = runProgram(QStringLiteral(MARVENDO_PROGRAM), {QStringLiteral("--version")}, &code);
    QCOMPARE(code, 0);
    QCOMPARE(QString::fromUtf8(out), currentVersionText() + QLatin1Char('\n'));
    QVERIFY(out.startsWith("V. "));
}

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
