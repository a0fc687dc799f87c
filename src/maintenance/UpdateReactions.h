#pragma once

#include "EvAppUpdate.h"

#include <QObject>

#include <functional>

class AppSettings;
class Form2;
class QProgressBar;
class Reactions;

// The main window's reactions to the update component: the hint and the
// position of ProgressBar1, the update dialog Form2 and the "Log" tab.
class UpdateReactions : public QObject {
    Q_OBJECT
public:
    using Log = std::function<void(const QString &line)>;

    // The update dialog opens as a reaction of its own: never inside another.
    UpdateReactions(QProgressBar *progressBar, Form2 *form2, Reactions &reactions, Log log, const AppSettings &settings,
                    QObject *parent = nullptr);

    // The tick of TimerAbertura: one check.
    void start() { EvAppUpdate1.Execute(); }

    EvAppUpdate EvAppUpdate1;

    static QString errorHint(EvUpdateError error);

    void EvAppUpdate1AppIsUpdated();
    void EvAppUpdate1NewVersion(EvUpdateFlags flags, const QString &info, const QString &version, qint64 size,
                                qint64 datetime, EvAppUpdate::Answer answer);
    void EvAppUpdate1DownloadProgress(double bytesTotal, double bytesReceived);
    void EvAppUpdate1Error(EvUpdateError error);
    void EvAppUpdate1RequestLogout();

private:
    void offer(EvUpdateFlags flags, const QString &info, const QString &version, qint64 size, qint64 datetime,
               const EvAppUpdate::Answer &answer);

    QProgressBar *m_progressBar;
    Form2 *m_form2;
    Reactions &m_reactions;
    Log m_log;
};
