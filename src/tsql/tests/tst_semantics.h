/*
 * Declares the Qt Test slots for the store's SQL Server behaviour: varchar comparison and order,
 * empty versus NULL, overlong varchar, read-back types, decimals, identity, failing batches,
 * parameters, result sets and dates.
 */
#pragma once

#include <QObject>

// The embedded store gives the module's statements their SQL Server meaning.
class SemanticsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The data function fills the rows that the slot after it runs once each.
    void varcharComparesAsSqlServer_data();
    void varcharComparesAsSqlServer();
    void varcharOrdersAsSqlServer();
    void emptyIsNotNull_andNullEqualsNothing();
    void tooLongVarcharIsRefused_andNothingStored();
    void valuesReadWithSqlServerTypes();
    void decimalsKeepTheirValue();
    void identityCountsFromOne();
    void failingBatchChangesNothing();
    void failingBatchInsideTransactionKeepsEarlierWork();
    void parametersBindAsValues();
    void missingParameterIsAnError();
    void lastResultSetAndRowsAffected();
    void dmyRangeAtTheSecond();
    void formatOfGetDateIsToday();
};
