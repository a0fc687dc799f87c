// The command line answers before any window system is touched: --help and
// --version on a machine with no display at all; a support person's data
// folder for a second terminal, with its log's first and last lines.
#include "support/TestEnv.h"

#include "maintenance/Version.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString program = QStringLiteral(MARVENDO_BINARY_DIR "/bin/marvendo");

// No display and no platform named: making a window would abort.
QProcessEnvironment noDisplay()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    return env;
}

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

Run run(const QStringList &args, const QProcessEnvironment &env = noDisplay())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    Run r;
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace

class CommandLineTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void answersWithoutADisplay_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("firstLine"); // of standard output, or of errors when it fails
        QTest::addColumn<QString>("contains");
        const QString version = currentVersionText();
        QTest::newRow("--version") << QStringList{"--version"} << 0 << version << version;
        QTest::newRow("-v") << QStringList{"-v"} << 0 << version << version;
        QTest::newRow("--help") << QStringList{"--help"} << 0 << "Uso: marvendo [opções]"
                                << "--pasta-dados <pasta>";
        QTest::newRow("-h") << QStringList{"-h"} << 0 << "Uso: marvendo [opções]"
                            << "--version";
        QTest::newRow("--ajuda") << QStringList{"--ajuda"} << 0 << "Uso: marvendo [opções]" << version;
        QTest::newRow("unknown option") << QStringList{"--pasta"} << 2 << "marvendo: opção desconhecida: --pasta"
                                        << "--help";
        QTest::newRow("stray argument") << QStringList{"algo"} << 2 << "marvendo: argumento inesperado: algo"
                                        << "--help";
        QTest::newRow("missing value") << QStringList{"--pasta-dados"} << 2 << "marvendo: falta o valor de uma opção"
                                       << "--help";
    }
    void answersWithoutADisplay()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, firstLine);
        QFETCH(QString, contains);
        const Run r = run(args);
        QCOMPARE(r.exitCode, exitCode);
        const QString text = exitCode == 0 ? r.out : r.err;
        QCOMPARE(text.section(QLatin1Char('\n'), 0, 0), firstLine);
        QVERIFY2(text.contains(contains), qPrintable(text));
        if (exitCode == 0)
            QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        // The help names no English word of the parser's own.
        for (const char *english : {"Usage", "Options", "Displays", "Unknown"})
            QVERIFY2(!text.contains(QLatin1String(english)), english);
    }

    // Each option the help lists is one the program takes.
    void helpListsEachOption()
    {
        const Run r = run({QStringLiteral("--help")});
        for (const char *option : {"-h, --help, --ajuda", "-v, --version", "--pasta-dados <pasta>"})
            QVERIFY2(r.out.contains(QLatin1String(option)), option);
    }

    // A second terminal on one computer: its own folder, whose log says
    // when the module started and ended, with its version.
    void dataFolder_takesTheFilesAndTheLog()
    {
        TempDataHome home; // the default folder, which must stay untouched
        QTemporaryDir second;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(program, {QStringLiteral("--pasta-dados"), second.path()});
        QVERIFY(p.waitForStarted());
        // The window's start-up writes the parameters file from its template.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(second.filePath(QStringLiteral("Banco/Parametros.db"))), 20000);
        p.terminate(); // the system's end request: the module closes without asking
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(!QFile::exists(home.dataRoot() + QStringLiteral("Banco/Parametros.db")));

        QFile log(second.filePath(QStringLiteral("marvendo.log")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY(lines.size() >= 2);
        QVERIFY2(lines.first().contains(QStringLiteral(" - Início do Marvendo ") + currentVersionText()),
                 qPrintable(lines.first()));
        QVERIFY2(lines.last().contains(
                     QStringLiteral(" - Fim do Marvendo %1 (código de saída 0)").arg(currentVersionText())),
                 qPrintable(lines.last()));
    }
};

QTEST_GUILESS_MAIN(CommandLineTest)
#include "tst_command_line.moc"
