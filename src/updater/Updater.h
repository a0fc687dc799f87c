#pragma once

#include <QByteArray>
#include <QString>

class UpdaterLog;

// The updater's run: wait for the module to end, check the staged update
// once more, unpack it beside the installed executable, see that it runs,
// swap it in keeping the previous one, and put the previous one back if a
// later step fails.
class Updater {
public:
    struct Args {
        qint64 pid = 0;
        QString executable; // the installed module
        QString stageFolder;
        QByteArray publicKey;
    };

    Updater(const Args &args, const UpdaterLog &log) : m_args(args), m_log(log) {}
    // 0 when the new version is in place; otherwise the installed one stays.
    int run();

    static QString previousOf(const QString &executable) { return executable + QStringLiteral(".anterior"); }

private:
    bool runsAs(const QString &program, const QString &version, QString *why) const;
    int refuse(const QString &why, const QString &fresh) const;

    Args m_args;
    const UpdaterLog &m_log;
};
