#pragma once

#include <QObject>

// The update component and the window's reactions against a real local
// HTTP server: what a check decides, what it refuses, what it stages.
class UpdateCheckTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void decisions_data();
    void decisions();
    void secondCheck_marksOnlyItsOwnFlags();
    void accept_downloadsStagesAndStartsTheUpdater();
    void pkgSizeZero_positionStaysAtZeroUntilComplete();
    void progress_data();
    void progress();
    void refusals_data();
    void refusals();
    void signedRollback_isOffered();
    void refusedRelease_notOfferedUntilTheFileChanges();
    void settings_noLimitMeansTheDefault_data();
    void settings_noLimitMeansTheDefault();
    void staged_startsTheUpdaterWithoutAComparison();
    void staged_tampered_isDiscarded();
    void twoSignIns_twoChecks();
    void offer_waitsForTheRunningReaction();
};

// The updater program on a scratch install folder, and the tools around it.
class UpdaterTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void waitsForTheModule_swaps_keepsThePrevious();
    void newExecutableThatDoesNotRun_isRolledBack_data();
    void newExecutableThatDoesNotRun_isRolledBack();
    void tamperedStage_isRefused();
    void killedAtEachStep_resumes_data();
    void killedAtEachStep_resumes();
    void twoUpdaters_oneInstalls();
    void secondSignIn_afterAccepting_oneUpdater();
    void olderThanInstalled_isRefused_signedRollbackInstalled();
    void selfCheckFails_rolledBack_moduleTold_data();
    void selfCheckFails_rolledBack_moduleTold();
    void installed_firstStartRecorded();
    void newVersionNeverReachingItsWindow_isHandedBack();
    void releaseCarriesTheUpdater_installedBeforeItRuns();
    void releaseCarriesABrokenUpdater_theInstalledOneSwaps();
    void module_answersVersion();
    void module_selfCheck_passesAndWritesNothing();
    void keygen_privateKeyForItsOwnerOnly();
};
