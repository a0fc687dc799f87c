#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Ed25519 through OpenSSL. Public keys travel as base64 of the raw 32 bytes
// (the form the setting Update/PublicKey takes); private keys as PKCS#8 PEM.
namespace UpdateSignature {

struct KeyPair {
    QByteArray privatePem;
    QByteArray publicBase64;
};

std::optional<KeyPair> generate(QString *error);
// The raw signature; empty with *error set when the key cannot sign.
QByteArray sign(const QByteArray &privatePem, const QByteArray &message, QString *error);
// False with *why set when the key is malformed or the signature does not match.
bool verify(const QByteArray &publicBase64, const QByteArray &message, const QByteArray &signature, QString *why);

// The key of a maker's release build (CMake MARVENDO_UPDATE_PUBLIC_KEY); empty otherwise.
QByteArray compiledInKey();
// The compiled-in key when there is one, else the setting's.
QByteArray effectiveKey(const QString &setting);

} // namespace UpdateSignature
