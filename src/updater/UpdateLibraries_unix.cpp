/*
 * Fills each table on Linux by opening a fixed library file name with dlopen and looking up every
 * listed function with dlsym. Each library is loaded only once, by a function-local static on the
 * first get() or loadError(). The first failure is kept as the error, and get() returns nullptr
 * whenever an error was recorded.
 */
#include "UpdateLibraries.h"

#include <dlfcn.h>

namespace {

// Kept open for the life of the process: the functions stay in use.
void *openLibrary(const char *file, QString &error)
{
    // RTLD_NOW binds every symbol at open, so a broken library fails here. RTLD_LOCAL keeps its
    // symbols from resolving lookups made by other libraries.
    void *handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        error = QStringLiteral("a biblioteca %1 não pôde ser carregada (%2)")
                    .arg(QLatin1String(file), QString::fromLocal8Bit(dlerror()));
    return handle;
}

// Every function is looked up even after one is missing, but only the first missing name is kept
// in error.
#define MARVENDO_RESOLVE(name)                                                                                         \
    functions.name = reinterpret_cast<decltype(functions.name)>(dlsym(handle, #name));                                 \
    if (!functions.name && error.isEmpty())                                                                            \
        error = QStringLiteral("a biblioteca %1 não tem a função %2").arg(QLatin1String(file), QLatin1String(#name));

struct Crypto {
    static constexpr const char *file = "libcrypto.so.3";
    CryptoLibrary functions;
    QString error; // empty when every function resolved

    Crypto()
    {
        // When dlopen fails, openLibrary has already set error, and the fields stay nullptr.
        if (void *handle = openLibrary(file, error)) {
            MARVENDO_CRYPTO_FUNCTIONS(MARVENDO_RESOLVE)
        }
    }
};

struct Archive {
    static constexpr const char *file = "libarchive.so.13";
    ArchiveLibrary functions;
    QString error;

    Archive()
    {
        if (void *handle = openLibrary(file, error)) {
            MARVENDO_ARCHIVE_FUNCTIONS(MARVENDO_RESOLVE)
        }
    }
};

#undef MARVENDO_RESOLVE

const Crypto &loadedCrypto()
{
    // Initialised on first use only, so a process that never checks an update never opens the
    // library.
    static const Crypto library;
    return library;
}

const Archive &loadedArchive()
{
    static const Archive library;
    return library;
}

} // namespace

const CryptoLibrary *CryptoLibrary::get()
{
    return loadedCrypto().error.isEmpty() ? &loadedCrypto().functions : nullptr;
}

QString CryptoLibrary::loadError() { return loadedCrypto().error; }

const ArchiveLibrary *ArchiveLibrary::get()
{
    return loadedArchive().error.isEmpty() ? &loadedArchive().functions : nullptr;
}

QString ArchiveLibrary::loadError() { return loadedArchive().error; }
