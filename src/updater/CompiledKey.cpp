#include "UpdateSignature.h"

// Kept in a file of its own: changing the build's key recompiles only this.
QByteArray UpdateSignature::compiledInKey() { return QByteArrayLiteral(MARVENDO_UPDATE_PUBLIC_KEY).trimmed(); }
