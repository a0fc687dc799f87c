#pragma once

#include <QByteArray>
#include <QString>

// The package: a gzip-compressed tar (libarchive) holding the new executable
// as its only entry.
namespace UpdatePackage {

bool write(const QString &executable, const QString &packagePath, QString *error);

// Unpacks the executable into target. Refuses a package that is not one
// regular file of exactly expectedSize bytes, and stops writing past it.
bool unpack(const QString &packagePath, const QString &target, qint64 expectedSize, QString *error);

// Lower-case hex SHA-256 of a file; empty when it cannot be read.
QByteArray sha256(const QString &path);

} // namespace UpdatePackage
