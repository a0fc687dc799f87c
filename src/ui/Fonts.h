#pragma once

#include <QFont>
#include <QString>

namespace Fonts {
// `wanted` when it is installed, otherwise `standIn` when that is, otherwise
// `wanted` again for the font matcher to pick its nearest.
QString installedOr(const QString &wanted, const QString &standIn);

// The windows' face: Tahoma, or Liberation Sans where Tahoma is missing.
// Asked for by the name that is installed: a missing family costs a full
// font-configuration sort before its substitute is tried.
QFont window(int pixelSize = 11);
} // namespace Fonts
