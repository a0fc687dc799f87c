/*
 * Opens libcups.so.2 once, at the first get or loadError, through a function-local static, and
 * resolves every name of MARVENDO_CUPS_FUNCTIONS into a CupsLibrary; get hands out the table only
 * when no error was recorded.
 */
#include "CupsLibrary.h"

#include <dlfcn.h>

namespace {

struct Loaded {
    CupsLibrary functions;
    QString error; // empty when every function resolved

    Loaded()
    {
        // Kept open for the life of the process: the functions stay in use.
        void *handle = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            error = QStringLiteral("a biblioteca de impressão libcups.so.2 não pôde ser carregada (%1)")
                        .arg(QString::fromLocal8Bit(dlerror()));
            return;
        }
// Only the first missing name is kept in error; the remaining names are still looked up.
#define MARVENDO_CUPS_RESOLVE(name)                                                                                    \
    functions.name = reinterpret_cast<decltype(functions.name)>(dlsym(handle, #name));                                 \
    if (!functions.name && error.isEmpty())                                                                            \
        error = QStringLiteral("a biblioteca de impressão libcups.so.2 não tem a função %1").arg(QLatin1String(#name));
        MARVENDO_CUPS_FUNCTIONS(MARVENDO_CUPS_RESOLVE)
#undef MARVENDO_CUPS_RESOLVE
    }
};

const Loaded &loaded()
{
    static const Loaded library;
    return library;
}

} // namespace

const CupsLibrary *CupsLibrary::get() { return loaded().error.isEmpty() ? &loaded().functions : nullptr; }

QString CupsLibrary::loadError() { return loaded().error; }
