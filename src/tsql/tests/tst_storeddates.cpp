/*
 * Checks that one SqlDates::StoredReader, reused across a list of stored date-time texts, gives
 * for each text the same QDateTime that SqlDates::fromStored builds. Each data row pairs a POSIX
 * TZ rule with its texts. The test sets TZ for that row and compares validity, epoch milliseconds,
 * spec, date, time, offset and daylight flag. It puts the previous TZ back when the row ends.
 */
#include "tst_storeddates.h"

#include "tsql/SqlDates.h"

#include <QScopeGuard>
#include <QTest>

#include <ctime>

void StoredDatesTest::readerMatchesBuildingEach_data()
{
    QTest::addColumn<QByteArray>("zone"); // a POSIX rule: no zone files needed
    QTest::addColumn<QByteArrayList>("texts");
    // Under this rule the clock jumps forward at midnight on 2018-11-04, so 00:30 that day is
    // skipped. It jumps back at midnight on 2019-02-17, so 23:30 on the 16th happens twice.
    QTest::newRow("clock changes at midnight (-03/-02)")
        << QByteArray("<-03>3<-02>,M11.1.0/0,M2.3.0/0")
        << QByteArrayList{"2018-11-01 10:00:00",     "2018-11-03 23:59:59.997", "2018-11-04 00:30:00",
                          "2018-11-04 01:00:00",     "2018-11-05 08:15:00.003", "2019-02-16 22:59:59",
                          "2019-02-16 23:30:00",     "2019-02-17 00:00:00",     "2019-02-18 12:00:00",
                          "2019-02-18 12:00:00.500", "2019-06-01 00:00:00"};
    // The change happens in the night: 02:30 on 2026-03-29 falls in the skipped hour, and 02:30 on
    // 2026-10-25 in the repeated one.
    QTest::newRow("clock changes at night (CET/CEST)")
        << QByteArray("CET-1CEST,M3.5.0,M10.5.0/3")
        << QByteArrayList{"2026-03-28 12:00:00", "2026-03-29 02:30:00",    "2026-03-29 03:00:00",
                          "2026-03-30 09:00:00", "2026-10-25 02:30:00",    "2026-10-25 03:30:00",
                          "2026-10-26 00:00:00", "2026-12-31 23:59:59.997"};
    // Early and late years and a milliseconds value, with no offset change at all.
    QTest::newRow("no daylight saving (UTC)")
        << QByteArray("UTC0")
        << QByteArrayList{"1900-01-01 00:00:00", "2026-05-09 10:20:30.123", "9999-12-31 23:59:59"};
    // Neither side may accept these texts, so only validity is compared for them.
    QTest::newRow("not a date-time") << QByteArray("UTC0")
                                     << QByteArrayList{"2026-02-30 10:00:00", "2026-05-09 25:00:00", "2026-05-09", ""};
}

void StoredDatesTest::readerMatchesBuildingEach()
{
    QFETCH(QByteArray, zone);
    QFETCH(QByteArrayList, texts);
    // TZ is process-wide, and a failing QCOMPARE returns from the row early. The guard still
    // restores it and calls tzset again.
    const QByteArray previous = qgetenv("TZ");
    const auto restore = qScopeGuard([previous] {
        qputenv("TZ", previous);
        tzset();
    });
    qputenv("TZ", zone);
    // tzset makes the C library read the new TZ before any local-time conversion.
    tzset();

    SqlDates::StoredReader reader; // one reader for the whole list, as for the rows of a result
    for (const QByteArray &text : texts) {
        const QDateTime read = reader.read(text);
        const QDateTime built = SqlDates::fromStored(QString::fromLatin1(text));
        // Validity must agree first; an invalid text has nothing more to compare.
        QCOMPARE(read.isValid(), built.isValid());
        if (!built.isValid())
            continue;
        // The same instant and then the same local reading: in a skipped or repeated hour one can
        // match while the other differs.
        QCOMPARE(read.toMSecsSinceEpoch(), built.toMSecsSinceEpoch());
        QCOMPARE(read.timeSpec(), Qt::LocalTime);
        QCOMPARE(read.date(), built.date());
        QCOMPARE(read.time(), built.time());
        QCOMPARE(read.offsetFromUtc(), built.offsetFromUtc());
        QCOMPARE(read.isDaylightTime(), built.isDaylightTime());
    }
}
