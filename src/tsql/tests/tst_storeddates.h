#pragma once

#include <QObject>

// Date-time columns read many at a time give the very date-times that
// building each one from its date and time gives, in zones with daylight
// saving too.
class StoredDatesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readerMatchesBuildingEach_data();
    void readerMatchesBuildingEach();
};
