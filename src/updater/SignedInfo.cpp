#include "SignedInfo.h"

#include "UpdateSignature.h"

namespace SignedInfo {

InfoParse parse(const QByteArray &raw, const QByteArray &publicKey)
{
    InfoParse result = UpdateInfoFile::parse(raw);
    if (!result.info)
        return result;
    QString why;
    if (!UpdateSignature::verify(publicKey, result.info->signedText, result.info->signature, &why)) {
        result.info.reset();
        result.problem = InfoProblem::Invalid;
        result.reason = why;
    }
    return result;
}

} // namespace SignedInfo
