#pragma once

#include <QString>

#include <memory>

class StoreConnection;

// Where marvendo-demo seeds: its own embedded store, or a SQL Server test
// database reached as the module reaches it, through ODBC, with the profile
// of the data folder's parameters file and the ODBC keys of its Marvendo.ini.
// No password ever comes from the command line.
struct DemoTarget {
    bool sqlServer = false;

    // The demo's embedded store file (embedded target only).
    static QString embeddedFile();
    // An open connection to the target. For SQL Server, throws DbError when
    // the parameters file has no profile yet (it is then written from the
    // template, to be filled in) or the server refuses the login.
    std::unique_ptr<StoreConnection> connect(bool fresh) const;
    // "server / database" or the file, for what the tool prints.
    QString describe() const;
};
