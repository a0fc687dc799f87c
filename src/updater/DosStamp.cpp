/*
 * Packs a local date and time into the 32-bit DOS stamp and back. The high word holds year minus
 * 1980 in 7 bits, month in 4 and day in 5; the low word holds hour in 5, minute in 6 and seconds
 * halved in 5. A year before 1980 packs as 0.
 */
#include "DosStamp.h"

namespace DosStamp {

quint32 fromDateTime(const QDateTime &when)
{
    const QDateTime local = when.toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    if (d.year() < 1980)
        return 0;
    const quint32 date = (quint32(d.year() - 1980) << 9) | (quint32(d.month()) << 5) | quint32(d.day());
    // An odd second is lost: 13:45:31 reads back as 13:45:30.
    const quint32 time = (quint32(t.hour()) << 11) | (quint32(t.minute()) << 5) | quint32(t.second() / 2);
    return (date << 16) | time;
}

QDate date(quint32 stamp)
{
    const quint32 d = stamp >> 16;
    return QDate(int(d >> 9) + 1980, int((d >> 5) & 0x0F), int(d & 0x1F));
}

QDateTime dateTime(quint32 stamp)
{
    const quint32 t = stamp & 0xFFFF;
    return QDateTime(date(stamp), QTime(int(t >> 11), int((t >> 5) & 0x3F), int(t & 0x1F) * 2));
}

} // namespace DosStamp
