#pragma once

#include <QByteArray>
#include <QString>

// The package: a gzip-compressed tar (libarchive) holding the new executable
// as its only entry.
namespace UpdatePackage {

bool write(const QString &executable, const QString &packagePath, QString *error);

struct Expected {
    qint64 pkgSize = 0; // 0: not declared
    QByteArray sha256;  // lower-case hex of the package
    qint64 size = 0;    // the one entry's bytes
};

// Reads the package once, checks its size and hash, and unpacks those same
// bytes into target: what is unpacked is what was hashed. Refuses a package
// that is not one regular file of exactly the expected size, and stops
// writing past it. entryHash gets the lower-case hex SHA-256 of the entry.
bool unpack(const QString &packagePath, const Expected &expected, const QString &target, QString *error,
            QByteArray *entryHash = nullptr);

// Lower-case hex SHA-256 of a file; empty when it cannot be read.
QByteArray sha256(const QString &path);

} // namespace UpdatePackage
