#pragma once

#include <QDate>
#include <QDateTime>
#include <QtGlobal>

// MS-DOS packed date and time (the information file's "Datetime"): the date
// in the high word, local time, two-second steps.
namespace DosStamp {
quint32 fromDateTime(const QDateTime &local);
QDate date(quint32 stamp);
QDateTime dateTime(quint32 stamp);
} // namespace DosStamp
