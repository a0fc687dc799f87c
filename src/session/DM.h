#pragma once

#include "storage/DbQuery.h"
#include "storage/StoreConnection.h"

#include <QSqlDatabase>

// The data module: the two connections, open for the life of the process,
// and the general-purpose queries the reactions reuse.
class DM {
public:
    // The program runs the store on a thread of its own; a benchmark compares.
    explicit DM(StoreConnection::Threading threading = StoreConnection::Threading::Worker);
    ~DM();
    DM(const DM &) = delete;
    DM &operator=(const DM &) = delete;

    StoreConnection UniConnection1; // the store database
    DbQuery UniQuery1{UniConnection1};
    DbQuery UniQuery2{UniConnection1};
    DbQuery UniQuery3{UniConnection1};
    DbQuery UniQryProdutos{UniConnection1};
    DbQuery UniQryPedido{UniConnection1};

    // The local parameters file; opened by the start-up once the file exists.
    QSqlDatabase UniSQLite() const;
    static QString localConnectionName();
    // Loads the parameters file's driver ahead of the data module, while the
    // start waits for the font configuration: loading the plug-in costs
    // milliseconds the window would otherwise wait for.
    static void loadDriverAhead();
};
