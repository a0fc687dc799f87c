#pragma once

#include <QObject>

// SQL Server's catalogue probes and additive schema statements, on the embedded store.
class CatalogueTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sysobjectsFindsUserTables();
    void syscolumnsProbeFindsColumns();
    void provisioningAddsOnlyWhatIsMissing();
    void catalogueViewsStayOutOfTheFile();
    void moduleTablesUpkeepTouchesOnlyWhatIsMissing();
};
