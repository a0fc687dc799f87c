#pragma once

#include <QString>

// Statement texts of the start-up.
namespace StartupSql {
QString filial(const QString &codFilial);
// Bound parameter :computador (the computer's name comes from outside).
QString impressoras(const QString &ordemFilial);
} // namespace StartupSql
