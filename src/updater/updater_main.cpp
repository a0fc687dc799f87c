#include "Updater.h"
#include "UpdaterLog.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

// marvendo-updater --pid PID --exe INSTALLED --stage FOLDER --key BASE64 --log FILE
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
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
    parser.addOptions({pid, exe, stage, key, log});
    parser.addHelpOption();
    parser.process(app);
    if (!parser.isSet(exe) || !parser.isSet(stage) || !parser.isSet(key)) {
        std::fputs(qPrintable(parser.helpText()), stderr);
        return 2;
    }

    Updater::Args args;
    args.pid = parser.value(pid).toLongLong();
    args.executable = parser.value(exe);
    args.stageFolder = parser.value(stage);
    if (!args.stageFolder.endsWith(QLatin1Char('/')))
        args.stageFolder += QLatin1Char('/');
    args.publicKey = parser.value(key).toLatin1();
    const UpdaterLog logFile(parser.value(log));
    return Updater(args, logFile).run();
}
