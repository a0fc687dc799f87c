#pragma once

#include "LocalHttpServer.h"

#include "maintenance/Form2.h"
#include "maintenance/UpdateReactions.h"
#include "ui/Reactions.h"
#include "storage/AppSettings.h"

#include <QDateTime>
#include <QProgressBar>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// Executables here are shell scripts: what the updater needs of one is
// that it runs and answers --version.
struct ScriptExe {
    QString version;    // what --version prints
    qint64 size = 4096; // padded to exactly this many bytes
    QDateTime modified;
    QByteArray body;    // replaces the echo (a program that fails)
    bool script = true; // false: body alone, not even a shebang
};

// One update scene: a scratch install folder with the running "module",
// a folder served over HTTP on 127.0.0.1, a key pair, and the window's real
// reactions driving a progress bar and Form2.
class UpdateScene {
    QTemporaryDir m_dir; // first: the server serves a folder inside it

public:
    static const QDateTime installedStamp;
    static const QString currentVersion;

    UpdateScene();

    QString path(const QString &relative) const { return m_dir.filePath(relative); }
    QString installedExe() const { return path(QStringLiteral("install/marvendo")); }
    QString served(const QString &name) const { return path(QStringLiteral("www/atualizacoes/") + name); }
    QString stageFolder() const;
    QString updaterArgsFile() const { return path(QStringLiteral("updater-args.txt")); }
#ifdef STANDIN_UPDATER
    QString standInUpdater() const { return path(QStringLiteral("updater.exe")); }
#else
    QString standInUpdater() const { return path(QStringLiteral("updater.sh")); }
#endif
    QByteArray publicKey() const { return m_publicKey; }
    QString privateKeyFile() const { return path(QStringLiteral("keys/update-private.pem")); }

    static void writeExe(const QString &file, const ScriptExe &exe);
    // Publishes exe with the real publishing tool into the served folder.
    void publish(const ScriptExe &exe, const QStringList &options = {});
    // Rewrites the served information file; with a key both its signatures
    // are made again.
    void editInfo(const std::function<QByteArray(QByteArray)> &edit, const QString &signingKey = QString());
    QByteArray infoLine(const char *name) const;

    // Runs one check to its end; the dialog is answered with accept.
    void check(bool accept);
    // The module ended and started again: a new component and reactions,
    // which read what the updater left.
    void restartModule();
    bool dialogShown() const { return m_dialogShown; }

    LocalHttpServer server;
    QProgressBar progressBar;
    Form2 form2;
    QStringList log;
    Reactions gate{nullptr};
    std::unique_ptr<UpdateReactions> reactions;
    EvAppUpdate &component() { return reactions->EvAppUpdate1; }

private:
    void makeReactions();

    QByteArray m_publicKey;
    bool m_dialogShown = false;
};

QByteArray readAll(const QString &file);
// Runs a program to its end; returns its standard output.
QByteArray runProgram(const QString &program, const QStringList &args, int *exitCode = nullptr);

Q_DECLARE_METATYPE(ScriptExe)
