#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

typedef struct evp_pkey_st EVP_PKEY;

namespace qx::ksef {

// The ciphers the e-invoice service asks for, through OpenSSL: the service's public key out of
// its certificate, RSA-OAEP with SHA-256 (MGF1 SHA-256) for the token and the session key,
// AES-256-CBC with PKCS#7 padding for the invoices, SHA-256 in Base64 for the hashes.
struct KeyDeleter {
    void operator()(EVP_PKEY *key) const;
};
using PublicKey = std::unique_ptr<EVP_PKEY, KeyDeleter>;

// The public key of a DER certificate; nothing and the reason when it is not one.
PublicKey publicKeyOfCertificate(const QByteArray &der, QString *error);
// RSA-OAEP (SHA-256, MGF1 SHA-256) of data; nothing when the key refuses it.
std::optional<QByteArray> rsaOaepEncrypt(EVP_PKEY *key, const QByteArray &data, QString *error);
// AES-256-CBC with PKCS#7 padding (a 32-byte key, a 16-byte initialization vector).
std::optional<QByteArray> aesEncrypt(const QByteArray &key, const QByteArray &iv, const QByteArray &data);
std::optional<QByteArray> aesDecrypt(const QByteArray &key, const QByteArray &iv, const QByteArray &data);
// Bytes from the system's cryptographic random source; empty when it gives none.
QByteArray randomBytes(int count);
// The SHA-256 of data in standard Base64, as the service's hash fields take it.
QString sha256Base64(const QByteArray &data);

} // namespace qx::ksef
