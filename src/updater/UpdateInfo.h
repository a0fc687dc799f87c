#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The information file on the update server: name=value lines, then a line
// "Informations:" followed by the text shown to the operator. Lines of ours
// make it safe: "Sha256=" (the package's hash), "Signature=" (base64
// Ed25519 over the six signed lines, exactly as served; older updaters check
// only this one) and "FileSignature=" (over the whole file as served, less
// that line: the text, "Rollback=" and the updater's lines included).
struct UpdateInfo {
    QString fileName; // the package's name on the server and in the staging folder
    QString version;
    qint64 size = 0;      // the new executable's bytes
    qint64 pkgSize = 0;   // the package's bytes
    quint32 datetime = 0; // MS-DOS packed stamp of the new executable
    QByteArray sha256;    // lower-case hex of the package
    QByteArray signature; // raw signature bytes; empty when the line is missing
    QString informations;
    QByteArray signedText;    // FileName, Version, Size, PkgSize, Datetime, Sha256 lines as served
    QByteArray fileSignature; // raw; empty when the line is missing
    QByteArray wholeText;     // the file as served without its FileSignature line
    QByteArray fileHash;      // lower-case hex SHA-256 of the file as served
    bool rollback = false;    // "Rollback=1": the maker means an older version

    // The updater as a second entry (optional): its own package on the server.
    QString updaterFileName;
    qint64 updaterSize = 0;
    qint64 updaterPkgSize = 0;
    QByteArray updaterSha256;
    bool hasUpdater() const { return !updaterFileName.isEmpty(); }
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
QByteArray compose(const QByteArray &signedText, const QByteArray &signature, const QString &informations,
                   const QByteArray &extraLines = {});

// A package name is used as a file name: no folders, nothing hidden.
bool isPlainFileName(const QString &name);

// The file as published: the signed lines, Signature=, the extra lines,
// FileSignature= over all of it, and the text.
QByteArray withFileSignature(const QByteArray &composed, const QByteArray &fileSignature);
// What FileSignature= signs in a composed file (the file without that line).
QByteArray wholeTextOf(const QByteArray &raw);

// Numeric order of two version texts ("V. 1.4.1.10" after "V. 1.4.1.9"):
// their runs of digits compared as numbers. Empty when either has none.
std::optional<int> compareVersions(const QString &a, const QString &b);
} // namespace UpdateInfoFile
