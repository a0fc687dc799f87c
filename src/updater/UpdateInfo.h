#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The information file on the update server: name=value lines, then a line
// "Informations:" followed by the text shown to the operator. Two lines of
// ours make it safe: "Sha256=" (the package's hash) and "Signature="
// (base64 Ed25519 over the signed lines, exactly as served).
struct UpdateInfo {
    QString fileName; // the package's name on the server and in the staging folder
    QString version;
    qint64 size = 0;      // the new executable's bytes
    qint64 pkgSize = 0;   // the package's bytes
    quint32 datetime = 0; // MS-DOS packed stamp of the new executable
    QByteArray sha256;    // lower-case hex of the package
    QByteArray signature; // raw signature bytes; empty when the line is missing
    QString informations;
    QByteArray signedText; // FileName, Version, Size, PkgSize, Datetime, Sha256 lines as served
};

// Why a file was refused: too few lines and unreadable numbers are the two
// cases the module tells apart; anything else makes the file invalid.
enum class InfoProblem { None, TooFewLines, UnreadableNumbers, Invalid };

struct InfoParse {
    std::optional<UpdateInfo> info;
    InfoProblem problem = InfoProblem::None;
    QString reason;
};

namespace UpdateInfoFile {
InfoParse parse(const QByteArray &raw);

// The lines the signature covers, in the order they are signed.
QByteArray signedText(const QString &fileName, const QString &version, qint64 size, qint64 pkgSize, quint32 datetime,
                      const QByteArray &sha256);
// The whole file: the signed lines, Signature= and the information text.
QByteArray compose(const QByteArray &signedText, const QByteArray &signature, const QString &informations);

// A package name is used as a file name: no folders, nothing hidden.
bool isPlainFileName(const QString &name);
} // namespace UpdateInfoFile
