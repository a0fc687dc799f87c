#pragma once

#include "updater/UpdateInfo.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class NetTransfer;
class QTimer;

enum EvUpdateFlag { ufVersion = 0x1, ufSize = 0x2, ufDatetime = 0x4 };
Q_DECLARE_FLAGS(EvUpdateFlags, EvUpdateFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(EvUpdateFlags)

enum EvUpdateError { ueInvalidURL, ueControlFile, ueApplicationFile, ueInvalidControlFile, ueUpdateError, ueAborted };

// The update component: asks the update server whether a newer executable
// exists, downloads and checks its signed package, stages it in the install
// folder and starts the updater. Transfers run inside Qt Network; every
// event is called on the thread that owns the component (the window's).
class EvAppUpdate : public QObject {
    Q_OBJECT
public:
    explicit EvAppUpdate(QObject *parent = nullptr);
    ~EvAppUpdate() override;

    // 1: the executable's path; 2: the current-version text; 3: the server's
    // base address; 4: the information file's name.
    QStringList Params;
    QByteArray PublicKey;                 // base64 Ed25519; empty: nothing installs
    int TransferTimeoutMs = 30000;        // no byte for this long ends a transfer
    int MinimumRateBytesPerSecond = 1024; // slower than this ...
    int SlowGraceMs = 60000;              // ... for this long ends a transfer
    int InfoDeadlineMs = 20000;           // the information file's whole transfer
    qint64 MaxPackageBytes = 512LL << 20; // when PkgSize does not say
    QString UpdaterProgram;               // default: marvendo-updater beside the running program
    QString UpdaterLogFile;               // where the updater writes what it did

    // Starts a check and returns at once; the outcome arrives as events.
    void Execute();
    // Aborts the running transfer (ueAborted).
    void Abort();
    QString GetCurrentVersion() const;
    bool Busy() const { return m_busy; }
    // This component started an updater for what is staged.
    bool UpdaterStarted() const { return m_handedOver; }
    // What the updater left for the module (its refusals, the version it
    // installed) and the first start of a newly installed version: to the
    // log, once, at the module's start.
    void ReadUpdaterResult();

    std::function<void()> OnAppIsUpdated;
    // The answer may come later (the offer waits for the reaction running
    // now); an answer to a check that ended meanwhile is ignored.
    using Answer = std::function<void(bool Continue)>;
    std::function<void(EvUpdateFlags flags, const QString &info, const QString &version, qint64 size, qint64 datetime,
                       Answer answer)>
        OnNewVersion;
    std::function<void(double bytesTotal, double bytesReceived)> OnDownloadProgress;
    std::function<void(EvUpdateError error)> OnError;
    std::function<void()> OnRequestLogout;
    // Why a check failed, in words, for the "Log" tab.
    std::function<void(const QString &line)> OnLog;

    QString infoUrl() const;
    QString packageUrl() const;

private:
    void start();
    void resumeStaged();
    void fetchInfo();
    void infoFinished();
    void compare(const UpdateInfo &info);
    void fetchPackage();
    void packageData();
    void packageFinished();
    void fetchUpdaterPackage();
    void updaterPackageFinished();
    void stageAndHandOver();
    void handOver(const QString &stage);
    bool updaterWaiting() const;
    void installNewUpdater(const QString &stage, const UpdateInfo &info);
    bool startUpdater(QString *why);
    NetTransfer *get(const QString &url, qint64 cap, int deadlineMs, QString *why);
    void downloadPackage(const QString &file, const QString &url, qint64 cap, bool reportProgress,
                         const QString &failure, void (EvAppUpdate::*finished)());
    void watchTransfer();
    void endTransfer(const QString &why);
    bool readBlock(QByteArray *block);
    QString transferError(NetTransfer *reply) const;
    void refuseRelease(EvUpdateError error, const QString &why);
    void fail(EvUpdateError error, const QString &why);
    void finish();
    QString executable() const { return Params.value(0); }

    QPointer<NetTransfer> m_reply;
    QTimer *m_watch = nullptr;
    QElapsedTimer m_clock;
    QList<std::pair<qint64, qint64>> m_samples; // (ms since the start, bytes) once a second
    qint64 m_cap = 0;
    int m_deadlineMs = 0;
    QString m_endedBy; // why this side ended the transfer
    bool m_busy = false;
    bool m_aborted = false;
    quint64 m_offers = 0;      // the offer an answer belongs to
    bool m_handedOver = false; // an updater was started for what is staged
    UpdateInfo m_info;
    QByteArray m_infoRaw;
    QFile m_package;
    qint64 m_received = 0;
    bool m_reportProgress = false; // the module's package, not the updater's
};
