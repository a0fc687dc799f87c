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
        return result;
    }
    // Without it a man in the middle could write his own text beside a valid
    // Signature= line, or drop a Rollback= line.
    if (result.info->fileSignature.isEmpty()) {
        result.info.reset();
        result.problem = InfoProblem::Invalid;
        result.reason = QStringLiteral("o arquivo de controle não tem a assinatura do arquivo inteiro "
                                       "(linha FileSignature)");
        return result;
    }
    if (!UpdateSignature::verify(publicKey, result.info->wholeText, result.info->fileSignature, &why)) {
        result.info.reset();
        result.problem = InfoProblem::Invalid;
        result.reason = QStringLiteral("o texto do arquivo de controle foi alterado depois de assinado "
                                       "(FileSignature não confere)");
    }
    return result;
}

} // namespace SignedInfo
