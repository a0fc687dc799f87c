/*
 * Builds the files of an update release in an output folder: a package for the executable,
 * optionally one for the updater, and the info file that describes them. keygen creates a signing
 * key pair once and refuses to overwrite an existing private key. publish reads that private key,
 * packages the executable, and signs a text that names the package, version, both sizes, a DOS
 * timestamp and the package's SHA-256. It then composes the info file from that signed text, its
 * signature, the release notes and extra key lines, and signs the composed whole again. Every file
 * is written through writeFile.
 */
#include "Publish.h"

#include "updater/DosStamp.h"
#include "updater/UpdateInfo.h"
#include "updater/UpdatePackage.h"
#include "updater/UpdateSignature.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// QSaveFile writes to a temporary file and replaces the target only on commit, so any failure
// leaves the earlier file untouched. Permissions are set before the data goes in. On failure
// *error is set and false is returned.
bool writeFile(const QString &path, const QByteArray &data, QFileDevice::Permissions permissions, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(permissions) || file.write(data) != data.size()
        || !file.commit()) {
        *error = QStringLiteral("não foi possível gravar %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace

namespace Publish {

// Lower-cased complete base name plus ".pkg": "Marvendo.exe" gives "marvendo.pkg", and "a.b.exe"
// gives "a.b.pkg".
QString packageName(const QString &executable)
{
    return (QFileInfo(executable).completeBaseName() + QStringLiteral(".pkg")).toLower();
}

QString updaterPackageName(const QString &updater)
{
    return (QFileInfo(updater).completeBaseName() + QStringLiteral(".pkg")).toLower();
}

QString infoName() { return QStringLiteral("marvendo.inf"); }

// Returns the public key as base64, or an empty string with *error set.
QString keygen(const QString &folder, QString *error)
{
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("não foi possível criar %1").arg(folder);
        return {};
    }
    // The pair is generated before the existence check. If a private key is already there, neither
    // file is written.
    const auto pair = UpdateSignature::generate(error);
    if (!pair)
        return {};
    const QString privatePath = QDir(folder).filePath(QStringLiteral("update-private.pem"));
    if (QFileInfo::exists(privatePath)) {
        *error = QStringLiteral("%1 já existe; um novo par não a substitui").arg(privatePath);
        return {};
    }
    // The private key is readable by its owner only. The public file also grants group and other
    // read, and ends with a newline.
    if (!writeFile(privatePath, pair->privatePem, QFileDevice::ReadOwner | QFileDevice::WriteOwner, error))
        return {};
    const QFileDevice::Permissions readable =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    if (!writeFile(QDir(folder).filePath(QStringLiteral("update-public.txt")), pair->publicBase64 + '\n', readable,
                   error))
        return {};
    return QString::fromLatin1(pair->publicBase64);
}

// Inputs are checked before outFolder is touched. The info file is written last, so a later
// failure leaves no new info file, although package files may already be in outFolder.
bool publish(const Release &r, QString *error)
{
    QFile keyFile(r.privateKey);
    if (!keyFile.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("não foi possível ler a chave %1").arg(r.privateKey);
        return false;
    }
    const QByteArray privatePem = keyFile.readAll();
    QFile infoFile(r.infoText);
    if (!infoFile.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("não foi possível ler %1").arg(r.infoText);
        return false;
    }
    const QString informations = QString::fromUtf8(infoFile.readAll());
    const QFileInfo exe(r.executable);
    if (!exe.isFile()) {
        *error = QStringLiteral("%1 não é um arquivo").arg(r.executable);
        return false;
    }
    // Empty or multi-line versions are rejected.
    if (r.version.isEmpty() || r.version.contains(QLatin1Char('\n'))) {
        *error = QStringLiteral("a versão deve ser um texto de uma linha");
        return false;
    }
    if (!QDir().mkpath(r.outFolder)) {
        *error = QStringLiteral("não foi possível criar %1").arg(r.outFolder);
        return false;
    }

    const QString package = QDir(r.outFolder).filePath(packageName(r.executable));
    if (!UpdatePackage::write(r.executable, package, error))
        return false;
    // exe.size() is the size of the original file and the second size is that of the package just
    // written. The stamp comes from the executable's last-modified time.
    const QByteArray signedText =
        UpdateInfoFile::signedText(packageName(r.executable), r.version, exe.size(), QFileInfo(package).size(),
                                   DosStamp::fromDateTime(exe.lastModified()), UpdatePackage::sha256(package));
    const QByteArray signature = UpdateSignature::sign(privatePem, signedText, error);
    if (signature.isEmpty())
        return false;

    // Each extra entry is a "Key=value" line ending in a newline. Rollback appears only when
    // requested.
    QByteArray extra;
    if (r.rollback)
        extra += "Rollback=1\n";
    if (!r.updater.isEmpty()) {
        const QFileInfo updater(r.updater);
        if (!updater.isFile()) {
            *error = QStringLiteral("%1 não é um arquivo").arg(r.updater);
            return false;
        }
        const QString updaterPackage = QDir(r.outFolder).filePath(updaterPackageName(r.updater));
        if (!UpdatePackage::write(r.updater, updaterPackage, error))
            return false;
        // The updater keys are outside signedText, so only the second signature covers them.
        extra += "UpdaterFileName=" + updaterPackageName(r.updater).toUtf8() + '\n';
        extra += "UpdaterSize=" + QByteArray::number(updater.size()) + '\n';
        extra += "UpdaterPkgSize=" + QByteArray::number(QFileInfo(updaterPackage).size()) + '\n';
        extra += "UpdaterSha256=" + UpdatePackage::sha256(updaterPackage) + '\n';
    }
    const QByteArray composed = UpdateInfoFile::compose(signedText, signature, informations, extra);
    // The second signature covers the composed text, which already includes the first signature.
    const QByteArray fileSignature = UpdateSignature::sign(privatePem, composed, error);
    if (fileSignature.isEmpty())
        return false;
    const QFileDevice::Permissions readable =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    return writeFile(QDir(r.outFolder).filePath(infoName()), UpdateInfoFile::withFileSignature(composed, fileSignature),
                     readable, error);
}

} // namespace Publish
