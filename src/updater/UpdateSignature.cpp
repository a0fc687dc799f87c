/*
 * Creates, signs with and checks Ed25519 keys through the OpenSSL function table that
 * CryptoLibrary::get() hands out, so none of the work starts until that table has loaded. Each
 * OpenSSL object is owned by a unique_ptr whose deleter keeps the same table pointer, so it is
 * freed through that table on every return path. On failure each function sets the optional error
 * text and returns nullopt, an empty array or false. effectiveKey picks between a compiled-in
 * public key and a configured one.
 */
#include "UpdateSignature.h"

#include "UpdateLibraries.h"

#include <memory>

namespace {

// Sizes fixed by Ed25519: a raw public key is 32 bytes and a signature is 64 bytes.
constexpr size_t publicKeyBytes = 32;
constexpr size_t signatureBytes = 64;

// The deleter holds the table because the free functions are reached only through it, not linked
// directly.
struct PkeyFree {
    const CryptoLibrary *ssl;
    void operator()(EVP_PKEY *k) const { ssl->EVP_PKEY_free(k); }
};
struct MdCtxFree {
    const CryptoLibrary *ssl;
    void operator()(EVP_MD_CTX *c) const { ssl->EVP_MD_CTX_free(c); }
};
struct BioFree {
    const CryptoLibrary *ssl;
    void operator()(BIO *b) const { ssl->BIO_free(b); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;
using Bio = std::unique_ptr<BIO, BioFree>;

// Callers may pass a null error pointer; the text is then dropped.
void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

namespace UpdateSignature {

std::optional<KeyPair> generate(QString *error)
{
    const CryptoLibrary *ssl = CryptoLibrary::get();
    if (!ssl) {
        setError(error, CryptoLibrary::loadError());
        return std::nullopt;
    }
    // A fresh Ed25519 key from the default library context; null on failure.
    Pkey key(ssl->EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), PkeyFree{ssl});
    if (!key) {
        setError(error, QStringLiteral("OpenSSL não gerou a chave Ed25519"));
        return std::nullopt;
    }
    KeyPair pair;
    Bio bio(ssl->BIO_new(ssl->BIO_s_mem()), BioFree{ssl});
    // Written unencrypted (no cipher, no password) into the memory BIO, as PKCS#8 PEM.
    if (!ssl->PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr)) {
        setError(error, QStringLiteral("OpenSSL não escreveu a chave privada"));
        return std::nullopt;
    }
    // BIO_get_mem_data, which is a macro over BIO_ctrl.
    char *data = nullptr;
    // BIO_CTRL_INFO points data at the BIO's own buffer and returns its length; the bytes are
    // copied at once because the buffer dies with the BIO.
    const long length = ssl->BIO_ctrl(bio.get(), BIO_CTRL_INFO, 0, &data);
    pair.privatePem = QByteArray(data, length);

    QByteArray raw(publicKeyBytes, '\0');
    size_t rawLength = publicKeyBytes;
    // rawLength goes in as the buffer's capacity and comes back as the length written.
    if (!ssl->EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char *>(raw.data()), &rawLength)) {
        setError(error, QStringLiteral("OpenSSL não entregou a chave pública"));
        return std::nullopt;
    }
    // Base64 of the raw 32 bytes is the form verify decodes.
    pair.publicBase64 = raw.toBase64();
    return pair;
}

QByteArray sign(const QByteArray &privatePem, const QByteArray &message, QString *error)
{
    const CryptoLibrary *ssl = CryptoLibrary::get();
    if (!ssl) {
        setError(error, CryptoLibrary::loadError());
        return {};
    }
    // The memory BIO reads privatePem's bytes in place, and privatePem outlives it here.
    Bio bio(ssl->BIO_new_mem_buf(privatePem.constData(), int(privatePem.size())), BioFree{ssl});
    Pkey key(ssl->PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr), PkeyFree{ssl});
    // Any other key type is refused, for example an RSA PEM, so the signature always fits the
    // 64-byte buffer.
    if (!key || ssl->EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_ED25519) {
        setError(error, QStringLiteral("a chave privada não é uma chave Ed25519 em PEM"));
        return {};
    }
    MdCtx ctx(ssl->EVP_MD_CTX_new(), MdCtxFree{ssl});
    QByteArray signature(signatureBytes, '\0');
    size_t length = signatureBytes;
    // Ed25519 signs in one shot with no separate digest, hence the null digest in
    // EVP_DigestSignInit and the single EVP_DigestSign call.
    if (!ctx || ssl->EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1
        || ssl->EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char *>(signature.data()), &length,
                               reinterpret_cast<const unsigned char *>(message.constData()), size_t(message.size()))
               != 1) {
        setError(error, QStringLiteral("OpenSSL não assinou"));
        return {};
    }
    // Shrinks the buffer to the length OpenSSL reports.
    signature.resize(qsizetype(length));
    return signature;
}

bool verify(const QByteArray &publicBase64, const QByteArray &message, const QByteArray &signature, QString *why)
{
    // The key and signature checks come before the library is loaded, so these reasons are
    // reported even where OpenSSL is missing.
    if (publicBase64.trimmed().isEmpty()) {
        setError(why, QStringLiteral("nenhuma chave pública configurada (Update/PublicKey)"));
        return false;
    }
    // With AbortOnBase64DecodingErrors any stray character fails the decode; a valid key is 44
    // base64 characters that decode to exactly 32 bytes.
    const auto decoded =
        QByteArray::fromBase64Encoding(publicBase64.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != qsizetype(publicKeyBytes)) {
        setError(why, QStringLiteral("a chave pública configurada não é uma chave Ed25519 em base64"));
        return false;
    }
    if (signature.isEmpty()) {
        setError(why, QStringLiteral("o arquivo de controle não tem assinatura (linha Signature)"));
        return false;
    }
    const CryptoLibrary *ssl = CryptoLibrary::get();
    if (!ssl) {
        setError(why, CryptoLibrary::loadError());
        return false;
    }
    Pkey key(ssl->EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                              reinterpret_cast<const unsigned char *>(decoded.decoded.constData()),
                                              publicKeyBytes),
             PkeyFree{ssl});
    MdCtx ctx(ssl->EVP_MD_CTX_new(), MdCtxFree{ssl});
    if (!key || !ctx || ssl->EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
        setError(why, QStringLiteral("OpenSSL não aceitou a chave pública"));
        return false;
    }
    // Only a result of 1 is a match; a mismatch and an internal error are both reported as a
    // non-matching signature.
    if (ssl->EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                              size_t(signature.size()), reinterpret_cast<const unsigned char *>(message.constData()),
                              size_t(message.size()))
        != 1) {
        setError(why, QStringLiteral("a assinatura do arquivo de controle não confere com a chave pública"));
        return false;
    }
    return true;
}

// A non-empty compiled-in key always wins; otherwise the setting is trimmed and taken as Latin-1
// bytes.
QByteArray effectiveKey(const QString &setting)
{
    const QByteArray compiled = compiledInKey();
    return compiled.isEmpty() ? setting.trimmed().toLatin1() : compiled;
}

} // namespace UpdateSignature
