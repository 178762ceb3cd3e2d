#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace qx::ksef {

// The package of a batch session: the invoices' files in one ZIP archive (libzip), cut into
// parts of at most a given size to be encrypted and sent one by one.
struct PackageFile {
    QString name;
    QByteArray content;
};

// The archive of the files, compressed; nothing and the reason when it cannot be made.
std::optional<QByteArray> zipPackage(const QList<PackageFile> &files, QString *error);
// The files of an archive, in its order; nothing and the reason when it is not one.
std::optional<QList<PackageFile>> unzipPackage(const QByteArray &zip, QString *error);
// The archive cut into consecutive parts of nearly equal size, none larger than partLimit.
QList<QByteArray> splitPackage(const QByteArray &zip, qint64 partLimit);

} // namespace qx::ksef
