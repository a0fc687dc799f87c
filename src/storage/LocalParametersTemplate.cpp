#include "LocalParametersTemplate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
    if (QFileInfo::exists(path))
        return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // NewOnly: never replace a file that appeared in the meantime.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw std::runtime_error(QStringLiteral("Não foi possível criar %1: %2")
                                     .arg(path, file.errorString()).toStdString());
    const QByteArray data = bytes();
    if (file.write(data) != data.size() || !file.flush())
        throw std::runtime_error(QStringLiteral("Não foi possível gravar %1: %2")
                                     .arg(path, file.errorString()).toStdString());
    return true;
}

} // namespace LocalParametersTemplate
