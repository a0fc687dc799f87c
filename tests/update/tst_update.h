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
    void module_answersVersion();
    void keygen_privateKeyForItsOwnerOnly();
};
