#pragma once

#include <QObject>

// SQL Server's documented answer to each shape, against the embedded store:
// one row per shape, so that a difference shows as a failing row.
class ConformanceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void answersAsSqlServer_data();
    void answersAsSqlServer();
    void getDateHasDatetimeMilliseconds();
    void dateRangeOnAColumnKeepsItsIndex();
};
