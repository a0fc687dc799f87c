/*
 * Drives the update component and the window's reactions through UpdateScene against a local HTTP
 * server, checking what a check offers, what it refuses and what it stages. Each test builds a
 * fresh UpdateScene, publishes a release, may alter the served files, the server's behaviour or
 * the component's fields, then calls check and inspects the progress bar's tooltip, the dialog
 * fields, the log and the files on disk. arrange turns each Refusal value into one such
 * alteration, so refusals runs as a table whose rows pair a Refusal with the expected tooltip and
 * log text.
 */
#include "tst_update.h"

#include <QCoroTimer>

#include "UpdateScene.h"

#include "app/Application.h"
#include "support/AppFixture.h"
#include "updater/Staging.h"
#include "updater/UpdateInfo.h"

#include <QDir>

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// Expected tooltip texts, compared verbatim with the progress bar's tooltip; any change of wording
// on the component side must be copied here or every comparison using it fails.
const QString noUpdate = QStringLiteral("Nenhuma atualização para o momento.");
const QString restart = QStringLiteral("Finalize o módulo e execute-o novamente.");
const QString controlFile = QStringLiteral("Não foi possível baixar o arquivo de controle da atualização.");
const QString applicationFile = QStringLiteral("Não foi possível baixar o arquivo da atualização.");
const QString invalidControlFile = QStringLiteral("O arquivo de controle da atualização não é válido.");
const QString updateError = QStringLiteral("Um erro impediu a conclusão do processo de atualização.");
const QString aborted = QStringLiteral("O processo de atualização foi abortado pelo usuário.");
const QString invalidUrl = QStringLiteral("O endereço no Servidor de atualização não é válido.");

// Server paths used to read request counts, set behaviours and read bytes sent on scene.server;
// arrange reaches the same two files on disk by bare name through scene.served.
const QString infoPath = QStringLiteral("/atualizacoes/marvendo.inf");
const QString packagePath = QStringLiteral("/atualizacoes/marvendo.pkg");

// A release that differs from the installed one in version text, in size (96 KB) and in stamp (one
// day after UpdateScene::installedStamp), so any one of the three comparisons is enough to offer
// it.
ScriptExe newer() { return {QStringLiteral("V. 1.4.1.2"), 96 * 1024, UpdateScene::installedStamp.addDays(1), {}}; }

// Changes the file in place without changing its size, so only a content hash can notice. The byte
// at the midpoint is XOR-ed with 0x5A, which always gives a different byte; for a 10-byte file,
// offset 5 changes. The read and the write both need the seek, since reading one byte moves the
// position past it.
void flipByte(const QString &file)
{
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadWrite));
    const qint64 middle = f.size() / 2;
    f.seek(middle);
    const char c = f.read(1).at(0);
    f.seek(middle);
    f.write(QByteArray(1, char(c ^ 0x5A)));
}

// The dialog shows each differing field in a bold font, so tests read the offer's flags back from
// the font.
bool bold(QLineEdit *edit) { return edit->font().bold(); }

// One value per way a check must fail. arrange turns each into a change to the scene, and
// refusals_data pairs each with its expected tooltip and log fragment; the value travels through
// the test table as an int.
enum Refusal {
    InfoMissing,
    InfoServerError,
    FewerLines,
    UnreadableNumbers,
    NoSignature,
    BadSignature,
    OtherKey,
    VersionChanged,
    SizeChanged,
    NeverAnswers,
    NoPublicKey,
    InvalidUrl,
    PackageMissing,
    PackageTruncated,
    SizeDiffers,
    HashDiffers,
    ClosedMidway,
    InstallReadOnly,
    Aborted,
    InfoEndlessError,
    PackageEndlessError,
    InfoDrip,
    PackageDrip,
    OlderReplayed,
    TextEdited,
    FileSignatureRemoved,
    FileNameIsInfo,
    FileNameIsExe
};

// Replaces each line that starts with name followed by '=' and leaves the others as they are.
// Matching is by prefix with the '=', so "Size" matches "Size=98304" but not "PkgSize=98304". An
// empty replacement leaves an empty line in place rather than removing it, and text with no
// matching line comes back unchanged.
QByteArray replaceLine(QByteArray text, const char *name, const QByteArray &line)
{
    QList<QByteArray> lines = text.split('\n');
    for (QByteArray &l : lines)
        if (l.startsWith(QByteArray(name) + '='))
            l = line;
    return lines.join('\n');
}

// Called after publish and before check, so its edits replace what publish served and its
// component settings are in force for the check. Edits made through editInfo without a key file
// are not re-signed with the maker's key; the cases that pass scene.privateKeyFile() produce a
// file whose signature still holds, so only a later rule can refuse it.
void arrange(Refusal refusal, UpdateScene &scene)
{
    const QString info = scene.served(QStringLiteral("marvendo.inf"));
    const QString package = scene.served(QStringLiteral("marvendo.pkg"));
    // The unpacked size from the signed Size line, skipping the five characters of "Size="; a line
    // "Size=98304" gives 98304.
    const qint64 size = scene.infoLine("Size").mid(5).toLongLong();
    switch (refusal) {
    case InfoMissing:
        QFile::remove(info);
        break;
    case InfoServerError:
        scene.server.setBehaviour(infoPath, LocalHttpServer::Behaviour::ServerError);
        break;
    case FewerLines:
        // Keeps only the FileName and Version lines, so the file has two lines and the log must
        // say "2 linha(s)".
        scene.editInfo(
            [&](QByteArray) { return scene.infoLine("FileName") + '\n' + scene.infoLine("Version") + '\n'; });
        break;
    case UnreadableNumbers:
        // Not re-signed, yet the expected reason names Datetime and the tooltip is the download
        // one, so the numbers are read before the signature decides.
        scene.editInfo([](QByteArray t) { return replaceLine(t, "Datetime", "Datetime=amanhã"); });
        break;
    case NoSignature:
        // Empties the Signature line instead of deleting it, so the line count stays the same and
        // only the missing value is at fault.
        scene.editInfo([](QByteArray t) { return replaceLine(t, "Signature", QByteArray()); });
        break;
    case BadSignature:
        scene.editInfo(
            [](QByteArray t) { return replaceLine(t, "Signature", "Signature=" + QByteArray(64, 'x').toBase64()); });
        break;
    case OtherKey:
        // Creates a second key pair under other/ with the publishing tool and signs the unchanged
        // text with it: the file is signed, only not by the key the component holds.
        runProgram(QStringLiteral(PUBLISH_PROGRAM), {QStringLiteral("keygen"), scene.path(QStringLiteral("other"))});
        scene.editInfo([](QByteArray t) { return t; }, scene.path(QStringLiteral("other/update-private.pem")));
        break;
    case VersionChanged:
        // Changed without re-signing, so the signature no longer matches the signed version line.
        scene.editInfo([](QByteArray t) { return replaceLine(t, "Version", "Version=V. 9.9.9.9"); });
        break;
    case SizeChanged:
        // Same edit as SizeDiffers but without the maker's key, so here it is the signature that
        // refuses it.
        scene.editInfo([&](QByteArray t) { return replaceLine(t, "Size", "Size=" + QByteArray::number(size + 1)); });
        break;
    case NeverAnswers:
        scene.server.setBehaviour(infoPath, LocalHttpServer::Behaviour::NeverAnswer);
        // One second instead of the configured timeout, so the never-answering request ends
        // quickly with "tempo esgotado".
        scene.component().TransferTimeoutMs = 1000;
        break;
    case NoPublicKey:
        scene.component().PublicKey.clear();
        break;
    case InvalidUrl:
        // Params[2] is the entry the check turns into the server address; a text with no scheme
        // must be refused before any request.
        scene.component().Params[2] = QStringLiteral("atualizacao sem protocolo");
        break;
    case PackageMissing:
        QFile::remove(package);
        break;
    case PackageTruncated:
        // Half the bytes stay, so the received length no longer matches the PkgSize line, which
        // the log must name.
        QFile::resize(package, QFileInfo(package).size() / 2);
        break;
    case SizeDiffers:
        // Signed by the maker, but not what the package holds.
        scene.editInfo([&](QByteArray t) { return replaceLine(t, "Size", "Size=" + QByteArray::number(size + 1)); },
                       scene.privateKeyFile());
        break;
    case HashDiffers:
        // Same length, different content: only the SHA-256 comparison can catch it.
        flipByte(package);
        break;
    case ClosedMidway:
        scene.server.setBehaviour(packagePath, LocalHttpServer::Behaviour::CloseMidway);
        break;
    case InstallReadOnly:
        // Not even root may create a folder in /proc.
        scene.component().Params[0] = QStringLiteral("/proc/marvendo");
        break;
    case Aborted:
        // Slow delivery makes the package arrive in several blocks, so the bar changes value while
        // the transfer still runs. Abort is queued with a zero-delay single shot rather than
        // called inside the valueChanged handler, so it runs after the progress update has
        // returned.
        scene.server.setBehaviour(packagePath, LocalHttpServer::Behaviour::Slow);
        QObject::connect(&scene.progressBar, &QProgressBar::valueChanged, &scene.progressBar, [&scene] {
            QTimer::singleShot(0, &scene.progressBar, [&scene] { scene.component().Abort(); });
        });
        break;
    case InfoEndlessError:
        // An error status with a body that never ends; refusals checks the bytes sent stay small,
        // so the body must not be read to its end.
        scene.server.setBehaviour(infoPath, LocalHttpServer::Behaviour::EndlessError);
        break;
    case PackageEndlessError:
        scene.server.setBehaviour(packagePath, LocalHttpServer::Behaviour::EndlessError);
        break;
    case InfoDrip:
        scene.server.setBehaviour(infoPath, LocalHttpServer::Behaviour::Drip);
        // A 2000 ms deadline for the whole information file; the log reports it in whole seconds,
        // "prazo de 2 s esgotado".
        scene.component().InfoDeadlineMs = 2000;
        break;
    case PackageDrip:
        scene.server.setBehaviour(packagePath, LocalHttpServer::Behaviour::Drip);
        // Byte-by-byte delivery stays far below 1024 bytes per second, so once the 2000 ms grace
        // has passed the transfer is judged too slow.
        scene.component().MinimumRateBytesPerSecond = 1024;
        scene.component().SlowGraceMs = 2000;
        break;
    case OlderReplayed:
        // A complete release of the maker, older, of another size.
        scene.publish({QStringLiteral("V. 1.4.1.0"), 5000, UpdateScene::installedStamp.addDays(-30), {}});
        break;
    case TextEdited:
        scene.editInfo([](QByteArray t) {
            // Changes a line of the release notes without re-signing, so the notes must be covered
            // by the signature.
            return t.replace("Novo relatório.", "Ligue para 0800 123 e informe sua senha de supervisor.");
        });
        break;
    case FileSignatureRemoved:
        // The text becomes what UpdateInfoFile::wholeTextOf gives for it; the expected reason
        // names the whole-file signature.
        scene.editInfo([](QByteArray t) { return UpdateInfoFile::wholeTextOf(t); });
        break;
    case FileNameIsInfo:
        // Re-signed with the maker's key, so only the name rule can refuse it: a FileName equal to
        // the information file's name in another letter case.
        scene.editInfo([](QByteArray t) { return replaceLine(t, "FileName", "FileName=Marvendo.inf"); },
                       scene.privateKeyFile());
        break;
    case FileNameIsExe:
        // Re-signed as well: a FileName equal to the installed executable's name in another letter
        // case.
        scene.editInfo([](QByteArray t) { return replaceLine(t, "FileName", "FileName=MARVENDO"); },
                       scene.privateKeyFile());
        break;
    }
}

} // namespace

void UpdateCheckTest::initTestCase() { Application::setUp(); }

// Rows give the installed version, the released executable, the flags the dialog must mark (0: no
// dialog) and the date and size it must show. The installed side is 4096 bytes with
// UpdateScene::installedStamp. Sizes show as KB rounded: 5000 / 1024 ≈ 4.88 shows "5 KB", 2000000
// / 1024 ≈ 1953.1 shows "1.953 KB". A stamp only two seconds later sets ufDatetime, while an older
// stamp alone, or an older stamp with the same size, offers nothing.
void UpdateCheckTest::decisions_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<ScriptExe>("server");
    QTest::addColumn<int>("flags"); // 0: nothing newer
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("size");
    const QDateTime t0 = UpdateScene::installedStamp;
    const QString v = UpdateScene::currentVersion;
    QTest::newRow("same version, size and stamp") << v << ScriptExe{v, 4096, t0, {}} << 0 << QString() << QString();
    QTest::newRow("newer by version") << v << ScriptExe{QStringLiteral("V. 1.4.1.2"), 4096, t0, {}} << int(ufVersion)
                                      << QStringLiteral("01/03/2024") << QStringLiteral("4 KB");
    QTest::newRow("other size, older stamp") << v << ScriptExe{v, 5000, t0.addDays(-1), {}} << int(ufSize)
                                             << QStringLiteral("29/02/2024") << QStringLiteral("5 KB");
    QTest::newRow("newer by stamp only") << v << ScriptExe{v, 4096, t0.addSecs(2), {}} << int(ufDatetime)
                                         << QStringLiteral("01/03/2024") << QStringLiteral("4 KB");
    QTest::newRow("older stamp only") << v << ScriptExe{v, 4096, t0.addDays(-1), {}} << 0 << QString() << QString();
    QTest::newRow("all three") << v << ScriptExe{QStringLiteral("V. 2.0"), 2000000, t0.addDays(30), {}}
                               << int(ufVersion | ufSize | ufDatetime) << QStringLiteral("31/03/2024")
                               << QStringLiteral("1.953 KB");
    // Texts, not numbers: "10" sorts before "9".
    QTest::newRow("ten against nine") << QStringLiteral("V. 1.4.1.9")
                                      << ScriptExe{QStringLiteral("V. 1.4.1.10"), 4096, t0, {}} << 0 << QString()
                                      << QString();
}

// check(false) runs a check whose dialog is cancelled. Whatever the row, there is exactly one
// information-file request, no package request, no stage folder and no log line; the current-side
// fields come from the installed executable the scene provides.
void UpdateCheckTest::decisions()
{
    QFETCH(QString, current);
    QFETCH(ScriptExe, server);
    QFETCH(int, flags);
    QFETCH(QString, date);
    QFETCH(QString, size);
    UpdateScene scene;
    // Params[1] holds the installed version the release is compared with.
    scene.component().Params[1] = current;
    scene.publish(server);
    scene.check(false);

    QCOMPARE(scene.server.requests(infoPath), 1);
    QCOMPARE(scene.dialogShown(), flags != 0);
    if (flags == 0) {
        QCOMPARE(scene.progressBar.toolTip(), noUpdate);
    } else {
        const Form2::Fields &f = scene.form2.fields();
        QCOMPARE(f.EdtArquivo->text(), scene.installedExe());
        QCOMPARE(f.EdtVersaoAtual->text(), current);
        QCOMPARE(f.EdtDataAtual->text(), QStringLiteral("01/03/2024"));
        QCOMPARE(f.EdtTamanhoAtual->text(), QStringLiteral("4 KB"));
        QCOMPARE(f.EdtNovaVersao->text(), server.version);
        QCOMPARE(f.EdtNovaData->text(), date);
        QCOMPARE(f.EdtNovoTamanho->text(), size);
        QCOMPARE(f.MemInfo->toPlainText(), QStringLiteral("Correções na impressão.\nNovo relatório."));
        QCOMPARE(bold(f.EdtNovaVersao), bool(flags & ufVersion));
        QCOMPARE(bold(f.EdtNovoTamanho), bool(flags & ufSize));
        QCOMPARE(bold(f.EdtNovaData), bool(flags & ufDatetime));
        // Cancelled: the hint keeps the offer and nothing is downloaded.
        QCOMPARE(scene.progressBar.toolTip(), QStringLiteral("Nova Versão :") + server.version);
    }
    QCOMPARE(scene.server.requests(packagePath), 0);
    QVERIFY(!QFileInfo::exists(scene.stageFolder()));
    QVERIFY(scene.log.isEmpty());
}

// An offer arriving while a reaction waits (on the store, say) opens nothing
// until that reaction has ended; then the dialog comes up.
void UpdateCheckTest::offer_waitsForTheRunningReaction()
{
    UpdateScene scene;
    scene.publish(newer());
    bool released = false;
    // The gate runs this coroutine as a reaction that polls every 20 ms until released, so the
    // offer produced by reactions->start() has to wait in line behind it.
    scene.gate.run(QStringLiteral("waiting"), [&released]() -> QCoro::Task<> {
        while (!released)
            co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    });
    scene.reactions->start();
    QTRY_COMPARE(scene.gate.waiting(), 1); // the offer, in line
    QVERIFY(QApplication::activeModalWidget() != &scene.form2);
    QVERIFY(!scene.form2.isVisible());
    // The loop ends within one 20 ms tick, and the queued offer then opens the dialog.
    released = true;
    QTRY_VERIFY(scene.form2.isVisible());
    // Cancelling ends the check; Busy going false shows the component is idle and, as the last
    // line checks, nothing was staged.
    scene.form2.fields().BtnCancelar->click();
    QTRY_VERIFY(!scene.component().Busy());
    QVERIFY(!QFileInfo::exists(scene.stageFolder()));
}

// The first check differs only by version, the second only by size. After the second, the version
// field must no longer be bold, so each check clears the marks left by the one before instead of
// adding to them.
void UpdateCheckTest::secondCheck_marksOnlyItsOwnFlags()
{
    UpdateScene scene;
    scene.publish({QStringLiteral("V. 1.4.1.2"), 4096, UpdateScene::installedStamp, {}});
    scene.check(false);
    QVERIFY(bold(scene.form2.fields().EdtNovaVersao));
    scene.publish({UpdateScene::currentVersion, 5000, UpdateScene::installedStamp, {}});
    scene.check(false);
    QVERIFY(scene.dialogShown());
    QVERIFY(!bold(scene.form2.fields().EdtNovaVersao));
    QVERIFY(bold(scene.form2.fields().EdtNovoTamanho));
    QVERIFY(!bold(scene.form2.fields().EdtNovaData));
}

// check(true) accepts the offer. The package must arrive in several blocks, positions must never
// go down and must end at 100; the stage must hold the executable, the information file and the
// package as published and served, while the installed executable stays as it was until the
// updater swaps it.
void UpdateCheckTest::accept_downloadsStagesAndStartsTheUpdater()
{
    UpdateScene scene;
    const QByteArray installed = readAll(scene.installedExe());
    scene.publish(newer());
    scene.server.setBehaviour(packagePath, LocalHttpServer::Behaviour::Slow);
    QSignalSpy positions(&scene.progressBar, &QProgressBar::valueChanged);
    scene.check(true);

    QVERIFY(scene.dialogShown());
    QCOMPARE(scene.server.requests(packagePath), 1);
    QVERIFY2(scene.progressBar.toolTip() == restart, qPrintable(scene.log.join(QLatin1Char('\n'))));
    QVERIFY2(positions.size() > 2, "the package arrives in several blocks");
    for (qsizetype i = 1; i < positions.size(); ++i)
        QVERIFY(positions[i - 1].first().toInt() <= positions[i].first().toInt());
    QCOMPARE(positions.last().first().toInt(), 100);

    const QString stage = scene.stageFolder();
    QCOMPARE(readAll(Staging::executable(stage, scene.installedExe())),
             readAll(scene.path(QStringLiteral("new/marvendo"))));
    QCOMPARE(readAll(Staging::infoFile(stage)), readAll(scene.served(QStringLiteral("marvendo.inf"))));
    QCOMPARE(readAll(stage + QStringLiteral("marvendo.pkg")), readAll(scene.served(QStringLiteral("marvendo.pkg"))));
    QCOMPARE(readAll(scene.installedExe()), installed);

    QTRY_VERIFY(QFileInfo::exists(scene.updaterArgsFile()));
    // The arguments are recorded one per line with a final newline, so ten arguments split into
    // eleven parts, the last empty; waiting for eleven parts means the file is complete before it
    // is read.
    QTRY_COMPARE(QString::fromUtf8(readAll(scene.updaterArgsFile())).split(QLatin1Char('\n')).size(), 11);
    const QStringList args = QString::fromUtf8(readAll(scene.updaterArgsFile())).split(QLatin1Char('\n'));
    QCOMPARE(args.mid(0, 10),
             (QStringList{QStringLiteral("--pid"), QString::number(QCoreApplication::applicationPid()),
                          QStringLiteral("--exe"), scene.installedExe(), QStringLiteral("--stage"), stage,
                          QStringLiteral("--key"), QString::fromLatin1(scene.publicKey()), QStringLiteral("--log"),
                          scene.path(QStringLiteral("data/marvendo-updater.log"))}));
    QVERIFY(scene.log.isEmpty());
}

// PkgSize is set to 0 and re-signed, so the total is unknown during the transfer; the spy must
// record a single change, to 100 once the package is complete.
void UpdateCheckTest::pkgSizeZero_positionStaysAtZeroUntilComplete()
{
    UpdateScene scene;
    scene.publish(newer());
    scene.editInfo([](QByteArray t) { return replaceLine(t, "PkgSize", "PkgSize=0"); }, scene.privateKeyFile());
    scene.server.setBehaviour(packagePath, LocalHttpServer::Behaviour::Slow);
    QSignalSpy positions(&scene.progressBar, &QProgressBar::valueChanged);
    scene.check(true);
    QCOMPARE(scene.progressBar.toolTip(), restart);
    QCOMPARE(positions.size(), 1);
    QCOMPARE(positions.first().first().toInt(), 100);
}

// The position is received / total as a percentage rounded half to even, and the hint gives both
// amounts in KB rounded the same way. 1 of 200 bytes is 0.5 %, giving 0; 3 of 200 is 1.5 %, giving
// 2; 3584 bytes is 3.5 KB, shown "4KB". A total of 0 puts the position at 0 instead of dividing by
// it.
void UpdateCheckTest::progress_data()
{
    QTest::addColumn<double>("total");
    QTest::addColumn<double>("received");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("hint");
    QTest::newRow("half") << 2048.0 << 1024.0 << 50 << QStringLiteral("1KB de 2KB");
    QTest::newRow("0.5 % to even 0") << 200.0 << 1.0 << 0 << QStringLiteral("0KB de 0KB");
    QTest::newRow("1.5 % to even 2") << 200.0 << 3.0 << 2 << QStringLiteral("0KB de 0KB");
    QTest::newRow("12.5 % to even 12") << 1000.0 << 125.0 << 12 << QStringLiteral("0KB de 1KB");
    QTest::newRow("2.5 KB to even 2") << 5120.0 << 2560.0 << 50 << QStringLiteral("2KB de 5KB");
    QTest::newRow("3.5 KB to even 4, complete") << 3584.0 << 3584.0 << 100 << QStringLiteral("4KB de 4KB");
    QTest::newRow("unknown total") << 0.0 << 4096.0 << 0 << QStringLiteral("4KB de 0KB");
}

void UpdateCheckTest::progress()
{
    QFETCH(double, total);
    QFETCH(double, received);
    QFETCH(int, position);
    QFETCH(QString, hint);
    UpdateScene scene;
    // Starting from 37, every expected position, 0 included, proves the handler wrote the value
    // rather than leaving the old one.
    scene.progressBar.setValue(37);
    scene.reactions->EvAppUpdate1DownloadProgress(total, received);
    QCOMPARE(scene.progressBar.value(), position);
    QCOMPARE(scene.progressBar.toolTip(), hint);
}

// Each row pairs a Refusal with the tooltip the check must end on and a fragment the single log
// line must contain; fragments are substrings, so a row pins only the part of the message that
// names the cause.
void UpdateCheckTest::refusals_data()
{
    QTest::addColumn<int>("refusal");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("why"); // what the "Log" tab says
    QTest::newRow("information file missing") << int(InfoMissing) << controlFile << QStringLiteral("HTTP 404");
    QTest::newRow("server error") << int(InfoServerError) << controlFile << QStringLiteral("HTTP 500");
    QTest::newRow("fewer than five lines") << int(FewerLines) << invalidControlFile << QStringLiteral("2 linha(s)");
    QTest::newRow("numbers unreadable") << int(UnreadableNumbers) << controlFile
                                        << QStringLiteral("Datetime não é um número");
    QTest::newRow("no signature") << int(NoSignature) << invalidControlFile << QStringLiteral("não tem assinatura");
    QTest::newRow("bad signature") << int(BadSignature) << invalidControlFile << QStringLiteral("não confere");
    QTest::newRow("signed by another key") << int(OtherKey) << invalidControlFile << QStringLiteral("não confere");
    QTest::newRow("Version changed after signing")
        << int(VersionChanged) << invalidControlFile << QStringLiteral("não confere");
    QTest::newRow("Size changed after signing")
        << int(SizeChanged) << invalidControlFile << QStringLiteral("não confere");
    QTest::newRow("server never answers") << int(NeverAnswers) << controlFile << QStringLiteral("tempo esgotado");
    QTest::newRow("no public key") << int(NoPublicKey) << invalidControlFile << QStringLiteral("nenhuma chave pública");
    QTest::newRow("address without a protocol") << int(InvalidUrl) << invalidUrl << QStringLiteral("endereço");
    QTest::newRow("package missing") << int(PackageMissing) << applicationFile << QStringLiteral("HTTP 404");
    QTest::newRow("truncated package") << int(PackageTruncated) << applicationFile << QStringLiteral("PkgSize diz");
    QTest::newRow("unpacked size differs from Size")
        << int(SizeDiffers) << applicationFile << QStringLiteral("Size diz");
    QTest::newRow("package hash differs") << int(HashDiffers) << applicationFile << QStringLiteral("SHA-256");
    QTest::newRow("connection closed mid-transfer")
        << int(ClosedMidway) << applicationFile << QStringLiteral("encerrada no meio da transferência");
    QTest::newRow("install folder not writable")
        << int(InstallReadOnly) << updateError << QStringLiteral("não permite gravação");
    QTest::newRow("transfer aborted") << int(Aborted) << aborted << QStringLiteral("abortada");
    QTest::newRow("information file: 500 with an endless body")
        << int(InfoEndlessError) << controlFile << QStringLiteral("HTTP 500");
    QTest::newRow("package: 500 with an endless body")
        << int(PackageEndlessError) << applicationFile << QStringLiteral("HTTP 500");
    QTest::newRow("information file dripped byte by byte")
        << int(InfoDrip) << controlFile << QStringLiteral("prazo de 2 s esgotado");
    QTest::newRow("package dripped byte by byte")
        << int(PackageDrip) << applicationFile << QStringLiteral("lenta demais");
    QTest::newRow("older signed release replayed")
        << int(OlderReplayed) << invalidControlFile << QStringLiteral("mais antiga que a atual");
    QTest::newRow("text edited after signing")
        << int(TextEdited) << invalidControlFile << QStringLiteral("alterado depois de assinado");
    QTest::newRow("whole-file signature removed")
        << int(FileSignatureRemoved) << invalidControlFile << QStringLiteral("assinatura do arquivo inteiro");
    QTest::newRow("FileName of the information file")
        << int(FileNameIsInfo) << invalidControlFile << QStringLiteral("\"Marvendo.inf\" é o de um arquivo");
    QTest::newRow("FileName of the executable")
        << int(FileNameIsExe) << invalidControlFile << QStringLiteral("\"MARVENDO\" é o de um arquivo");
}

// Whatever the cause, a refusal leaves no trace: one log line, no stage or work folder, the
// installed executable byte for byte as before, no updater started, under 32 MiB sent for both
// paths (32 << 20 bytes), and at most two entries in the install folder, one of them the
// executable.
void UpdateCheckTest::refusals()
{
    QFETCH(int, refusal);
    QFETCH(QString, hint);
    QFETCH(QString, why);
    UpdateScene scene;
    const QByteArray installed = readAll(scene.installedExe());
    scene.publish(newer());
    arrange(Refusal(refusal), scene);
    scene.check(true);

    QCOMPARE(scene.progressBar.toolTip(), hint);
    QCOMPARE(scene.log.size(), 1);
    QVERIFY2(scene.log.first().contains(why), qPrintable(scene.log.first()));
    QVERIFY(!QFileInfo::exists(scene.stageFolder()));
    QVERIFY(!QFileInfo::exists(Staging::workFolder(scene.installedExe())));
    QCOMPARE(readAll(scene.installedExe()), installed);
    QVERIFY(!QFileInfo::exists(scene.updaterArgsFile()));
    if (refusal == InstallReadOnly) { // said before the offer: the package manager updates it
        QVERIFY(!scene.dialogShown());
        QCOMPARE(scene.server.requests(packagePath), 0);
    }
    // An error body is not read: what the server could push stays small.
    QVERIFY(scene.server.bytesSent(infoPath) + scene.server.bytesSent(packagePath) < 32 << 20);
    const QStringList left = QDir(QFileInfo(scene.installedExe()).absolutePath())
                                 .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden);
    QVERIFY2(left.size() <= 2 && left.contains(QStringLiteral("marvendo")), qPrintable(left.join(QLatin1Char(' '))));
}

void UpdateCheckTest::signedRollback_isOffered()
{
    UpdateScene scene;
    // Same size, older stamp: none of the three flags, offered all the same.
    scene.publish({QStringLiteral("V. 1.4.1.0"), 4096, UpdateScene::installedStamp.addDays(-30), {}},
                  {QStringLiteral("--rollback")});
    // publish with --rollback makes the signed file carry Rollback=1.
    QVERIFY(scene.infoLine("Rollback") == "Rollback=1");
    scene.check(true);
    QVERIFY(scene.dialogShown());
    QCOMPARE(scene.form2.fields().EdtNovaVersao->text(), QStringLiteral("V. 1.4.1.0"));
    QVERIFY(!bold(scene.form2.fields().EdtNovaVersao));
    QCOMPARE(scene.progressBar.toolTip(), restart);
    QTRY_VERIFY(QFileInfo::exists(scene.updaterArgsFile()));

    // The same line added by someone without the key is refused.
    UpdateScene replay;
    replay.publish({QStringLiteral("V. 1.4.1.0"), 4096, UpdateScene::installedStamp.addDays(-30), {}});
    // The line goes before "Informations:" so the rest of the file stays intact, and it is not
    // re-signed.
    replay.editInfo([](QByteArray t) { return t.replace("Informations:", "Rollback=1\nInformations:"); });
    replay.check(true);
    QVERIFY(!replay.dialogShown());
    QCOMPARE(replay.progressBar.toolTip(), invalidControlFile);
}

// The corrupted package refuses the first check. After a restart, the same release is not offered:
// the package count stays 1 and the log says it was refused before. Publishing again rewrites the
// served files, and with them changed the release is offered and staged.
void UpdateCheckTest::refusedRelease_notOfferedUntilTheFileChanges()
{
    UpdateScene scene;
    scene.publish(newer());
    flipByte(scene.served(QStringLiteral("marvendo.pkg")));
    scene.check(true);
    QCOMPARE(scene.progressBar.toolTip(), applicationFile);

    scene.restartModule();
    scene.log.clear();
    scene.check(true);
    QVERIFY(!scene.dialogShown());
    QCOMPARE(scene.server.requests(packagePath), 1);
    QCOMPARE(scene.progressBar.toolTip(), updateError);
    QVERIFY2(scene.log.value(0).contains(QStringLiteral("recusada antes")), qPrintable(scene.log.join('\n')));

    scene.publish(newer());
    scene.check(true);
    QVERIFY(scene.dialogShown());
    QCOMPARE(scene.progressBar.toolTip(), restart);
}

// Zero, a negative number, an empty value or text all fall back to the default: 30 seconds for
// TimeoutSeconds and each default-constructed AppSettings field for the other three. Only a
// positive number such as 12 is taken as written.
void UpdateCheckTest::settings_noLimitMeansTheDefault_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("seconds");
    QTest::newRow("zero") << QByteArray("0") << 30;
    QTest::newRow("not a number") << QByteArray("abc") << 30;
    QTest::newRow("negative") << QByteArray("-5") << 30;
    QTest::newRow("empty") << QByteArray("") << 30;
    QTest::newRow("a number") << QByteArray("12") << 12;
}

void UpdateCheckTest::settings_noLimitMeansTheDefault()
{
    QFETCH(QByteArray, value);
    QFETCH(int, seconds);
    QTemporaryDir dir;
    QFile ini(dir.filePath(QStringLiteral("Marvendo.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[Update]\nTimeoutSeconds=" + value + "\nMinimumRateBytesPerSecond=" + value
              + "\nSlowGraceSeconds=" + value + "\nInfoDeadlineSeconds=" + value + "\n");
    ini.close();
    const AppSettings defaults;
    const AppSettings s = AppSettings::load(ini.fileName());
    // seconds is 30 in every fallback row and 12 in the one row holding a real number, so this
    // tells which expectation applies.
    const bool number = seconds != 30;
    QCOMPARE(s.updateTimeoutSeconds, seconds);
    QCOMPARE(s.updateMinimumRate, number ? seconds : defaults.updateMinimumRate);
    QCOMPARE(s.updateSlowGraceSeconds, number ? seconds : defaults.updateSlowGraceSeconds);
    QCOMPARE(s.updateInfoDeadlineSeconds, number ? seconds : defaults.updateInfoDeadlineSeconds);
}

// The arguments file is removed and the tooltip cleared so the second start's effects can be seen.
// On the restarted module's check the stage is found, the updater starts again without a dialog,
// and the information-file count stays at 1 across both checks.
void UpdateCheckTest::staged_startsTheUpdaterWithoutAComparison()
{
    UpdateScene scene;
    scene.publish(newer());
    scene.check(true);
    QTRY_VERIFY(QFileInfo::exists(scene.updaterArgsFile()));
    QFile::remove(scene.updaterArgsFile());
    scene.progressBar.setToolTip(QString());

    scene.restartModule();
    scene.check(true);
    QVERIFY(!scene.dialogShown());
    QCOMPARE(scene.server.requests(infoPath), 1);
    QCOMPARE(scene.progressBar.toolTip(), restart);
    QTRY_VERIFY(QFileInfo::exists(scene.updaterArgsFile()));
}

// The staged package is corrupted after the first check, so the next start's check of the stage
// fails on SHA-256; the stage is deleted and no updater is started.
void UpdateCheckTest::staged_tampered_isDiscarded()
{
    UpdateScene scene;
    scene.publish(newer());
    scene.check(true);
    QTRY_VERIFY(QFileInfo::exists(scene.updaterArgsFile()));
    QFile::remove(scene.updaterArgsFile());
    flipByte(scene.stageFolder() + QStringLiteral("marvendo.pkg"));

    scene.restartModule();
    scene.check(true);
    QCOMPARE(scene.progressBar.toolTip(), updateError);
    QCOMPARE(scene.log.size(), 1);
    QVERIFY2(scene.log.first().contains(QStringLiteral("SHA-256")), qPrintable(scene.log.first()));
    QVERIFY(!QFileInfo::exists(scene.stageFolder()));
    QVERIFY(!scene.component().UpdaterStarted());
}

// The whole application, with the update server pointed at an empty local folder, so every check
// ends in HTTP 404. Each sign-in starts TimerAbertura; when it fires it stops and one more
// information-file request is made, and the log gains one more 404 line. Shift+F6 goes to the
// focused widget before the next round.
void UpdateCheckTest::twoSignIns_twoChecks()
{
    AppFixture app;
    QTemporaryDir www;
    LocalHttpServer server(www.path());
    app.setSetting(QStringLiteral("Update/Server"),
                   QStringLiteral("http://127.0.0.1:%1/atualizacoes/").arg(server.port()));
    FrmPrincipal &form = app.start();
    for (int signIn = 1; signIn <= 2; ++signIn) {
        app.signIn(QStringLiteral("12"), QStringLiteral("Abc12"));
        QVERIFY(control<QTimer>(form, "TimerAbertura")->isActive());
        // Just after sign-in the timer has not fired yet, so only the earlier rounds' requests are
        // counted.
        QCOMPARE(server.requests(infoPath), signIn - 1);
        QTRY_COMPARE_WITH_TIMEOUT(server.requests(infoPath), signIn, 5000);
        QVERIFY(!control<QTimer>(form, "TimerAbertura")->isActive());
        QTRY_COMPARE(control<QProgressBar>(form, "ProgressBar1")->toolTip(), controlFile);
        QCOMPARE(control<QPlainTextEdit>(form, "MmLog")->toPlainText().count(QStringLiteral("HTTP 404")), signIn);
        // Cleared so the next round's comparison sees a tooltip set anew.
        control<QProgressBar>(form, "ProgressBar1")->setToolTip(QString());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6, Qt::ShiftModifier);
    }
}
