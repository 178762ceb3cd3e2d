#include "invoicing/documents/KsefState.h"

#include <QCryptographicHash>

// The file hash stands apart from the header fields: reading a supplier's file needs it and
// nothing of the store.

namespace qx {

QString KsefState::fileHash(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace qx
