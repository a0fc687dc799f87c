#include "app/Application.h"
#include "maintenance/StartGuard.h"
#include "maintenance/Version.h"
#include "platform/DataPaths.h"
#include "ui/Log.h"

#include <QCommandLineParser>
#include <QStringList>

#include <cstdio>

// Options that Qt's application object reads itself (-platform xcb,
// -style fusion, -session from the session manager): accepted, unlisted,
// and left in argv for it.
static void acceptQtOptions(QCommandLineParser &parser)
{
    const char *const withValue[] = {"platform",    "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
                                     "qwindowicon", "qwindowtitle",       "session",       "style",  "stylesheet",
                                     "display",     "geometry",           "qmljsdebugger"};
    for (const char *name : withValue) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("valor"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char *name : {"reverse", "widgetcount", "nograb", "dograb", "sync"}) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

static QString dashed(const QString &name)
{
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

// QCommandLineParser's own help and errors are in English until a
// translator is loaded, and no application object exists yet to load one.
static QString helpText(const QList<QCommandLineOption> &options)
{
    QString text = QStringLiteral("Uso: marvendo [opções]\n"
                                  "Marvendo %1: módulo de agrupamento de sequências para o balcão.\n"
                                  "Sem opções, abre a janela do módulo.\n\nOpções:\n")
                       .arg(currentVersionText());
    for (const QCommandLineOption &option : options) {
        QStringList names;
        for (const QString &name : option.names())
            names << dashed(name);
        QString left = QStringLiteral("  ") + names.join(QStringLiteral(", "));
        if (!option.valueName().isEmpty())
            left += QStringLiteral(" <%1>").arg(option.valueName());
        // The description wrapped at 80 columns, beside the names.
        QString row = left.leftJustified(29);
        for (const QString &word : option.description().split(QLatin1Char(' '))) {
            const qsizetype lineStart = row.lastIndexOf(QLatin1Char('\n')) + 1;
            if (row.size() - lineStart + word.size() + 1 > 80)
                row += QLatin1Char('\n') + QString(29, QLatin1Char(' '));
            row += QLatin1Char(' ') + word;
        }
        text += row + QLatin1Char('\n');
    }
    return text;
}

int main(int argc, char *argv[])
{
    // Read before any application object or window system exists: --help
    // and --version answer on a machine without a display, and the updater
    // asks a new executable for its version before swapping it in.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("ajuda")},
                                  QStringLiteral("Mostra esta ajuda e termina."));
    const QCommandLineOption version(
        {QStringLiteral("v"), QStringLiteral("version")},
        QStringLiteral("Mostra a versão do módulo (\"%1\", como a atualização a compara) e termina.")
            .arg(currentVersionText()));
    const QCommandLineOption dataFolder(
        QStringLiteral("pasta-dados"),
        QStringLiteral("Usa esta pasta de dados em vez da padrão (parâmetros, Marvendo.ini, marvendo.log): "
                       "um segundo terminal de teste no mesmo computador."),
        QStringLiteral("pasta"));
    const QCommandLineOption selfCheck(
        QStringLiteral("self-check"),
        QStringLiteral("Carrega o que um início real carrega (plug-ins, traduções, drivers, impressão, "
                       "atualização), sem gravar nada, e termina com 0 quando tudo carregou: a atualização "
                       "confere assim uma versão nova."));
    const QList<QCommandLineOption> options{help, version, dataFolder, selfCheck};
    parser.addOptions(options);
    acceptQtOptions(parser);

    if (!parser.parse(arguments) || !parser.positionalArguments().isEmpty()) {
        const QStringList unknown = parser.unknownOptionNames();
        const QString why = !unknown.isEmpty() ? QStringLiteral("opção desconhecida: ") + dashed(unknown.first())
                            : !parser.positionalArguments().isEmpty()
                                ? QStringLiteral("argumento inesperado: ") + parser.positionalArguments().first()
                                : QStringLiteral("falta o valor de uma opção");
        std::fprintf(stderr, "marvendo: %s\nUse marvendo --help para ver as opções.\n", why.toUtf8().constData());
        return 2;
    }
    if (parser.isSet(help)) {
        std::fputs(helpText(options).toUtf8().constData(), stdout);
        return 0;
    }
    if (parser.isSet(version)) {
        // The updater compares the first line; the second tells it that this
        // version has --self-check.
        std::puts(currentVersionText().toUtf8().constData());
        std::puts("--self-check");
        return 0;
    }
    // --self-check, and a new version that never reached its window.
    if (const int code = StartGuard::beforeStart(argc, argv); code >= 0)
        return code;
    if (parser.isSet(dataFolder))
        DataPaths::setRoot(parser.value(dataFolder));

    Log::installMessageHandler();
    const QString logFile = DataPaths::root() + QStringLiteral("marvendo.log");
    if (!Log::openFile(logFile))
        std::fprintf(stderr, "marvendo: não foi possível gravar %s\n", logFile.toUtf8().constData());
    Log::info(QStringLiteral("Início do Marvendo %1 (pasta de dados %2)").arg(currentVersionText(), DataPaths::root()));
    const int status = Application::run(argc, argv);
    Log::info(QStringLiteral("Fim do Marvendo %1 (código de saída %2)").arg(currentVersionText()).arg(status));
    return status;
}
