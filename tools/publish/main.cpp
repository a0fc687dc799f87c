/*
 * Command-line front end for the update publisher: the first argument chooses between keygen and
 * publish, and anything else prints the usage. keygen takes exactly one folder and prints the
 * public key as an [Update] PublicKey line to paste into the settings. publish reads its options
 * into a Publish::Release and hands it to Publish::publish. Exit code 2 means bad usage, 1 a
 * failure reported by Publish, and 0 success.
 */
#include "Publish.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace {

int usage()
{
    std::fputs("uso:\n"
               "  marvendo-publish keygen PASTA\n"
               "  marvendo-publish publish --key PRIVADA --exe EXECUTAVEL --version TEXTO --info ARQUIVO_TEXTO "
               "--out PASTA [--rollback] [--updater ATUALIZADOR]\n",
               stderr);
    return 2;
}

int fail(const QString &error)
{
    std::fprintf(stderr, "marvendo-publish: %s\n", qPrintable(error));
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    if (args.size() < 2)
        return usage();
    // Removing the command leaves the program name at index 0, which QCommandLineParser::parse
    // skips, so keygen's count of 2 means the program name plus one folder.
    const QString command = args.takeAt(1);
    QString error;

    if (command == QLatin1String("keygen")) {
        if (args.size() != 2)
            return usage();
        const QString key = Publish::keygen(args.at(1), &error);
        // An empty key is keygen's failure signal; error then holds the reason.
        if (key.isEmpty())
            return fail(error);
        std::printf("Chave privada: %s/update-private.pem (guarde-a fora do repositório)\n"
                    "Chave pública, para o Marvendo.ini:\n[Update]\nPublicKey=%s\n",
                    qPrintable(args.at(1)), qPrintable(key));
        return 0;
    }
    if (command != QLatin1String("publish"))
        return usage();

    QCommandLineParser parser;
    const QCommandLineOption key(QStringLiteral("key"), QString(), QStringLiteral("file"));
    const QCommandLineOption exe(QStringLiteral("exe"), QString(), QStringLiteral("file"));
    const QCommandLineOption version(QStringLiteral("version"), QString(), QStringLiteral("text"));
    const QCommandLineOption info(QStringLiteral("info"), QString(), QStringLiteral("file"));
    const QCommandLineOption out(QStringLiteral("out"), QString(), QStringLiteral("folder"));
    const QCommandLineOption rollback(QStringLiteral("rollback"));
    const QCommandLineOption updater(QStringLiteral("updater"), QString(), QStringLiteral("file"));
    parser.addOptions({key, exe, version, info, out, rollback, updater});
    // parse fails on unknown options or on an option given without its value, and stray positional
    // words are refused as well.
    if (!parser.parse(args) || !parser.positionalArguments().isEmpty())
        return usage();
    // Only --rollback and --updater may be left out.
    for (const auto &option : {key, exe, version, info, out})
        if (!parser.isSet(option))
            return usage();

    Publish::Release release;
    release.privateKey = parser.value(key);
    release.executable = parser.value(exe);
    release.version = parser.value(version);
    release.infoText = parser.value(info);
    release.outFolder = parser.value(out);
    release.rollback = parser.isSet(rollback);
    release.updater = parser.value(updater);
    if (!Publish::publish(release, &error))
        return fail(error);
    // Only the main package and the information file are named here; the updater's package name is
    // not printed even when --updater was given.
    std::printf("Publicado em %s: %s e %s\n", qPrintable(release.outFolder),
                qPrintable(Publish::packageName(release.executable)), qPrintable(Publish::infoName()));
    return 0;
}
