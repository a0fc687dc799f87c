/*
 * Builds and opens update packages: gzip-compressed tar files holding one regular file. write
 * packs an executable under its bare file name. unpack first checks the package's size and SHA-256
 * against the expected values, then copies its single entry to the target. It refuses any other
 * entry type, any size other than the expected one, and any second entry, and can report the hash
 * of the copied bytes. Archive handles are held in unique_ptrs whose deleters carry the library
 * table, so every early return frees them.
 */
#include "UpdatePackage.h"

#include "UpdateLibraries.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace {

// The deleters hold the table because the free functions are reached only through its pointers.
struct ReadFree {
    const ArchiveLibrary *lib;
    void operator()(archive *a) const { lib->archive_read_free(a); }
};
struct WriteFree {
    const ArchiveLibrary *lib;
    void operator()(archive *a) const { lib->archive_write_free(a); }
};
struct EntryFree {
    const ArchiveLibrary *lib;
    void operator()(archive_entry *e) const { lib->archive_entry_free(e); }
};

// error may be null when the caller wants only the result.
void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

QString archiveError(const ArchiveLibrary *lib, archive *a)
{
    return QString::fromLocal8Bit(lib->archive_error_string(a));
}

} // namespace

namespace UpdatePackage {

bool write(const QString &executable, const QString &packagePath, QString *error)
{
    const ArchiveLibrary *lib = ArchiveLibrary::get();
    if (!lib) {
        setError(error, ArchiveLibrary::loadError());
        return false;
    }
    QFile in(executable);
    if (!in.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("não foi possível ler %1: %2").arg(executable, in.errorString()));
        return false;
    }
    std::unique_ptr<archive, WriteFree> a(lib->archive_write_new(), WriteFree{lib});
    lib->archive_write_add_filter_gzip(a.get());
    lib->archive_write_set_format_pax_restricted(a.get());
    if (lib->archive_write_open_filename(a.get(), QFile::encodeName(packagePath).constData()) != ARCHIVE_OK) {
        setError(error, QStringLiteral("não foi possível criar %1: %2").arg(packagePath, archiveError(lib, a.get())));
        return false;
    }
    std::unique_ptr<archive_entry, EntryFree> entry(lib->archive_entry_new(), EntryFree{lib});
    // Only the file name goes into the archive, without any folder part.
    lib->archive_entry_set_pathname(entry.get(), QFile::encodeName(QFileInfo(executable).fileName()).constData());
    lib->archive_entry_set_size(entry.get(), in.size());
    lib->archive_entry_set_filetype(entry.get(), AE_IFREG);
    lib->archive_entry_set_perm(entry.get(), 0755);
    lib->archive_entry_set_mtime(entry.get(), QFileInfo(in).lastModified().toSecsSinceEpoch(), 0);
    if (lib->archive_write_header(a.get(), entry.get()) != ARCHIVE_OK) {
        setError(error, archiveError(lib, a.get()));
        return false;
    }
    // Copies in 64 KiB blocks. archive_write_data returning fewer bytes than the block holds
    // counts as a failure.
    while (!in.atEnd()) {
        const QByteArray block = in.read(64 * 1024);
        if (lib->archive_write_data(a.get(), block.constData(), size_t(block.size())) != block.size()) {
            setError(error, archiveError(lib, a.get()));
            return false;
        }
    }
    // Closing writes the remaining compressed data and the gzip trailer, so a failure at the end
    // only shows up here.
    if (lib->archive_write_close(a.get()) != ARCHIVE_OK) {
        setError(error, archiveError(lib, a.get()));
        return false;
    }
    return true;
}

bool unpack(const QString &packagePath, const Expected &expected, const QString &target, QString *error,
            QByteArray *entryHash)
{
    QFile package(packagePath);
    if (!package.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("o pacote %1 não pôde ser lido: %2").arg(packagePath, package.errorString()));
        return false;
    }
    // A pkgSize of 0 skips the size check; the hash check below still applies.
    if (expected.pkgSize > 0 && package.size() != expected.pkgSize) {
        setError(error,
                 QStringLiteral("o pacote tem %1 bytes; PkgSize diz %2").arg(package.size()).arg(expected.pkgSize));
        return false;
    }
    const QByteArray bytes = package.readAll();
    // toHex gives lower-case digits, so expected.sha256 must be lower-case too; parse lowers it.
    const QByteArray hash = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    if (hash != expected.sha256) {
        setError(error, QStringLiteral("o SHA-256 do pacote (%1) difere de Sha256 (%2)")
                            .arg(QString::fromLatin1(hash), QString::fromLatin1(expected.sha256)));
        return false;
    }

    // The library is loaded only after the hash matches, so a wrong package is reported even where
    // libarchive is missing.
    const ArchiveLibrary *lib = ArchiveLibrary::get();
    if (!lib) {
        setError(error, ArchiveLibrary::loadError());
        return false;
    }
    std::unique_ptr<archive, ReadFree> a(lib->archive_read_new(), ReadFree{lib});
    lib->archive_read_support_filter_gzip(a.get());
    lib->archive_read_support_format_tar(a.get());
    if (lib->archive_read_open_memory(a.get(), bytes.constData(), size_t(bytes.size())) != ARCHIVE_OK) {
        setError(error, QStringLiteral("o pacote não pôde ser aberto: %1").arg(archiveError(lib, a.get())));
        return false;
    }
    archive_entry *entry = nullptr;
    if (lib->archive_read_next_header(a.get(), &entry) != ARCHIVE_OK) {
        setError(error, QStringLiteral("o pacote está ilegível: %1").arg(archiveError(lib, a.get())));
        return false;
    }
    // Only a regular file is accepted; a directory, a link or a device entry is refused before the
    // target is touched.
    if (lib->archive_entry_filetype(entry) != AE_IFREG) {
        setError(error, QStringLiteral("o pacote não contém um arquivo comum"));
        return false;
    }

    QFile out(target);
    // The target is opened and truncated only after the package's header has been read.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        setError(error, QStringLiteral("não foi possível gravar %1: %2").arg(target, out.errorString()));
        return false;
    }
    QCryptographicHash entrySum(QCryptographicHash::Sha256);
    const qint64 expectedSize = expected.size;
    qint64 written = 0;
    const void *block = nullptr;
    size_t length = 0;
    la_int64_t offset = 0;
    int status = ARCHIVE_OK;
    while ((status = lib->archive_read_data_block(a.get(), &block, &length, &offset)) == ARCHIVE_OK) {
        // A sparse entry would leave holes that this copy does not write.
        if (offset != written || written + qint64(length) > expectedSize) {
            setError(error, QStringLiteral("o executável do pacote é maior que Size (%1 bytes)").arg(expectedSize));
            return false;
        }
        if (out.write(static_cast<const char *>(block), qint64(length)) != qint64(length)) {
            setError(error, QStringLiteral("não foi possível gravar %1: %2").arg(target, out.errorString()));
            return false;
        }
        entrySum.addData(QByteArrayView(static_cast<const char *>(block), qsizetype(length)));
        written += qint64(length);
    }
    // The loop stops on any status other than ARCHIVE_OK. Only ARCHIVE_EOF is a clean end;
    // ARCHIVE_WARN also counts as a failure here.
    if (status != ARCHIVE_EOF) {
        setError(error, QStringLiteral("o pacote está truncado ou ilegível: %1").arg(archiveError(lib, a.get())));
        return false;
    }
    // Refuses an entry shorter than Size, which the per-block check cannot see.
    if (written != expectedSize) {
        setError(error,
                 QStringLiteral("o executável do pacote tem %1 bytes; Size diz %2").arg(written).arg(expectedSize));
        return false;
    }
    // Anything other than a clean end after the first entry, including an unreadable tail, refuses
    // the package.
    if (lib->archive_read_next_header(a.get(), &entry) != ARCHIVE_EOF) {
        setError(error, QStringLiteral("o pacote contém mais de um arquivo"));
        return false;
    }
    if (!out.flush()) {
        setError(error, QStringLiteral("não foi possível gravar %1: %2").arg(target, out.errorString()));
        return false;
    }
    // The hash covers exactly the bytes written to the target.
    if (entryHash)
        *entryHash = entrySum.result().toHex();
    return true;
}

// Returns an empty value when the file cannot be opened or read, and an empty value never equals a
// 64-digit hash.
QByteArray sha256(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&f))
        return {};
    return hash.result().toHex();
}

} // namespace UpdatePackage
