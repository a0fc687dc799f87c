/*
 * Fills both tables once with the link-time addresses of the functions. On this platform get()
 * never returns nullptr and loadError() is always empty.
 */
#include "UpdateLibraries.h"

// Windows links both libraries; only Linux opens them at first use.
#define MARVENDO_LINKED(name) functions.name = &::name;

const CryptoLibrary *CryptoLibrary::get()
{
    static const CryptoLibrary linked = [] {
        CryptoLibrary functions;
        MARVENDO_CRYPTO_FUNCTIONS(MARVENDO_LINKED)
        return functions;
    }();
    return &linked;
}

QString CryptoLibrary::loadError() { return {}; }

const ArchiveLibrary *ArchiveLibrary::get()
{
    static const ArchiveLibrary linked = [] {
        ArchiveLibrary functions;
        MARVENDO_ARCHIVE_FUNCTIONS(MARVENDO_LINKED)
        return functions;
    }();
    return &linked;
}

QString ArchiveLibrary::loadError() { return {}; }
