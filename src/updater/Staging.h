#pragma once

#include "UpdateInfo.h"

#include <QString>

#include <optional>

// A downloaded update waits inside the install folder, so that the swap is
// a rename on one file system: <install>/Atualizacao/ holds the information
// file as served, the package and the unpacked executable (and the updater's
// package when the release carries one). It is filled in a work folder of
// this process, <install>/Atualizacao.tmp-<pid>/, and renamed when complete,
// so a folder that exists is a complete one.
namespace Staging {

QString folder(const QString &installedExe);
QString workFolder(const QString &installedExe);
// Work folders left by processes that ended without cleaning up.
void removeStaleWorkFolders(const QString &installedExe);
// What the updater tells the module: read and removed at the module's start.
QString resultFile(const QString &installedExe);
// The information file's hash of a release the updater or the module refused.
QString refusedFile(const QString &installedExe);
// The version the updater installed, until the module's first start of it.
QString firstStartFile(const QString &installedExe);
// How many starts of that version have not reached the window yet.
QString startAttemptsFile(const QString &installedExe);
// Held by the updater for its whole run.
QString updaterLockFile(const QString &installedExe);
QString updaterFileName();
QString infoFile(const QString &stageFolder);
QString executable(const QString &stageFolder, const QString &installedExe);
bool exists(const QString &installedExe);

// Checks a staged update again: the information file's signature, the
// package's size and hash, the unpacked executable's size.
std::optional<UpdateInfo> verify(const QString &stageFolder, const QString &installedExe, const QByteArray &publicKey,
                                 QString *why);

// Checks that a downloaded package is the one the information file signed.
bool packageMatches(const QString &package, const UpdateInfo &info, QString *why);

// Empty when the names the file gives are free; otherwise why not (a
// FileName that names the information file, the executable or the updater
// would overwrite them in the staging folder).
QString nameProblem(const UpdateInfo &info, const QString &installedExe);

void discard(const QString &stageFolder);

} // namespace Staging
