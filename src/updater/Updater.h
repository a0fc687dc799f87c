#pragma once

#include "UpdateInfo.h"

#include <QByteArray>
#include <QString>

class UpdaterLog;

// The updater's run: hold the install folder's lock, wait for the module to
// end, check the staged update once more, unpack it beside the installed
// executable, see that it runs, swap it in keeping the previous one, run
// the new one's self-check and put the previous one back if it fails. A run
// that finds the staged version already installed (an earlier run was
// stopped after the swap) only checks and cleans up.
class Updater {
public:
    struct Args {
        qint64 pid = 0;
        QString executable; // the installed module
        QString stageFolder;
        QByteArray publicKey;
    };

    enum Exit { Installed = 0, Refused = 1, Usage = 2, AnotherUpdater = 3 };

    Updater(const Args &args, const UpdaterLog &log) : m_args(args), m_log(log) {}
    int run();
    // A newly installed version that never reached its window: the
    // previous one goes back (started by the module's start guard).
    int rollBack();

    static QString previousOf(const QString &executable) { return executable + QStringLiteral(".anterior"); }

    struct Answer {
        bool ok = false;
        QString version;        // first line of --version
        bool selfCheck = false; // the program offers --self-check
        QString why;
    };
    // The program's --version; never a real start.
    static Answer version(const QString &program);
    // The program's --self-check; empty when it passed, else why not.
    static QString selfCheck(const QString &program);

private:
    int install(const UpdateInfo &info);
    bool checkInstalled(const UpdateInfo &info, QString *why) const;
    int refuse(const QString &why, const QString &fresh, const QByteArray &infoHash) const;
    void tell(const QString &line) const;
    void removeLeftovers() const;

    Args m_args;
    const UpdaterLog &m_log;
};
