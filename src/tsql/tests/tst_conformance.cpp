/*
 * Compares the embedded store's answers with SQL Server's for many small SQL shapes. Each data row
 * holds setup texts, a probe that returns a column v, and the expected answer in the notation
 * described above mismatch. answersAsSqlServer runs each row on a fresh store that holds table C,
 * and turns either the value or a DbError into that notation before comparing. Two more tests
 * check GetDate's millisecond steps and that a date range on a column still seeks its index.
 */
#include "tst_conformance.h"

#include "ScratchStore.h"

#include "storage/DbError.h"

#include <QRegularExpression>
#include <QTest>
#include <QThread>

namespace {

// Every row starts from this table; a row's setup runs first, each text in
// its own call on the same connection (a session setting must outlive it).
const char *const fixtureTable = "Create Table C( Ordem int identity(1,1) PRIMARY KEY not null, Nome varchar(5) null, "
                                 "Valor decimal(18,2) null, Qtde int null, Flag bit null, Quando datetime null, "
                                 "Obs varchar(20) null )";

// The expected answer, written as SQL Server shows it:
//   a number       compared as the double the driver hands over (1000.00 -> 1000),
//                  exactly: binary noise such as 1000.0000000001588 fails
//   'text'         a text, blanks included
//   yyyy-mm-dd hh:mi:ss.mmm / yyyy-mm-dd   a datetime / a date
//   NULL           no value
//   error N        SQL Server's error number N
//   unsupported    the store names the construct it cannot do
QString mismatch(const QVariant &actual, DbQuery &q, const QString &expected)
{
    // The expected text, not the value, decides how a date is rendered. A datetime pattern makes
    // the column print with milliseconds.
    static const QRegularExpression dateTime(QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}$)"));
    static const QRegularExpression date(QStringLiteral(R"(^\d{4}-\d\d-\d\d$)"));
    QString shown;
    // NULL is checked first, so a missing value never reaches the date or number branches.
    if (!actual.isValid()) {
        shown = QStringLiteral("NULL");
    } else if (dateTime.match(expected).hasMatch()) {
        shown = q.dateTime(QStringLiteral("v")).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    } else if (date.match(expected).hasMatch()) {
        // A midnight value prints as yyyy-MM-dd. Any other time prints in ISO form with
        // milliseconds, which can never equal a date-only answer and so shows the difference.
        const QDateTime when = q.dateTime(QStringLiteral("v"));
        shown =
            when.time() == QTime(0, 0) ? when.toString(QStringLiteral("yyyy-MM-dd")) : when.toString(Qt::ISODateWithMs);
    } else {
        switch (actual.metaType().id()) {
        case QMetaType::Double: {
            bool ok = false;
            // An answer that is not a number leaves ok false, and the value is shown for
            // comparison instead. For example, "1000.00" parses to 1000 and matches a driver
            // double of 1000 exactly.
            const double wanted = expected.toDouble(&ok);
            if (ok && actual.toDouble() == wanted)
                return {};
            // The shortest round-trip form exposes binary noise, e.g. 1000.0000000001588 rather
            // than 1000.
            shown = QString::number(actual.toDouble(), 'g', QLocale::FloatingPointShortest);
            break;
        }
        case QMetaType::Bool:
            // Bits print as 1 and 0, matching the notation's numbers.
            shown = actual.toBool() ? QStringLiteral("1") : QStringLiteral("0");
            break;
        case QMetaType::QString:
            shown = QLatin1Char('\'') + actual.toString() + QLatin1Char('\'');
            break;
        default:
            // Integers and other types print plainly, e.g. a qlonglong 3 as "3".
            shown = actual.toString();
        }
    }
    // An empty result means a match. Otherwise the rendered value is returned, so the caller can
    // show it.
    return shown == expected ? QString() : shown;
}

QString errorShown(const QString &message)
{
    // Only the number from a "SQL Server error N" text is kept, so "error 8134" matches whatever
    // else the message says.
    static const QRegularExpression number(QStringLiteral(R"(SQL Server error (\d+))"));
    const QRegularExpressionMatch m = number.match(message);
    if (m.hasMatch())
        return QStringLiteral("error ") + m.captured(1);
    if (message.contains(QLatin1String("does not support")))
        return QStringLiteral("unsupported");
    // Any other message passes through whole, so a failing row shows the store's own text.
    return message;
}

} // namespace

void ConformanceTest::answersAsSqlServer_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("probe");
    QTest::addColumn<QString>("sqlServer");

    // The 100 inserts are joined into one semicolon-separated setup text. In the first row, C is
    // cross-joined with itself: 100 × 100 = 10,000 pairs, and 10,000 × 0.10 = 1000.00 exactly.
    const QString hundredTenCents = [] {
        QStringList inserts;
        for (int i = 0; i < 100; ++i)
            inserts << QStringLiteral("Insert into C (Valor) values (0.10)");
        return inserts.join(QLatin1Char(';'));
    }();
    // Each row becomes one data tag, named after the shape under test.
    auto row = [](const char *name, const QStringList &setup, const char *probe, const char *answer) {
        QTest::newRow(name) << setup << QString::fromUtf8(probe) << QString::fromUtf8(answer);
    };

    // exact decimals
    row("Sum of 0.10 (decimal(18,2)) 10,000 times", {hundredTenCents}, "Select Sum(a.Valor) as v From C a, C b",
        "1000.00");
    // 2.345 rounds half up to 2.35 at scale 2, and the stored value then equals the literal 2.35
    // in the next row.
    row("2.345 into decimal(18,2) is stored rounded", {"Insert into C (Valor) values (2.345)"},
        "Select Valor as v From C", "2.35");
    row("and found by = 2.35", {"Insert into C (Valor) values (2.345)"},
        "Select Count(*) as v From C Where Valor = 2.35", "1");
    // Dividing a decimal(18,2) by an int gives scale 13. So 10/3 shows 3.3333333333333, and 2/3 is
    // cut to 0.6666666666666 rather than rounded up to a final 7.
    row("decimal(18,2) / int has scale 13", {}, "Select Cast(10 as decimal(18,2)) / 3 as v", "3.3333333333333");
    row("decimal division truncates", {}, "Select Cast(2 as decimal(18,2)) / 3 as v", "0.6666666666666");
    row("decimal literals add exactly", {}, "Select 0.1 + 0.2 as v", "0.3");
    // Multiplying two scale-4 decimals gives scale 4 + 4 = 8, so 0.1 × 0.7 shows 0.07000000.
    row("decimal product keeps s1 + s2", {}, "Select Cast(0.1 as decimal(18,4)) * Cast(0.7 as decimal(18,4)) as v",
        "0.07000000");
    // 19.99 × 3 must come out as exactly 59.97, with no binary noise.
    row("column times column", {"Insert into C (Valor, Qtde) values (19.99, 3)"}, "Select Valor * Qtde as v From C",
        "59.97");
    row("int / int is an integer", {}, "Select 7 / 2 as v", "3");
    row("1/0", {}, "Select 1/0 as v", "error 8134");
    // The same error number is expected whether the zero divisor is a literal or an int column
    // under a decimal.
    row("decimal / 0", {"Insert into C (Valor, Qtde) values (1, 0)"}, "Select Valor / Qtde as v From C", "error 8134");
    row("int overflow", {}, "Select 2147483647 + 1 as v", "error 8115");
    // The average of 1 and 2 is 1.5, truncated to 1 because the column is int.
    row("Avg of int truncates", {"Insert into C (Qtde) values (1); Insert into C (Qtde) values (2)"},
        "Select Avg(Qtde) as v From C", "1");

    // SET DATEFORMAT and the date literal shapes
    row("SET DATEFORMAT dmy lasts for the connection",
        {"SET DATEFORMAT dmy", "Insert into C (Quando) values ('13/12/2026 10:00:00')"}, "Select Quando as v From C",
        "2026-12-13 10:00:00.000");
    // A setup text may hold several statements separated by semicolons. Under dmy, '9/12/2026' is
    // 9 December.
    row("dmy with one-digit parts", {"SET DATEFORMAT dmy; Insert into C (Quando) values ('9/12/2026 08:00:00')"},
        "Select Quando as v From C", "2026-12-09 08:00:00.000");
    row("dmy without seconds", {"SET DATEFORMAT dmy; Insert into C (Quando) values ('13/12/2026 10:00')"},
        "Select Quando as v From C", "2026-12-13 10:00:00.000");
    // datetime keeps ticks of 1/300 s. .456 × 300 = 136.8, which rounds to 137 ticks, or 0.4567 s,
    // shown as .457.
    row("dmy with milliseconds, in steps of 1/300 s",
        {"SET DATEFORMAT dmy; Insert into C (Quando) values ('13/12/2026 10:00:00.456')"}, "Select Quando as v From C",
        "2026-12-13 10:00:00.457");
    // .998 × 300 = 299.4, which rounds to 299 ticks, or 0.9967 s, shown as .997.
    row(".998 rounds down to .997", {"SET DATEFORMAT dmy; Insert into C (Quando) values ('13/12/2026 10:00:00.998')"},
        "Select Quando as v From C", "2026-12-13 10:00:00.997");
    // .999 × 300 = 299.7, which rounds to 300 ticks, a whole second. That carries 23:59:59 on 31
    // December over into the next year.
    row(".999 rounds into the next day",
        {"SET DATEFORMAT dmy; Insert into C (Quando) values ('31/12/2026 23:59:59.999')"}, "Select Quando as v From C",
        "2027-01-01 00:00:00.000");
    // The form with a T is read as ISO whatever the DATEFORMAT.
    row("ISO with T under dmy", {"SET DATEFORMAT dmy; Insert into C (Quando) values ('2026-12-11T12:00:00')"},
        "Select Quando as v From C", "2026-12-11 12:00:00.000");
    // Sorting by the stored value puts 9 December first. Compared as text, "13/12" would come
    // first.
    row("dmy dates sort as dates",
        {"SET DATEFORMAT dmy; Insert into C (Quando) values ('13/12/2026 10:00'); "
         "Insert into C (Quando) values ('9/12/2026 08:00:00')"},
        "Select Top 1 Format(Quando, 'dd/MM/yyyy') as v From C Order by Quando", "'09/12/2026'");
    // Without SET DATEFORMAT, '12/9/2026' is read month first, as 9 December.
    row("mdy is the default", {"Insert into C (Quando) values ('12/9/2026')"}, "Select Quando as v From C",
        "2026-12-09 00:00:00.000");
    row("DateDiff reads year first as year-month-day under dmy", {"SET DATEFORMAT dmy"},
        "Select DateDiff(day, '2026-01-02', '2026-01-03') as v", "1");
    row("and with a time", {"SET DATEFORMAT dmy"},
        "Select DateDiff(second, '2026-12-13 10:00:00', '2026-12-13 10:01:00') as v", "60");
    row("DateDiff's dd/mm/yyyy follows dmy", {"SET DATEFORMAT dmy"},
        "Select DateDiff(day, '13/12/2026', '14/12/2026') as v", "1");
    // Unlike DateDiff above, DateAdd reads '2026-01-02' under dmy as year-day-month, i.e. 1
    // February. One day later is therefore 2026-02-02.
    row("DateAdd's year first still follows dmy", {"SET DATEFORMAT dmy"}, "Select DateAdd(day, 1, '2026-01-02') as v",
        "2026-02-02 00:00:00.000");
    // The text in the varchar column is read year-month-day like the DateDiff literals, giving 1
    // day to 3 January.
    row("a varchar column into DateDiff reads as datetime2 too",
        {"SET DATEFORMAT dmy; Insert into C (Obs) values ('2026-01-02')"},
        "Select DateDiff(day, Obs, '2026-01-03') as v From C", "1");
    // 31 February is no real day, which is a different error from 'amanhã' in the next row, a text
    // that is no date at all.
    row("no such day", {"SET DATEFORMAT dmy"}, "Select Count(*) as v From C Where Quando = '31/02/2026'", "error 242");
    row("a text that is no date into datetime", {"Insert into C (Quando) values ('amanhã')"},
        "Select Quando as v From C", "error 241");
    // A varchar target keeps the text as typed; the dmy setting affects only datetime targets.
    row("a dmy-shaped text written to a varchar stays a text",
        {"SET DATEFORMAT dmy", "Insert into C (Obs) values ('1/2/2026')"}, "Select Obs as v From C", "'1/2/2026'");
    row("and compared with a varchar too", {"SET DATEFORMAT dmy", "Insert into C (Obs) values ('1/2/2026')"},
        "Select Count(*) as v From C Where Obs = '1/2/2026'", "1");

    // one collation: case-insensitive, trailing blanks ignored
    const QStringList abc{"Insert into C (Nome) values ('ABC  ')"};
    // abc holds 'ABC  ' with two trailing blanks.
    row("IsNull(Nome,'') = 'abc'", abc, "Select Count(*) as v From C Where IsNull(Nome,'') = 'abc'", "1");
    row("Upper(Nome) = 'abc'", abc, "Select Count(*) as v From C Where Upper(Nome) = 'abc'", "1");
    row("'abc' = 'ABC  '", {}, "Select Case When 'abc' = 'ABC  ' Then 1 Else 0 End as v", "1");
    row("Nome LIKE 'abc'", abc, "Select Count(*) as v From C Where Nome LIKE 'abc'", "1");
    // In '_[a-c]C%', '_' takes A, [a-c] takes B regardless of case, C takes C, and % takes the
    // trailing blanks.
    row("LIKE with _ and a set", abc, "Select Count(*) as v From C Where Nome LIKE '_[a-c]C%'", "1");
    // Upper must handle accented letters, not only ASCII.
    row("Upper of accented letters", {}, "Select Upper('ação') as v", "'AÇÃO'");

    // implicit conversions on write
    row("int <- ''", {"Insert into C (Qtde) values ('')"}, "Select Qtde as v From C", "0");
    row("int <- 'abc'", {"Insert into C (Qtde) values ('abc')"}, "Select Qtde as v From C", "error 245");
    row("int <- 3.7", {"Insert into C (Qtde) values (3.7)"}, "Select Qtde as v From C", "3");
    row("int <- '3.7'", {"Insert into C (Qtde) values ('3.7')"}, "Select Qtde as v From C", "error 245");
    // 'True' and 'False' become 1 and 0 in a bit column, and any nonzero number becomes 1.
    row("bit <- 'True'", {"Insert into C (Flag) values ('True')"}, "Select Flag as v From C", "1");
    row("bit <- 'False'", {"Insert into C (Flag) values ('False')"}, "Select Flag as v From C", "0");
    row("bit <- 2", {"Insert into C (Flag) values (2)"}, "Select Flag as v From C", "1");
    row("bit <- 'x'", {"Insert into C (Flag) values ('x')"}, "Select Flag as v From C", "error 245");
    // Blanks past varchar(5) are cut without an error, but a sixth non-blank character is an
    // error.
    row("varchar(5) <- 'abcde   '", {"Insert into C (Nome) values ('abcde   ')"}, "Select Nome as v From C", "'abcde'");
    row("varchar(5) <- 'abcdef'", {"Insert into C (Nome) values ('abcdef')"}, "Select Nome as v From C", "error 2628");
    // Update converts like Insert: '' into Qtde becomes 0, so the Where finds the row, and '1.005'
    // rounds to 1.01 at scale 2.
    row("update converts too", {"Insert into C (Qtde) values (1)", "Update C Set Qtde = '', Valor = '1.005'"},
        "Select Valor as v From C Where Qtde = 0", "1.01");
    // An empty text into decimal is an error, unlike into int.
    row("decimal <- ''", {"Insert into C (Valor) values ('')"}, "Select Valor as v From C", "error 8114");

    // comparisons convert the text to the other side's type
    row("'' = 0", {}, "Select case when '' = 0 then 1 else 0 end as v", "1");
    row("' 12 ' = 12", {}, "Select case when ' 12 ' = 12 then 1 else 0 end as v", "1");
    row("'abc' = 1", {}, "Select case when 'abc' = 1 then 1 else 0 end as v", "error 245");
    row("'abc' = 1.5", {}, "Select case when 'abc' = 1.5 then 1 else 0 end as v", "error 8114");
    row("'1.5' = 1.5", {}, "Select case when '1.5' = 1.5 then 1 else 0 end as v", "1");
    row("a varchar column = a number", {"Insert into C (Obs) values ('12')"},
        "Select Count(*) as v From C Where Obs = 12", "1");
    // Putting the number first still converts the column to int, so '12A' fails. Compared with
    // '12' as text, nothing matches and no error occurs.
    row("a number = a varchar column holding letters", {"Insert into C (Obs) values ('12A')"},
        "Select Count(*) as v From C Where 12 = Obs", "error 245");
    row("the same varchar column compared as text", {"Insert into C (Obs) values ('12A')"},
        "Select Count(*) as v From C Where Obs = '12'", "0");
    // Against a datetime column, the varchar side is converted to datetime, so 'amanhã' fails.
    row("a varchar column = a datetime column",
        {"SET DATEFORMAT dmy; Insert into C (Obs, Quando) values ('amanhã', GetDate())"},
        "Select Count(*) as v From C Where Obs = Quando", "error 241");

    // identities
    row("an explicit identity needs IDENTITY_INSERT", {"Insert into C (Ordem, Qtde) values (7, 1)"},
        "Select Ordem as v From C", "error 544");
    // Under IDENTITY_INSERT ON, the explicit 7 is taken as the identity value.
    row("and takes the value under it",
        {"SET IDENTITY_INSERT C ON; Insert into C (Ordem, Qtde) values (7, 1); SET IDENTITY_INSERT C OFF"},
        "Select Ordem as v From C", "7");
    // After an explicit 7 the next generated identity is 8, continuing from the highest value.
    row("which lasts for the connection, until OFF",
        {"SET IDENTITY_INSERT C ON", "Insert into C (Ordem, Qtde) values (7, 1)", "SET IDENTITY_INSERT C OFF",
         "Insert into C (Qtde) values (2)"},
        "Select Max(Ordem) as v From C", "8");
    // The probe itself is the refused insert, so the error comes from opening it.
    row("OFF again refuses", {"SET IDENTITY_INSERT C ON", "SET IDENTITY_INSERT C OFF"},
        "Insert into C (Ordem, Qtde) values (7, 1)", "error 544");
    // SET IDENTITY_INSERT on a table with no identity column is itself an error.
    row("a table without identity", {"Create Table N( Codigo int )"}, "SET IDENTITY_INSERT N ON", "error 8106");

    // functions
    row("DateAdd(day, DateDiff(day, 0, d), 0) is midnight",
        {"SET DATEFORMAT dmy; Insert into C (Quando) values ('13/12/2026 10:30:00')"},
        "Select DateAdd(day, DateDiff(day, 0, Quando), 0) as v From C", "2026-12-13 00:00:00.000");
    // 31 January plus a month clamps to 28 February, since 2026 has no 29 February.
    row("DateAdd of a month clamps the day", {"SET DATEFORMAT dmy"}, "Select DateAdd(month, 1, '31/01/2026') as v",
        "2026-02-28 00:00:00.000");
    // DateDiff(day) counts the midnights crossed, so 23:59 to 00:01 the next day is 1 although
    // only 2 minutes pass.
    row("DateDiff counts boundaries", {"SET DATEFORMAT dmy"},
        "Select DateDiff(day, '31/12/2026 23:59', '01/01/2027 00:01') as v", "1");
    row("Cast(... as date)", {"SET DATEFORMAT dmy"}, "Select Cast('13/12/2026 10:30' as date) as v", "2026-12-13");
    // Cast to date drops the time, so the stored midnight value equals it.
    row("datetime column = Cast(... as date)",
        {"SET DATEFORMAT dmy; Insert into C (Quando) values ('13/12/2026 00:00:00')"},
        "Select Count(*) as v From C Where Quando = Cast('13/12/2026 10:30' as date)", "1");
    // Style 103 must give '09/12/2026', day first and zero-padded.
    row("Convert(varchar, d, 103)", {"SET DATEFORMAT dmy; Insert into C (Quando) values ('09/12/2026 10:30')"},
        "Select Convert(varchar, Quando, 103) as v From C", "'09/12/2026'");
    // An unknown style must fail with the store's "does not support" text, not return a wrong
    // format.
    row("Convert style it does not know", {}, "Select Convert(varchar, GetDate(), 109) as v", "unsupported");
    // 2.5 stored in decimal(18,2) casts to '2.50', keeping both decimals.
    row("Cast decimal to varchar keeps the scale", {"Insert into C (Valor) values (2.5)"},
        "Select Cast(Valor as varchar(10)) as v From C", "'2.50'");
    row("Len ignores trailing blanks", {}, "Select Len('abc  ') as v", "3");
    row("'a' + 'b'", {}, "Select 'a' + 'b' as v", "'ab'");
    // NULL carries through +, so the whole result is NULL.
    row("text + NULL is NULL", {}, "Select 'a' + NULL as v", "NULL");
    row("'abc' + 1", {}, "Select 'abc' + 1 as v", "error 245");
    // Adding 1 to a datetime adds one day and keeps the time.
    row("datetime + 1 is the next day", {"SET DATEFORMAT dmy; Insert into C (Quando) values ('13/12/2026 10:30')"},
        "Select Quando + 1 as v From C", "2026-12-14 10:30:00.000");
    // INSERT ... SELECT converts like VALUES: '' becomes 0, and 'abc   ' is cut to the width of 5
    // as 'abc  ', which gives 'abc  |0'.
    row("INSERT ... SELECT converts too", {"Insert into C (Qtde, Nome) Select '', 'abc   ' as n"},
        "Select Nome + '|' + Cast(Qtde as varchar) as v From C", "'abc  |0'");
    // A SELECT with UNION as the insert source must be refused with the unsupported text.
    row("INSERT ... SELECT ... UNION is refused", {}, "Insert into C (Qtde) Select 1 Union Select 2", "unsupported");
}

void ConformanceTest::answersAsSqlServer()
{
    QFETCH(QStringList, setup);
    QFETCH(QString, probe);
    QFETCH(QString, sqlServer);
    ScratchStore store;
    // Each row starts from an empty C, so rows share no data.
    store.exec(QLatin1String(fixtureTable));
    QString answer;
    try {
        // Each setup item runs in its own call on the same connection.
        for (const QString &statement : setup)
            store.exec(statement);
        auto q = store.open(probe);
        const QString wrong = mismatch(q->value(QStringLiteral("v")), *q, sqlServer);
        // On a match the answer is set to the expected text, so QCOMPARE passes. Otherwise it
        // holds the rendered value, and QCOMPARE prints both.
        answer = wrong.isEmpty() ? sqlServer : wrong;
    } catch (const DbError &e) {
        // An error from any setup text or from the probe becomes the error notation, so rows that
        // expect an error can match.
        answer = errorShown(e.message());
    }
    QCOMPARE(answer, sqlServer);
}

void ConformanceTest::getDateHasDatetimeMilliseconds()
{
    ScratchStore store;
    QSet<int> lastDigits;
    // At most 20 reads. The loop stops as soon as a last digit of 3 or 7 appears.
    for (int i = 0; i < 20 && !lastDigits.contains(3) && !lastDigits.contains(7); ++i) {
        const QDateTime now = store.open(QStringLiteral("Select GetDate() as v"))->dateTime(QStringLiteral("v"));
        // GetDate must be within 5 s of the local clock.
        QVERIFY(qAbs(now.msecsTo(QDateTime::currentDateTime())) < 5000);
        // Only the last digit of the milliseconds is kept, e.g. 457 gives 7. Ticks of 1/300 s can
        // only end in 0, 3 or 7.
        lastDigits << now.time().msec() % 10;
        // Waiting 11 ms between reads makes each read land on a different tick.
        QThread::msleep(11);
    }
    const QSet<int> steps{0, 3, 7};
    QVERIFY2((lastDigits - steps).isEmpty(), "milliseconds off datetime's 1/300 s steps");
    // Seeing only 0s would mean the sub-second part was never filled in.
    QVERIFY2(lastDigits.contains(3) || lastDigits.contains(7), "no milliseconds");
}

void ConformanceTest::dateRangeOnAColumnKeepsItsIndex()
{
    // Today's sales of a branch: the column is compared bare, so SQLite
    // seeks the index on (branch, date) instead of scanning.
    ScratchStore store;
    store.exec(QStringLiteral("Create Table M( Ordem int identity(1,1) PRIMARY KEY not null, Ordem_Filial int, "
                              "Data_Efetivado_Financeiro datetime )"));
    store.exec(QStringLiteral("Create Index IX_M ON M (Ordem_Filial, Data_Efetivado_Financeiro)"));
    // Both ways of writing "today at midnight" are tried. The plan detail contains
    // "Data_Efetivado_Financeiro>?" only when SQLite uses the index to find the range.
    for (const char *since : {"DateAdd(day, DateDiff(day, 0, GetDate()), 0)", "Cast(GetDate() as date)"}) {
        auto plan = store.open(QStringLiteral("EXPLAIN QUERY PLAN Select Ordem From M Where Ordem_Filial = 1 and "
                                              "Data_Efetivado_Financeiro >= %1")
                                   .arg(QLatin1String(since)));
        const QString detail = plan->text(QStringLiteral("detail"));
        QVERIFY2(detail.contains(QLatin1String("Data_Efetivado_Financeiro>?")), qPrintable(detail));
    }
    // One row is dated now and one a day earlier; only today's row may be counted.
    store.exec(QStringLiteral("Insert into M (Ordem_Filial, Data_Efetivado_Financeiro) values (1, GetDate())"));
    store.exec(QStringLiteral("Insert into M (Ordem_Filial, Data_Efetivado_Financeiro) values (1, GetDate() - 1)"));
    QCOMPARE(store.count(QStringLiteral("From M Where Ordem_Filial = 1 and Data_Efetivado_Financeiro >= "
                                        "Cast(GetDate() as date)")),
             1);
}
