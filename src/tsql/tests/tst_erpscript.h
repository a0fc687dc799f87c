#pragma once

#include <QObject>

// The ERP script builds the store, and every statement the module sends runs on it.
class ErpScriptTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void splitsBatchesOnGoLines();
    void scriptFailureNamesTheBatch();
    void erpSchemaHasTheContractColumns();
    void moduleStatementsRun_data();
    void moduleStatementsRun();
    void pollingFindsTodaysOpenSales();
};
