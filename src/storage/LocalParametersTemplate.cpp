#include "LocalParametersTemplate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cstddef>
#include <stdexcept>

extern const unsigned char kParametrosTemplate[];
extern const std::size_t kParametrosTemplateSize;

namespace LocalParametersTemplate {

QByteArray bytes()
{
    return QByteArray::fromRawData(reinterpret_cast<const char *>(kParametrosTemplate),
                                   qsizetype(kParametrosTemplateSize));
}

bool writeIfMissing(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists())
        return false;
    // A link whose file is gone (a share not mounted, a moved folder) is not
    // a missing file: a template written there would hide the real one.
    if (info.isSymLink())
        throw std::runtime_error(QStringLiteral("O arquivo de parâmetros %1 é um link para %2, que não existe.")
                                     .arg(path, info.symLinkTarget())
                                     .toStdString());
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Written beside the target and renamed into place: a failed write never
    // leaves a half file that later starts would take as the parameters.
    QTemporaryFile file(path + QStringLiteral(".XXXXXX"));
    if (!file.open())
        throw std::runtime_error(
            QStringLiteral("Não foi possível criar %1: %2").arg(path, file.errorString()).toStdString());
    const QByteArray data = bytes();
    if (file.write(data) != data.size() || !file.flush())
        throw std::runtime_error(
            QStringLiteral("Não foi possível gravar %1: %2").arg(path, file.errorString()).toStdString());
    // The temporary file's own rename: on Windows it renames through the
    // handle it created. Never replaces an existing file.
    if (!file.rename(path))
        throw std::runtime_error(
            QStringLiteral("Não foi possível criar %1: %2").arg(path, file.errorString()).toStdString());
    file.setAutoRemove(false);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return true;
}

bool writeIfMissingOrEmpty(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() || info.size() != 0)
        return writeIfMissing(path);
    // Replaced in one rename: the empty file stays until the template is whole.
    QSaveFile file(path);
    const QByteArray data = bytes();
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw std::runtime_error(
            QStringLiteral("Não foi possível gravar %1: %2").arg(path, file.errorString()).toStdString());
    return true;
}

} // namespace LocalParametersTemplate
