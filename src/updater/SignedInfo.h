#pragma once

#include "UpdateInfo.h"

// An information file whose signed lines verify against the public key;
// anything else is refused with the reason.
namespace SignedInfo {
InfoParse parse(const QByteArray &raw, const QByteArray &publicKey);
}
