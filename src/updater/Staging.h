#pragma once

#include "UpdateInfo.h"

#include <QString>

#include <optional>

// A downloaded update waits inside the install folder, so that the swap is
// a rename on one file system: <install>/Atualizacao/ holds the information
// file as served, the package and the unpacked executable. It is filled in
// <install>/Atualizacao.tmp/ and renamed when complete, so a folder that
// exists is a complete one.
namespace Staging {

QString folder(const QString &installedExe);
QString workFolder(const QString &installedExe);
QString infoFile(const QString &stageFolder);
QString executable(const QString &stageFolder, const QString &installedExe);
bool exists(const QString &installedExe);

// Checks a staged update again: the information file's signature, the
// package's size and hash, the unpacked executable's size.
std::optional<UpdateInfo> verify(const QString &stageFolder, const QString &installedExe, const QByteArray &publicKey,
                                 QString *why);

// Checks that a downloaded package is the one the information file signed.
bool packageMatches(const QString &package, const UpdateInfo &info, QString *why);

void discard(const QString &stageFolder);

} // namespace Staging
