#pragma once

#include <cups/cups.h>

#include <QString>

// libcups, opened at the first printer question rather than linked: it pulls
// in TLS, Kerberos and Avahi, which the window does not need to show.
// The functions are the ones the print code calls, under their own names.
#define MARVENDO_CUPS_FUNCTIONS(X)                                                                                     \
    X(cupsDoRequest)                                                                                                   \
    X(cupsFreeDests)                                                                                                   \
    X(cupsFreeJobs)                                                                                                    \
    X(cupsGetDests2)                                                                                                   \
    X(cupsGetJobs2)                                                                                                    \
    X(cupsGetOption)                                                                                                   \
    X(cupsLastError)                                                                                                   \
    X(cupsLastErrorString)                                                                                             \
    X(cupsSetDests2)                                                                                                   \
    X(cupsUser)                                                                                                        \
    X(httpAssembleURIf)                                                                                                \
    X(ippAddString)                                                                                                    \
    X(ippAddStrings)                                                                                                   \
    X(ippDelete)                                                                                                       \
    X(ippFindAttribute)                                                                                                \
    X(ippGetBoolean)                                                                                                   \
    X(ippGetCount)                                                                                                     \
    X(ippGetInteger)                                                                                                   \
    X(ippGetString)                                                                                                    \
    X(ippNewRequest)                                                                                                   \
    X(ippPort)

struct CupsLibrary {
#define MARVENDO_CUPS_POINTER(name) decltype(&::name) name = nullptr;
    MARVENDO_CUPS_FUNCTIONS(MARVENDO_CUPS_POINTER)
#undef MARVENDO_CUPS_POINTER

    // The library, opened once per process; nullptr when libcups or one of
    // the functions is missing, and then loadError() says which.
    static const CupsLibrary *get();
    static QString loadError();
};
