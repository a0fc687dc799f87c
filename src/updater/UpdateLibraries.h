/*
 * Declares one table of function pointers per library. The fields come from the X-macro lists, so
 * each field has the library function's own name and the type its header declares. Callers take a
 * table from get(), treat nullptr as "library unavailable" with loadError() as the reason, and
 * call every function through the table. How a table gets filled is left to the platform files: at
 * first use on Linux, at link time on Windows.
 */
#pragma once

#include <archive.h>
#include <archive_entry.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <QString>

// OpenSSL's libcrypto and libarchive, opened at the first signature or
// package rather than linked: the module's window shows without them, and
// they are needed only once an update is checked. Windows links them.
// The functions are the ones the update code calls, under their own names.

#define MARVENDO_CRYPTO_FUNCTIONS(X)                                                                                   \
    X(BIO_ctrl)                                                                                                        \
    X(BIO_free)                                                                                                        \
    X(BIO_new)                                                                                                         \
    X(BIO_new_mem_buf)                                                                                                 \
    X(BIO_s_mem)                                                                                                       \
    X(EVP_DigestSign)                                                                                                  \
    X(EVP_DigestSignInit)                                                                                              \
    X(EVP_DigestVerify)                                                                                                \
    X(EVP_DigestVerifyInit)                                                                                            \
    X(EVP_MD_CTX_free)                                                                                                 \
    X(EVP_MD_CTX_new)                                                                                                  \
    X(EVP_PKEY_Q_keygen)                                                                                               \
    X(EVP_PKEY_free)                                                                                                   \
    X(EVP_PKEY_get_base_id)                                                                                            \
    X(EVP_PKEY_get_raw_public_key)                                                                                     \
    X(EVP_PKEY_new_raw_public_key)                                                                                     \
    X(PEM_read_bio_PrivateKey)                                                                                         \
    X(PEM_write_bio_PrivateKey)

// Covers both writing a gzip-compressed tar package and reading one back. A function missing from
// this list has no field in ArchiveLibrary, so a new call must be added here first. On Linux, a
// name the library lacks makes the whole table unavailable.
#define MARVENDO_ARCHIVE_FUNCTIONS(X)                                                                                  \
    X(archive_entry_filetype)                                                                                          \
    X(archive_entry_free)                                                                                              \
    X(archive_entry_new)                                                                                               \
    X(archive_entry_set_filetype)                                                                                      \
    X(archive_entry_set_mtime)                                                                                         \
    X(archive_entry_set_pathname)                                                                                      \
    X(archive_entry_set_perm)                                                                                          \
    X(archive_entry_set_size)                                                                                          \
    X(archive_error_string)                                                                                            \
    X(archive_read_data_block)                                                                                         \
    X(archive_read_free)                                                                                               \
    X(archive_read_new)                                                                                                \
    X(archive_read_next_header)                                                                                        \
    X(archive_read_open_filename)                                                                                      \
    X(archive_read_open_memory)                                                                                        \
    X(archive_read_support_filter_gzip)                                                                                \
    X(archive_read_support_format_tar)                                                                                 \
    X(archive_write_add_filter_gzip)                                                                                   \
    X(archive_write_close)                                                                                             \
    X(archive_write_data)                                                                                              \
    X(archive_write_free)                                                                                              \
    X(archive_write_header)                                                                                            \
    X(archive_write_new)                                                                                               \
    X(archive_write_open_filename)                                                                                     \
    X(archive_write_set_format_pax_restricted)

// decltype(&::name) takes the pointer type from the declaration in the included header, so calls
// through the field are checked against that prototype. Every field starts as nullptr.
#define MARVENDO_LIBRARY_POINTER(name) decltype(&::name) name = nullptr;

struct CryptoLibrary {
    // Expands to one pointer field per name in the crypto list.
    MARVENDO_CRYPTO_FUNCTIONS(MARVENDO_LIBRARY_POINTER)

    // The library, opened once per process; nullptr when it or one of the
    // functions is missing, and then loadError() says which.
    static const CryptoLibrary *get();
    // Empty when get() returns a table; otherwise the first problem met while loading.
    static QString loadError();
};

// The libarchive table, with the same get() and loadError() rules as CryptoLibrary.
struct ArchiveLibrary {
    // Expands to one pointer field per name in the archive list.
    MARVENDO_ARCHIVE_FUNCTIONS(MARVENDO_LIBRARY_POINTER)

    static const ArchiveLibrary *get();
    static QString loadError();
};

#undef MARVENDO_LIBRARY_POINTER
