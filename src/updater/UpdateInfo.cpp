/*
 * Reads and writes the update information file. parse splits the served bytes into lines, records
 * each name=value line under its lower-case name until the "Informations:" line, then checks the
 * numbers, the six signed lines, the file names and the optional updater lines before filling an
 * UpdateInfo. Its signedText is rebuilt from the served lines in a fixed order, so it matches what
 * signedText() produces on the publishing side. compose and withFileSignature build a file in that
 * same line order, and wholeTextOf removes the FileSignature line again, so that signer and
 * checker sign and verify the same bytes.
 */
#include "UpdateInfo.h"

#include <QCryptographicHash>
#include <QHash>
#include <QRegularExpression>
#include <QList>
#include <QStringList>

#include <array>
#include <limits>

namespace {

// parse appends the served lines to signedText in this order, and signedText() writes them in the
// same order; changing one without the other makes every signature fail.
constexpr std::array<const char *, 6> signedNames = {"FileName", "Version", "Size", "PkgSize", "Datetime", "Sha256"};
// The count includes the Informations: line and the text after it; a shorter file is refused as
// TooFewLines before any name is read.
constexpr int minimumLines = 5;

// raw is split on '\n' only, so a CRLF file leaves a '\r' on each line; removing it lets such
// files parse exactly like LF files.
QByteArray withoutLineEnd(QByteArray line)
{
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

// Accepts trimmed text only when it parses and lies in 0..max: " 12 " gives 12, while "-1", "" and
// "4294967296" with max 0xFFFFFFFF give nullopt.
std::optional<qint64> wholeNumber(const QByteArray &text, qint64 max)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    if (!ok || n < 0 || n > max)
        return std::nullopt;
    return n;
}

} // namespace

namespace UpdateInfoFile {

InfoParse parse(const QByteArray &raw)
{
    InfoParse result;
    QList<QByteArray> lines = raw.split('\n');
    // Example: "a=1\nb=2\n" splits into ["a=1", "b=2", ""]; dropping the empty last item leaves 2
    // lines.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the final line end opens no line
    if (lines.size() < minimumLines) {
        result.problem = InfoProblem::TooFewLines;
        result.reason = QStringLiteral("o arquivo de controle tem %1 linha(s); são necessárias %2")
                            .arg(lines.size())
                            .arg(minimumLines);
        return result;
    }

    // The lower-case key makes "Size" and "size" the same name, so a repeat is refused instead of
    // one copy winning. The stored line keeps the served spelling, so signedText reproduces the
    // served bytes.
    QHash<QByteArray, QByteArray> served; // lower-case name -> whole line as served
    UpdateInfo info;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray line = withoutLineEnd(lines[i]);
        // Every later line is operator text, even one containing '=', so the text can never add or
        // repeat a name.
        if (line.trimmed() == "Informations:") {
            QStringList rest;
            for (qsizetype j = i + 1; j < lines.size(); ++j)
                rest << QString::fromUtf8(withoutLineEnd(lines[j]));
            info.informations = rest.join(QLatin1Char('\n'));
            break;
        }
        const qsizetype eq = line.indexOf('=');
        // Lines with no '=' or with an empty name (a leading '=') are skipped, not refused.
        if (eq <= 0)
            continue;
        const QByteArray name = line.left(eq).trimmed().toLower();
        if (served.contains(name)) {
            result.problem = InfoProblem::Invalid;
            result.reason = QStringLiteral("a linha %1 aparece duas vezes").arg(QString::fromUtf8(line.left(eq)));
            return result;
        }
        served.insert(name, line);
    }
    // For a missing name the stored line is empty; indexOf gives -1 and mid(0) gives an empty
    // value. The value is not trimmed here.
    auto value = [&](const char *name) {
        const QByteArray line = served.value(QByteArray(name).toLower());
        return line.mid(line.indexOf('=') + 1);
    };

    for (const char *name : {"Size", "PkgSize", "Datetime"}) {
        // Datetime is limited to 32 bits because it is stored as quint32. A missing Size, PkgSize
        // or Datetime reads as empty and is reported here as an unreadable number, not as a
        // missing line.
        if (!wholeNumber(value(name), name[0] == 'D' ? 0xFFFFFFFFLL : std::numeric_limits<qint64>::max())) {
            result.problem = InfoProblem::UnreadableNumbers;
            result.reason = QStringLiteral("o valor de %1 não é um número: \"%2\"")
                                .arg(QLatin1String(name), QString::fromUtf8(value(name)));
            return result;
        }
    }
    // Dereferencing is sound because the loop above has already shown that each of these three
    // values parses.
    info.size = *wholeNumber(value("Size"), std::numeric_limits<qint64>::max());
    info.pkgSize = *wholeNumber(value("PkgSize"), std::numeric_limits<qint64>::max());
    info.datetime = quint32(*wholeNumber(value("Datetime"), 0xFFFFFFFFLL));

    // Each line is added without its '\r' and ends with '\n', in signedNames order, whatever order
    // the server used.
    for (const char *name : signedNames) {
        if (!served.contains(QByteArray(name).toLower())) {
            result.problem = InfoProblem::Invalid;
            result.reason = QStringLiteral("falta a linha %1").arg(QLatin1String(name));
            return result;
        }
        info.signedText += served.value(QByteArray(name).toLower()) + '\n';
    }
    info.fileName = QString::fromUtf8(value("FileName").trimmed());
    // Unlike FileName, Version is not trimmed, so spaces around it stay part of the version text.
    info.version = QString::fromUtf8(value("Version"));
    info.sha256 = value("Sha256").trimmed().toLower();
    if (!isPlainFileName(info.fileName)) {
        result.problem = InfoProblem::Invalid;
        result.reason = QStringLiteral("FileName não é um nome de arquivo simples: \"%1\"").arg(info.fileName);
        return result;
    }
    if (served.contains("signature"))
        info.signature = QByteArray::fromBase64(value("Signature").trimmed());
    if (served.contains("filesignature"))
        info.fileSignature = QByteArray::fromBase64(value("FileSignature").trimmed());
    // fileHash covers the raw bytes including FileSignature and any CRs, while wholeText is the
    // raw file without that one line.
    info.wholeText = wholeTextOf(raw);
    info.fileHash = QCryptographicHash::hash(raw, QCryptographicHash::Sha256).toHex();
    // Any value other than "1" after trimming, including a missing line, means no rollback.
    info.rollback = value("Rollback").trimmed() == "1";
    if (served.contains("updaterfilename")) {
        info.updaterFileName = QString::fromUtf8(value("UpdaterFileName").trimmed());
        const auto size = wholeNumber(value("UpdaterSize"), std::numeric_limits<qint64>::max());
        const auto pkgSize = wholeNumber(value("UpdaterPkgSize"), std::numeric_limits<qint64>::max());
        info.updaterSha256 = value("UpdaterSha256").trimmed().toLower();
        // Once UpdaterFileName is present, a missing or non-numeric UpdaterSize or UpdaterPkgSize,
        // an empty UpdaterSha256 or a non-plain name refuses the whole file.
        if (!size || !pkgSize || info.updaterSha256.isEmpty() || !isPlainFileName(info.updaterFileName)) {
            result.problem = InfoProblem::Invalid;
            result.reason = QStringLiteral("as linhas do atualizador (UpdaterFileName, UpdaterSize, UpdaterPkgSize, "
                                           "UpdaterSha256) estão incompletas");
            return result;
        }
        info.updaterSize = *size;
        info.updaterPkgSize = *pkgSize;
    }
    result.info = info;
    return result;
}

// Example: size 1024 gives the line "Size=1024\n". When the file carries these lines unchanged,
// parse's signedText is byte-for-byte this result.
QByteArray signedText(const QString &fileName, const QString &version, qint64 size, qint64 pkgSize, quint32 datetime,
                      const QByteArray &sha256)
{
    QByteArray text;
    text += "FileName=" + fileName.toUtf8() + '\n';
    text += "Version=" + version.toUtf8() + '\n';
    text += "Size=" + QByteArray::number(size) + '\n';
    text += "PkgSize=" + QByteArray::number(pkgSize) + '\n';
    text += "Datetime=" + QByteArray::number(datetime) + '\n';
    text += "Sha256=" + sha256 + '\n';
    return text;
}

QByteArray compose(const QByteArray &signedText, const QByteArray &signature, const QString &informations,
                   const QByteArray &extraLines)
{
    // extraLines is placed directly before "Informations:", so each extra line must end with '\n'
    // or the header joins its last line. A single final newline is added to the text only when it
    // is missing.
    return signedText + "Signature=" + signature.toBase64() + '\n' + extraLines + "Informations:\n"
           + informations.toUtf8() + (informations.endsWith(QLatin1Char('\n')) ? "" : "\n");
}

QByteArray withFileSignature(const QByteArray &composed, const QByteArray &fileSignature)
{
    // The line goes directly before the Informations: line. When the text does not start with that
    // line and none is found, indexOf gives -1, so at is 0 and the line goes first.
    const qsizetype at = composed.startsWith("Informations:") ? 0 : composed.indexOf("\nInformations:") + 1;
    QByteArray text = composed;
    text.insert(at, "FileSignature=" + fileSignature.toBase64() + '\n');
    return text;
}

// Walks the file line by line with each line's '\n' and stops at the Informations: line, so a
// FileSignature-looking line in the text is kept. The first FileSignature line before it is
// removed together with its line end. Names are trimmed and lower-cased as in parse.
QByteArray wholeTextOf(const QByteArray &raw)
{
    qsizetype start = 0;
    while (start < raw.size()) {
        qsizetype end = raw.indexOf('\n', start);
        end = end < 0 ? raw.size() : end + 1;
        const QByteArray line = raw.mid(start, end - start);
        if (line.trimmed() == "Informations:")
            break;
        if (line.left(line.indexOf('=') + 1).trimmed().toLower() == "filesignature=")
            return raw.left(start) + raw.mid(end);
        start = end;
    }
    return raw;
}

std::optional<int> compareVersions(const QString &a, const QString &b)
{
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    auto numbers = [](const QString &text) {
        QList<qulonglong> n;
        for (auto it = digits.globalMatch(text); it.hasNext();)
            n << it.next().captured().toULongLong();
        return n;
    };
    QList<qulonglong> x = numbers(a), y = numbers(b);
    if (x.isEmpty() || y.isEmpty())
        return std::nullopt;
    while (x.size() < y.size())
        x << 0;
    while (y.size() < x.size())
        y << 0;
    return x < y ? -1 : (y < x ? 1 : 0);
}

bool isPlainFileName(const QString &name)
{
    // Rejects ".", ".." and any hidden name, as well as both path separators and the drive colon.
    return !name.isEmpty() && !name.startsWith(QLatin1Char('.')) && !name.contains(QLatin1Char('/'))
           && !name.contains(QLatin1Char('\\')) && !name.contains(QLatin1Char(':'));
}

} // namespace UpdateInfoFile
