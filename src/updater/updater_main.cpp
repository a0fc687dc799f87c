#include "UpdateSignature.h"
#include "Updater.h"
#include "UpdaterLog.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

#ifndef Q_OS_WIN
#include <csignal>
#endif

// marvendo-updater --pid PID --exe INSTALLED --stage FOLDER [--key BASE64] --log FILE
// marvendo-updater --version
int main(int argc, char *argv[])
{
#ifndef Q_OS_WIN
    // Its standard error is the module's, often a pipe closed when the
    // module ends: a line written there must not end the swap.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    QCoreApplication app(argc, argv);
    // The module checks a new updater it is given before putting it in place.
    if (argc == 2 && qstrcmp(argv[1], "--version") == 0) {
        std::puts("marvendo-updater");
        return 0;
    }
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Instala a atualização preparada do Marvendo."));
    const QCommandLineOption pid(QStringLiteral("pid"), QStringLiteral("Processo do módulo a aguardar."),
                                 QStringLiteral("pid"));
    const QCommandLineOption exe(QStringLiteral("exe"), QStringLiteral("Executável instalado."),
                                 QStringLiteral("path"));
    const QCommandLineOption stage(QStringLiteral("stage"), QStringLiteral("Pasta da atualização preparada."),
                                   QStringLiteral("folder"));
    const QCommandLineOption key(QStringLiteral("key"), QStringLiteral("Chave pública Ed25519 (base64)."),
                                 QStringLiteral("base64"));
    const QCommandLineOption log(QStringLiteral("log"), QStringLiteral("Arquivo de registro."), QStringLiteral("file"));
    const QCommandLineOption rollback(QStringLiteral("rollback"),
                                      QStringLiteral("Devolve a versão anterior de uma versão que não iniciou."));
    parser.addOptions({pid, exe, stage, key, log, rollback});
    parser.addHelpOption();
    parser.process(app);
    if (parser.isSet(rollback) && parser.isSet(exe)) {
        Updater::Args args;
        args.pid = parser.value(pid).toLongLong();
        args.executable = parser.value(exe);
        const UpdaterLog logFile(parser.value(log));
        return Updater(args, logFile).rollBack();
    }
    // A build with a compiled-in key trusts that key alone.
    const QByteArray compiled = UpdateSignature::compiledInKey();
    if (!parser.isSet(exe) || !parser.isSet(stage) || (compiled.isEmpty() && !parser.isSet(key))) {
        std::fputs(qPrintable(parser.helpText()), stderr);
        return Updater::Usage;
    }

    Updater::Args args;
    args.pid = parser.value(pid).toLongLong();
    args.executable = parser.value(exe);
    args.stageFolder = parser.value(stage);
    if (!args.stageFolder.endsWith(QLatin1Char('/')))
        args.stageFolder += QLatin1Char('/');
    args.publicKey = compiled.isEmpty() ? parser.value(key).toLatin1() : compiled;
    const UpdaterLog logFile(parser.value(log));
    if (!compiled.isEmpty() && parser.isSet(key) && parser.value(key).toLatin1().trimmed() != compiled)
        logFile.line(QStringLiteral("A chave dada em --key foi ignorada: vale a chave compilada no atualizador."));
    return Updater(args, logFile).run();
}
