#pragma once

#include <QString>

// The maker's side of an update: a key pair, and a signed package with its
// information file ready for the web server.
namespace Publish {

// Writes update-private.pem (owner-only) and update-public.txt into folder.
// Returns the public key (base64), empty with *error set on failure.
QString keygen(const QString &folder, QString *error);

struct Release {
    QString privateKey; // PEM file
    QString executable;
    QString version;  // the text the new executable reports
    QString infoText; // file with the text shown to the operator
    QString outFolder;
    bool rollback = false; // signs "Rollback=1": terminals on a newer version take it
    QString updater;       // optional: the updater program, shipped as a second signed package
};
// Writes <exe name>.pkg and marvendo.inf (names in lower case, as the
// module asks for them) into the out folder.
bool publish(const Release &release, QString *error);

QString packageName(const QString &executable);
QString updaterPackageName(const QString &updater);
QString infoName();

} // namespace Publish
