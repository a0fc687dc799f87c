#pragma once

#include <QByteArray>
#include <QString>

// The parameters-file template the executable carries (built at build time
// from resources/sql/parametros_template.sql).
namespace LocalParametersTemplate {
QByteArray bytes();
// Writes the template to path, byte for byte, only when no file is there.
// Returns true when it wrote the file. Throws std::runtime_error when the
// file cannot be created.
bool writeIfMissing(const QString &path);
// As writeIfMissing, and also over a file of 0 bytes, which holds nothing
// (a file with any content is never replaced).
bool writeIfMissingOrEmpty(const QString &path);
} // namespace LocalParametersTemplate
