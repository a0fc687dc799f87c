#pragma once

#include <QObject>

// Two terminals (processes) on one store file.
class ConcurrencyTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void branchTransactionWaitsForTheOtherTerminal();
    void numberingIsSerializedAcrossProcesses();
};
