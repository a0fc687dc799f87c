#include "UpdateScene.h"

#include "updater/Staging.h"
#include "updater/UpdateInfo.h"
#include "updater/UpdateSignature.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>

// The installed program's modification time, stamped by writeExe so a test can tell whether the
// file was replaced.
const QDateTime UpdateScene::installedStamp(QDate(2024, 3, 1), QTime(10, 0, 0));
const QString UpdateScene::currentVersion = QStringLiteral("V. 1.4.1.1");

// An unreadable or missing file gives an empty array rather than failing.
QByteArray readAll(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray runProgram(const QString &program, const QStringList &args, int *exitCode)
{
    QProcess p;
    p.start(program, args);
    // A program still running after 60 s ends the whole test run.
    if (!p.waitForFinished(60000))
        qFatal("%s did not finish", qPrintable(program));
    if (exitCode)
        *exitCode = p.exitCode();
    return p.readAllStandardOutput();
}

namespace {

AppSettings sceneSettings(quint16 port, const QByteArray &key)
{
    AppSettings s;
    // Upper case in the setting: the module asks for the lower-cased address.
    s.updateServer = QStringLiteral("http://127.0.0.1:%1/Atualizacoes").arg(port);
    s.updatePublicKey = QString::fromLatin1(key);
    return s;
}

} // namespace

UpdateScene::UpdateScene() : server(m_dir.path() + QStringLiteral("/www"))
{
    QDir(m_dir.path()).mkpath(QStringLiteral("install"));
    QDir(m_dir.path()).mkpath(QStringLiteral("www/atualizacoes"));
    // keygen writes the pair into the keys folder; the public key is read trimmed because it goes
    // into a setting as text.
    runProgram(QStringLiteral(PUBLISH_PROGRAM), {QStringLiteral("keygen"), path(QStringLiteral("keys"))});
    m_publicKey = readAll(path(QStringLiteral("keys/update-public.txt"))).trimmed();
    writeExe(installedExe(), {currentVersion, 4096, installedStamp, {}});
    QFile info(path(QStringLiteral("info.txt")));
    info.open(QIODevice::WriteOnly);
    info.write("Correções na impressão.\nNovo relatório.\n");
    info.close();

    // The updater stand-in records how the component started it.
#ifdef STANDIN_UPDATER
    QFile::copy(QStringLiteral(STANDIN_UPDATER), standInUpdater());
#else
    QFile updater(standInUpdater());
    updater.open(QIODevice::WriteOnly);
    // The script writes each argument it receives on its own line into the arguments file, so a
    // test can read how the updater was started.
    updater.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + updaterArgsFile().toUtf8() + "'\n");
    updater.close();
    updater.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
#endif

    progressBar.setRange(0, 100);
    progressBar.setValue(0); // as the window's
    makeReactions();
}

void UpdateScene::makeReactions()
{
    reactions.reset();
    reactions = std::make_unique<UpdateReactions>(
        &progressBar, &form2, gate, [this](const QString &line) { log << line; },
        sceneSettings(server.port(), m_publicKey));
    // Set again on every rebuild, because the component belongs to the newly made reactions.
    component().Params[0] = installedExe();
    component().Params[1] = currentVersion;
    component().UpdaterProgram = standInUpdater();
    component().UpdaterLogFile = path(QStringLiteral("data/marvendo-updater.log"));
    component().TransferTimeoutMs = 5000;
}

void UpdateScene::restartModule()
{
    const QString updater = component().UpdaterProgram;
    makeReactions();
    component().UpdaterProgram = updater;
}

QString UpdateScene::stageFolder() const { return Staging::folder(installedExe()); }

void UpdateScene::writeExe(const QString &file, const ScriptExe &exe)
{
    // The trailing "#" turns the random padding into a shell comment, so the script still runs;
    // with script false the body is written as is.
    QByteArray text =
        exe.script
            ? "#!/bin/sh\n" + (exe.body.isEmpty() ? "echo '" + exe.version.toUtf8() + "'\n" : exe.body) + "exit 0\n#"
            : exe.body;
    // Random padding: the package stays about as large as the program, so
    // that it arrives in several blocks.
    while (text.size() < exe.size - 1)
        text += char('a' + QRandomGenerator::global()->bounded(26));
    // Padding stops one byte short and a newline fills it: with size 4096 the text ends with
    // letters at 4095 bytes plus one newline. A text already longer than size is left longer.
    if (text.size() < exe.size)
        text += '\n';
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
        qFatal("cannot write %s", qPrintable(file));
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // setFileTime needs an open file, so it is reopened for appending after the permissions are
    // set.
    if (exe.modified.isValid()) {
        f.open(QIODevice::Append);
        f.setFileTime(exe.modified, QFileDevice::FileModificationTime);
    }
}

void UpdateScene::publish(const ScriptExe &exe, const QStringList &options)
{
    const QString file = path(QStringLiteral("new/marvendo"));
    QDir().mkpath(path(QStringLiteral("new")));
    writeExe(file, exe);
    int code = -1;
    runProgram(QStringLiteral(PUBLISH_PROGRAM),
               QStringList{QStringLiteral("publish"), QStringLiteral("--key"), privateKeyFile(),
                           QStringLiteral("--exe"), file, QStringLiteral("--version"), exe.version,
                           QStringLiteral("--info"), path(QStringLiteral("info.txt")), QStringLiteral("--out"),
                           path(QStringLiteral("www/atualizacoes"))}
                   + options,
               &code);
    // A failed publication ends the run, since every later step depends on the served files.
    if (code != 0)
        qFatal("marvendo-publish failed");
}

QByteArray UpdateScene::infoLine(const char *name) const
{
    // Returns the whole "name=value" line, or an empty array when no line starts with "name=".
    for (const QByteArray &line : readAll(served(QStringLiteral("marvendo.inf"))).split('\n'))
        if (line.startsWith(QByteArray(name) + '='))
            return line;
    return {};
}

void UpdateScene::editInfo(const std::function<QByteArray(QByteArray)> &edit, const QString &signingKey)
{
    QByteArray text = edit(readAll(served(QStringLiteral("marvendo.inf"))));
    if (!signingKey.isEmpty()) {
        const QByteArray key = readAll(signingKey);
        QByteArray signedText;
        // The signed text takes these six fields in this fixed order, one line each, whatever
        // their order in the file; a field that is absent is left out.
        for (const char *name : {"FileName", "Version", "Size", "PkgSize", "Datetime", "Sha256"})
            for (const QByteArray &line : text.split('\n'))
                if (line.startsWith(QByteArray(name) + '='))
                    signedText += line + '\n';
        const QByteArray signature = UpdateSignature::sign(key, signedText, nullptr);
        // The field signature replaces the Signature line as base64, then the whole text is signed
        // again and that signature attached by withFileSignature.
        QList<QByteArray> lines = UpdateInfoFile::wholeTextOf(text).split('\n');
        for (QByteArray &line : lines)
            if (line.startsWith("Signature="))
                line = "Signature=" + signature.toBase64();
        text = lines.join('\n');
        text = UpdateInfoFile::withFileSignature(text, UpdateSignature::sign(key, text, nullptr));
    }
    QFile f(served(QStringLiteral("marvendo.inf")));
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(text);
}

void UpdateScene::check(bool accept)
{
    // Cleared first so dialogShown reports only this check.
    m_dialogShown = false;
    QTimer answerer;
    answerer.setInterval(20);
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        // Only Form2 is answered, and only once it is the active modal widget; accept chooses
        // Atualizar, otherwise Cancelar.
        if (QApplication::activeModalWidget() == &form2) {
            m_dialogShown = true;
            (accept ? form2.fields().BtnAtualizar : form2.fields().BtnCancelar)->click();
        }
    });
    answerer.start();
    reactions->start();
    // Waits up to 20 s for the component to stop being busy; the answerer timer is local and stops
    // when check returns.
    QTRY_VERIFY_WITH_TIMEOUT(!component().Busy(), 20000);
}
