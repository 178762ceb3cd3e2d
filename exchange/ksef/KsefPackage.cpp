/*
 * Builds and reads ZIP archives in memory with libzip, and cuts a finished archive into parts of
 * limited size. Both ZIP functions keep the archive in a libzip source that they own through
 * Source and share with the open archive by an extra reference. Errors come back as an empty
 * result with a text, and a package is returned whole or not at all.
 */
#include "exchange/ksef/KsefPackage.h"

#include <zip.h>

#include <memory>

namespace qx::ksef {

namespace {

QString zipText(zip_error_t *e) { return QString::fromLocal8Bit(zip_error_strerror(e)); }

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

struct SourceFree {
    void operator()(zip_source_t *s) const { zip_source_free(s); }
};
using Source = std::unique_ptr<zip_source_t, SourceFree>;

} // namespace

std::optional<QByteArray> zipPackage(const QList<PackageFile> &files, QString *error)
{
    const QString intro = QStringLiteral("Nie można utworzyć paczki faktur (ZIP): ");
    zip_error_t ze;
    zip_error_init(&ze);
    Source buffer(zip_source_buffer_create(nullptr, 0, 0, &ze));
    if (!buffer) {
        fail(error, intro + zipText(&ze));
        zip_error_fini(&ze);
        return std::nullopt;
    }
    // On success the archive takes over one reference to the source; on failure it takes none and
    // Source alone frees it.
    zip_t *archive = zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &ze);
    if (!archive) {
        fail(error, intro + zipText(&ze));
        zip_error_fini(&ze);
        return std::nullopt;
    }
    zip_error_fini(&ze);
    zip_source_keep(buffer.get()); // the archive's close would free it otherwise
    for (const PackageFile &f : files) {
        // The bytes stay in `files` until the archive is written at its close.
        zip_source_t *content = zip_source_buffer(archive, f.content.constData(), zip_uint64_t(f.content.size()), 0);
        if (!content || zip_file_add(archive, f.name.toUtf8().constData(), content, ZIP_FL_ENC_UTF_8) < 0) {
            // zip_file_add takes the content over only when it succeeds, so after a failure it is
            // freed here.
            if (content)
                zip_source_free(content);
            // The text belongs to the archive, so it is read before zip_discard destroys it.
            fail(error, intro + QString::fromLocal8Bit(zip_strerror(archive)));
            zip_discard(archive);
            return std::nullopt;
        }
    }
    // The entries' bytes are read and compressed only now. A failed close leaves the archive open,
    // so it still has to be discarded.
    if (zip_close(archive) < 0) {
        fail(error, intro + QString::fromLocal8Bit(zip_strerror(archive)));
        zip_discard(archive);
        return std::nullopt;
    }
    zip_stat_t st;
    // After the close the finished archive lies in the buffer source, which can be read thanks to
    // the reference kept above.
    if (zip_source_stat(buffer.get(), &st) < 0 || !(st.valid & ZIP_STAT_SIZE) || zip_source_open(buffer.get()) < 0) {
        fail(error, intro + QStringLiteral("nie można odczytać archiwum"));
        return std::nullopt;
    }
    QByteArray out(qsizetype(st.size), Qt::Uninitialized);
    const zip_int64_t read = zip_source_read(buffer.get(), out.data(), st.size);
    zip_source_close(buffer.get());
    if (read != zip_int64_t(st.size)) {
        fail(error, intro + QStringLiteral("nie można odczytać archiwum"));
        return std::nullopt;
    }
    return out;
}

std::optional<QList<PackageFile>> unzipPackage(const QByteArray &zip, QString *error)
{
    const QString intro = QStringLiteral("Nieprawidłowa paczka faktur (ZIP): ");
    zip_error_t ze;
    zip_error_init(&ze);
    // The source points into zip without copying it; the archive is discarded before the return,
    // and the files hold their own bytes.
    Source buffer(zip_source_buffer_create(zip.constData(), zip_uint64_t(zip.size()), 0, &ze));
    zip_t *archive = buffer ? zip_open_from_source(buffer.get(), ZIP_RDONLY | ZIP_CHECKCONS, &ze) : nullptr;
    if (!archive) {
        fail(error, intro + zipText(&ze));
        zip_error_fini(&ze);
        return std::nullopt;
    }
    zip_error_fini(&ze);
    // Both Source and zip_discard release a reference; without this one the source would be freed
    // twice.
    zip_source_keep(buffer.get());
    QList<PackageFile> files;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_file_t *file = nullptr;
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &st) < 0 || !(st.valid & ZIP_STAT_SIZE)
            || !(file = zip_fopen_index(archive, zip_uint64_t(i), 0))) {
            fail(error, intro + QString::fromLocal8Bit(zip_strerror(archive)));
            zip_discard(archive);
            return std::nullopt;
        }
        PackageFile f;
        f.name = QString::fromUtf8(st.name);
        f.content.resize(qsizetype(st.size));
        // An empty file is valid and needs no read. For the others, fewer bytes than the directory
        // states is an error, and the files read so far are dropped.
        const zip_int64_t read = st.size ? zip_fread(file, f.content.data(), st.size) : 0;
        zip_fclose(file);
        if (read != zip_int64_t(st.size)) {
            fail(error, intro + QStringLiteral("nie można odczytać pliku %1").arg(f.name));
            zip_discard(archive);
            return std::nullopt;
        }
        files << f;
    }
    // Nothing was changed, so the archive is dropped without writing.
    zip_discard(archive);
    return files;
}

QList<QByteArray> splitPackage(const QByteArray &zip, qint64 partLimit)
{
    QList<QByteArray> parts;
    if (zip.isEmpty() || partLimit <= 0)
        return parts;
    // Both divisions round up, giving the fewest parts that fit and then an even size within the
    // limit. For 9 bytes and a limit of 8, count is 2 and size is 5, so the parts hold 5 and 4
    // bytes, not 8 and 1.
    const qint64 count = (zip.size() + partLimit - 1) / partLimit;
    const qint64 size = (zip.size() + count - 1) / count;
    for (qint64 start = 0; start < zip.size(); start += size)
        parts << zip.mid(start, size);
    return parts;
}

} // namespace qx::ksef
