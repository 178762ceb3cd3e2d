/*
 * Wraps OpenSSL and Qt hashing behind functions that take and return Qt types and show failure as
 * an empty result. A certificate's bytes become a PublicKey, whose raw pointer is then lent to
 * rsaOaepEncrypt; encryption and decryption with AES are one routine run in two directions. The
 * functions share nothing but OpenSSL's per-thread error queue, so the text of a failure has to be
 * read straight after it.
 */
#include "exchange/ksef/KsefCrypto.h"

#include <QCryptographicHash>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

namespace qx::ksef {

namespace {

// Takes the oldest queued code, then empties the queue so that leftovers are not blamed on a later
// call.
QString opensslError()
{
    const unsigned long code = ERR_get_error();
    if (code == 0)
        return QStringLiteral("nieznany błąd biblioteki OpenSSL");
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    ERR_clear_error();
    return QString::fromLatin1(text);
}

struct CtxDeleter {
    void operator()(EVP_PKEY_CTX *c) const { EVP_PKEY_CTX_free(c); }
    void operator()(EVP_CIPHER_CTX *c) const { EVP_CIPHER_CTX_free(c); }
    void operator()(X509 *c) const { X509_free(c); }
};

std::optional<QByteArray> aes(bool encrypt, const QByteArray &key, const QByteArray &iv, const QByteArray &data)
{
    // OpenSSL gets bare pointers and reads 32 and 16 bytes from them, so shorter arrays would be
    // read past their end.
    if (key.size() != 32 || iv.size() != 16)
        return std::nullopt;
    std::unique_ptr<EVP_CIPHER_CTX, CtxDeleter> ctx(EVP_CIPHER_CTX_new());
    if (!ctx
        || EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, reinterpret_cast<const unsigned char *>(key.constData()),
                             reinterpret_cast<const unsigned char *>(iv.constData()), encrypt ? 1 : 0)
            != 1)
        return std::nullopt;
    // Padding adds 1 to 16 bytes: 16 bytes of data encrypt to 32, within the 48 reserved here. The
    // final truncate sets the real length.
    QByteArray out(data.size() + 32, Qt::Uninitialized);
    int written = 0, last = 0;
    if (EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &written,
                         reinterpret_cast<const unsigned char *>(data.constData()), int(data.size()))
            != 1
        || EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(out.data()) + written, &last) != 1) {
        // When decrypting, the final step fails on bad padding, which is how a wrong key or
        // damaged data usually shows.
        ERR_clear_error();
        return std::nullopt;
    }
    out.truncate(written + last);
    return out;
}

} // namespace

// Defined here because the header only forward-declares the OpenSSL type.
void KeyDeleter::operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }

PublicKey publicKeyOfCertificate(const QByteArray &der, QString *error)
{
    // d2i_X509 advances the pointer it is given, so it gets a local copy.
    const unsigned char *p = reinterpret_cast<const unsigned char *>(der.constData());
    std::unique_ptr<X509, CtxDeleter> cert(d2i_X509(nullptr, &p, long(der.size())));
    if (!cert) {
        if (error)
            *error = QStringLiteral("Certyfikat klucza publicznego KSeF jest nieczytelny: ") + opensslError();
        return nullptr;
    }
    // X509_get_pubkey returns a reference of its own, so the key outlives the certificate freed on
    // return.
    PublicKey key(X509_get_pubkey(cert.get()));
    if (!key || EVP_PKEY_base_id(key.get()) != EVP_PKEY_RSA) {
        if (error)
            *error = QStringLiteral("Certyfikat KSeF nie zawiera klucza RSA");
        return nullptr;
    }
    return key;
}

std::optional<QByteArray> rsaOaepEncrypt(EVP_PKEY *key, const QByteArray &data, QString *error)
{
    std::unique_ptr<EVP_PKEY_CTX, CtxDeleter> ctx(EVP_PKEY_CTX_new(key, nullptr));
    size_t size = 0;
    // OAEP padding has to be chosen before its digests. The encrypt call without an output buffer
    // only reports the size needed: 256 bytes for a 2048-bit key, which can take at most 190 bytes
    // of data (256 - 2 * 32 - 2).
    if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) != 1 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_OAEP_PADDING) != 1
        || EVP_PKEY_CTX_set_rsa_oaep_md(ctx.get(), EVP_sha256()) != 1
        || EVP_PKEY_CTX_set_rsa_mgf1_md(ctx.get(), EVP_sha256()) != 1
        || EVP_PKEY_encrypt(ctx.get(), nullptr, &size, reinterpret_cast<const unsigned char *>(data.constData()),
                            size_t(data.size()))
            != 1) {
        if (error)
            *error = QStringLiteral("Nie można zaszyfrować kluczem publicznym KSeF: ") + opensslError();
        return std::nullopt;
    }
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    // Here size goes in as the buffer's capacity and comes back as the bytes written.
    if (EVP_PKEY_encrypt(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &size,
                         reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size()))
        != 1) {
        if (error)
            *error = QStringLiteral("Nie można zaszyfrować kluczem publicznym KSeF: ") + opensslError();
        return std::nullopt;
    }
    out.truncate(qsizetype(size));
    return out;
}

std::optional<QByteArray> aesEncrypt(const QByteArray &key, const QByteArray &iv, const QByteArray &data)
{
    return aes(true, key, iv, data);
}

std::optional<QByteArray> aesDecrypt(const QByteArray &key, const QByteArray &iv, const QByteArray &data)
{
    return aes(false, key, iv, data);
}

QByteArray randomBytes(int count)
{
    QByteArray out(count, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(out.data()), count) != 1) {
        ERR_clear_error();
        return {};
    }
    return out;
}

QString sha256Base64(const QByteArray &data)
{
    // The 32-byte digest always gives 44 characters, the last one "=".
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toBase64());
}

} // namespace qx::ksef
