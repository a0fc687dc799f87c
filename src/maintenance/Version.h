#pragma once

#include <QString>

// The module's current-version text, as the update check compares it.
// Defined in one generated source (Version.cpp.in), so that a build with
// another version recompiles one file.
QString currentVersionText();
