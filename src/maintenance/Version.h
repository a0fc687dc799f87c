#pragma once

#include <QString>

// The module's current-version text, as the update check compares it.
inline QString currentVersionText() { return QStringLiteral(MARVENDO_VERSION_TEXT); }
